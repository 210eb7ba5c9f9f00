// Import helpers: warnings, sheet names, the imported style table, column widths and the typing of
// imported values. inferCellValue runs once per imported field, so it scans without allocating
// beyond the cell it returns.
#include "io/common/import_helpers.h"

#include <algorithm>
#include <cmath>

#include "core/ascii.h"
#include "core/decimal_text.h"
#include "core/json.h"
#include "core/number_text.h"
#include "core/utf.h"
#include "model/workbook.h"

namespace brivane::io {
namespace {

bool isBlankCodePoint(char32_t c) {
  return c == 0 || c == U'\t' || c == U'\n' || c == U'\v' || c == U'\r' || c == U' ';
}

using core::isAsciiDigit;

void trimCodePoints(std::u32string& text) {
  const auto first = std::find_if_not(text.begin(), text.end(), isBlankCodePoint);
  text.erase(text.begin(), first);
  while (!text.empty() && isBlankCodePoint(text.back())) text.pop_back();
}

// Drops apostrophes from the ends (a sheet name may not begin or end with one), trimming after each.
void stripApostrophes(std::u32string& text) {
  while (!text.empty() && (text.front() == U'\'' || text.back() == U'\'')) {
    if (text.front() == U'\'') {
      text.erase(text.begin());
    } else {
      text.pop_back();
    }
    trimCodePoints(text);
  }
}

// The longest prefix that fits in `units` UTF-16 units.
std::size_t decimalDigits(std::size_t n) {
  std::size_t digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

// Whether a text of 16 or 17 significant digits is the one its writer writes for the value (see
// LongNumbers).
bool writtenForm(double value, std::string_view text, LongNumbers longNumbers) {
  const std::string shortest = core::numberToString(value);
  if (longNumbers == LongNumbers::WrittenShortest) return shortest == text;
  return std::isinf(core::roundToFifteenDigits(value)) && core::equalsIgnoringAsciiCase(shortest, text);
}

}  // namespace

std::u32string prefixInUtf16Units(const std::u32string& text, std::size_t units) {
  std::size_t used = 0;
  std::size_t count = 0;
  for (char32_t c : text) {
    const std::size_t width = c > 0xFFFF ? 2 : 1;
    if (used + width > units) break;
    used += width;
    ++count;
  }
  return text.substr(0, count);
}

// The plain decimal number grammar of imported values. At most 15 significant digits: a longer number
// (an account or card number, a decimal of 16 or 17 digits) would lose digits as a number and stays
// text. Leading zeros carry no precision and are not counted, nor is the exponent, which may have up to
// 3 digits; trailing zeros are counted, since a number would drop them. The exceptions, where the
// caller asks for them, are the shortest texts of numbers (up to 17 digits) with a decimal point or an
// exponent, as the XML data writer writes them (and the CSV writer those of the largest numbers): such
// a text is read when it is exactly the one written.
std::optional<double> parsePlainNumber(std::string_view t, LongNumbers longNumbers) {
  constexpr std::size_t kMaxDigits = 15;
  constexpr std::size_t kMaxWrittenDigits = 17;
  constexpr std::size_t kMaxExponentDigits = 3;
  std::size_t i = 0;
  const std::size_t n = t.size();
  const bool negative = i < n && t[i] == '-';
  if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
  const std::size_t intStart = i;
  while (i < n && t[i] == '0') ++i;
  std::size_t leadingZeros = i - intStart;  // zeros before the first other digit, across the point
  while (i < n && isAsciiDigit(t[i])) ++i;
  const std::size_t intDigits = i - intStart;
  std::size_t fracDigits = 0;
  bool hasPoint = false;
  if (i < n && t[i] == '.') {
    hasPoint = true;
    const std::size_t fracStart = ++i;
    if (leadingZeros == intDigits) {
      while (i < n && t[i] == '0') ++i;
      leadingZeros += i - fracStart;
    }
    while (i < n && isAsciiDigit(t[i])) ++i;
    fracDigits = i - fracStart;
    if (fracDigits == 0) return std::nullopt;
  } else if (intDigits == 0) {
    return std::nullopt;
  }
  bool hasExponent = false;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    hasExponent = true;
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    const std::size_t expStart = i;
    while (i < n && isAsciiDigit(t[i])) ++i;
    const std::size_t expDigits = i - expStart;
    if (expDigits == 0 || expDigits > kMaxExponentDigits) return std::nullopt;
  }
  if (i != n) return std::nullopt;
  if (intDigits >= 2 && t[intStart] == '0') return std::nullopt;  // 007 and 00.5 stay text
  const std::size_t significant = intDigits + fracDigits - leadingZeros;
  const bool written = significant > kMaxDigits;  // only as the text written for a number
  if (written && (longNumbers == LongNumbers::StayText || significant > kMaxWrittenDigits || !(hasPoint || hasExponent))) {
    return std::nullopt;
  }

