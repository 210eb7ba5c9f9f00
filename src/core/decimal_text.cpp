// std::from_chars does the correctly rounded conversion; it reports values outside the double range
// without a value, so the direction (infinity or zero) is decided here from the decimal exponent.
#include "core/decimal_text.h"

#include <charconv>
#include <limits>

namespace brivane::core {
namespace {

// The decimal exponent of the first non-zero digit; the written exponent stops growing past
// 99,999,999 so absurdly long exponents cannot overflow. All-zero digits give 0 (and read as zero).
long long firstDigitExponent(std::string_view text) {
  std::size_t i = 0;
  long long position = 0;  // digits before the point, minus one, relative to the first non-zero digit
  bool found = false;
  long long integerDigits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    if (!found && text[i] != '0') {
      found = true;
      position = integerDigits;
    }
    ++integerDigits;
    ++i;
  }
  long long exponent = 0;
  if (found) {
    exponent = integerDigits - position - 1;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    long long fractionIndex = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      if (!found && text[i] != '0') {
        found = true;
        exponent = -(fractionIndex + 1);
      }
      ++fractionIndex;
      ++i;
    }
  }
  if (!found) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long written = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      if (written <= 99'999'999) written = written * 10 + (text[i] - '0');
      ++i;
    }
    exponent += negative ? -written : written;
  }
  return exponent;
}

}  // namespace

double decimalTextToDouble(std::string_view text) {
  double value = 0.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    return firstDigitExponent(text) >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    return std::numeric_limits<double>::quiet_NaN();  // callers check the grammar; kept for safety
  }
  return value;
}

}  // namespace brivane::core
