// Conversions between UTF-8 (all text inside the system), UTF-32 (code that works on characters) and
// UTF-16 (lengths and orders defined in UTF-16 units, and the platform boundary).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brivane::core {

// Repairing conversions: they never fail. Every byte of UTF-8 that cannot start a well-formed
// sequence (bad lead, truncated or broken sequence, overlong form, surrogate, beyond U+10FFFF) gives
// one U+FFFD; lone surrogates and values beyond U+10FFFF give U+FFFD too.
std::u32string utf8ToUtf32(std::string_view text);
std::string utf32ToUtf8(std::u32string_view text);
std::u16string utf8ToUtf16(std::string_view text);
std::u16string utf32ToUtf16(std::u32string_view text);
// Adds the number of lone surrogates it replaced to `loneSurrogates` when given.
std::string utf16ToUtf8(std::u16string_view text, std::uint64_t* loneSurrogates = nullptr);

// UTF-16 units the text needs: 2 for every code point above U+FFFF, 1 for every other.
std::size_t utf16Length(std::u32string_view text);
// The same for UTF-8 text as utf8ToUtf16 repairs it (one unit for every byte it replaces), counted
// without converting.
std::size_t utf16LengthOfUtf8(std::string_view text);

// One code point of the text at `at` (< size) as utf8ToUtf32 decodes it: the bytes it takes, at least one
// (a byte that starts no well-formed sequence is one U+FFFD).
std::size_t nextCodePoint(std::string_view text, std::size_t at, char32_t& codePoint);

// Well-formed UTF-8 by the same rules as the decoder; the empty text is valid.
bool isValidUtf8(std::string_view text);
// The text itself when it is well-formed, else its repaired form (U+FFFD as utf8ToUtf32 puts it).
std::string repairUtf8(std::string_view text);
// Appends the text repaired as repairUtf8 repairs it. Unless `final`, a sequence cut short by the end
// of the text is left for the caller to give again with the bytes that follow it. Returns the bytes used.
std::size_t appendRepairedUtf8(std::string_view text, std::string& out, bool final);
// The length of the longest prefix made of whole, well-formed sequences.
std::size_t wellFormedUtf8Prefix(std::string_view text);

// Appends the UTF-8 form of one code point; surrogates and values beyond U+10FFFF append EF BF BD.
void appendUtf8(std::string& out, std::uint32_t codePoint);

// Strict conversions for the platform boundary (arguments, file names): ill-formed input throws
// std::system_error with std::errc::illegal_byte_sequence, input longer than 2^31-1 units with
// std::errc::invalid_argument.
std::u16string utf8ToWide(std::string_view text);
std::string wideToUtf8(const std::u16string& text);

}  // namespace brivane::core
