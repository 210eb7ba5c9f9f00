// Digit-string trimming shared by the number texts of several subsystems.
#include "core/trim_zeros.h"

namespace brivane::core {

std::string trimTrailingZeros(std::string text) {
  const std::size_t last = text.find_last_not_of('0');
  text.erase(last == std::string::npos ? 0 : last + 1);
  return text;
}

}  // namespace brivane::core
