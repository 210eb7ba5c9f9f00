// Character classes and simple one-to-one case mapping on code points, independent of any locale.
// Letters and digits are Unicode general categories L and N; case mapping covers Basic Latin,
// Latin-1, Latin Extended-A, basic Greek and basic Cyrillic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brivane::core {

// The white-space and line-terminator set of ECMAScript's string-to-number grammar.
bool isUnicodeSpace(std::uint32_t c);
// The characters that text is drawn with as nothing, whatever the font holds for them: the white space
// above without the byte-order mark (a format character), and the word joiner.
bool isBlankCharacter(std::uint32_t c);
bool isLetter(std::uint32_t c);
bool isDigit(std::uint32_t c);  // any category N code point: also superscripts, fractions, Roman numerals
bool isAlnum(std::uint32_t c);

std::uint32_t toLowerCodePoint(std::uint32_t c);
std::uint32_t toUpperCodePoint(std::uint32_t c);

std::u32string toLowerU32(std::u32string_view text);
std::u32string toUpperU32(std::u32string_view text);
// Unit by unit; surrogate units are copied unchanged.
std::u16string toLowerWide(std::u16string_view text);
std::u16string toUpperWide(std::u16string_view text);

// The text as code points (malformed sequences as U+FFFD), upper-cased one by one: the key under which
// names compare without regard to letter case.
std::u32string upperCaseKey(std::string_view text);
// upperCaseKey(a) == upperCaseKey(b), and a hash of upperCaseKey(text), worked out along the texts
// without building the keys: for names that may be as long as a cell's text.
bool sameUpperCaseKey(std::string_view a, std::string_view b);
std::size_t upperCaseKeyHash(std::string_view text);

// toUpperWide(utf8ToUtf16(text)) written over what out held: a buffer kept across calls allocates only
// when it grows.
void upperUtf16Into(std::u16string& out, std::string_view text);
// The sign of toUpperWide(utf8ToUtf16(text)) compared with `upper` unit by unit, a proper prefix being
// smaller; worked out along the text without building its upper-cased form.
int compareUpperUtf16(std::string_view text, std::u16string_view upper);
// compareUpperUtf16(text, upper) == 0, most often answered from the lengths: a text has no more units
// than bytes.
bool equalsUpperUtf16(std::string_view text, std::u16string_view upper);

}  // namespace brivane::core
