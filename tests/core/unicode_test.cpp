// Character classes and the simple case mapping.
#include "core/unicode.h"
#include "core/utf.h"

#include <set>

#include <gtest/gtest.h>

namespace brivane::core {
namespace {

TEST(Unicode, Space) {
  for (std::uint32_t c : {0x09u, 0x0Bu, 0x0Du, 0x20u, 0xA0u, 0x1680u, 0x2000u, 0x2007u, 0x200Au, 0x2028u, 0x2029u,
                          0x202Fu, 0x205Fu, 0x3000u, 0xFEFFu}) {
    EXPECT_TRUE(isUnicodeSpace(c)) << std::hex << c;
  }
  for (std::uint32_t c : {0x08u, 0x0Eu, 0x1Fu, 0x85u, 0x180Eu, 0x200Bu, 0x41u, 0x2030u}) {
    EXPECT_FALSE(isUnicodeSpace(c)) << std::hex << c;
  }
}

// Drawn as nothing: the C library's wide spaces of a UTF-8 locale (glibc's C.UTF-8, listed by python3's
// ctypes over every code point) and the no-break spaces and word joiner, whatever locale the process has.
TEST(Unicode, BlankCharactersAreExactlyTheListedOnes) {
  const std::set<std::uint32_t> blank = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0xA0,   0x1680, 0x2000,
                                         0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009,
                                         0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x2060, 0x3000};
  for (std::uint32_t c = 0; c <= 0x10FFFF; ++c) EXPECT_EQ(isBlankCharacter(c), blank.contains(c)) << std::hex << c;
}

TEST(Unicode, Classes) {
  for (std::uint32_t c : {0x41u, 0x7Au, 0xAAu, 0xB5u, 0xF1u, 0x4E00u, 0x20000u, 0x33479u, 0x2EE5Du}) {
    EXPECT_TRUE(isLetter(c)) << std::hex << c;
  }
  for (std::uint32_t c : {0x5Fu, 0xD7u, 0xF7u, 0x30u, 0x33480u, 0x110000u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(isLetter(c)) << std::hex << c;
  }
  for (std::uint32_t c : {0x30u, 0x39u, 0xB2u, 0xBDu, 0x660u, 0x2160u, 0x2460u, 0x1FBF9u}) {
    EXPECT_TRUE(isDigit(c)) << std::hex << c;
  }
  for (std::uint32_t c : {0x5Fu, 0x61u, 0x2Fu, 0x3Au, 0x1FBFAu}) EXPECT_FALSE(isDigit(c)) << std::hex << c;
  EXPECT_TRUE(isAlnum(0xE9));
  EXPECT_TRUE(isAlnum(0x2160));
  EXPECT_TRUE(isAlnum('7'));
  EXPECT_FALSE(isAlnum('-'));
  EXPECT_FALSE(isAlnum('_'));
}

// The stated sizes of the Unicode 17.0 categories, counted through the public tests.
TEST(Unicode, CategorySizes) {
  std::size_t letters = 0;
  std::size_t numbers = 0;
  for (std::uint32_t c = 0; c <= 0x10FFFF; ++c) {
    letters += isLetter(c);
    numbers += isDigit(c);
  }
  EXPECT_EQ(letters, 145'672u);
  EXPECT_EQ(numbers, 1'924u);
}

TEST(Unicode, UpperCase) {
  struct Case {
    std::uint32_t from;
    std::uint32_t to;
  };
  const Case cases[] = {
      {0x61, 0x41},     {0xE1, 0xC1},     {0xFF, 0x178},    {0x3C2, 0x3A3},   {0x131, 0x49},  {0x142, 0x141},
      {0x451, 0x401},   {0x430, 0x410},   {0x3C9, 0x3A9},   {0x101, 0x100},   {0x17E, 0x17D}, {0x133, 0x132},
      {0x138, 0x138},   {0xDF, 0xDF},     {0xF7, 0xF7},     {0x149, 0x149},   {0x17F, 0x17F}, {0x100, 0x100},
      {0x1F600, 0x1F600}, {0x561, 0x561}, {0x3AC, 0x3AC},
  };
  for (const auto& c : cases) EXPECT_EQ(toUpperCodePoint(c.from), c.to) << std::hex << c.from;
}

TEST(Unicode, LowerCase) {
  struct Case {
    std::uint32_t from;
    std::uint32_t to;
  };
  const Case cases[] = {
      {0x41, 0x61},   {0x130, 0x69},  {0x178, 0xFF},  {0x141, 0x142}, {0x416, 0x436},   {0x3A3, 0x3C3},
      {0x400, 0x450}, {0xDE, 0xFE},   {0x100, 0x101}, {0x17D, 0x17E}, {0x13A0, 0x13A0}, {0xD7, 0xD7},
      {0x142, 0x142}, {0x3A2, 0x3A2}, {0x1E9E, 0x1E9E},
  };
  for (const auto& c : cases) EXPECT_EQ(toLowerCodePoint(c.from), c.to) << std::hex << c.from;
}

TEST(Unicode, StringMapping) {
  EXPECT_EQ(toUpperU32(U"año ÿ straße"), U"AÑO Ÿ STRAßE");
  EXPECT_EQ(toLowerU32(U"ÁRBOL ΣΑΣ"), U"árbol σασ");
  EXPECT_EQ(toLowerWide(u"\xD83D\xDE00"), u"\xD83D\xDE00");
  EXPECT_EQ(toUpperWide(u"ñ\xD835x"), u"Ñ\xD835X");
  EXPECT_EQ(toLowerWide(u"ŁÓDŹ"), u"łódź");
}

TEST(Unicode, UpperCaseKey) {
  EXPECT_EQ(upperCaseKey("Año_total"), U"AÑO_TOTAL");
  EXPECT_EQ(upperCaseKey("ventas"), upperCaseKey("VENTAS"));
  EXPECT_EQ(upperCaseKey("a\xFF"), U"A\uFFFD");
  EXPECT_EQ(upperCaseKey(""), U"");
}

// The comparison and hash made along the texts agree with comparing their keys.
TEST(Unicode, KeysComparedWithoutBuildingThem) {
  const char* texts[] = {"", "a", "A", "año", "AÑO", "Año", "ano", "a\xFF", "A\xEF\xBF\xBD", "a\xFE", "ab", "a b",
                         "Ωμέγα", "ΩΜΈΓΑ", "straße", "STRASSE", "x\xC3", "X\xC3\xA9"};
  for (const char* a : texts) {
    for (const char* b : texts) {
      const bool same = upperCaseKey(a) == upperCaseKey(b);
      EXPECT_EQ(sameUpperCaseKey(a, b), same) << a << " / " << b;
      if (same) {
        EXPECT_EQ(upperCaseKeyHash(a), upperCaseKeyHash(b)) << a << " / " << b;
      }
    }
  }
}

// The upper-cased UTF-16 form compared and written along the text agrees with building it by
// conversion and mapping; its order is that of UTF-16 units, so a pair of surrogates sorts before the
// units above them (U+1F600 before U+FF21).
TEST(Unicode, UpperUtf16WithoutBuildingIt) {
  const char* texts[] = {"", "a", "A", "año", "AÑO", "ano", "a\xFF", "A\xEF\xBF\xBD", "ab", "Ωμέγα", "ΩΜΈΓΑ",
                         "σοφος", "ΣΟΦΟΣ", "straße", "STRASSE", "x\xC3", "\xF0\x9F\x98\x80", "\xEF\xBC\xA1"};
  std::u16string written = u"a text longer than any of the others, left from before";
  for (const char* a : texts) {
    const std::u16string upperA = toUpperWide(utf8ToUtf16(a));
    upperUtf16Into(written, a);
    EXPECT_EQ(written, upperA) << a;
    for (const char* b : texts) {
      const int expected = upperA.compare(toUpperWide(utf8ToUtf16(b)));
      EXPECT_EQ(compareUpperUtf16(a, toUpperWide(utf8ToUtf16(b))), expected < 0 ? -1 : (expected > 0 ? 1 : 0))
          << a << " / " << b;
      EXPECT_EQ(equalsUpperUtf16(a, toUpperWide(utf8ToUtf16(b))), expected == 0) << a << " / " << b;
    }
  }
  EXPECT_EQ(compareUpperUtf16("\xF0\x9F\x98\x80", u"\xFF21"), -1);
  EXPECT_EQ(compareUpperUtf16("σοφος", u"ΣΟΦΟΣ"), 0);
  EXPECT_EQ(compareUpperUtf16("straße", u"STRASSE"), 1);
  EXPECT_TRUE(equalsUpperUtf16("\xC4\xB1" "d", u"ID"));  // the dotless i upper-cases to I
  EXPECT_TRUE(equalsUpperUtf16("a\xFF", u"A\xFFFD"));
}

}  // namespace
}  // namespace brivane::core
