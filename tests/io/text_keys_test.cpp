/*
 * Checks the spreadsheet column lettering, the case-insensitive text keys with their shortcut
 * comparison and hash, and the JSON of an empty fill.
 */
#include "io/text_keys.h"

#include <gtest/gtest.h>

#include <climits>

#include "io/style_json.h"

namespace brivane::io {
namespace {

// Both sides of each growth in length are tried, such as 702 = 26 + 26^2 "ZZ" and 703 "AAA"; zero
// and negatives give an empty text.
TEST(TextKeys, ColumnLettersWithoutUpperBound) {
  struct Case {
    int column;
    const char* letters;
  };
  // Bijective base 26: 18278 = 26 + 26^2 + 26^3 is "ZZZ"; the letters of INT_MAX were worked out with python3.
  const Case cases[] = {{1, "A"},       {26, "Z"},     {27, "AA"},   {702, "ZZ"}, {703, "AAA"},
                        {16384, "XFD"}, {16385, "XFE"}, {18278, "ZZZ"}, {18279, "AAAA"},
                        {INT_MAX, "FXSHRXW"}, {0, ""},   {-5, ""},     {INT_MIN, ""}};
  for (const auto& c : cases) EXPECT_EQ(columnLetters(c.column), c.letters) << c.column;
}

TEST(TextKeys, UpperCaseKey) {
  EXPECT_EQ(upperCaseKey("Año_total"), U"AÑO_TOTAL");
  EXPECT_EQ(upperCaseKey("ventas"), upperCaseKey("VENTAS"));
  // 0xFF never occurs in UTF-8, so it becomes U+FFFD in the key.
  EXPECT_EQ(upperCaseKey("a\xFF"), U"A\uFFFD");
  EXPECT_EQ(upperCaseKey(""), U"");
}

// The comparison and hash made along the texts agree with comparing their keys.
TEST(TextKeys, KeysComparedWithoutBuildingThem) {
  // "a\xFF", "a\xFE" and "A" with an encoded U+FFFD share one key, while "x\xC3" ends in a cut
  // sequence.
  const char* texts[] = {"", "a", "A", "año", "AÑO", "Año", "ano", "a\xFF", "A\xEF\xBF\xBD", "a\xFE", "ab", "a b",
                         "Ωμέγα", "ΩΜΈΓΑ", "straße", "STRASSE", "x\xC3", "X\xC3\xA9"};
  for (const char* a : texts) {
    for (const char* b : texts) {
      const bool same = upperCaseKey(a) == upperCaseKey(b);
      EXPECT_EQ(sameUpperCaseKey(a, b), same) << a << " / " << b;
      // Only equal keys must hash alike; different ones may collide.
      if (same) {
        EXPECT_EQ(upperCaseKeyHash(a), upperCaseKeyHash(b)) << a << " / " << b;
      }
    }
  }
}

TEST(StyleJson, NoneFill) { EXPECT_EQ(noneStyleJson().dump(-1), R"({"type":"none","color":null})"); }

}  // namespace
}  // namespace brivane::io
