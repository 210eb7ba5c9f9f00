// Attribute numbers, escapes, rich text and formula import for the XLSX readers. Numbers are read
// with the correctly rounded decimal conversion, never through the C locale.
#include "io/xlsx/text_helpers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <utility>

#include "core/ascii.h"
#include "core/decimal_text.h"
#include "core/utf.h"
#include "formula/xlsx_formula.h"
#include "io/common/import_helpers.h"
#include "io/xlsx/number_formats.h"
#include "io/xlsx/warning_list.h"

namespace brivane::io {

namespace {

// Length of the unsigned decimal literal at the start: digits, optionally "." and digits (a digit on
// one side at least), optionally an exponent that has digits. 0 when the text does not start with one.
std::size_t decimalLiteralLength(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && core::isAsciiDigit(text[i])) ++i;
  std::size_t digits = i;
  if (i < text.size() && text[i] == '.') {
    const std::size_t point = i++;
    while (i < text.size() && core::isAsciiDigit(text[i])) ++i;
    digits += i - point - 1;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t e = i + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    if (e < text.size() && core::isAsciiDigit(text[e])) {
      while (e < text.size() && core::isAsciiDigit(text[e])) ++e;
      i = e;
    }
  }
  return i;
}

// The signed number at the start of the text ("-" allowed, "+" not), or no value.
std::optional<double> leadingNumber(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t length = decimalLiteralLength(text);
  if (length == 0) return std::nullopt;
  const double value = core::decimalTextToDouble(text.substr(0, length));
  return negative ? -value : value;
}

std::string_view withoutOnePlus(std::string_view text) {
  text = trimXmlSpace(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return text;
}

}  // namespace

std::int32_t parseLooseInt(std::string_view text) {
  const std::optional<double> value = leadingNumber(trimXmlSpace(text));
  if (!value || !std::isfinite(*value)) return 0;
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  if (*value >= kMax) return std::numeric_limits<std::int32_t>::max();
  if (*value <= kMin) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(*value);
}

std::int32_t parseXmlInt(std::string_view text) {
  text = withoutOnePlus(text);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() ? value : 0;
}

std::optional<double> parseXmlDouble(std::string_view text) {
  const std::optional<double> value = leadingNumber(withoutOnePlus(text));
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::optional<double> parseStrictDouble(std::string_view text) {
  text = withoutOnePlus(text);
  const std::size_t sign = !text.empty() && text.front() == '-' ? 1 : 0;
  if (decimalLiteralLength(text.substr(sign)) + sign != text.size()) return std::nullopt;
  const std::optional<double> value = leadingNumber(text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

CellNumber readCellNumber(std::string_view text) {
  text = withoutOnePlus(text);
  if (text.empty()) return {};
  const bool negative = text.front() == '-';
  const std::string_view magnitude = text.substr(negative ? 1 : 0);
  const double sign = negative ? -1.0 : 1.0;
  if (!magnitude.empty() && decimalLiteralLength(magnitude) == magnitude.size()) {
    const double value = core::decimalTextToDouble(magnitude);
    if (std::isfinite(value)) return {CellNumber::Kind::Number, sign * value};
    return {CellNumber::Kind::Clamped, sign * std::numeric_limits<double>::max()};
  }
  if (core::equalsIgnoringAsciiCase(magnitude, "inf") || core::equalsIgnoringAsciiCase(magnitude, "infinity")) {
    return {CellNumber::Kind::Clamped, sign * std::numeric_limits<double>::max()};
  }
  if (core::equalsIgnoringAsciiCase(magnitude, "nan")) return {CellNumber::Kind::NotANumber, 0.0};
  return {CellNumber::Kind::Text, 0.0};
}

std::string toUpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = core::asciiUpper(c);
  return out;
}

RichTextExtras richTextExtras(const XmlNode& element, RichTextExtras known) {
  for (const XmlNode& child : element.childNodes) {
    if (known.formattedRuns && known.phoneticRuns) break;
    if (!child.isElement()) continue;
    if (child.localName == "rPh") {
      known.phoneticRuns = true;
      continue;
    }
    if (known.formattedRuns || child.localName != "r") continue;
    const XmlNode* properties = child.firstChild("rPr");
    if (properties == nullptr) continue;
    for (const XmlNode& property : properties->childNodes) {
      if (property.isElement()) {  // an empty rPr formats nothing
        known.formattedRuns = true;
        break;
      }
    }
  }
  return known;
}

void addRichTextWarnings(const RichTextExtras& extras, XlsxWarningList& warnings) {
  if (extras.formattedRuns) {
    warnings.add("Textos con varios formatos en una celda (texto enriquecido) importados sin sus formatos");
  }
  if (extras.phoneticRuns) warnings.add("Textos con guía fonética (furigana) importados sin ella");
}

std::string readRichText(const XmlNode& element) {
  if (const XmlNode* t = element.firstChild("t")) return decodeXstringEscapes(t->text());
  std::string text;
  for (const XmlNode& child : element.childNodes) {
    if (!child.isElement() || child.localName != "r") continue;
    if (const XmlNode* t = child.firstChild("t")) t->appendText(text);
  }
  return decodeXstringEscapes(text);
}

std::string decodeXstringEscapes(std::string_view text) {
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  // Control characters are kept: escapes are how a cell text carries them, and dropping them would
  // lose what the writer put there. NUL and surrogates are no characters of a text.
  return decodeEscapesWith(text, [](std::string& out, int value, std::string_view) {
    if (value != 0 && (value < 0xD800 || value > 0xDFFF)) core::appendUtf8(out, static_cast<std::uint32_t>(value));
  });
}

namespace {

// The translated formula; `warn` receives the warning of each unrecognised function name.
template <typename Warn>
std::string importFormulaWith(std::string_view text, Warn warn) {
  while (!text.empty() && text.front() == '=') text.remove_prefix(1);
  std::vector<std::string> unknown;
  std::string local = formula::xlsxFormulaToLocal(text, &unknown, fromXlsxFormatCode);
  for (const std::string& name : unknown) {
    warn("Función desconocida \"" + name + "\": la fórmula se conserva pero dará #NAME? al recalcular");
  }
  return local;
}

}  // namespace

std::string importXlsxFormula(std::string_view text, std::vector<std::string>& warnings) {
  // A formula may name a great many unknown functions: from the first one on, the texts already listed
  // are looked up in a set rather than by a search of the list each time.
  std::unordered_set<std::string> listed;
  bool indexed = false;
  return importFormulaWith(text, [&](std::string warning) {
    if (!indexed) {
      listed.insert(warnings.begin(), warnings.end());
      indexed = true;
    }
    if (listed.insert(warning).second) warnings.push_back(std::move(warning));
  });
}

std::string importXlsxFormula(std::string_view text, XlsxWarningList& warnings) {
  return importFormulaWith(text, [&](std::string warning) { warnings.add(std::move(warning)); });
}

}  // namespace brivane::io
