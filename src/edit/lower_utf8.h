// Case-insensitive comparison of UTF-8 texts by simple lower-case mapping; used by the text and
// duplicate rules of conditional formats and by font-family matching.
#pragma once

#include <string>
#include <string_view>

namespace brivane::formula {

// Every code point through the simple lower-case mapping; malformed bytes become U+FFFD.
std::string toLowerUtf8(std::string_view text);

}  // namespace brivane::formula
