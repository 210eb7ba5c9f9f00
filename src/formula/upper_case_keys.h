// Names compared as formulas compare them, by their upper-cased forms (Año is AÑO), for hash containers
// that find a name without making its key.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/unicode.h"

namespace brivane::formula {

struct UpperCaseKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const noexcept { return core::upperCaseKeyHash(key); }
};
struct UpperCaseKeyEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return core::sameUpperCaseKey(a, b); }
};

}  // namespace brivane::formula
