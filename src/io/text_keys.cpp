#include "io/text_keys.h"

#include <cstdint>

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

bool sameUpperCaseKey(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    char32_t x = 0;
    char32_t y = 0;
    i += core::nextCodePoint(a, i, x);
    j += core::nextCodePoint(b, j, y);
    if (core::toUpperCodePoint(x) != core::toUpperCodePoint(y)) return false;
  }
  return i == a.size() && j == b.size();
}

std::size_t upperCaseKeyHash(std::string_view text) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;  // FNV-1a over the upper-cased code points
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    i += core::nextCodePoint(text, i, c);
    hash = (hash ^ core::toUpperCodePoint(c)) * 0x100000001B3ULL;
  }
  return static_cast<std::size_t>(hash);
}

}  // namespace brivane::io
