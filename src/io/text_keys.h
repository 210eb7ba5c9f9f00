// Small text keys shared with other subsystems: bijective column letters without a sheet bound, and the
// case-insensitive key of a name.
#pragma once

#include <string>
#include <string_view>

namespace brivane::io {

// 1 "A", 26 "Z", 27 "AA", 16384 "XFD"; no upper bound; 0 or less gives the empty text.
std::string columnLetters(int column);

// The text as code points (malformed sequences as U+FFFD), upper-cased one by one.
std::u32string upperCaseKey(std::string_view text);

// upperCaseKey(a) == upperCaseKey(b), and a hash of upperCaseKey(text), worked out along the texts
// without building the keys: for names that may be as long as a cell's text.
bool sameUpperCaseKey(std::string_view a, std::string_view b);
std::size_t upperCaseKeyHash(std::string_view text);

}  // namespace brivane::io
