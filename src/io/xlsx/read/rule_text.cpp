// Number, literal and range-list texts of the sheet rules, read strictly.
#include "io/xlsx/read/rule_text.h"

#include <charconv>
#include <cmath>

#include "core/ascii.h"
#include "io/xlsx/text_helpers.h"

namespace brivane::io {

namespace {

constexpr bool isRuleSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimRuleSpace(std::string_view text) {
  while (!text.empty() && isRuleSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isRuleSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::size_t skipDigits(std::string_view text, std::size_t i) {
  while (i < text.size() && core::isAsciiDigit(text[i])) ++i;
  return i;
}

}  // namespace

std::optional<std::int64_t> parseInteger(std::string_view text) {
  text = trimRuleSpace(text);
  // from_chars accepts no "+", so it is dropped here; a "-" may still follow, and "+-5" reads as
  // -5.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const std::size_t digitsFrom = !text.empty() && text.front() == '-' ? 1 : 0;
  if (text.size() == digitsFrom || skipDigits(text, digitsFrom) != text.size()) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The text is known to be digits by now, so what fails here is a number outside 64 bits, such as
  // 9223372036854775808.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The shape is checked by hand first, because from_chars alone would also take words such as "inf"
// and knows no separator but the point.
std::optional<double> parseDecimal(std::string_view text, char separator) {
  text = trimRuleSpace(text);
  std::size_t i = !text.empty() && text.front() == '-' ? 1 : 0;
  const std::size_t integerEnd = skipDigits(text, i);
  std::size_t digits = integerEnd - i;
  i = integerEnd;
  if (i < text.size() && text[i] == separator) {
    const std::size_t fractionEnd = skipDigits(text, i + 1);
    // The separator itself is not a digit: in "-1,5" the fraction ends at 4 and the separator is
    // at 2, which adds 1 to the one integer digit. Both "5," and ",5" pass, while a lone "," is
    // refused below.
    digits += fractionEnd - i - 1;
    i = fractionEnd;
  }
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t exponentEnd = skipDigits(text, i);
    if (exponentEnd == i) return std::nullopt;
    i = exponentEnd;
  }
  if (i != text.size()) return std::nullopt;

  std::string number(text);
  for (char& c : number) {
    // Only the one accepted separator can be present here; with "," as separator, "1.5" has
    // already been refused.
    if (c == separator) c = '.';
  }
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<double> numberFromJsonText(const core::Json& value) {
  if (value.kind() != core::Json::Kind::String) return std::nullopt;
  return parseDecimal(value.stringValue(), ',');
}

bool boolMember(const core::Json& object, std::string_view key) {
  const core::Json* member = object.find(key);
  // The kind is tested first, so the text "true" or the number 1 gives false.
  return member != nullptr && member->kind() == core::Json::Kind::Bool && member->asBool(false);
}

std::string stringMember(const core::Json& object, std::string_view key) {
  const core::Json* member = object.find(key);
  return member != nullptr && member->kind() == core::Json::Kind::String ? member->stringValue() : std::string();
}

bool isOneOf(std::string_view text, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    if (text == name) return true;
  }
  return false;
}

std::vector<std::string> splitSqref(std::string_view text) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    if (isRuleSpace(text[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && !isRuleSpace(text[i])) ++i;
    // Order and repeats are kept: "a1:b2  C3" gives "A1:B2" and "C3".
    tokens.push_back(toUpperAscii(text.substr(start, i - start)));
  }
  return tokens;
}

core::Json rangesJson(std::string_view text) { return core::Json::fromStrings(splitSqref(text)); }

std::size_t countSqrefTokens(std::string_view text) {
  std::size_t count = 0;
  bool inToken = false;
  for (const char c : text) {
    const bool space = isRuleSpace(c);
    // A token is counted at its first character, using the same whitespace test as splitSqref; the
    // two must stay in step for the counts to agree.
    if (!space && !inToken) ++count;
    inToken = !space;
  }
  return count;
}

std::optional<std::string> unquoteStringLiteral(std::string_view text) {
  text = trimRuleSpace(text);
  // The length test keeps a single quote mark from serving as both the opening and the closing
  // one.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
  const std::string_view inside = text.substr(1, text.size() - 2);
  std::string content;
  content.reserve(inside.size());
  for (std::size_t i = 0; i < inside.size(); ++i) {
    if (inside[i] == '"') {
      // A quote inside must be doubled. This refuses an expression such as "a"&"b", which starts
      // and ends with quotes but is not one literal.
      if (i + 1 >= inside.size() || inside[i + 1] != '"') return std::nullopt;
      ++i;
    }
    content.push_back(inside[i]);
  }
  return content;
}

core::Json valueFromFormulaText(std::string_view text) {
  text = trimRuleSpace(text);
  if (!text.empty() && text.front() == '=') text = trimRuleSpace(text.substr(1));
  // The decimal mark is the comma, so "1,5" becomes the number 1.5 while "1.5" falls through to
  // the formula "=1.5".
  if (const std::optional<double> number = parseDecimal(text, ',')) return core::Json(*number);
  // A literal whose content starts with "=" stays a formula, quotes included, since its bare
  // content would look like a formula among the stored values.
  if (std::optional<std::string> literal = unquoteStringLiteral(text); literal && !literal->starts_with('=')) {
    return core::Json(std::move(*literal));
  }
  const std::string upper = toUpperAscii(text);
  if (upper == "VERDADERO" || upper == "TRUE") return core::Json(true);
  if (upper == "FALSO" || upper == "FALSE") return core::Json(false);
  return core::Json("=" + std::string(text));
}

}  // namespace brivane::io
