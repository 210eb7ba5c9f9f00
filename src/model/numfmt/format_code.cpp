// Parsing of number-format codes. Parsing never fails: what is not recognised becomes literal text or
// is dropped, so any code from a user file gives some rendering.
#include "model/numfmt/format_code.h"

#include <algorithm>
#include <limits>

#include "core/ascii.h"
#include "core/number_text.h"

namespace brivane::core {

// Bits above the low 24 are ignored, so the result has exactly seven characters with upper-case
// digits.
std::string colorToHex(std::uint32_t color) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string text = "#000000";
  // The lowest four bits go to the last position and each step moves one place left: i = 0 writes
  // text[6], i = 5 writes text[1]. 0x008000 gives "#008000".
  for (int i = 0; i < 6; ++i) text[static_cast<std::size_t>(6 - i)] = hex[(color >> (4 * i)) & 0xF];
  return text;
}

}  // namespace brivane::core

namespace brivane::model::numfmt {
namespace {

struct NamedColor {
  std::string_view name;
  std::uint32_t color;
};

// Names must be stored in upper-case ASCII, because parseBracket folds only the text from the code
// and compares it with these bytes as they stand. Several names may share a colour.
constexpr NamedColor namedColors[] = {
    {"NEGRO", 0x000000},  {"BLACK", 0x000000},  {"BLANCO", 0xFFFFFF},   {"WHITE", 0xFFFFFF},
    {"ROJO", 0xFF0000},   {"RED", 0xFF0000},    {"VERDE", 0x008000},    {"GREEN", 0x008000},
    {"AZUL", 0x0000FF},   {"BLUE", 0x0000FF},   {"AMARILLO", 0xFFFF00}, {"YELLOW", 0xFFFF00},
    {"MAGENTA", 0xFF00FF}, {"FUCSIA", 0xFF00FF}, {"CIAN", 0x00FFFF},    {"CYAN", 0x00FFFF},
    {"AGUAMARINA", 0x00FFFF},
};

// The legacy 56-colour palette, index 1 first.
constexpr std::uint32_t indexedColors[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

// Weekdays start at Sunday. The literals after "\xA1" are split in two because a hex escape takes
// every hex digit that follows, and the "b" and "a" of "bado" would be read as part of it.
constexpr FormatLocale esLocale{
    "es-ES",
    ',',
    '.',
    {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre",
     "noviembre", "diciembre"},
    {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sep", "oct", "nov", "dic"},
    {"domingo", "lunes", "martes", "mi\xC3\xA9rcoles", "jueves", "viernes", "s\xC3\xA1" "bado"},
    {"dom", "lun", "mar", "mi\xC3\xA9", "jue", "vie", "s\xC3\xA1" "b"},
    "VERDADERO",
    "FALSO",
};

using core::asciiLower;
using core::asciiUpper;
using core::isAsciiDigit;
using core::isAsciiLetter;
using core::isAsciiSpace;

// text starts with word (lower-case ASCII) in any letter case.
bool startsWithFolded(std::string_view text, std::size_t at, std::string_view word) {
  // The subtraction is unsigned, so `at` must not exceed text.size(); beyond that it would wrap to
  // a huge length and let the loop read past the end.
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (asciiLower(text[at + i]) != word[i]) return false;
  }
  return true;
}

// One UTF-8 character: length from the lead byte, cut to the text, ended early by a non-continuation byte.
std::size_t characterLength(std::string_view text, std::size_t at) {
  // `at` must be a valid index. The result is at least 1, which is what keeps parseSection moving
  // forward on malformed bytes: a stray continuation byte counts as one character, and 0xE2
  // followed by "a" also gives 1, leaving the "a" to be read by itself.
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  length = std::min(length, text.size() - at);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if (next < 0x80 || next > 0xBF) return i;
  }
  return length;
}

// Saturates instead of wrapping, so a very long run or token list can't turn into a negative
// count.
std::int32_t clampedCount(std::size_t n) {
  return static_cast<std::int32_t>(std::min<std::size_t>(n, std::numeric_limits<std::int32_t>::max()));
}

Token simpleToken(TokenKind kind) {
  Token token;
  token.kind = kind;
  return token;
}

// The text is copied, so the token stays valid after the code it was cut from is gone. The kind is
// left at the default of Token.
Token literalToken(std::string_view text) {
  Token token;
  token.text = std::string(text);
  return token;
}

// Reads optional sign, digits, optional "." digits; stops at anything else. NaN without a digit.
double readConditionNumber(std::string_view text) {
  std::string number;
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) number += text[at++];
  std::size_t digits = 0;
  // Taken after the sign, so that "+.5" is still seen as having no integer digits and becomes
  // "+0.5".
  const std::size_t integerStart = number.size();
  while (at < text.size() && isAsciiDigit(text[at])) {
    number += text[at++];
    ++digits;
  }
  if (number.size() == integerStart) number += '0';  // ".5" reads as "0.5"
  if (at < text.size() && text[at] == '.') {
    std::string fraction;
    ++at;
    while (at < text.size() && isAsciiDigit(text[at])) {
      fraction += text[at++];
      ++digits;
    }
    if (!fraction.empty()) number += "." + fraction;  // "5." reads as "5"
  }
  // Only digits present in the input are counted, not the "0" supplied above, so a lone "." ends
  // here although `number` already holds "0".
  if (digits == 0) return std::numeric_limits<double>::quiet_NaN();
  return core::stringToNumber(number);
}

// The grouped reading of a comparison value ("1.000,25"), or nothing when it does not have that shape.
std::optional<std::string> groupedNumberText(std::string_view value, const FormatLocale& locale) {
  // With "." as the thousands separator, "1.000" is one thousand, while "1.5" fails the
  // three-digit rule and is left for the caller to read as one and a half. The caller has already
  // limited the value to an optional sign, digits, "," and "."; the first group relies on that,
  // since it is not checked here.
  const char dec = locale.decimalSeparator;
  const char sep = locale.thousandsSeparator;
  const std::size_t decimal = value.find(dec);
  const std::string_view integer = value.substr(0, decimal);
  if (integer.empty() || integer.find(sep) == std::string_view::npos) return std::nullopt;
  // The fraction may hold neither separator, so the rewrite at the end yields at most one ".".
  if (decimal != std::string_view::npos) {
    const std::string_view after = value.substr(decimal + 1);
    if (after.find(sep) != std::string_view::npos || after.find(dec) != std::string_view::npos) return std::nullopt;
  }
  std::size_t at = (integer[0] == '+' || integer[0] == '-') ? 1 : 0;
  const std::size_t firstSep = integer.find(sep, at);
  // A separator straight after the sign or at the very start means there is no first group, as in
  // "-.500".
  if (firstSep == at) return std::nullopt;
  std::size_t groupStart = firstSep + 1;
  // Every group after the first must be exactly three digits; the first may have any length.
  // "1234.567" is accepted and "1.00" is not.
  while (true) {
    const std::size_t next = integer.find(sep, groupStart);
    const std::size_t end = next == std::string_view::npos ? integer.size() : next;
    if (end - groupStart != 3) return std::nullopt;
    for (std::size_t i = groupStart; i < end; ++i) {
      if (!isAsciiDigit(integer[i])) return std::nullopt;
    }
    if (next == std::string_view::npos) break;
    groupStart = next + 1;
  }
  std::string text;
  // Drops the grouping and turns the locale's decimal separator into the "." that
  // readConditionNumber expects: "1.000,25" becomes "1000.25".
  for (char c : value) {
    if (c == sep) continue;
    text += c == dec ? '.' : c;
  }
  return text;
}

}  // namespace