  const double magnitude = core::decimalTextToDouble(t.substr(intStart));
  // Beyond the range of a double either way the text stays as written.
  if (!std::isfinite(magnitude) || (magnitude == 0 && significant > 0)) return std::nullopt;
  double value = negative ? -magnitude : magnitude;
  if (written && !writtenForm(value, t, longNumbers)) return std::nullopt;
  if (value == 0 && !hasPoint && !hasExponent) value = 0;  // "-0" is plain zero
  return value;
}

void appendUnique(std::vector<std::string>& list, std::string text) {
  if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(std::move(text));
}

std::string strippedTextsWarning(std::uint64_t cells, std::string_view what) {
  if (cells == 1) return "El texto de " + cellCount(cells) + " tenía" + std::string(what);
  return "Los textos de " + cellCount(cells) + " tenían" + std::string(what);
}

std::string countedPhrase(std::uint64_t count, std::string_view one, std::string_view many) {
  return formatGroupedInteger(static_cast<std::int64_t>(count)) + " " + std::string(count == 1 ? one : many);
}

std::string cellCount(std::uint64_t count) { return countedPhrase(count, "celda", "celdas"); }

std::string formatGroupedInteger(std::int64_t value) {
  const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const std::string digits = std::to_string(magnitude);
  std::string out;
  if (value < 0) out.push_back('-');
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) out.push_back('.');
    out.push_back(digits[i]);
  }
  return out;
}

std::string invalidUtf16Warning(std::uint64_t count) {
  const std::string n = formatGroupedInteger(static_cast<std::int64_t>(count));
  if (count == 1) return "Se ha cambiado por U+FFFD 1 carácter que no era UTF-16 válido";
  return "Se han cambiado por U+FFFD " + n + " caracteres que no eran UTF-16 válido";
}

