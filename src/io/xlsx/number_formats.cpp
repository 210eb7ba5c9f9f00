// Built-in format ids, code conversion between the package and the model, and the date test. A code
// is read as tokens (quoted literals, escape pairs, brackets, keywords, single characters), so text
// inside quotes or brackets is never mistaken for separators or year letters.
#include "io/xlsx/number_formats.h"

#include <array>

#include "core/ascii.h"
#include "model/numfmt/format_code.h"

namespace brivane::io {

namespace {

struct BuiltinFormat {
  std::int32_t id;
  std::string_view code;
};

constexpr std::array<BuiltinFormat, 28> kBuiltinFormats = {{
    {0, "General"},
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/??"},  // "\?" keeps the compiler from reading a trigraph
    {14, "m/d/yyyy"},
    {15, "d-mmm-yy"},
    {16, "d-mmm"},
    {17, "mmm-yy"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:ss"},
    {22, "m/d/yyyy h:mm"},
    {37, "#,##0 ;(#,##0)"},
    {38, "#,##0 ;[Red](#,##0)"},
    {39, "#,##0.00;(#,##0.00)"},
    {40, "#,##0.00;[Red](#,##0.00)"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mmss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
}};

// Formats that files name by id alone, shown in each reader's locale; read with their English form,
// never written for a code (a code that looks like one is a custom format).
constexpr std::array<BuiltinFormat, 8> kLocaleFormats = {{
    {5, "$#,##0_);($#,##0)"},
    {6, "$#,##0_);[Red]($#,##0)"},
    {7, "$#,##0.00_);($#,##0.00)"},
    {8, "$#,##0.00_);[Red]($#,##0.00)"},
    {41, R"f(_(* #,##0_);_(* \(#,##0\);_(* "-"_);_(@_))f"},
    {42, R"f(_("$"* #,##0_);_("$"* \(#,##0\);_("$"* "-"_);_(@_))f"},
    {43, R"f(_(* #,##0.00_);_(* \(#,##0.00\);_(* "-"??_);_(@_))f"},
    {44, R"f(_("$"* #,##0.00_);_("$"* \(#,##0.00\);_("$"* "-"??_);_(@_))f"},
}};

struct ColorName {
  std::string_view spanish;
  std::string_view english;
};

constexpr std::array<ColorName, 10> kFormatColorNames = {{
    {"rojo", "Red"},
    {"azul", "Blue"},
    {"verde", "Green"},
    {"amarillo", "Yellow"},
    {"negro", "Black"},
    {"blanco", "White"},
    {"magenta", "Magenta"},
    {"fucsia", "Magenta"},
    {"cian", "Cyan"},
    {"aguamarina", "Cyan"},
}};

enum class Direction { FromPackage, ToPackage };

enum class TokenKind { Literal, Escape, Bracket, Keyword, Single };

struct Token {
  TokenKind kind;
  std::size_t length;
};

constexpr std::array<std::string_view, 3> kKeywords = {"AM/PM", "A/P", "General"};

Token tokenAt(std::string_view code, std::size_t i) {
  const char c = code[i];
  if (c == '"') {
    const std::size_t close = code.find('"', i + 1);
    return {TokenKind::Literal, close == std::string_view::npos ? code.size() - i : close - i + 1};
  }
  if ((c == '*' || c == '\\' || c == '_') && i + 1 < code.size()) return {TokenKind::Escape, 2};
  if (c == '[') {
    const std::size_t close = code.find(']', i + 1);
    return {TokenKind::Bracket, close == std::string_view::npos ? code.size() - i : close - i + 1};
  }
  for (const std::string_view keyword : kKeywords) {
    if (core::equalsIgnoringAsciiCase(code.substr(i, keyword.size()), keyword)) return {TokenKind::Keyword, keyword.size()};
  }
  if (const std::size_t general = model::numfmt::generalKeywordAt(code, i); general > 0) {
    return {TokenKind::Keyword, general};
  }
  return {TokenKind::Single, 1};
}

// Calls fn(token, text, at) for every token of the code in order, `at` being where the token starts.
template <class Fn>
void forEachToken(std::string_view code, Fn&& fn) {
  for (std::size_t at = 0; at < code.size();) {
    const Token token = tokenAt(code, at);
    fn(token, code.substr(at, token.length), at);
    at += token.length;
  }
}

// "General", or the model's Spanish "Estándar", alone.
bool isGeneral(std::string_view code) {
  return code.empty() || model::numfmt::generalKeywordAt(code, 0) == code.size();
}

bool isGeneralKeyword(std::string_view token) { return model::numfmt::generalKeywordAt(token, 0) == token.size(); }

// A letter the model's formats show as it is, while readers of the file form take some of them for
// codes ("e" is a year there) and refuse the others: it goes out escaped.
bool isLiteralLetter(std::string_view code, std::size_t i) {
  const char c = code[i];
  if (!core::isAsciiLetter(c)) return false;
  if (std::string_view("dmyahsDMYAHS").find(c) != std::string_view::npos) return false;
  const bool exponent = (c == 'E' || c == 'e') && i + 1 < code.size() && (code[i + 1] == '+' || code[i + 1] == '-');
  return !exponent;
}

bool isHmsOnly(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    const char lower = core::asciiLower(c);
    if (lower != 'h' && lower != 'm' && lower != 's') return false;
  }
  return true;
}

// The inside of a bracket token that has its closing "]"; no value for an unclosed one.
std::optional<std::string_view> bracketInside(std::string_view token) {
  if (token.size() < 2 || token.back() != ']') return std::nullopt;
  return token.substr(1, token.size() - 2);
}

// What the conversion needs to know of one section (split at ";" tokens).
struct SectionShape {
  bool dates = false;
  bool digits = false;
  // Separators between the last digit placeholder of the mantissa and the exponent (or the end) scale
  // the number by a thousand in either form: [scaleFrom, scaleEnd) of the code.
  std::size_t scaleFrom = std::string_view::npos;
  std::size_t scaleEnd = std::string_view::npos;
  bool exponent = false;

  // Shows dates without showing digits: its points and commas are literal.
  bool dateSection() const { return dates && !digits; }
  bool scales(std::size_t at) const { return at >= scaleFrom && at < scaleEnd; }
};

std::vector<SectionShape> sectionShapes(std::string_view code, Direction direction) {
  // "a" is a year only in the model's form; in the file's it is a letter shown as it is.
  const std::string_view dateLetters = direction == Direction::ToPackage ? "adhmsy" : "dhmsy";
  std::vector<SectionShape> sections(1);
  forEachToken(code, [&](const Token& token, std::string_view text, std::size_t at) {
    SectionShape& section = sections.back();
    if (token.kind == TokenKind::Bracket) {
      const std::optional<std::string_view> inside = bracketInside(text);
      if (inside && isHmsOnly(*inside)) section.dates = true;
    } else if (token.kind == TokenKind::Keyword) {
      (isGeneralKeyword(text) ? section.digits : section.dates) = true;
    } else if (token.kind == TokenKind::Single) {
      const char c = text.front();
      const char lower = core::asciiLower(c);
      if (c == ';') {
        sections.emplace_back();
      } else if (c == '#' || c == '0' || c == '?') {
        section.digits = true;
        if (!section.exponent) section.scaleFrom = at + 1;
      } else if (c == '@') {
        section.digits = true;
      } else if ((c == 'E' || c == 'e') && at + 1 < code.size() && (code[at + 1] == '+' || code[at + 1] == '-')) {
        if (!section.exponent) section.scaleEnd = at;
        section.exponent = true;
      } else if (dateLetters.find(lower) != std::string_view::npos) {
        section.dates = true;
      }
    }
  });
  return sections;
}

// A condition's number with its sign: the model groups with "." and separates decimals with ",",
// the package the other way round. Grouping is dropped only where it is real thousands grouping.
void appendConditionNumber(std::string& out, std::string_view number, Direction direction) {
  const char group = direction == Direction::ToPackage ? '.' : ',';
  const char decimal = direction == Direction::ToPackage ? ',' : '.';
  if (number.find(decimal) != std::string_view::npos) {
    for (const char c : number) {
      if (c == decimal) {
        out.push_back(group);
      } else if (c != group) {
        out.push_back(c);
      }
    }
    return;
  }
  const std::size_t signLength = !number.empty() && (number.front() == '+' || number.front() == '-') ? 1 : 0;
  bool grouped = false;
  bool thousands = number.size() > signLength && number[signLength] != group;
  for (std::size_t i = signLength; i < number.size() && thousands; ++i) {
    if (number[i] != group) continue;
    grouped = true;
    const std::size_t next = number.find(group, i + 1);
    thousands = (next == std::string_view::npos ? number.size() : next) - i == 4;
  }
  if (!grouped || !thousands) {
    out.append(number);
    return;
  }
  for (const char c : number) {
    if (c != group) out.push_back(c);
  }
}

// Colour names (towards the package only) and the numbers of conditions; any other bracket as it is.
void appendBracket(std::string& out, std::string_view token, Direction direction) {
  const std::optional<std::string_view> found = bracketInside(token);
  if (!found) {
    out.append(token);
    return;
  }
  const std::string_view inside = *found;
  if (direction == Direction::ToPackage) {
    for (const ColorName& color : kFormatColorNames) {
      if (core::equalsIgnoringAsciiCase(inside, color.spanish)) {
        out.append("[").append(color.english).append("]");
        return;
      }
    }
  }
  std::size_t operatorLength = 0;
  if (inside.starts_with("<=") || inside.starts_with(">=") || inside.starts_with("<>")) {
    operatorLength = 2;
  } else if (!inside.empty() && (inside.front() == '<' || inside.front() == '=' || inside.front() == '>')) {
    operatorLength = 1;
  } else {
    out.append(token);
    return;
  }
  std::size_t numberStart = operatorLength;
  while (numberStart < inside.size() && (inside[numberStart] == ' ' || inside[numberStart] == '\t')) ++numberStart;
  const std::string_view number = inside.substr(numberStart);
  const std::size_t signLength = !number.empty() && (number.front() == '+' || number.front() == '-') ? 1 : 0;
  bool numeric = number.size() > signLength;
  for (std::size_t i = signLength; i < number.size() && numeric; ++i) {
    numeric = core::isAsciiDigit(number[i]) || number[i] == ',' || number[i] == '.';
  }
  if (!numeric) {
    out.append(token);
    return;
  }
  out.append("[").append(inside.substr(0, numberStart));
  appendConditionNumber(out, number, direction);
  out.push_back(']');
}

std::string convertFormatCode(std::string_view code, Direction direction) {
  if (isGeneral(code)) return "General";
  const bool toPackage = direction == Direction::ToPackage;
  const std::vector<SectionShape> sections = sectionShapes(code, direction);
  std::string out;
  out.reserve(code.size() + 8);
  std::size_t section = 0;
  forEachToken(code, [&](const Token& token, std::string_view text, std::size_t at) {
    if (token.kind == TokenKind::Bracket) {
      appendBracket(out, text, direction);
      return;
    }
    if (token.kind == TokenKind::Keyword && isGeneralKeyword(text)) {
      out.append(toPackage ? std::string_view("General") : text);
      return;
    }
    if (token.kind != TokenKind::Single) {
      out.append(text);
      return;
    }
    char c = text.front();
    if (c == ';') ++section;
    const SectionShape& shape = sections[std::min(section, sections.size() - 1)];
    if ((c == '.' || c == ',') && !shape.dateSection()) {
      // A scaling separator is "," in the file form; the model scales by either.
      if (toPackage && shape.scales(at)) {
        c = ',';
      } else {
        c = c == '.' ? ',' : '.';
      }
    } else if (toPackage && isLiteralLetter(code, at)) {
      out.push_back('\\');
    } else if (toPackage && (c == 'a' || c == 'A')) {
      c = 'y';
    } else if (!toPackage && (c == 'y' || c == 'Y')) {
      c = 'a';
    } else if (!toPackage && (c == 'a' || c == 'A')) {
      // No code of the file form ("hh:mm:ss a"), but the model's year: it comes in escaped, a literal
      // both ways.
      out.push_back('\\');
    }
    out.push_back(c);
  });
  return out;
}

// The code without quoted literals that close and without escape pairs.
std::string stripQuotedAndEscaped(std::string_view code) {
  std::string out;
  out.reserve(code.size());
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') {
      const std::size_t close = code.find('"', i + 1);
      if (close != std::string_view::npos) {
        i = close;
        continue;
      }
    } else if ((c == '*' || c == '\\' || c == '_') && i + 1 < code.size()) {
      ++i;
      continue;
    }
    out.push_back(c);
  }
  return out;
}

// Closed brackets become their inside when it is an elapsed-time unit ([h], [mm], [ss]) and nothing
// otherwise (colours, conditions, locales).
std::string unwrapElapsedBrackets(std::string_view code) {
  std::string out;
  out.reserve(code.size());
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code[i] == '[') {
      const std::size_t close = code.find(']', i + 1);
      if (close != std::string_view::npos) {
        const std::string_view inside = code.substr(i + 1, close - i - 1);
        if (isHmsOnly(inside)) out.append(inside);
        i = close;
        continue;
      }
    }
    out.push_back(code[i]);
  }
  return out;
}