const FormatLocale& defaultLocale() { return esLocale; }

// An empty code counts as general, but one made only of spaces does not. The keyword must fill the
// whole trimmed text, so " General " qualifies and "General;0" doesn't.
bool isGeneral(std::string_view code) {
  if (code.empty()) return true;
  std::size_t begin = 0;
  std::size_t end = code.size();
  while (begin < end && isAsciiSpace(code[begin])) ++begin;
  while (end > begin && isAsciiSpace(code[end - 1])) --end;
  return end > begin && generalKeywordAt(code.substr(begin, end - begin), 0) == end - begin;
}

// Returns the number of bytes the keyword occupies at `at`, or 0 when there is none, so callers
// can use it both as a test and as the distance to advance.
std::size_t generalKeywordAt(std::string_view text, std::size_t at) {
  if (startsWithFolded(text, at, "general")) return 7;
  // "Estándar": the accented letter is two bytes, in either case.
  const std::string_view rest = text.substr(std::min(at, text.size()));
  // Folding covers ASCII only, so both encodings of the accented letter are compared directly. The
  // length is 3 + 2 + 4 = 9 bytes.
  if (rest.size() >= 9 && startsWithFolded(rest, 0, "est") && rest[3] == '\xC3' &&
      (rest[4] == '\xA1' || rest[4] == '\x81') && startsWithFolded(rest, 5, "ndar")) {
    return 9;
  }
  return 0;
}

