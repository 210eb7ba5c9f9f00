// Numbers to and from text by the ECMAScript rules: Number-to-String, StringToNumber, toFixed and
// toPrecision. "." is the decimal point, there is no grouping, nothing depends on the locale.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

namespace brivane::core {

// The shortest text that reads back to the same double: "1.5", "100", "1e+21", "1.5e-7", "NaN",
// "Infinity", "-Infinity"; negative zero gives "0".
std::string numberToString(double x);

// Surrounding Unicode white space is ignored; blank text is 0; "0b", "0o", "0x" integers, an optionally
// signed "Infinity" and decimal numbers are read exactly (ties to even); anything else is NaN.
double stringToNumber(std::string_view text);

// Fixed notation with `fractionDigits` (clamped to 0..100) digits after the point, rounded half up on
// the exact binary value; magnitudes of 1e21 and above give numberToString.
std::string numberToFixed(double x, int fractionDigits);

// `digits` (clamped to 1..100) significant digits, rounded half up on the exact binary value; exponent
// form when the decimal exponent is below -6 or not below the digit count.
std::string numberToPrecision(double x, int digits);

// To the nearest whole number, halves away from zero; NaN and infinities unchanged.
inline double roundHalfAway(double x) { return std::round(x); }

// The number numberToPrecision(x, 15) reads back as, without building the text; zero, infinities and NaN
// unchanged.
double roundToFifteenDigits(double x);

// compareAtFifteenDigits for two numbers within 2e-14 of their size of each other, where rounding decides.
int compareNearAtFifteenDigits(double a, double b);

// -1, 0 or 1: the order of the two numbers rounded to 15 significant digits, so that 0.1 + 0.2 equals
// 0.3 as their sum does. Whole numbers the double holds exactly keep every digit (16-digit identifiers
// stay apart). NaN is equal to everything. Inline because look-ups and criteria compare every cell:
// equal numbers and numbers far apart (nearly all pairs) are answered here without rounding.
inline int compareAtFifteenDigits(double a, double b) {
  if (a == b) return 0;
  // Rounding to 15 digits moves a number by at most half a unit of its 15th digit, below 1e-14 of its
  // size: numbers further apart than that round apart, and in the same order.
  const double x = std::fabs(a);
  const double y = std::fabs(b);
  if (std::fabs(a - b) > 2e-14 * (x < y ? y : x)) return a < b ? -1 : 1;
  return compareNearAtFifteenDigits(a, b);
}
// compareAtFifteenDigits(a, b) == 0 where an equality test must not match NaN: NaN equals nothing here.
inline bool equalAtFifteenDigits(double a, double b) { return compareAtFifteenDigits(a, b) == 0 && a == a && b == b; }

// A number compared with many others at 15 digits (a criterion, a looked-up value): the band of numbers
// near enough to it that rounding may decide is worked out once, so that a number outside it (nearly
// every one) is ordered by one or two comparisons of doubles. Same answers as the functions above.
class FifteenDigitKey {
 public:
  explicit FifteenDigitKey(double value = 0) : value_(value) {
    // Twice the width where rounding can decide, so that the band's own rounding cannot narrow it too
    // far. Tiny, infinite and NaN keys keep the empty test: every number takes the full comparison.
    const double size = std::fabs(value);
    if (size >= 1e-290 && size <= 1e300) {
      low_ = value - 4e-14 * size;
      high_ = value + 4e-14 * size;
    }
  }
  double value() const { return value_; }
  // compareAtFifteenDigits(a, value()).
  int compare(double a) const {
    if (a < low_) return -1;
    if (a > high_) return 1;
    return compareAtFifteenDigits(a, value_);
  }
  // equalAtFifteenDigits(a, value()).
  bool equals(double a) const { return !(a < low_) && !(a > high_) && equalAtFifteenDigits(a, value_); }

 private:
  double value_;
  double low_ = -HUGE_VAL;  // below it, a number is smaller at 15 digits
  double high_ = HUGE_VAL;  // above it, larger
};

}  // namespace brivane::core
