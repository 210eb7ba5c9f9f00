#include "io/text_keys.h"

#include <cstdint>

#include "core/ascii.h"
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

std::u32string upperCaseKey(std::string_view text) {
  std::u32string key = core::utf8ToUtf32(text);
  for (char32_t& c : key) c = static_cast<char32_t>(core::toUpperCodePoint(c));  // in place: no second copy
  return key;
}

namespace {

// The next code point of the text upper-cased, moving `at` past it; ASCII without decoding.
char32_t nextUpper(std::string_view text, std::size_t& at) {
  const char byte = text[at];
  if (static_cast<unsigned char>(byte) < 0x80) {
    ++at;
    return static_cast<unsigned char>(core::asciiUpper(byte));
  }
  char32_t c = 0;
  at += core::nextCodePoint(text, at, c);
  return core::toUpperCodePoint(c);
}

}  // namespace

bool sameUpperCaseKey(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (nextUpper(a, i) != nextUpper(b, j)) return false;
  }
  return i == a.size() && j == b.size();
}

std::size_t upperCaseKeyHash(std::string_view text) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;  // FNV-1a over the upper-cased code points
  for (std::size_t i = 0; i < text.size();) hash = (hash ^ nextUpper(text, i)) * 0x100000001B3ULL;
  return static_cast<std::size_t>(hash);
}

}  // namespace brivane::io
