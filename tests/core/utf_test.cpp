// UTF-8, UTF-16 and UTF-32 conversions: repair of ill-formed input and the strict platform checks.
#include "core/utf.h"

#include <gtest/gtest.h>

#include <system_error>

namespace brivane::core {
namespace {

// The bytes are a std::string rather than a C string so that a case can hold a NUL, as "a\0b"
// does.
struct RepairCase {
  std::string bytes;
  std::u32string expected;
};

// Each byte that belongs to no well-formed sequence becomes its own U+FFFD: E2 82 41 gives two of
// them and then the A, which is not swallowed. Overlong forms (C0 80), encoded surrogates (ED A0
// 80) and values past U+10FFFF (F4 90 80 80) are replaced byte by byte too, while EF BF BD is a
// genuine U+FFFD and decodes to just one.
const RepairCase kRepairCases[] = {
      {"\xE2\x82\x41", U"\uFFFD\uFFFDA"},
      {"\xC0\x80", U"\uFFFD\uFFFD"},
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"a\xE2", U"a\uFFFD"},
      {"\xEF\xBF\xBD", U"\uFFFD"},
      {"\x80\xBF", U"\uFFFD\uFFFD"},
      {"\xF8\x88\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xE0\x9F\xBF", U"\uFFFD\uFFFD\uFFFD"},  // overlong three-byte form
      {"\xF0\x8F\xBF\xBF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u00E9\u20AC\U0001F600"},
      {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
      {std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
      {"", U""},
};

TEST(Utf, DecodingRepairsByteByByte) {
  for (const auto& c : kRepairCases) EXPECT_EQ(utf8ToUtf32(c.bytes), c.expected) << c.bytes;
}

// Repair gives the decoded text's UTF-8, and repairing a text in two pieces (a sequence cut at the end of
// the first left for the second) gives the same bytes, wherever the cut falls.
TEST(Utf, RepairInPiecesIsTheWholeRepair) {
  for (const auto& c : kRepairCases) {
    // The case stands once in the middle and once at the end, so a sequence that breaks off, such
    // as the E2 of "a\xE2", is met both with more bytes after it and at the end of the text.
    const std::string bytes = "xy" + c.bytes + "\xC3\xB1z" + c.bytes;
    const std::string whole = repairUtf8(bytes);
    EXPECT_EQ(whole, utf32ToUtf8(U"xy" + c.expected + U"\u00F1z" + c.expected)) << c.bytes;
    // Both ends are included, so the first or the second piece may be empty.
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
      std::string pieces;
      // With false as the last argument more text is to come, so an unfinished sequence at the end
      // is left unread, and the return value tells where the next piece must start.
      const std::size_t used = appendRepairedUtf8(std::string_view(bytes).substr(0, cut), pieces, false);
      // A sequence has at most four bytes and a complete one is consumed, so no more than three
      // can be left over.
      ASSERT_LE(cut - used, 3u) << c.bytes << " " << cut;
      // With true nothing can follow, so the rest must be consumed to the last byte, a broken
      // sequence being replaced instead of held back.
      EXPECT_EQ(appendRepairedUtf8(std::string_view(bytes).substr(used), pieces, true), bytes.size() - used);
      EXPECT_EQ(pieces, whole) << c.bytes << " " << cut;
    }
  }
}

TEST(Utf, Validity) {
  EXPECT_TRUE(isValidUtf8(""));
  EXPECT_TRUE(isValidUtf8("\xEF\xBF\xBD"));
  // The only non-ASCII character comes after a long ASCII run, so a check that passes over ASCII
  // in blocks still has to judge the bytes behind it.
  EXPECT_TRUE(isValidUtf8("plain ascii text that is longer than eight bytes \xC3\xB1"));
  EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));
  EXPECT_FALSE(isValidUtf8("\xC0\x80"));
  EXPECT_FALSE(isValidUtf8("ascii ascii ascii \xE2\x82"));
  EXPECT_FALSE(isValidUtf8("\xF4\x90\x80\x80"));
}

