// Encoding detection and the byte-to-UTF-8 conversions shared by the delimited-text and XML readers.
#include "io/common/text_encoding.h"

#include <array>
#include <cstring>

#include "core/utf.h"

namespace brivane::io {
namespace {

// The cast matters where char is signed: a raw 0xEF would compare as a negative number and miss
// every test against it. The index must be below the size.
std::uint8_t byteAt(std::string_view bytes, std::size_t i) {
  return static_cast<std::uint8_t>(bytes[i]);
}

// The code points of 0x80 to 0x9F in windows-1252 (WHATWG), which differ from Latin-1.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

}  // namespace

DetectedEncoding detectTextEncoding(std::string_view bytes) {
  const std::size_t n = bytes.size();
  if (n >= 3 && byteAt(bytes, 0) == 0xEF && byteAt(bytes, 1) == 0xBB && byteAt(bytes, 2) == 0xBF) {
    return {TextEncoding::Utf8, 3};
  }
  if (n >= 2 && byteAt(bytes, 0) == 0xFF && byteAt(bytes, 1) == 0xFE) return {TextEncoding::Utf16Le, 2};
  if (n >= 2 && byteAt(bytes, 0) == 0xFE && byteAt(bytes, 1) == 0xFF) return {TextEncoding::Utf16Be, 2};

  std::size_t zeros = 0;
  std::size_t evenZeros = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (bytes[i] == '\0') {
      ++zeros;
      if (i % 2 == 0) ++evenZeros;
    }
  }
  // Mostly ASCII text in UTF-16 has a zero in nearly every pair, about half of its bytes, so more
  // than a quarter counts as UTF-16. Big-endian puts the zero high byte at even offsets: "a", 0,
  // "b", 0 has two zeros, none of them even, and gives little-endian, as does a tie.
  if (4 * zeros > n) {
    return {2 * evenZeros > zeros ? TextEncoding::Utf16Be : TextEncoding::Utf16Le, 0};
  }
  // The head may end inside a character; without the cut, that alone would turn valid UTF-8 into
  // windows-1252.
  const bool valid = core::isValidUtf8(bytes.substr(0, completeUtf8Length(bytes)));
  return {valid ? TextEncoding::Utf8 : TextEncoding::Windows1252, 0};
}

std::size_t completeUtf8Length(std::string_view bytes) {
  const std::size_t n = bytes.size();
  // Three bytes back are enough, as an incomplete sequence has at most three of its four bytes.
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const std::uint8_t b = byteAt(bytes, n - back);
    if ((b & 0xC0) == 0x80) continue;  // continuation byte: keep looking for its lead
    std::size_t needed = 1;
    if ((b & 0xE0) == 0xC0) {
      needed = 2;
    } else if ((b & 0xF0) == 0xE0) {
      needed = 3;
    } else if ((b & 0xF8) == 0xF0) {
      needed = 4;
    }
    // Here `back` counts the bytes from the lead to the end. After "a", the bytes E2 82 stop at E2
    // with 2 of 3 present, so the length is 1; with AC added, all is kept.
    return back < needed ? n - back : n;
  }
  // Reached for empty input and when the last three bytes are all continuations, as in a complete
  // four-byte character.
  return n;
}

std::size_t bytesToUtf16(std::string_view bytes, bool bigEndian, std::u16string& out) {
  std::size_t units = bytes.size() / 2;
  out.reserve(out.size() + units);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t i = 0; i < units; ++i, p += 2) {
    const unsigned hi = bigEndian ? p[0] : p[1];
    const unsigned lo = bigEndian ? p[1] : p[0];
    out.push_back(static_cast<char16_t>((hi << 8) | lo));
  }
  // A high surrogate at the end may pair with the first unit of the next chunk.
  if (units > 0 && out.back() >= 0xD800 && out.back() <= 0xDBFF) {
    // The unit is not counted as consumed either, so the caller must pass its two bytes again
    // before the next chunk.
    out.pop_back();
    --units;
  }
  return units * 2;
}

std::string decodeWindows1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    std::size_t run = i;
    while (run < n && byteAt(bytes, run) < 0x80) ++run;
    out.append(bytes.data() + i, run - i);
    if (run == n) break;
    const std::uint8_t b = byteAt(bytes, run);
    // From 0xA0 on, the byte is its own code point: 0xE9 gives U+00E9, while 0x80 takes entry 0,
    // U+20AC.
    core::appendUtf8(out, b < 0xA0 ? kWindows1252High[b - 0x80] : char32_t{b});
    i = run + 1;
  }
  return out;
}

std::string toUtf8Lenient(std::string text, bool& converted) {
  if (core::isValidUtf8(text)) return text;
  // The flag is never cleared here, so one variable can collect the answer over several texts.
  converted = true;
  return decodeWindows1252(text);
}

void appendNormalizedLineEnds(std::string_view text, std::string& out) {
  const char* data = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const void* hit = std::memchr(data + i, '\r', n - i);
    if (hit == nullptr) {
      out.append(data + i, n - i);
      return;
    }
    const std::size_t cr = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
    out.append(data + i, cr - i);
    out.push_back('\n');
    i = cr + 1;
    // A pair is joined only within one call: "a\r\n\rb" gives "a\n\nb".
    if (i < n && data[i] == '\n') ++i;
  }
}

std::string normalizeLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendNormalizedLineEnds(text, out);
  return out;
}

}  // namespace brivane::io