std::string_view trimWhitespace(std::string_view text) {
  while (!text.empty() && isImportBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isImportBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string decodeOoxmlEscapes(std::string text) {
  if (text.size() < 2 || text.find("_x") == std::string::npos) return text;
  return decodeEscapesWith(text, [](std::string& out, int value, std::string_view escape) {
    if (value != 0 && (value < 0xD800 || value > 0xDFFF)) {
      core::appendUtf8(out, static_cast<std::uint32_t>(value));
    } else {
      out.append(escape);
    }
  });
}

int ooxmlEscapeAt(std::string_view text, std::size_t at) {
  if (at > text.size() || text.size() - at < 7 || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') return -1;
  int value = 0;
  for (std::size_t k = 2; k < 6; ++k) {
    const int digit = core::asciiHexValue(text[at + k]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

std::string uniqueSheetName(std::unordered_set<std::string>& used, std::string_view proposed) {
  constexpr std::size_t kMaxUnits = 31;
  std::u32string name = core::utf8ToUtf32(decodeOoxmlEscapes(std::string(proposed)));
  trimCodePoints(name);
  for (char32_t& c : name) {
    if (c == U'[' || c == U']' || c == U'*' || c == U'/' || c == U':' || c == U'?' || c == U'\\') c = U'_';
  }
  stripApostrophes(name);
  name = prefixInUtf16Units(name, kMaxUnits);
  trimCodePoints(name);
  stripApostrophes(name);
  const std::string base = name.empty() ? std::string("Datos") : core::utf32ToUtf8(name);
  const std::u32string base32 = core::utf8ToUtf32(base);

  std::string candidate = base;
  for (std::size_t n = 2;; ++n) {
    std::string folded = model::foldSheetName(candidate);
    if (folded != "history" && !used.contains(folded)) {
      used.insert(std::move(folded));
      return candidate;
    }
    candidate = core::utf32ToUtf8(prefixInUtf16Units(base32, kMaxUnits - decimalDigits(n))) + std::to_string(n);
  }
}

model::StyleTable importHeaderStyle() {
  const core::Json base = model::defaultCellStyle();

  core::Json header = base;
  core::Json font = header["font"];
  font.set("bold", true);
  header.set("font", std::move(font));
  header.set("fill", core::Json{{"type", "solid"}, {"color", "#E7E6E6"}});

  core::Json date = base;
  date.set("numFmt", "dd/mm/aaaa");
  core::Json dateTime = base;
  dateTime.set("numFmt", "dd/mm/aaaa hh:mm");

  return model::StyleTable(std::vector<core::Json>{base, header, date, dateTime});
}

std::int32_t autoColumnWidth(std::string_view text) {
  std::int32_t characters = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++characters >= 1000) break;
  }
  if (characters < 7) return 64;
  if (characters >= 41) return 300;
  return 7 * characters + 16;
}

std::string ImportLook::code() const {
  const auto decimalsText = [this] { return decimals == 0 ? std::string() : "," + std::string(decimals, '0'); };
  const auto clock = [&] { return seconds ? "mm:ss" + decimalsText() : std::string("mm"); };
  switch (kind) {
    case Kind::General:
      return {};
    case Kind::Date:
      return "dd/mm/aaaa";
    case Kind::DateTime:
      return "dd/mm/aaaa hh:" + clock();
    case Kind::Time:
      return "hh:" + clock();
    case Kind::Elapsed:
      return "[h]:" + clock();
    case Kind::Percent:
      return (grouped ? "#.##0" : "0") + decimalsText() + "%";
    case Kind::Bracketed: {
      const std::string number = (grouped ? "#.##0" : "0") + decimalsText();
      return number + ";(" + number + ")";
    }
    case Kind::Currency: {
      const std::string_view name = kImportCurrencySymbols[currency];
      // "$" is a literal of format codes as it stands; the other symbols are quoted.
      const std::string symbol = name == "$" ? std::string(name) : "\"" + std::string(name) + "\"";
      const std::string number = (grouped ? "#.##0" : "0") + decimalsText();
      const std::string space = symbolSpaced ? " " : "";
      return symbolAfter ? number + space + symbol : symbol + space + number;
    }
    case Kind::Fraction: {
      const std::string digits(decimals, '?');
      return (noWhole ? "" : "# ") + digits + "/" + digits;
    }
  }
  return {};
}

std::uint32_t ImportLook::key() const {
  return static_cast<std::uint32_t>(kind) | (seconds ? 0x100u : 0u) | (grouped ? 0x200u : 0u) |
         (symbolAfter ? 0x400u : 0u) | (symbolSpaced ? 0x800u : 0u) | (noWhole ? 0x1000u : 0u) | (static_cast<std::uint32_t>(decimals) << 16) |
         (static_cast<std::uint32_t>(currency) << 24);
}

ImportLook dateLook(const DateText& date) {
  ImportLook look;
  look.kind = date.hasTime ? ImportLook::Kind::DateTime : ImportLook::Kind::Date;
  look.seconds = date.hasSeconds;
  // A look shows at most three digits of a second.
  look.decimals = static_cast<std::uint8_t>(std::clamp(date.fractionDigits, 0, 3));
  return look;
}

std::int32_t ImportStyles::indexOf(const ImportLook& look) {
  const std::uint32_t key = look.key();
  for (const auto& [known, index] : known_) {
    if (known == key) return index;
  }
  const std::string code = look.code();
  std::int32_t index = 0;
  if (!code.empty()) {
    index = static_cast<std::int32_t>(table_.applyPatch(0, core::Json{{"numFmt", code}}));
  }
  known_.emplace_back(key, index);
  return index;
}

std::optional<ImportedValue> typedCellValue(std::string_view t, LongNumbers longNumbers) {
  if (core::equalsIgnoringAsciiCase(t, "true")) return ImportedValue{model::Cell::boolean(true), {}};
  if (core::equalsIgnoringAsciiCase(t, "false")) return ImportedValue{model::Cell::boolean(false), {}};
  if (t.size() >= 10 && t[4] == '-') {
    if (const auto date = parseIsoDateText(t)) return ImportedValue{model::Cell::date(date->serial), dateLook(*date)};
  }
  if (const auto number = parsePlainNumber(t, longNumbers)) return ImportedValue{model::Cell::number(*number), {}};
  return std::nullopt;
}

std::optional<ImportedValue> inferCellValue(std::string_view text, LongNumbers longNumbers) {
  const std::string_view t = trimWhitespace(text);
  if (t.empty()) return std::nullopt;
  if (auto typed = typedCellValue(t, longNumbers)) return typed;
  return ImportedValue{model::Cell::text(std::string(t)), {}};
}

}  // namespace brivane::io
