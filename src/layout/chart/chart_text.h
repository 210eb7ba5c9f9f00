// Texts of charts: numbers in the charts' own Spanish style (a decimal comma, no grouping, at most 11
// significant digits, exponent form for very small and very large magnitudes), axis numbers shortened
// with "k" and "M", and long labels cut with an ellipsis.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brivane::layout::chart {

struct DigitSplit {
  std::string integerDigits;
  std::string fractionDigits;
};

// "1234,5", "-3", "0,0001", "1E-05", "1,5E+12"; "" for NaN and infinities, "0" for either zero.
std::string formatChartNumber(double x);
// Tick labels: below 10,000 as formatChartNumber, then thousands ("12,3k") and millions ("2,5M") to one
// decimal.
std::string formatAxisNumber(double x);
// formatChartNumber of a present value, else "".
std::string formatOptionalNumber(const std::optional<double>& value);

// The digits of |x| to exactly `fractionDigits` decimals (below 0 counts as 0), rounded half up on the
// 15-significant-digit text of x; the integer digits without leading zeros. Non-finite x counts as 0.
DigitSplit splitFixedDigits(double x, std::int32_t fractionDigits);
// x (positive) as a mantissa with up to 5 decimals and a signed exponent of at least two digits:
// "1,5E+12", "2,25E-07". `exponent` is floor(log10(x)).
std::string formatScientific(double x, std::int32_t exponent);
// A number text with an exponent ("1.5e-7", "2E+20") written out in plain digits ("0.00000015",
// "200000000000000000000"); a text without one is returned as it is.
std::string expandExponent(const std::string& text);
// Without leading "0" characters, but never without its last character: "0012" gives "12", "000" "0".
std::string stripLeadingZeros(const std::string& digits);

// The label when it has at most maxUnits UTF-16 units, else its first maxUnits - 1 units and "…"
// (one unit fewer when the cut would split a surrogate pair).
std::string elideLabel(std::string_view text, std::size_t maxUnits);

}  // namespace brivane::layout::chart
