// Strings of decimal digits: trailing zeros dropped, and one added at the last digit.
#include "core/digit_strings.h"

namespace brivane::core {

std::string trimTrailingZeros(std::string text) {
  const std::size_t last = text.find_last_not_of('0');
  text.erase(last == std::string::npos ? 0 : last + 1);
  return text;
}

void incrementDigits(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace brivane::core
