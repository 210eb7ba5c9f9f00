/*
 * Turns the model's numbers, Json values, ranges and formulas into the strings an XLSX part holds.
 * Numbers pass through the two chars helpers, and jsonScalarText falls back on cellNumberText for
 * what is not a whole number below 1e15. Range texts are parsed and rewritten through
 * xlsxRangeRef, while formulas go through renaming, translation and escaping, in that order.
 * Failure shows as an empty string, an empty optional or a null pointer, so callers test the
 * result. No function here keeps state between calls.
 */
#include "io/xlsx/write/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "core/number_text.h"
#include "formula/reference_renames.h"
#include "formula/xlsx_formula.h"
#include "io/common/import_helpers.h"
#include "io/xlsx/number_formats.h"
#include "io/xlsx/text_helpers.h"
#include "io/xml/node.h"

namespace brivane::io {
namespace {

// Room for the fixed form of the largest double (309 digits) and of the smallest (about 330).
constexpr std::size_t kNumberBuffer = 400;

// Without a precision, to_chars gives the fewest digits that read back as the same double. It
// writes no terminating NUL, so the string is built from result.ptr; a failed conversion gives an
// empty string.
std::string chars(double x, std::chars_format format) {
  char buffer[kNumberBuffer];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, format);
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

std::string chars(double x, std::chars_format format, int precision) {
  char buffer[kNumberBuffer];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, format, precision);
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

// NaN fails the first comparison and infinity the second, so a value accepted here always fits the
// int64 cast in wholeText.
bool isWholeBelow1e15(double x) { return x == std::trunc(x) && std::fabs(x) < 1e15; }

std::string wholeText(double x) {
  if (x == 0) return "0";
  return std::to_string(static_cast<std::int64_t>(x));
}

}  // namespace

std::string xmlNumber(double x) {
  if (!std::isfinite(x)) return "0";
  if (isWholeBelow1e15(x)) return wholeText(x);
  // 2.5 becomes "2.500000", then "2.5". For 1e15 the zeros are stripped only back to the point,
  // which protects the zeros of the whole part; the point itself goes afterwards.
  std::string text = chars(x, std::chars_format::fixed, 6);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  // A tiny negative such as -0.0000001 rounds to "-0.000000" and is stripped to "-0".
  if (text == "-0" || text.empty()) return "0";
  return text;
}

std::string cellNumberText(double x) {
  if (!std::isfinite(x)) return {};
  if (x == 0) return "0";
  std::string plain = chars(x, std::chars_format::fixed);
  std::string exponent = chars(x, std::chars_format::scientific);
  if (plain.empty()) return exponent.empty() ? "0" : exponent;
  // 100000 gives "1e+05", five characters against six; 0.001 ties with "1e-03" at five and stays
  // plain.
  return exponent.empty() || plain.size() <= exponent.size() ? plain : exponent;
}

std::string jsonScalarText(const core::Json& value) {
  switch (value.kind()) {
    case core::Json::Kind::Bool: return value.asBool(false) ? "1" : "";
    case core::Json::Kind::Number: {
      const double x = value.asNumber(0);
      if (std::isnan(x)) return "NAN";
      if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
      // Tested before cellNumberText so that 100000 stays "100000" here instead of turning into
      // "1e+05".
      if (isWholeBelow1e15(x)) return wholeText(x);
      std::string text = cellNumberText(x);
      return text.empty() ? "0" : text;
    }
    case core::Json::Kind::String: return value.stringValue();
    default: return {};
  }
}

std::string localNumberText(double x) {
  std::string text = core::numberToString(x);
  for (char& c : text) {
    if (c == '.') c = ',';
  }
  return text;
}

const core::Json* nonNullMember(const core::Json& object, std::string_view name) {
  if (object.kind() != core::Json::Kind::Object) return nullptr;
  const core::Json* member = object.find(name);
  return member != nullptr && member->kind() != core::Json::Kind::Null ? member : nullptr;
}

double numberOrDefault(const core::Json& value, double fallback) {
  double x = fallback;
  switch (value.kind()) {
    case core::Json::Kind::Number: x = value.asNumber(0); break;
    case core::Json::Kind::Bool:
      // False counts as zero, and zero gives the fallback.
      if (!value.asBool(false)) return fallback;
      x = 1;
      break;
    case core::Json::Kind::String: x = core::stringToNumber(value.stringValue()); break;
    default: return fallback;
  }
  return x == 0 || std::isnan(x) ? fallback : x;
}

const core::Json& memberOrNull(const core::Json& object, std::string_view name) {
  // Static, so the reference returned for an absent member stays valid after the call.
  static const core::Json kNull;
  const core::Json* member = object.kind() == core::Json::Kind::Object ? object.find(name) : nullptr;
  return member != nullptr ? *member : kNull;
}

std::string quoteDoubling(std::string_view text, char quote) {
  std::string quoted(1, quote);
  for (char c : text) {
    if (c == quote) quoted += quote;
    quoted += c;
  }
  quoted += quote;
  return quoted;
}

std::string strippedCellTextsWarning(std::uint64_t cells) {
  return strippedTextsWarning(cells, " caracteres que .xlsx no admite (NUL, U+FFFE o U+FFFF), y se han quitado");
}

std::string trimSpaces(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\n\r\v\f";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kBlanks);
  return std::string(text.substr(first, last - first + 1));
}

std::string xlsxFormulaText(std::string_view text, formula::ScopedRenames renames) {
  // Renaming comes first because it works on the local text, before the translation to the file's
  // form.
  if (!renames.empty()) {
    return formula::localFormulaToXlsx(formula::renameReferences(text, renames), nullptr, toXlsxFormatCode);
  }
  return formula::localFormulaToXlsx(text, nullptr, toXlsxFormatCode);
}

std::string formulaForXml(std::string_view text, formula::ScopedRenames renames, XmlEscaping escaping) {
  while (!text.empty() && text.front() == '=') text.remove_prefix(1);
  // Escaping comes last: the translation must see the formula's own "<" and "&", not their
  // entities.
  return xmlEscaped(xlsxFormulaText(text, renames), escaping);
}

std::optional<std::string> xlsxRangeRef(const core::Range& range) {
  auto text = core::rangeToA1(range, true);
  if (!text.ok()) return std::nullopt;
  return std::move(text).value();
}

std::string xlsxSqref(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // After the last blank, find gives npos; the cap at text.size() keeps the piece within the
    // text and lets i pass the end, which stops the loop.
    const std::size_t end = std::min(text.find(' ', i), text.size());
    const std::string_view piece = text.substr(i, end - i);
    const std::optional<core::Range> range = core::tryParseRange(piece);
    const std::optional<std::string> ref = range ? xlsxRangeRef(*range) : std::nullopt;
    out.append(ref ? std::string_view(*ref) : piece);
    if (end < text.size()) out += ' ';
    i = end + 1;
  }
  return out;
}

std::optional<Sqref> sqrefFromRanges(const std::vector<std::string>& ranges) {
  std::optional<Sqref> result;
  for (const std::string& text : ranges) {
    const std::optional<core::Range> range = core::tryParseRange(text);
    if (!range) continue;
    const std::optional<std::string> a1 = xlsxRangeRef(*range);
    if (!a1) continue;
    // The separator is added only once a range has been accepted, so skipped texts leave no stray
    // blank: "A1:B2", an unparsable text and "C3" give "A1:B2 C3", with A1:B2 as first.
    if (!result) {
      result.emplace();
      result->first = *range;
    } else {
      result->text += ' ';
    }
    result->text += toUpperAscii(*a1);
  }
  return result;
}

}  // namespace brivane::io
