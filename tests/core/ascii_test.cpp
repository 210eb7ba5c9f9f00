// ASCII classes and case changes: exact ranges, bytes above 0x7F untouched.
#include "core/ascii.h"

#include <gtest/gtest.h>

namespace brivane::core {
namespace {

TEST(Ascii, ClassesAreExactRanges) {
  for (int b = 0; b < 256; ++b) {
    // From 128 up the cast gives a negative value where char is signed, so the expected classes
    // are worked out from b, not c.
    const char c = static_cast<char>(b);
    EXPECT_EQ(isAsciiDigit(c), b >= '0' && b <= '9') << b;
    EXPECT_EQ(isAsciiLetter(c), (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) << b;
    EXPECT_EQ(isAsciiSpace(c), b == ' ' || (b >= 9 && b <= 13)) << b;
  }
}

TEST(Ascii, HexValues) {
  const std::string digits = "0123456789abcdefABCDEF";
  const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
  for (std::size_t i = 0; i < digits.size(); ++i) EXPECT_EQ(asciiHexValue(digits[i]), values[i]) << digits[i];
  // Neighbours of the three ranges: '/' and ':' enclose the digits, '@' and '`' come just before
  // the letters, 'G' and 'g' just after F and f.
  for (const char c : {'g', 'G', '/', ':', '@', '`', ' ', '\xC3'}) EXPECT_EQ(asciiHexValue(c), -1) << c;
}

TEST(Ascii, CaseChangesTouchOnlyLetters) {
  EXPECT_EQ(asciiLower('Q'), 'q');
  EXPECT_EQ(asciiUpper('q'), 'Q');
  EXPECT_EQ(asciiLower('@'), '@');
  EXPECT_EQ(asciiUpper('['), '[');
  EXPECT_EQ(asciiLowered("MiXeD \xC3\x91 9"), "mixed \xC3\x91 9");
  EXPECT_TRUE(equalsIgnoringAsciiCase("VerDadero", "verdadero"));
  EXPECT_TRUE(equalsIgnoringAsciiCase("", ""));
  EXPECT_FALSE(equalsIgnoringAsciiCase("true", "true "));
  // UTF-8 ñ and Ñ differ only by 0x20 in their last byte, as ASCII cases do, yet must stay
  // different.
  EXPECT_FALSE(equalsIgnoringAsciiCase("\xC3\xB1", "\xC3\x91"));
}

TEST(Ascii, TrimTakesSpaceAndTabToCarriageReturn) {
  EXPECT_EQ(trimAsciiSpace(" \t\n\v\f\ra b\r\n "), "a b");
  // The literal is split because \x1F would otherwise take the following a as another hex digit.
  // 0x1F and the UTF-8 no-break space both stay.
  EXPECT_EQ(trimAsciiSpace("\x1F" "a\xC2\xA0"), "\x1F" "a\xC2\xA0");
  EXPECT_EQ(trimAsciiSpace("   "), "");
}

}  // namespace
}  // namespace brivane::core
