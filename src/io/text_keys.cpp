#include "io/text_keys.h"

#include "core/unicode.h"
#include "core/utf.h"

namespace brivane::io {

std::string columnLetters(int column) {
  char buffer[8];  // 2^31 needs 7 letters
  std::size_t start = sizeof buffer;
  // Unsigned arithmetic so that the largest int cannot overflow in (n - 1).
  unsigned n = column > 0 ? static_cast<unsigned>(column) : 0u;
  while (n > 0) {
    buffer[--start] = static_cast<char>('A' + (n - 1) % 26);
    n = (n - 1) / 26;
  }
  return std::string(buffer + start, sizeof buffer - start);
}

std::u32string upperCaseKey(std::string_view text) { return core::toUpperU32(core::utf8ToUtf32(text)); }

}  // namespace brivane::io