// Cuts at ";" outside quotes, escapes and brackets. Quotes, backslashes and brackets stay in the
// pieces because parseSection interprets them again. There is at least one section, even for an
// empty code, and "0;" gives two, the second empty.
std::vector<std::string> splitSections(std::string_view code) {
  std::vector<std::string> sections;
  std::string current;
  bool quoted = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') {
      quoted = !quoted;
      current += c;
    } else if (quoted) {
      // Tested before the backslash and bracket cases, so inside quotes those characters have no
      // special effect.
      current += c;
    } else if (c == '\\') {
      current += c;
      // The escaped byte is taken along at once, so that an escaped ";" doesn't split and an
      // escaped quote doesn't open a string.
      if (i + 1 < code.size()) current += code[++i];
    } else if (c == '[') {
      const std::size_t close = code.find(']', i);
      if (close == std::string_view::npos) {
        // Without a closing bracket the rest of the code belongs to this section, including any
        // ";" in it.
        current.append(code.substr(i));
        break;
      }
      current.append(code.substr(i, close - i + 1));
      i = close;
    } else if (c == ';') {
      sections.push_back(std::move(current));
      // A moved-from string has an unspecified value; clearing it makes it a known empty buffer
      // for the next section.
      current.clear();
    } else {
      current += c;
    }
  }
  sections.push_back(std::move(current));
  return sections;
}

// Returns nothing unless the content is an operator followed by a plausible number, which lets
// parseBracket go on to try the other bracket forms.
std::optional<Condition> parseCondition(std::string_view content, const FormatLocale& locale) {
  Condition condition;
  std::size_t at = 0;
  // Two-character operators are tried first; otherwise "<=5" would match "<" and then fail on the
  // "=".
  const std::string_view two = content.substr(0, 2);
  if (two == "<=") {
    condition.op = CompareOp::lessEqual, at = 2;
  } else if (two == ">=") {
    condition.op = CompareOp::greaterEqual, at = 2;
  } else if (two == "<>") {
    condition.op = CompareOp::notEqual, at = 2;
  } else if (!content.empty() && content[0] == '<') {
    condition.op = CompareOp::less, at = 1;
  } else if (!content.empty() && content[0] == '>') {
    condition.op = CompareOp::greater, at = 1;
  } else if (!content.empty() && content[0] == '=') {
    condition.op = CompareOp::equal, at = 1;
  } else {
    return std::nullopt;
  }
  while (at < content.size() && isAsciiSpace(content[at])) ++at;
  const std::string_view value = content.substr(at);
  // Skips one leading sign, so a sign with nothing after it is rejected and a sign further in
  // fails the character check.
  const std::size_t body = !value.empty() && (value[0] == '+' || value[0] == '-') ? 1 : 0;
  if (value.size() <= body) return std::nullopt;
  for (std::size_t i = body; i < value.size(); ++i) {
    if (!isAsciiDigit(value[i]) && value[i] != ',' && value[i] != '.') return std::nullopt;
  }
  std::string number;
  if (auto grouped = groupedNumberText(value, locale)) {
    number = std::move(*grouped);
  } else {
    number = std::string(value);
    // Only the first comma becomes a decimal point. readConditionNumber stops at whatever it can't
    // use, so "1,5,2" is read as 1.5.
    if (const std::size_t comma = number.find(','); comma != std::string::npos) number[comma] = '.';
  }
  condition.value = readConditionNumber(number);
  return condition;
}