bool containsIgnoringAsciiCase(std::string_view text, std::string_view part) {
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
    if (core::equalsIgnoringAsciiCase(text.substr(i, part.size()), part)) return true;
  }
  return false;
}

// The code without a last section that is the text section "@" alone: locale date formats end in
// ";@" so that a text typed into the cell shows as typed, and the "@" must not make them numbers.
std::string_view withoutTextSection(std::string_view code) {
  std::size_t lastSeparator = std::string_view::npos;
  forEachToken(code, [&](const Token& token, std::string_view text, std::size_t at) {
    if (token.kind == TokenKind::Single && text == ";") lastSeparator = at;
  });
  if (lastSeparator == std::string_view::npos || code.substr(lastSeparator + 1) != "@") return code;
  return code.substr(0, lastSeparator);
}

}  // namespace

std::optional<std::string_view> builtinNumFmtCode(std::int32_t id) {
  for (const BuiltinFormat& format : kBuiltinFormats) {
    if (format.id == id) return format.code;
  }
  return std::nullopt;
}

std::optional<std::int32_t> builtinNumFmtId(std::string_view code) {
  for (const BuiltinFormat& format : kBuiltinFormats) {
    if (format.code == code) return format.id;
  }
  return std::nullopt;
}

bool isDateNumFmtId(std::int32_t id) { return (id >= 27 && id <= 36) || (id >= 50 && id <= 58); }

