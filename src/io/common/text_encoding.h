// Byte-level text helpers of the importers: telling the encoding of a file head, converting
// UTF-16 and windows-1252 bytes to UTF-8, and turning CR and CR LF line ends into LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brivane::io {

enum class TextEncoding : std::int32_t {
  Utf8 = 0,  // with or without a BOM
  Utf16Le = 1,
  Utf16Be = 2,
  Windows1252 = 3,
};

struct DetectedEncoding {
  TextEncoding encoding = TextEncoding::Utf8;
  std::uint64_t bomLength = 0;  // 3 for UTF-8, 2 for UTF-16, else 0
};

// By BOM, else by the share of zero bytes (UTF-16), else by UTF-8 validity.
DetectedEncoding detectTextEncoding(std::string_view bytes);

// The length without a trailing incomplete UTF-8 sequence (a sequence cut by a chunk boundary).
std::size_t completeUtf8Length(std::string_view bytes);

// Appends the code units of the whole byte pairs; an odd last byte and a trailing high surrogate
// are left unconsumed. Returns the number of bytes consumed.
std::size_t bytesToUtf16(std::string_view bytes, bool bigEndian, std::u16string& out);

// windows-1252 as the WHATWG Encoding Standard maps it (0x81, 0x8D, 0x8F, 0x90 and 0x9D become
// the C1 controls of the same value).
std::string decodeWindows1252(std::string_view bytes);

// The text unchanged when it is valid UTF-8, else its windows-1252 reading with `converted` set.
std::string toUtf8Lenient(std::string text, bool& converted);

// CR LF and lone CR become LF.
std::string normalizeLineEnds(std::string_view text);

// normalizeLineEnds appending to `out`.
void appendNormalizedLineEnds(std::string_view text, std::string& out);

}  // namespace brivane::io