// Tries elapsed time, condition, numbered colour, named colour and "$" symbol in that order, and
// the first match wins. Content that matches none leaves the section untouched.
void parseBracket(std::string_view content, Section& section, const FormatLocale& locale) {
  // The emptiness test is needed because all_of is true for an empty range, and content[0] is read
  // below.
  const bool elapsed = !content.empty() && std::all_of(content.begin(), content.end(), [](char c) {
    const char l = asciiLower(c);
    return l == 'h' || l == 'm' || l == 's';
  });
  if (elapsed) {
    Token token = simpleToken(TokenKind::elapsed);
    token.ch = asciiLower(content[0]);
    token.count = clampedCount(content.size());
    section.tokens.push_back(std::move(token));
    return;
  }
  if (auto condition = parseCondition(content, locale)) {
    // A later condition in the same section replaces an earlier one.
    section.condition = condition;
    return;
  }
  if (content.size() > 5 && startsWithFolded(content, 0, "color")) {
    std::size_t at = 5;
    while (at < content.size() && isAsciiSpace(content[at])) ++at;
    const std::string_view digits = content.substr(at);
    if (!digits.empty() && std::all_of(digits.begin(), digits.end(), isAsciiDigit)) {
      std::int32_t index = 0;
      for (char c : digits) {
        // Stops accumulating once the index is clearly out of range: it can reach at most 1000 *
        // 10 + 9 = 10009, so a long digit string can't overflow.
        if (index > 1000) break;
        index = index * 10 + (c - '0');
      }
      if (index >= 1 && index <= 56) {
        // Indices in the code start at 1, so "[Color 3]" reads element 2, 0xFF0000.
        section.color = indexedColors[index - 1];
      } else {
        // An index outside the palette also removes a colour set by an earlier bracket of the
        // section.
        section.color.reset();
      }
      return;
    }
  }
  for (const auto& named : namedColors) {
    if (named.name.size() != content.size()) continue;
    if (std::equal(content.begin(), content.end(), named.name.begin(),
                   [](char a, char b) { return asciiUpper(a) == b; })) {
      section.color = named.color;
      return;
    }
  }
  if (!content.empty() && content[0] == '$') {
    const std::string_view symbol = content.substr(1);
    // Keeps the text between "$" and the first "-": "[$EUR-40A]" gives the literal "EUR".
    // "[$-40A]" gives an empty literal, which is why buildDigitLayout has to check literals for
    // text.
    section.tokens.push_back(literalToken(symbol.substr(0, symbol.find('-'))));
  }
}

// Decides for each short run of "m" whether it means minutes. The pointers refer into
// section.tokens, so nothing may be added to or removed from that vector while they are in use.
void resolveMinuteTokens(Section& section) {
  std::vector<Token*> timeTokens;
  for (auto& token : section.tokens) {
    // Only time tokens are collected, so literals such as ":" between them don't hide a neighbour.
    if (token.kind == TokenKind::dateTime || token.kind == TokenKind::elapsed) timeTokens.push_back(&token);
  }
  for (std::size_t i = 0; i < timeTokens.size(); ++i) {
    Token& token = *timeTokens[i];
    if (token.kind != TokenKind::dateTime || token.ch != 'm' || token.count > 2) continue;
    // An elapsed hour counts too: the "mm" of "[h]:mm" is minutes. In "mm:ss" the following
    // seconds decide, and in "dd/mm" neither test holds. Runs of three or more were skipped above.
    const bool afterHour = i > 0 && timeTokens[i - 1]->ch == 'h';
    const bool beforeSecond =
        i + 1 < timeTokens.size() && timeTokens[i + 1]->kind == TokenKind::dateTime && timeTokens[i + 1]->ch == 's';
    token.minute = afterHour || beforeSecond;
  }
}

