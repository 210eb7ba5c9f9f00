// UTF-8 decoding is repaired byte by byte: a byte that cannot start a well-formed sequence becomes
// U+FFFD and decoding resumes at the next byte, so one bad byte never swallows good text after it.
#include "core/utf.h"

#include <climits>
#include <cstring>
#include <system_error>

namespace brivane::core {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one sequence starting at p (remaining > 0); returns its length and the code point, or 0
// when the lead byte cannot start a well-formed sequence.
inline std::size_t decodeUtf8(const unsigned char* p, std::size_t remaining, char32_t& codePoint) {
  const unsigned char lead = p[0];
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  std::size_t length;
  char32_t value;
  // The smallest code point that needs this many bytes; a lower result is an overlong form. C0 80
  // decodes to 0, below 0x80, and is refused.
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
    minimum = 0x10000;
  } else {
    // Reached by a continuation byte (80 to BF) in lead position and by F8 to FF.
    return 0;
  }
  // Must come before the loop, which reads up to p[length - 1]. A sequence cut off by the end of
  // the text therefore counts as malformed here.
  if (remaining < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six low bits: E2 82 AC goes 0x2, then 0x82, then 0x20AC.
    value = (value << 6) | (p[i] & 0x3F);
  }
  // The bit patterns alone still admit surrogates and values past the Unicode range, such as F4 90
  // 80 80, which gives 0x110000. codePoint is written only on success, so callers must not read it
  // after a return of 0.
  if (value < minimum || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return 0;
  codePoint = value;
  return length;
}

[[noreturn]] void throwConversionError(std::errc code, const char* what) {
  throw std::system_error(std::make_error_code(code), what);
}

}  // namespace

// `at` must be below text.size(), because the decoder reads the lead byte before it checks any
// length. The result is never 0, so a loop that advances by it always ends.
std::size_t nextCodePoint(std::string_view text, std::size_t at, char32_t& codePoint) {
  const std::size_t length =
      decodeUtf8(reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at, codePoint);
  if (length != 0) return length;
  codePoint = kReplacement;
  return 1;
}

std::u32string utf8ToUtf32(std::string_view text) {
  std::u32string out;
  // Enough for any input, since each code point uses up at least one byte.
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t codePoint;
    const std::size_t length = decodeUtf8(p + i, text.size() - i, codePoint);
    if (length == 0) {
      out.push_back(kReplacement);
      // Only the lead is skipped, so the bytes after it are tried again as leads: E2 82 41 gives
      // U+FFFD, U+FFFD, 'A'.
      ++i;
    } else {
      out.push_back(codePoint);
      i += length;
    }
  }
  return out;
}

std::size_t wellFormedUtf8Prefix(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    // Runs of ASCII are the common case; skip them eight bytes at a time.
    while (i + 8 <= size) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      // The mask tests the top bit of each of the eight bytes, so the machine's byte order doesn't
      // matter.
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    // The eight-byte steps can land exactly on the end, where p[i] would be out of bounds.
    if (i >= size) break;
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    char32_t codePoint;
    const std::size_t length = decodeUtf8(p + i, size - i, codePoint);
    // i moves only over whole sequences, so it is the length of the well-formed prefix here.
    if (length == 0) return i;
    i += length;
  }
  return size;
}

bool isValidUtf8(std::string_view text) { return wellFormedUtf8Prefix(text) == text.size(); }

std::size_t appendRepairedUtf8(std::string_view text, std::string& out, bool final) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t good = i + wellFormedUtf8Prefix(text.substr(i));
    out.append(text, i, good - i);
    i = good;
    if (i >= text.size()) break;
    // A lead byte whose sequence runs past the end may still be whole once the next bytes come.
    const unsigned char lead = p[i];
    const std::size_t length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
    // The length comes from the lead byte alone. With E2 82 at the end, 3 exceeds the 2 bytes
    // left, so both stay unused and the return value points at E2. When `final` is set, each of
    // them becomes a U+FFFD instead.
    if (!final && length > text.size() - i) break;
    out.append("\xEF\xBF\xBD", 3);
    ++i;
  }
  return i;
}