std::string fromXlsxFormatCode(std::string_view code) { return convertFormatCode(code, Direction::FromPackage); }

std::string toXlsxFormatCode(std::string_view code) { return convertFormatCode(code, Direction::ToPackage); }

NumFmtCodes numFmtForId(std::int32_t id, const std::vector<NumFmtEntry>& custom) {
  for (auto entry = custom.rbegin(); entry != custom.rend(); ++entry) {
    if (entry->id != id) continue;
    const std::string& code = entry->formatCode;
    if (isGeneral(code)) {
      return {"General", code.empty() ? std::string("General") : code, std::nullopt};
    }
    return {fromXlsxFormatCode(code), code, std::nullopt};
  }
  if (std::optional<NumFmtCodes> builtin = builtinNumFmt(id)) return std::move(*builtin);
  return {"General", "General", std::nullopt};
}

std::optional<NumFmtCodes> builtinNumFmt(std::int32_t id) {
  NumFmtCodes codes;
  if (id == 14 || isDateNumFmtId(id)) {
    codes = {"dd/mm/aaaa", "m/d/yyyy", std::nullopt};
  } else if (id == 22) {
    codes = {"dd/mm/aaaa h:mm", "m/d/yyyy h:mm", std::nullopt};
  } else {
    std::optional<std::string_view> code = builtinNumFmtCode(id);
    for (const BuiltinFormat& format : kLocaleFormats) {
      if (format.id == id) code = format.code;
    }
    if (!code) return std::nullopt;
    if (isGeneral(*code)) return NumFmtCodes{"General", "General", std::nullopt};
    codes = {fromXlsxFormatCode(*code), std::string(*code), std::nullopt};
  }
  if (builtinNumFmtId(toXlsxFormatCode(codes.modelCode)) != id) codes.builtinId = id;
  return codes;
}

