// The font cache: point sizes to pixels, cache keys, the default family and fonts made from the pinned
// set of installed faces.
#include "layout/font_cache.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layout/pinned_fonts.h"
#include "layout/text_widths.h"

namespace brivane::layout {
namespace {

using Names = std::vector<std::string>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(FontCache, PointsToPixels) {
  // A size is multiplied by 4/3 and rounded to two decimals: 11 points give 14.666..., kept as
  // 14.67, while 10.5 give exactly 14. Zero, negative, infinite and NaN sizes count as 11 points.
  // 1e-300 is positive and finite, so it is scaled like any other size and rounds to 0 pixels.
  const struct {
    double points;
    double pixels;
  } cases[] = {{11, 14.67}, {9, 12}, {10.5, 14}, {8.25, 11}, {7.5, 10}, {0.75, 1}, {0, 14.67}, {-3, 14.67},
               {kNaN, 14.67}, {kInf, 14.67}, {-kInf, 14.67}, {1e-300, 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(pointsToPixels(c.points), c.pixels) << c.points;

  // Four times 1e308 overflows; the size is still scaled, not lost.
  const double huge = pointsToPixels(1e308);
  // The true result, about 1.33e308, is still below the largest double of about 1.8e308, so only
  // an intermediate step can overflow.
  EXPECT_TRUE(std::isfinite(huge));
  EXPECT_DOUBLE_EQ(huge, 1.3333333333333333e308);
}

TEST(FontCache, KeyNamesFamilySizeAndStyle) {
  // The key is the lower-cased family, a byte 1 as separator, the pixel size with six decimals,
  // then "b" or "-" and "i" or "-". The literals are split after \x01 because a hex escape takes
  // in every hex digit that follows it and would swallow the "14".
  EXPECT_EQ(fontCacheKey("Liberation Sans", 14.67, true, false), std::string("liberation sans\x01" "14.670000b-"));
  EXPECT_EQ(fontCacheKey("DejaVu Sans", 12, false, true), std::string("dejavu sans\x01" "12.000000-i"));
  // Only A-Z are folded.
  EXPECT_EQ(fontCacheKey("\xC3\x81rial", 1, false, false), std::string("\xC3\x81rial\x01" "1.000000--"));

  // A 1e308-point font prints every digit of its pixel size.
  const std::string key = fontCacheKey("X", pointsToPixels(1e308), true, true);
  // The parts are one letter and the separator, then 309 integer digits, the point and six
  // decimals (316 in all), then the two style marks. A fixed-size buffer for the number would have
  // to hold all of that.
  ASSERT_EQ(key.size(), 2 + 316 + 2u);
  EXPECT_EQ(key.substr(0, 22), std::string("x\x01" "13333333333333332814"));
  EXPECT_EQ(key.substr(key.size() - 12), "832.000000bi");
}

TEST(FontCache, DefaultFamilyIsTheFirstPreferredOneInstalled) {
  // The order of preference decides, not the order of installation: DejaVu Sans wins over a Noto
  // Sans listed before it, and Liberation Sans wins over DejaVu Sans. Names match without regard
  // to case but as a whole, so "Noto Sans Mono" is no Noto Sans. The answer keeps the installed
  // spelling, as "arial" shows, and with no match it is JUCE's placeholder for the default
  // sans-serif face.
  const struct {
    Names installed;
    const char* family;
  } cases[] = {
      {{"Helvetica", "arial", "Segoe"}, "arial"},
      {{"DEJAVU SANS", "liberation sans"}, "liberation sans"},
      {{"Noto Sans", "DejaVu Sans"}, "DejaVu Sans"},
      {{"Noto Sans"}, "Noto Sans"},
      {{"Noto Sans Mono", "Carlito"}, "<Sans-Serif>"},
      {{}, "<Sans-Serif>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pickDefaultFontFamily(c.installed), c.family);
    EXPECT_EQ(FontCache(c.installed, "").defaultFamily(), c.family);
  }
  // A family passed to the constructor is taken as it is, even when it is not among the installed
  // ones; the pick above applies only when that argument is empty.
  EXPECT_EQ(FontCache({"Arial"}, "Mine").defaultFamily(), "Mine");
}

TEST(FontCache, OneFontPerResolvedFamilySizeAndStyle) {
  FontCache fonts({"Calibri", "Liberation Sans"}, "");
  // These four requests differ in case, outer spaces or the overload used, yet must end at one
  // key, or the map would fill with copies of the same font.
  fonts.getFont("Calibri", 11, false, false);
  fonts.getFont("calibri", 11, false, false);
  fonts.getFont(" CALIBRI ", 11, false, false);
  fonts.getFont(FontRequest{"Calibri", 11, false, false});
  EXPECT_EQ(fonts.fontCount(), 1u);

  fonts.getFont("Calibri", 11, true, false);
  fonts.getFont("Calibri", 11, false, true);
  fonts.getFont("Calibri", 11, true, true);
  // Bold, italic and bold italic add one entry each to the regular font: 1 + 3 = 4.
  EXPECT_EQ(fonts.fontCount(), 4u);

  // Sizes that are not positive finite numbers are 11 points: the same fonts.
  for (const double points : {0.0, -3.0, kNaN}) {
    const juce::Font font = fonts.getFont("Calibri", points, false, false);
    EXPECT_FLOAT_EQ(font.getHeight(), 14.67f);
  }
  EXPECT_EQ(fonts.fontCount(), 4u);

  // 11.0001 points round to the same 14.67 pixels.
  fonts.getFont("Calibri", 11.0001, false, false);
  EXPECT_EQ(fonts.fontCount(), 4u);
}

TEST(FontCache, MapEmptiesWhenFull) {
  FontCache fonts({"Liberation Sans"}, "");
  // Each whole point size gives a pixel size of its own, as neighbours lie 1.33 pixels apart, so
  // the loop makes exactly 4096 entries.
  for (int i = 1; i <= 4096; ++i) fonts.getFont("Liberation Sans", i, false, false);
  EXPECT_EQ(fonts.fontCount(), 4096u);
  fonts.getFont("Liberation Sans", 1, false, false);  // still cached
  EXPECT_EQ(fonts.fontCount(), 4096u);
  // A new key in a full map drops all the old entries before it is stored, which leaves just this
  // font. A hit, as in the call before, drops nothing.
  fonts.getFont("Liberation Sans", 4097, false, false);
  EXPECT_EQ(fonts.fontCount(), 1u);
}

TEST(FontCache, HugeAndTinySizesStayWithinFontHeights) {
  FontCache fonts({"Liberation Sans"}, "");
  // The font's height is kept between 0.1 and 10000. The largest double would overflow when scaled
  // by 4/3 and still ends at the upper limit, and 1e-300 points, which round to 0 pixels, are
  // raised to the lower one.
  EXPECT_FLOAT_EQ(fonts.getFont("Liberation Sans", 1e308, false, false).getHeight(), 10000.0f);
  EXPECT_FLOAT_EQ(fonts.getFont("Liberation Sans", std::numeric_limits<double>::max(), true, false).getHeight(), 10000.0f);
  EXPECT_FLOAT_EQ(fonts.getFont("Liberation Sans", 1e-300, false, false).getHeight(), 0.1f);
  EXPECT_EQ(fonts.fontCount(), 3u);
}

TEST(FontCache, PinnedMachineListsItsSixFamilies) {
  // This holds only where exactly these six families are installed, and the list must come in this
  // order.
  const Names expected = {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif", "Liberation Mono", "Liberation Sans",
                          "Liberation Serif"};
  EXPECT_EQ(installedFontFamilies(), expected);
  FontCache fonts = makeFontCache();
  EXPECT_EQ(fonts.installed(), expected);
  EXPECT_EQ(fonts.defaultFamily(), "Liberation Sans");
}

// Fonts made on the pinned machine measure as the oracle measures the face the request should reach.
TEST(FontCache, RequestsReachTheRightFaces) {
  using testing::oracleWidth;
  const struct {
    const char* family;
    bool bold;
    bool italic;
    const char* face;
    const char* style;
  } cases[] = {
      {"Calibri", false, false, "Liberation Sans", "Regular"},
      {"", false, false, "Liberation Sans", "Regular"},
      {"Arial", true, false, "Liberation Sans", "Bold"},
      {"Aptos", false, true, "Liberation Sans", "Italic"},
      {"Times New Roman", false, false, "Liberation Serif", "Regular"},
      {"liberation serif", false, false, "Liberation Serif", "Regular"},  // not the installed spelling
      {"Courier New", false, false, "Liberation Mono", "Regular"},
      {"Consolas", false, false, "Liberation Mono", "Regular"},
      {"DejaVu Sans", false, false, "DejaVu Sans", "Book"},
      // This set has no slanted DejaVu faces: bold italic keeps at least the bold one.
      {"dejavu sans", true, true, "DejaVu Sans", "Bold"},
  };
  // One cache serves all the cases, so a key that left out the family or a style would hand a
  // later case the font of an earlier one.
  FontCache fonts = makeFontCache();
  for (const auto& c : cases) {
    const juce::Font font = fonts.getFont(c.family, 11, c.bold, c.italic);
    EXPECT_NEAR(font.getStringWidthFloat("Hello"), oracleWidth(c.face, c.style, "14.67", "Hello"), 0.01)
        << '"' << c.family << "\" bold " << c.bold << " italic " << c.italic;
    // Two faces can give the same width for a word, so the name and style of the typeface are
    // compared as well.
    EXPECT_EQ(font.getTypefacePtr()->getName(), c.face) << c.family;
    EXPECT_EQ(font.getTypefacePtr()->getStyle(), c.style) << c.family;
  }
}

}  // namespace
}  // namespace brivane::layout