// The order of the branches is part of the grammar, since the first match consumes the text. Each
// branch advances `i` by at least one byte, so the loop ends for any input.
Section parseSection(std::string_view text, const FormatLocale& locale) {
  Section section;
  auto& tokens = section.tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      const std::size_t close = text.find('"', i + 1);
      // An unclosed quote runs to the end of the section.
      const std::size_t end = close == std::string_view::npos ? text.size() : close;
      tokens.push_back(literalToken(text.substr(i + 1, end - i - 1)));
      i = close == std::string_view::npos ? text.size() : close + 1;
    } else if (c == '\\' || c == '_' || c == '*') {
      // A whole UTF-8 character is consumed, so a multi-byte one isn't split. "\" shows it, "_"
      // puts a single space in its place, and "*" drops it. At the end of the text the length is
      // 0, and only the marker itself is consumed.
      const std::size_t length = i + 1 < text.size() ? characterLength(text, i + 1) : 0;
      if (c == '\\') tokens.push_back(literalToken(text.substr(i + 1, length)));
      if (c == '_') tokens.push_back(literalToken(" "));
      i += 1 + length;
    } else if (c == '[') {
      const std::size_t close = text.find(']', i + 1);
      const std::size_t end = close == std::string_view::npos ? text.size() : close;
      parseBracket(text.substr(i + 1, end - i - 1), section, locale);
      i = close == std::string_view::npos ? text.size() : close + 1;
    } else if (c == '@') {
      tokens.push_back(simpleToken(TokenKind::textPlaceholder)), ++i;
    } else if (c == '%') {
      tokens.push_back(simpleToken(TokenKind::percent)), ++i;
    } else if (c == locale.decimalSeparator) {
      // Separators are the locale's: with "," for decimals and "." for thousands, "#.##0,00" is a
      // grouped number with two decimals.
      tokens.push_back(simpleToken(TokenKind::decimalPoint)), ++i;
    } else if (c == locale.thousandsSeparator) {
      tokens.push_back(simpleToken(TokenKind::thousands)), ++i;
    } else if (c == '0' || c == '#' || c == '?') {
      Token token = simpleToken(TokenKind::digit);
      token.ch = c;
      tokens.push_back(std::move(token)), ++i;
    } else if (c == '/') {
      tokens.push_back(simpleToken(TokenKind::slash)), ++i;
    } else if ((c == 'E' || c == 'e') && i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-')) {
      Token token = simpleToken(TokenKind::exponent);
      token.ch = c;
      token.sign = text[i + 1];
      tokens.push_back(std::move(token));
      i += 2;
    } else if (const std::size_t general = generalKeywordAt(text, i); general > 0) {
      tokens.push_back(simpleToken(TokenKind::general));
      i += general;
    } else if (startsWithFolded(text, i, "am/pm") || startsWithFolded(text, i, "a/p")) {
      Token token = simpleToken(TokenKind::amPm);
      token.upper = c == 'A';
      // The long form is tested again to tell the two apart; it takes 5 bytes and the short one 3.
      token.shortForm = !startsWithFolded(text, i, "am/pm");
      i += token.shortForm ? 3 : 5;
      tokens.push_back(std::move(token));
    } else if (isAsciiLetter(c)) {
      // The run compares exact bytes, so a change of case ends it: "mM" makes two tokens of count
      // 1, while "yyyy" makes one of count 4.
      std::size_t end = i;
      while (end < text.size() && text[end] == c) ++end;
      const char lower = asciiLower(c);
      if (std::string_view("dmyahs").find(lower) != std::string_view::npos) {
        Token token = simpleToken(TokenKind::dateTime);
        token.ch = lower;
        token.count = clampedCount(end - i);
        tokens.push_back(std::move(token));
      } else {
        tokens.push_back(literalToken(text.substr(i, end - i)));
      }
      i = end;
    } else {
      const std::size_t length = characterLength(text, i);
      tokens.push_back(literalToken(text.substr(i, length)));
      i += length;
    }
  }
  // The flags are computed from the finished token list because parseBracket adds tokens as well,
  // such as elapsed time.
  for (const auto& token : tokens) {
    section.hasDateTime |= token.kind == TokenKind::amPm || token.kind == TokenKind::dateTime ||
                           token.kind == TokenKind::elapsed;
    section.hasText |= token.kind == TokenKind::textPlaceholder;
    section.hasGeneral |= token.kind == TokenKind::general;
  }
  if (section.hasDateTime) resolveMinuteTokens(section);
  return section;
}

