// Strings of decimal digits as the number texts of several subsystems build them: trailing zeros
// dropped, and one added at the last digit.
#pragma once

#include <string>

namespace brivane::core {

// The text without its trailing "0" characters, all of them: "1.2500" gives "1.25", "000" gives "".
std::string trimTrailingZeros(std::string text);

// Adds one at the last digit with carry; all nines become "1" and zeros (one digit longer).
void incrementDigits(std::string& digits);

}  // namespace brivane::core