bool keepsBuiltinNumFmt(std::int32_t id, std::string_view modelCode) {
  const std::optional<NumFmtCodes> builtin = builtinNumFmt(id);
  return builtin && builtin->modelCode == modelCode;
}

bool looksLikeDateFormat(std::string_view code) {
  if (isGeneral(code)) return false;
  const std::string rest = unwrapElapsedBrackets(stripQuotedAndEscaped(code));
  if (containsIgnoringAsciiCase(rest, "AM/PM") || containsIgnoringAsciiCase(rest, "A/P")) return true;
  if (rest.find_first_of("#0?@") != std::string::npos) return false;
  return rest.find_first_of("dDhHmMsSyY") != std::string::npos;
}

bool isDateFormatCode(std::string_view code) {
  code = withoutTextSection(code);
  std::string copy;
  copy.reserve(code.size());
  bool afterSeconds = false;
  for (std::size_t i = 0; i < code.size();) {
    const char c = code[i];
    if (c == '"' || ((c == '*' || c == '\\' || c == '_') && i + 1 < code.size())) {
      const Token token = tokenAt(code, i);
      copy.append(code.substr(i, token.length));
      i += token.length;
      afterSeconds = false;
      continue;
    }
    if (c == '[') {
      const std::size_t close = code.find(']', i + 1);
      if (close != std::string_view::npos) {
        const std::string_view inside = code.substr(i + 1, close - i - 1);
        copy.append(code.substr(i, close - i + 1));
        afterSeconds = !inside.empty() && inside.find_first_not_of("sS") == std::string_view::npos;
        i = close + 1;
        continue;
      }
    }
    if (c == '.' && afterSeconds && i + 1 < code.size() && code[i + 1] == '0') {
      i += 1;
      while (i < code.size() && code[i] == '0') ++i;
      afterSeconds = false;
      continue;
    }
    copy.push_back(c);
    afterSeconds = c == 's' || c == 'S';
    ++i;
  }
  return looksLikeDateFormat(copy);
}