std::string repairUtf8(std::string_view text) {
  const std::size_t good = wellFormedUtf8Prefix(text);
  if (good == text.size()) return std::string(text);
  std::string out;
  // Replacing a byte adds two to the length, so the spare 16 cover eight repairs before the string
  // has to grow.
  out.reserve(text.size() + 16);
  appendRepairedUtf8(text, out, true);
  return out;
}

void appendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    const char bytes[2] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(bytes, 2);
  } else if (c < 0x10000) {
    // The replacement is itself a three-byte code point, so the lines below encode it as EF BF BD.
    if (c >= 0xD800 && c <= 0xDFFF) c = kReplacement;
    const char bytes[3] = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                           static_cast<char>(0x80 | (c & 0x3F))};
    out.append(bytes, 3);
  } else if (c <= 0x10FFFF) {
    const char bytes[4] = {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                           static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(bytes, 4);
  } else {
    out.append("\xEF\xBF\xBD", 3);
  }
}

std::string utf32ToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t c : text) appendUtf8(out, c);
  return out;
}

std::u16string utf32ToUtf16(std::u32string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char32_t c : text) {
    if (c < 0x10000) {
      out.push_back((c >= 0xD800 && c <= 0xDFFF) ? char16_t{0xFFFD} : static_cast<char16_t>(c));
    } else if (c <= 0x10FFFF) {
      // U+1F600 less 0x10000 is 0xF600, whose top ten bits 0x3D give D83D. The low ten bits,
      // 0x200, give DE00; the subtraction doesn't change them, so the next line can use c
      // directly.
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(char16_t{0xFFFD});
    }
  }
  return out;
}

std::u16string utf8ToUtf16(std::string_view text) { return utf32ToUtf16(utf8ToUtf32(text)); }

std::string utf16ToUtf8(std::u16string_view text, std::uint64_t* loneSurrogates) {
  std::string out;
  out.reserve(text.size());
  std::uint64_t lone = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // The inverse of the split in utf32ToUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600.
      appendUtf8(out, 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      // Only this unit is consumed, so whatever follows an unpaired high surrogate is still
      // converted on its own.
      if (unit >= 0xD800 && unit <= 0xDFFF) ++lone;
      appendUtf8(out, unit);  // a lone surrogate is replaced by appendUtf8
    }
  }
  // Added rather than assigned, so one counter can total several calls; the caller must initialise
  // it.
  if (loneSurrogates != nullptr) *loneSurrogates += lone;
  return out;
}

std::size_t utf16Length(std::u32string_view text) {
  std::size_t count = 0;
  for (const char32_t c : text) count += c > 0xFFFF ? 2 : 1;
  return count;
}

// Has to step through the bytes just as utf8ToUtf32 does, or the count would differ from the
// length of utf8ToUtf16's result.
std::size_t utf16LengthOfUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < size) {
    if (p[i] < 0x80) {
      ++units;
      ++i;
      continue;
    }
    char32_t codePoint;
    const std::size_t length = decodeUtf8(p + i, size - i, codePoint);
    if (length == 0) {
      ++units;  // one U+FFFD for the byte
      ++i;
    } else {
      units += codePoint > 0xFFFF ? 2 : 1;
      i += length;
    }
  }
  return units;
}

std::u16string utf8ToWide(std::string_view text) {
  if (text.empty()) return {};
  // Checked before the validity scan, so text that is both too long and ill-formed reports
  // invalid_argument.
  if (text.size() > static_cast<std::size_t>(INT_MAX)) throwConversionError(std::errc::invalid_argument, "utf8ToWide");
  // Past this check the repairing conversion below finds nothing to replace.
  if (!isValidUtf8(text)) throwConversionError(std::errc::illegal_byte_sequence, "utf8ToWide");
  return utf8ToUtf16(text);
}

std::string wideToUtf8(const std::u16string& text) {
  if (text.empty()) return {};
  if (text.size() > static_cast<std::size_t>(INT_MAX)) throwConversionError(std::errc::invalid_argument, "wideToUtf8");
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) {
        throwConversionError(std::errc::illegal_byte_sequence, "wideToUtf8");
      }
      // Steps over the low half of a valid pair, which the branch below would otherwise reject as
      // a lone surrogate.
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      throwConversionError(std::errc::illegal_byte_sequence, "wideToUtf8");
    }
  }
  return utf16ToUtf8(text);
}

}  // namespace brivane::core
