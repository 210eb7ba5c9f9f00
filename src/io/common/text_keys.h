// Small text keys the file formats share with the layers below, which own them: bijective column letters
// without a sheet bound, and the case-insensitive key of a name.
#pragma once

#include <string>
#include <string_view>

#include "core/unicode.h"
#include "model/a1.h"

namespace brivane::io {

// 1 "A", 26 "Z", 27 "AA", 16384 "XFD"; no upper bound; 0 or less gives the empty text.
inline std::string columnLetters(int column) { return core::columnLettersUnbounded(column); }

// The text as code points (malformed sequences as U+FFFD), upper-cased one by one.
using core::sameUpperCaseKey;
using core::upperCaseKey;
using core::upperCaseKeyHash;

}  // namespace brivane::io