// Works in passes that build on each other: the exponent bounds the mantissa, the last placeholder
// tells which point is the decimal one, and only then can placeholders and separators be sorted.
// Every index refers to section.tokens and -1 means none, so a layout is usable only with the
// section it was built from.
DigitLayout buildDigitLayout(const Section& section) {
  DigitLayout layout;
  const auto& tokens = section.tokens;
  const std::int32_t count = clampedCount(tokens.size());
  const auto kindAt = [&](std::int32_t i) { return tokens[static_cast<std::size_t>(i)].kind; };
  for (std::int32_t i = 0; i < count && layout.exponentIndex < 0; ++i) {
    if (kindAt(i) == TokenKind::exponent) layout.exponentIndex = i;
  }
  // Without an exponent the mantissa is the whole section, and the `i > mantissaEnd` test below
  // never holds.
  const std::int32_t mantissaEnd = layout.exponentIndex >= 0 ? layout.exponentIndex : count;

  std::int32_t lastDigit = -1;
  for (std::int32_t i = 0; i < mantissaEnd; ++i) {
    if (kindAt(i) == TokenKind::digit) lastDigit = i;
  }
  for (std::int32_t i = 0; i < mantissaEnd && layout.decimalIndex < 0; ++i) {
    // A point counts as the decimal point only when a mantissa placeholder follows it, and the
    // first such point wins.
    if (kindAt(i) == TokenKind::decimalPoint && lastDigit > i) layout.decimalIndex = i;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    const Token& token = tokens[static_cast<std::size_t>(i)];
    if (token.kind == TokenKind::digit) {
      if (i > mantissaEnd) {
        layout.exponentDigits.push_back(token.ch);
      } else if (layout.decimalIndex < 0 || i < layout.decimalIndex) {
        layout.integerDigits.push_back(token.ch);
      } else {
        layout.fractionDigits.push_back(token.ch);
      }
    } else if (token.kind == TokenKind::percent) {
      // Counted before the mantissa check, so percent signs after an exponent are included.
      ++layout.percentCount;
    }
    if (i >= mantissaEnd) continue;
    if (token.kind == TokenKind::thousands) {
      // Position decides the meaning. With "." for thousands, "#.##0" has its separator before the
      // last placeholder and turns grouping on, while the two in "0.." come after it and give
      // scaleCount 2.
      if (i < lastDigit) {
        layout.grouping = true;
      } else {
        ++layout.scaleCount;
      }
    } else if (token.kind == TokenKind::decimalPoint && i > lastDigit && i != layout.decimalIndex) {
      // A decimal separator behind the last placeholder acts as one more scaling step: with a
      // decimal comma, "0," has scaleCount 1 and no decimal point.
      ++layout.scaleCount;
    }
  }

  // Interleaved groups: a non-empty literal, "%" or "/" between the first and last placeholder of a group.
  std::int32_t firstInteger = -1, lastInteger = -1, firstFraction = -1, lastFraction = -1;
  for (std::int32_t i = 0; i < mantissaEnd; ++i) {
    if (kindAt(i) != TokenKind::digit) continue;
    const bool integer = layout.decimalIndex < 0 || i < layout.decimalIndex;
    std::int32_t& first = integer ? firstInteger : firstFraction;
    if (first < 0) first = i;
    (integer ? lastInteger : lastFraction) = i;
  }
  // Looks strictly between the two positions, so a group with one placeholder is never separated.
  // "000-00" is, because of the "-"; grouping separators and empty literals don't count.
  const auto separated = [&](std::int32_t first, std::int32_t last) {
    for (std::int32_t i = first + 1; i < last; ++i) {
      const Token& token = tokens[static_cast<std::size_t>(i)];
      if ((token.kind == TokenKind::literal && !token.text.empty()) || token.kind == TokenKind::percent ||
          token.kind == TokenKind::slash) {
        return true;
      }
    }
    return false;
  };
  layout.integerInterleaved = firstInteger >= 0 && separated(firstInteger, lastInteger);
  layout.fractionInterleaved = firstFraction >= 0 && separated(firstFraction, lastFraction);
  for (std::int32_t i = 0; i < count; ++i) {
    const TokenKind kind = kindAt(i);
    // The first placeholder of a group stands for the whole group, so the others are left out.
    // With a decimal comma, "0,00%" has tokens 0 to 4 and gives 0, 1, 2, 4.
    const bool shown = kind == TokenKind::literal || kind == TokenKind::percent || kind == TokenKind::slash ||
                       (kind == TokenKind::decimalPoint && i == layout.decimalIndex) ||
                       (kind == TokenKind::digit && (i == firstInteger || i == firstFraction));
    if (shown) layout.fixedOutput.push_back(i);
  }

  // A fraction needs a slash after something, and neither a decimal point nor an exponent.
  std::int32_t slash = -1;
  // Only the first slash can form a fraction; at index 0 there is no room for a numerator.
  for (std::int32_t i = 0; i < count && slash < 0; ++i) {
    if (kindAt(i) == TokenKind::slash) slash = i;
  }
  if (slash >= 1 && layout.decimalIndex < 0 && layout.exponentIndex < 0) {
    FractionLayout fraction;
    fraction.slashIndex = slash;
    // The numerator is the unbroken run of placeholders touching the slash. In "# ?/?" the slash
    // is token 3 and numeratorStart is 2; the "#" lies outside because a space separates it.
    std::int32_t start = slash;
    while (start > 0 && kindAt(start - 1) == TokenKind::digit) --start;
    fraction.numeratorDigits = slash - start;
    fraction.numeratorStart = start;
    std::int32_t end = slash + 1;
    while (end < count && kindAt(end) == TokenKind::digit) ++end;
    fraction.denominatorDigits = end - slash - 1;
    fraction.denominatorEnd = end - 1;
    // No placeholder touches the slash, so the denominator may be written out. In "?/16" the
    // digits arrive as two literal tokens and are joined to "16".
    if (fraction.denominatorDigits == 0) {
      for (std::int32_t i = slash + 1; i < count; ++i) {
        const Token& token = tokens[static_cast<std::size_t>(i)];
        const bool numeric = token.kind == TokenKind::literal && !token.text.empty() &&
                             std::all_of(token.text.begin(), token.text.end(), isAsciiDigit);
        // "0" is parsed as a placeholder, so it's accepted as a digit once another digit has begun
        // the number: "?/100" gives "100".
        if (numeric) {
          fraction.fixedDenominator += token.text;
        } else if (!fraction.fixedDenominator.empty() && token.kind == TokenKind::digit && token.ch == '0') {
          fraction.fixedDenominator += '0';
        } else {
          break;
        }
        // Moves only over accepted tokens, so it ends on the last token of the denominator and
        // text after it is not swallowed.
        fraction.denominatorEnd = i;
      }
    }
    // If either side is lacking, layout.fraction is not set and the slash remains an ordinary
    // entry of fixedOutput.
    if (fraction.numeratorDigits >= 1 && (fraction.denominatorDigits >= 1 || !fraction.fixedDenominator.empty())) {
      layout.fraction = std::move(fraction);
    }
  }
  return layout;
}

// Sections and layouts grow together, so layouts[i] always describes sections[i], and there is at
// least one of each. The sections are parsed even when the whole code is general.
ParsedFormat::ParsedFormat(std::string_view code, const FormatLocale& locale) : general(isGeneral(code)) {
  for (const auto& text : splitSections(code)) {
    sections.push_back(parseSection(text, locale));
    layouts.push_back(buildDigitLayout(sections.back()));
  }
}

}  // namespace brivane::model::numfmt
