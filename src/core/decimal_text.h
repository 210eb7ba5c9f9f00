// Decimal literal to double, shared by the JSON reader and the number-text reader: correctly rounded
// (ties to even), with magnitudes beyond the double range going to infinity and tiny ones to zero.
#pragma once

#include <string_view>

namespace brivane::core {

// `text` is an unsigned decimal literal already checked by the caller: digits, optionally "." and
// digits (at least one digit in all), optionally "e" or "E", a sign and digits.
double decimalTextToDouble(std::string_view text);

}  // namespace brivane::core