bool showsCalendarDate(std::string_view code) {
  // The runs of date and time letters of each section in order; an "m" or "mm" next to hours or
  // seconds is minutes, any other run of "m" a month.
  std::vector<std::string> runs;
  const auto calendarIn = [](const std::vector<std::string>& section) {
    for (std::size_t k = 0; k < section.size(); ++k) {
      const char unit = section[k].front();
      if (unit == 'd' || unit == 'y') return true;
      if (unit != 'm') continue;
      const bool minutes = section[k].size() <= 2 && ((k > 0 && section[k - 1].front() == 'h') ||
                                                       (k + 1 < section.size() && section[k + 1].front() == 's'));
      if (!minutes) return true;
    }
    return false;
  };
  std::size_t unitEnd = 0;  // just past the last date or time letter
  bool calendar = false;
  forEachToken(code, [&](const Token& token, std::string_view text, std::size_t at) {
    if (token.kind == TokenKind::Bracket) {
      // An elapsed unit ([h], [mm]) is a neighbour of minutes like a plain one.
      const std::optional<std::string_view> inside = bracketInside(text);
      if (inside && isHmsOnly(*inside)) runs.emplace_back(1, core::asciiLower(inside->front()));
      return;
    }
    if (token.kind != TokenKind::Single) return;
    const char c = core::asciiLower(text.front());
    if (c == ';') {
      calendar = calendar || calendarIn(runs);
      runs.clear();
    } else if (c == 'd' || c == 'y' || c == 'm' || c == 'h' || c == 's') {
      if (!runs.empty() && runs.back().front() == c && unitEnd == at) {
        runs.back() += c;
      } else {
        runs.emplace_back(1, c);
      }
      unitEnd = at + 1;
    }
  });
  return calendar || calendarIn(runs);
}

}  // namespace brivane::io
