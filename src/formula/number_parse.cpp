// The number text that function arguments accept: the Spanish grouped and decimal-comma forms, and the
// dot-decimal form besides.
#include "formula/number_parse.h"

#include <cmath>

#include "core/number_text.h"
#include "formula/number_scan.h"
#include "model/a1.h"

namespace brivane::formula {

namespace {

using detail::digitRun;
using detail::exponentToEnd;

bool digitsToEnd(std::string_view s, std::size_t i) { return i < s.size() && i + digitRun(s, i) == s.size(); }

// Digits, then "," or "." (the decimal mark given) and digits, then an exponent, all optional but the
// first digits; or the mark and digits first (with an exponent only when allowed).
bool decimalForm(std::string_view s, char mark, bool exponentAfterLeadingMark) {
  const std::size_t whole = digitRun(s, 0);
  if (whole == 0) {
    if (s.empty() || s[0] != mark) return false;
    const std::size_t fraction = digitRun(s, 1);
    if (fraction == 0) return false;
    if (1 + fraction == s.size()) return true;
    return exponentAfterLeadingMark && exponentToEnd(s, 1 + fraction);
  }
  std::size_t i = whole;
  if (i < s.size() && s[i] == mark) {
    const std::size_t fraction = digitRun(s, i + 1);
    if (fraction == 0) return false;
    i += 1 + fraction;
  }
  return i == s.size() || exponentToEnd(s, i);
}

// "1.234", "1.234.567,5": groups of exactly three digits after each ".", then an optional decimal part.
std::optional<std::string> groupedForm(std::string_view s) {
  const std::size_t lead = digitRun(s, 0);
  if (lead < 1 || lead > 3 || lead == s.size()) return std::nullopt;
  std::size_t p = lead;
  std::size_t groups = 0;
  while (p < s.size() && s[p] == '.') {
    if (digitRun(s, p + 1) != 3) return std::nullopt;
    p += 4;
    ++groups;
  }
  if (groups == 0) return std::nullopt;
  if (p != s.size() && !(s[p] == ',' && digitsToEnd(s, p + 1))) return std::nullopt;
  return detail::pointDecimal(s);
}

}  // namespace

std::optional<double> parseNumberText(std::string_view text) {
  std::string_view s = core::trimSpaces(text);
  if (s.empty()) return std::nullopt;
  bool percent = false;
  if (s.back() == '%') {
    percent = true;
    s = core::trimSpaces(s.substr(0, s.size() - 1));
  }
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;

  std::string rewritten;
  if (auto grouped = groupedForm(s)) {
    rewritten = std::move(*grouped);
  } else if (decimalForm(s, ',', false)) {
    rewritten = std::string(s);
    if (const auto comma = rewritten.find(','); comma != std::string::npos) rewritten[comma] = '.';
  } else if (decimalForm(s, '.', true)) {
    rewritten = std::string(s);
  } else {
    return std::nullopt;
  }
  double value = core::stringToNumber(rewritten);
  if (!std::isfinite(value)) return std::nullopt;
  if (negative) value = -value;
  if (percent) value /= 100.0;
  return value;
}

}  // namespace brivane::formula