TEST(Utf, RepairKeepsValidTextAndReplacesBadBytes) {
  EXPECT_EQ(repairUtf8("a\xC3\xB1" "b"), "a\xC3\xB1" "b");
  EXPECT_EQ(repairUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(repairUtf8("\xE2\x82"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf, AppendUtf8) {
  struct Case {
    std::uint32_t codePoint;
    std::string bytes;
  };
  // The first and last code points of the shorter encoded lengths, where a wrong bound would give
  // one byte too many or too few. Surrogates and numbers above 0x10FFFF have no UTF-8 form and
  // come out as U+FFFD.
  const Case cases[] = {
      {0, std::string(1, '\0')},       {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},              {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},         {0xFFFF, "\xEF\xBF\xBF"},
      {0x1F600, "\xF0\x9F\x98\x80"},   {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, "\xEF\xBF\xBD"},      {0xD800, "\xEF\xBF\xBD"},
      {0xDFFF, "\xEF\xBF\xBD"},        {0xFFFFFFFF, "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    // Starting from a non-empty string shows that the bytes are added and the earlier text is
    // kept.
    std::string out = "x";
    appendUtf8(out, c.codePoint);
    EXPECT_EQ(out, "x" + c.bytes) << std::hex << c.codePoint;
  }
}

TEST(Utf, Utf16) {
  EXPECT_EQ(utf16ToUtf8(u"\xD83D\xDE00"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(utf16ToUtf8(std::u16string(1, char16_t{0xDC00})), "\xEF\xBF\xBD");
  // A high surrogate with no low one after it costs one U+FFFD, and the unit that follows is still
  // read as itself.
  EXPECT_EQ(utf16ToUtf8(std::u16string({char16_t{0xD83D}, u'A'})), "\xEF\xBF\xBD" "A");
  EXPECT_EQ(utf16ToUtf8(std::u16string(1, char16_t{0xD83D})), "\xEF\xBF\xBD");
  EXPECT_EQ(utf32ToUtf16(U"\U0001F600"), u"\xD83D\xDE00");
  EXPECT_EQ(utf32ToUtf16(std::u32string(1, char32_t{0x110000})), u"\xFFFD");
  EXPECT_EQ(utf32ToUtf16(std::u32string(1, char32_t{0xDC00})), u"\xFFFD");
  EXPECT_EQ(utf8ToUtf16("a\xFF" "b\xC3\xA9"), u"a\xFFFD" "b\u00E9");
  EXPECT_EQ(utf32ToUtf8(std::u32string({U'a', char32_t{0xD800}, char32_t{0x1F600}})), "a\xEF\xBF\xBD\xF0\x9F\x98\x80");
}

TEST(Utf, Utf16Length) {
  EXPECT_EQ(utf16Length(U"A\U0001F600"), 3u);
  EXPECT_EQ(utf16Length(U""), 0u);
  // U+FFFF is the last code point that fits one unit and U+10000 the first that needs a pair,
  // hence 1 + 2 = 3.
  EXPECT_EQ(utf16Length(U"\uFFFF\U00010000"), 3u);
}

TEST(Utf, Utf16LengthOfUtf8CountsWhatTheConversionGives) {
  EXPECT_EQ(utf16LengthOfUtf8("A\xF0\x9F\x98\x80"), 3u);
  EXPECT_EQ(utf16LengthOfUtf8("\xE2\x82\x41"), 3u);
  EXPECT_EQ(utf16LengthOfUtf8(""), 0u);
  // Random bytes drawn mostly from the bytes that start or continue sequences.
  const unsigned char pool[] = {'a', 0x7F, 0x80, 0xBF, 0xC0, 0xC2, 0xC3, 0xA9, 0xDF, 0xE0, 0xE2, 0xED, 0xA0,
                                0xEF, 0xF0, 0x90, 0x9F, 0xF4, 0x8F, 0xF5, 0xFF, 0x00};
  // A linear congruential generator with a fixed start, so a failing n is the same on each run.
  // The unsigned arithmetic wraps modulo 2^64 by definition; the draws take the state from bit 33
  // up because the low bits of such a generator repeat after short periods.
  std::uint64_t state = 12345;
  for (int n = 0; n < 20'000; ++n) {
    std::string bytes;
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const std::size_t length = (state >> 33) % 12;
    for (std::size_t i = 0; i < length; ++i) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      bytes.push_back(static_cast<char>(pool[(state >> 33) % sizeof pool]));
    }
    ASSERT_EQ(utf16LengthOfUtf8(bytes), utf8ToUtf16(bytes).size()) << n;
  }
}

TEST(Utf, StrictConversionsAgreeOnValidText) {
  const std::string text = "Hoja \xC3\xB1 \xF0\x9F\x98\x80";
  EXPECT_EQ(utf8ToWide(text), u"Hoja \u00F1 \U0001F600");
  EXPECT_EQ(wideToUtf8(utf8ToWide(text)), text);
  EXPECT_EQ(utf8ToWide(""), u"");
  EXPECT_EQ(wideToUtf8(u""), "");
}

// Ill-formed input that the repairing conversions above turn into U+FFFD must make these two throw
// instead.
TEST(Utf, StrictConversionsRejectIllFormedText) {
  // Gives the code of the system_error thrown, or an empty error_code when the call returns
  // normally, so a conversion that fails to throw does not compare equal to illegal.
  const auto code = [](auto&& call) {
    try {
      call();
    } catch (const std::system_error& e) {
      return e.code();
    }
    return std::error_code();
  };
  const auto illegal = std::make_error_code(std::errc::illegal_byte_sequence);
  EXPECT_EQ(code([] { utf8ToWide("a\xC0\x80"); }), illegal);
  EXPECT_EQ(code([] { utf8ToWide("\xED\xA0\x80"); }), illegal);
  EXPECT_EQ(code([] { wideToUtf8(std::u16string(1, char16_t{0xDC00})); }), illegal);
  EXPECT_EQ(code([] { wideToUtf8(std::u16string({u'a', char16_t{0xD800}})); }), illegal);
  EXPECT_EQ(code([] { wideToUtf8(std::u16string({char16_t{0xD800}, u'a'})); }), illegal);
}

}  // namespace
}  // namespace brivane::core
