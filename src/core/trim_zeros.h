// Digit-string trimming shared by the number texts of several subsystems.
#pragma once

#include <string>

namespace brivane::core {

// The text without its trailing "0" characters, all of them: "1.2500" gives "1.25", "000" gives "".
std::string trimTrailingZeros(std::string text);

}  // namespace brivane::core
