// Byte-level pieces shared by the readers of number text (the operators' Spanish form and the functions'
// wider form): runs of ASCII digits and a trailing exponent.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/ascii.h"

namespace brivane::formula::detail {

using core::isAsciiDigit;

inline std::size_t digitRun(std::string_view s, std::size_t from) {
  std::size_t i = from;
  while (i < s.size() && isAsciiDigit(s[i])) ++i;
  return i - from;
}

// "E" or "e", an optional sign and one or more digits reaching the end of the text.
inline bool exponentToEnd(std::string_view s, std::size_t i) {
  if (i >= s.size() || (s[i] != 'E' && s[i] != 'e')) return false;
  ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t digits = digitRun(s, i);
  return digits > 0 && i + digits == s.size();
}

// The Spanish grouped form rewritten for the point-decimal reader: every "." dropped, "," made ".".
inline std::string pointDecimal(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (const char c : s) {
    if (c == ',') {
      out.push_back('.');
    } else if (c != '.') {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace brivane::formula::detail
