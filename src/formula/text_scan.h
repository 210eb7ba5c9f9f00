// Scanning helpers shared by the formula scanners (tokenizer, XLSX form): stepping through UTF-8 text one
// code point at a time with the byte length of each step, so byte offsets and code-point positions are
// kept together without a decoded copy (ill-formed bytes read as U+FFFD one byte at a time, as in the
// repairing conversions of core), the extent of a number, and the parts of a reference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/ascii.h"
#include "core/utf.h"
#include "model/a1.h"

namespace brivane::formula::detail {

struct CodePoint {
  char32_t value;
  std::size_t length;  // bytes
};

inline CodePoint decodeAt(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t value = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
  }
  // The validity test covers overlong forms, surrogates and values above U+10FFFF.
  if (length == 0 || i + length > text.size() || !core::isValidUtf8(text.substr(i, length))) {
    return {U'\uFFFD', 1};
  }
  for (std::size_t k = 1; k < length; ++k) {
    value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  }
  return {value, length};
}

// Number of code points in text[begin, end), both on code-point boundaries of the stepping above.
inline std::size_t countCodePoints(std::string_view text, std::size_t begin, std::size_t end) {
  std::size_t count = 0;
  while (begin < end) {
    begin += static_cast<unsigned char>(text[begin]) < 0x80 ? 1 : decodeAt(text, begin).length;
    ++count;
  }
  return count;
}

// The end of the number starting at i: ASCII digits, then the separator and digits when a digit follows
// the separator, then "e" or "E", an optional sign and digits when a digit follows. A number may start
// at its separator.
inline std::size_t scanNumber(std::string_view text, std::size_t i, char separator) {
  const auto digitAt = [&](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
  while (digitAt(i)) ++i;
  if (i < text.size() && text[i] == separator && digitAt(i + 1)) {
    ++i;
    while (digitAt(i)) ++i;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t k = i + 1;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    if (digitAt(k)) {
      i = k;
      while (digitAt(i)) ++i;
    }
  }
  return i;
}

// The end of the cell part of a reference starting at i ("B12", "$B$12": an optional "$", one to three
// ASCII letters, an optional "$" and digits), or npos.
inline std::size_t scanCellPart(std::string_view text, std::size_t i) {
  if (i < text.size() && text[i] == '$') ++i;
  std::size_t letters = 0;
  while (i < text.size() && core::isAsciiLetter(text[i])) {
    if (++letters > 3) return std::string_view::npos;
    ++i;
  }
  if (letters == 0) return std::string_view::npos;
  if (i < text.size() && text[i] == '$') ++i;
  const std::size_t digitsStart = i;
  while (i < text.size() && core::isAsciiDigit(text[i])) ++i;
  return i > digitsStart ? i : std::string_view::npos;
}

// Whether every part of the reference text[begin, end) ("$B$2", "A1:C3", "A:C", "1:3") is inside the
// sheet: columns up to 16384, rows from 1 to 1048576.
inline bool isReferenceInSheet(std::string_view text, std::size_t begin, std::size_t end) {
  std::size_t i = begin;
  while (i < end) {
    if (text[i] == '$') ++i;
    std::uint32_t col = 0;
    bool hasLetters = false;
    while (i < end && core::isAsciiLetter(text[i])) {
      hasLetters = true;
      const auto letter = static_cast<std::uint32_t>((text[i] | 0x20) - 'a' + 1);
      if (col <= core::kMaxColumns) col = col * 26 + letter;
      ++i;
    }
    if (i < end && text[i] == '$') ++i;
    std::uint64_t row = 0;
    bool hasDigits = false;
    while (i < end && core::isAsciiDigit(text[i])) {
      hasDigits = true;
      if (row <= core::kMaxRows) row = row * 10 + static_cast<std::uint32_t>(text[i] - '0');
      ++i;
    }
    if (hasLetters && col > core::kMaxColumns) return false;
    if (hasDigits && (row == 0 || row > core::kMaxRows)) return false;
    if (i < end && text[i] == ':') ++i;
  }
  return true;
}

}  // namespace brivane::formula::detail
