// Cell text layout on the pinned fonts (the default family is Liberation Sans, 11 points = 14.67
// pixels). Geometry is checked against widths computed from the font files by the oracle script.
#include "render/cell/cell_text_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layout/pinned_fonts.h"
#include "layout/text_widths.h"

namespace brivane::render {
namespace {

using testing::sansWidth;
using Lines = std::vector<std::string>;

// Compares unequal to everything, itself included, so a test that feeds it in can't compare the
// same value on the way out with EXPECT_EQ.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// A line is a quarter taller than its font: 14.67 * 1.25 = 18.3375 pixels. Expected heights and
// line steps below are multiples of this, so a change of the line spacing factor has to be made
// here too.
constexpr double kLineHeight = 14.67 * 1.25;
// Liberation Sans: ascender 1854 of 2288 units of height.
constexpr double kAscent = 14.67 * 1854 / 2288;
// Pixels. Used where text widths or rounded font heights enter a check; positions that follow from
// the box and line height alone are held to tighter bounds such as 1e-4.
constexpr double kTolerance = 0.01;

// Built on the first call and then shared by every test in the process, so a font one test asks
// for may already be cached when the next one runs. No test may depend on an empty cache.
layout::FontCache& fonts() {
  static layout::FontCache cache = layout::makeFontCache();
  return cache;
}

// Fields not set here keep the request's own defaults, and the tests lean on them: left and bottom
// aligned, 11 points, zoom 1, no wrap, no rotation. Changing a default in CellTextRequest
// therefore moves expected numbers in many tests.
CellTextRequest requestFor(std::string text, juce::Rectangle<float> rect) {
  CellTextRequest request;
  request.text = std::move(text);
  request.rect = rect;
  return request;
}

// Keeps the order of the lines and turns each into UTF-8, so expected texts can be written as
// plain byte strings. Empty lines stay in the list as empty strings.
Lines textsOf(const CellTextLayout& layout) {
  Lines texts;
  for (const TextLine& line : layout.lines) texts.push_back(line.text.toStdString());
  return texts;
}

// Empty text and a width or height that is zero, negative or NaN all give a layout without lines.
// The fields that don't depend on lines must still be filled in, so an early return has to come
// after colour, underline and clip are set.
TEST(CellTextLayout, NothingToLayOutKeepsTheBoxAsClip) {
  const struct {
    const char* text;
    juce::Rectangle<float> rect;
  } cases[] = {
      {"", {0, 0, 64, 20}}, {"x", {5, 5, 0, 20}}, {"x", {5, 5, 64, 0}}, {"x", {5, 5, -10, 20}},
      {"x", {5, 5, kNaN, 20}}, {"x", {5, 5, 64, kNaN}},
  };
  for (const auto& c : cases) {
    CellTextRequest request = requestFor(c.text, c.rect);
    request.colour = 0xff112233;
    request.underline = true;
    const CellTextLayout layout = layoutCellText(fonts(), request);
    EXPECT_TRUE(layout.lines.empty()) << c.text;
    // Only the corner is compared: two of the boxes have a NaN side, which would fail an equality
    // check even when copied faithfully.
    EXPECT_EQ(layout.clip.getX(), c.rect.getX());
    EXPECT_EQ(layout.clip.getY(), c.rect.getY());
    EXPECT_EQ(layout.colour, 0xff112233u);
    EXPECT_TRUE(layout.underline);
  }
}

// A line end is "\n", "\r" or the pair "\r\n" taken as one. The pair counts only in that order, so
// "\n\r" is two ends and leaves an empty line between them. A text with n ends always gives n + 1
// lines, which is why "a\n" has an empty second line. Spaces never split a line here, since
// wrapping is off.
TEST(CellTextLayout, LineEndsSplitUnwrappedText) {
  const struct {
    const char* text;
    Lines lines;
  } cases[] = {
      {"a\n\nb", {"a", "", "b"}}, {"a\n", {"a", ""}},         {"a\r\nb", {"a", "b"}},
      {"a\rb", {"a", "b"}},       {"a\nb", {"a", "b"}},       {"\n", {"", ""}},
      {"a\r\n\r\nb", {"a", "", "b"}}, {"a\n\rb", {"a", "", "b"}}, {"uno dos", {"uno dos"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textsOf(layoutCellText(fonts(), requestFor(c.text, {0, 0, 200, 100}))), c.lines) << c.text;
  }
}

// The room is the box less 3 pixels of padding on each side, both scaled by the zoom: 30 - 6 = 24,
// and 60 - 12 = 48 at zoom 2. As many "#" as fit replace the digits: 3 * 7.30 = 21.9 fits in 24,
// four would need 29.2. When none fits, one empty line remains and hashed is still set. A number
// holding a line end is left as it is, even in 4 pixels of room.
TEST(CellTextLayout, NumbersTooWideBecomeHashes) {
  const struct {
    const char* text;
    float boxWidth;
    float zoom;
    bool wrap;
    Lines lines;
    bool hashed;
  } cases[] = {
      // 24 pixels of room hold three "#" of 7.30 pixels.
      {"1234567", 30, 1, false, {"###"}, true},
      {"1234567", 30, 1, true, {"###"}, true},  // numbers never wrap
      // At zoom 2: 48 pixels of room, "#" of 14.60 pixels at 22 points.
      {"1234567", 60, 2, false, {"###"}, true},
      {"1234567", 60, 1, false, {"1234567"}, false},
      {"12", 30, 1, false, {"12"}, false},
      {"1234567", 8, 1, false, {""}, true},  // 2 pixels hold no "#"
      {"12\n34", 10, 1, false, {"12", "34"}, false},
  };
  for (const auto& c : cases) {
    CellTextRequest request = requestFor(c.text, {0, 0, c.boxWidth, 20});
    request.isNumber = true;
    request.wrap = c.wrap;
    request.zoom = c.zoom;
    // Right aligned. The alignment has no effect on which text is chosen, only on the x checked
    // after the loop.
    request.hAlign = 2;
    const CellTextLayout layout = layoutCellText(fonts(), request);
    EXPECT_EQ(textsOf(layout), c.lines) << c.text << " in " << c.boxWidth;
    EXPECT_EQ(layout.hashed, c.hashed) << c.text << " in " << c.boxWidth;
  }

  CellTextRequest request = requestFor("1234567", {0, 0, 30, 20});
  request.isNumber = true;
  request.hAlign = 2;
  const TextLine line = layoutCellText(fonts(), request).lines.at(0);
  EXPECT_NEAR(line.width, sansWidth("###"), kTolerance);
  // The right edge is the box's 30 less 3 of padding. The signs are aligned by their own width,
  // about 21.9, so the line starts near 5.1 and not where the digits would have started.
  EXPECT_NEAR(line.x, 27 - sansWidth("###"), kTolerance);

  // Text is never replaced by "#" signs.
  request.isNumber = false;
  // The same request in the same 24 pixels of room, with only the number flag cleared, keeps all
  // seven characters and runs past its box.
  EXPECT_EQ(textsOf(layoutCellText(fonts(), request)), Lines{"1234567"});
}

// Shrinking takes the largest tenth of a point at which the widest line fits the room (58 pixels of a
// 64-pixel box): "Ventas del mes" is 89.78 pixels at 11 points, so 7.1 points (9.47 pixels high); the
// number "1234567" is 51.12, so 9.4 points (12.53) in 44 pixels. A wrapped or turned text keeps its size.
TEST(CellTextLayout, ShrinkToFitMakesTheWidestLineFit) {
  // One size serves all lines: "Hola" would fit at 11 points but shrinks along with the longer
  // line below it. The tenths are tight: at 7.2 points "Ventas del mes" would be 58.8 pixels
  // against 58 of room, and at 9.5 the number would be 44.15 against 44.
  const struct {
    const char* text;
    float boxWidth;
    bool wrap;
    std::int32_t rotation;
    bool isNumber;
    double fontHeight;
    Lines lines;
  } cases[] = {
      {"Ventas del mes", 64, false, 0, false, 9.47, {"Ventas del mes"}},
      {"Hola\nVentas del mes", 64, false, 0, false, 9.47, {"Hola", "Ventas del mes"}},
      {"1234567", 50, false, 0, true, 12.53, {"1234567"}},
      {"Hola", 64, false, 0, false, 14.67, {"Hola"}},
      {"Ventas del mes", 64, true, 0, false, 14.67, {"Ventas", "del mes"}},
      {"Ventas del mes", 64, false, 90, false, 14.67, {"Ventas del mes"}},
  };
  for (const auto& c : cases) {
    CellTextRequest request = requestFor(c.text, {0, 0, c.boxWidth, 40});
    request.shrink = true;
    request.wrap = c.wrap;
    request.rotation = c.rotation;
    request.isNumber = c.isNumber;
    // Room in the neighbouring cells must not count when shrinking. If it did, the 89.78 pixels
    // would fit in 58 + 100 and the text would keep its full size.
    request.overflowRight = 100;
    const CellTextLayout layout = layoutCellText(fonts(), request);
    EXPECT_NEAR(layout.font.getHeight(), c.fontHeight, kTolerance) << c.text;
    EXPECT_EQ(textsOf(layout), c.lines) << c.text;
    // Shrinking has to come before the check for "#" signs: the number is 51.12 pixels in 44 of
    // room at full size and would be hashed if the order were reversed.
    EXPECT_FALSE(layout.hashed) << c.text;
    // The turned text keeps its 89.78 pixels and so can't meet the width check, which holds only
    // for shrunk or fitting lines.
    if (c.rotation == 0 && !c.wrap) {
      for (const TextLine& line : layout.lines) EXPECT_LE(line.width, c.boxWidth - 6) << c.text;
      // The line height follows the shrunk font, 9.47 * 1.25 = 11.84 pixels, and isn't kept at
      // that of the requested size.
      EXPECT_NEAR(layout.lines.back().height, c.fontHeight * 1.25, kTolerance) << c.text;
    }
  }
}

// A line takes whole words while they fit, and a word wider than the room is cut between
// characters. In 20 pixels "Ventas" gives "Ve", as "Ven" is 22.6, then "nta", as "ntas" is 24.8,
// then "s". Each line takes at least one character, so a room of zero still ends, with one
// character per line. Spaces at a break and at the end of the text are dropped and make no line of
// their own.
TEST(CellTextLayout, WrappingBreaksAtSpacesThenBetweenCharacters) {
  const struct {
    const char* text;
    float available;  // the box is 6 pixels wider
    Lines lines;
  } cases[] = {
      {"Hola mundo", 50, {"Hola", "mundo"}},  // "Hola mundo" 70.8, "mundo" 40.2
      {"Hola mundo", 71, {"Hola mundo"}},
      {"Hola mundo cruel", 80, {"Hola mundo", "cruel"}},
      {"Hola   mundo   ", 50, {"Hola", "mundo"}},
      {"Ventas", 20, {"Ve", "nta", "s"}},  // "Ve" 15.3, "Ven" 22.6, "nta" 18.3, "ntas" 24.8
      {"ab cd", 0, {"a", "b", "c", "d"}},
      {"uno\n\ndos", 200, {"uno", "", "dos"}},
      {"uno\r\ndos", 200, {"uno", "dos"}},
  };
  for (const auto& c : cases) {
    CellTextRequest request = requestFor(c.text, {0, 0, c.available + 6, 200});
    request.wrap = true;
    EXPECT_EQ(textsOf(layoutCellText(fonts(), request)), c.lines) << c.text << " in " << c.available;
  }

  // Widths of wrapped lines leave out the spaces where the text was broken.
  CellTextRequest request = requestFor("Hola   mundo", {0, 0, 56, 200});
  request.wrap = true;
  request.hAlign = 2;
  const CellTextLayout layout = layoutCellText(fonts(), request);
  ASSERT_EQ(layout.lines.size(), 2u);
  EXPECT_NEAR(layout.lines[0].width, sansWidth("Hola"), kTolerance);
  // The right edge of the text is 56 - 3 = 53. Had the three dropped spaces been counted, the word
  // would stand that much further left than its visible end.
  EXPECT_NEAR(layout.lines[0].x, 53 - sansWidth("Hola"), kTolerance);
}

// Calls wrapText directly, so the width is the bare room with no padding taken off. An empty text
// is one empty line, and a negative or NaN width acts like zero: at least one character goes on
// each line, so the loop can't stall.
TEST(CellTextLayout, WrapTextKeepsTheRulesOfLeadingSpacesAndParagraphs) {
  const juce::Font font = fonts().getFont("", 11, false, false);
  const struct {
    const char* text;
    float width;
    Lines lines;
  } cases[] = {
      {"", 100, {""}},
      {"  Hola", 100, {"  Hola"}},
      // A run of leading spaces is a token of its own: when the word after it does not fit, it ends a line.
      {"  Ventas", 45, {"", "Ventas"}},  // 47.5 with the spaces
      {"Hola\xC2\xA0mundo", 45, {"Hola\xC2\xA0m", "undo"}},  // a no-break space joins words: 41.6, then 48.9
      {"Hola\tmundo", 200, {"Hola\tmundo"}},
      {"a\n", 100, {"a", ""}},
      {"x", -5, {"x"}},
      {"xy", kNaN, {"x", "y"}},
  };
  for (const auto& c : cases) {
    Lines lines;
    // The bytes have to be decoded as UTF-8 first; otherwise the two bytes of the no-break space
    // would count as two characters and could be measured or split apart.
    for (const juce::String& line : wrapText(juce::String::fromUTF8(c.text), font, c.width)) lines.push_back(line.toStdString());
    EXPECT_EQ(lines, c.lines) << c.text;
  }
}

// One level of indent is 9 pixels at zoom 1 and grows with the zoom: two levels give 18, or 36 at
// zoom 2. It pushes the text away from the side it is aligned to, so right-aligned text moves
// left, and centred text ignores it.
TEST(CellTextLayout, IndentMovesOnlyLeftAndRightAlignedText) {
  const struct {
    std::int32_t hAlign;
    float zoom;
    double shift;
  } cases[] = {{0, 1, 18}, {2, 1, -18}, {1, 1, 0}, {0, 2, 36}, {2, 2, -36}};
  for (const auto& c : cases) {
    CellTextRequest request = requestFor("Total", {10, 0, 200, 40});
    request.hAlign = c.hAlign;
    request.zoom = c.zoom;
    // Taken before the indent is set. Subtracting this x from the indented one cancels the padding
    // and the text's width, which leaves only the shift and allows the tight tolerance.
    const float plain = layoutCellText(fonts(), request).lines.at(0).x;
    request.indent = 2;
    EXPECT_NEAR(layoutCellText(fonts(), request).lines.at(0).x - plain, c.shift, 1e-4)
        << "align " << c.hAlign << " zoom " << c.zoom;
  }
  CellTextRequest request = requestFor("Total", {10, 0, 200, 40});
  EXPECT_NEAR(layoutCellText(fonts(), request).lines.at(0).x, 13, 1e-4);  // 3 pixels of padding
}

// The rule holds for a block taller than its box as well. Five lines are 91.69 pixels in a box of
// 80: at the top they run out below, at the bottom they start at 88.31, above the box's 100, and
// in the middle they stick out evenly at both ends. There is no vertical padding.
TEST(CellTextLayout, VerticalAlignmentPutsTheBlockAtTopMiddleOrBottom) {
  const juce::Rectangle<float> rect(0, 100, 200, 80);
  for (const char* text : {"Total", "a\nb\nc", "a\nb\nc\nd\ne"}) {
    for (const std::int32_t vAlign : {0, 1, 2}) {
      CellTextRequest request = requestFor(text, rect);
      request.vAlign = vAlign;
      const CellTextLayout layout = layoutCellText(fonts(), request);
      const TextLine& first = layout.lines.front();
      const TextLine& last = layout.lines.back();
      const double top = first.y;
      const double bottom = last.y + last.height;
      // Bottom less top equals the line count times the line height, so no extra space is put
      // between the lines.
      EXPECT_NEAR(bottom - top, kLineHeight * static_cast<double>(layout.lines.size()), 1e-3);
      // Holds the distance of the block from where it belongs, so the right value is 0 in each
      // case: top edge to 100, bottom edge to 180, or middle to 140.
      const double expected = vAlign == 0 ? top - 100 : vAlign == 2 ? bottom - 180 : (top + bottom) / 2 - 140;
      EXPECT_NEAR(expected, 0, 1e-3) << text << " vAlign " << vAlign;
      for (const TextLine& line : layout.lines) {
        EXPECT_NEAR(line.height, kLineHeight, 1e-4);
        // The spare quarter of the line height is split evenly above and below the font: 1.83
        // pixels, then the ascent of 11.89, put the baseline 13.72 below the top of its line.
        EXPECT_NEAR(line.baseline - line.y, (kLineHeight - 14.67) / 2 + kAscent, 1e-3);
      }
    }
  }
}

// The ink is as wide as the widest line, "mundo", and runs from the top of the first line to the
// bottom of the last, counting full line heights and not glyph shapes. The empty line between
// takes its height but adds no width.
TEST(CellTextLayout, InkBoundsUniteTheLines) {
  CellTextRequest request = requestFor("Hola\n\nmundo", {0, 0, 200, 100});
  request.hAlign = 1;
  const CellTextLayout layout = layoutCellText(fonts(), request);
  ASSERT_EQ(layout.lines.size(), 3u);
  const double left = 100 - sansWidth("mundo") / 2;
  EXPECT_NEAR(layout.inkBounds.getX(), left, kTolerance);
  EXPECT_NEAR(layout.inkBounds.getWidth(), sansWidth("mundo"), kTolerance);
  EXPECT_NEAR(layout.inkBounds.getY(), layout.lines[0].y, 1e-4);
  EXPECT_NEAR(layout.inkBounds.getBottom(), layout.lines[2].y + kLineHeight, 1e-3);
}

// Lines keep the coordinates they have before the turn, centred on centreX and centreY, and
// whoever draws them turns them about that point. The ink is the box around the text after the
// turn. It is the turned box that is aligned in the cell: its left is 10 + 3 and its bottom is the
// cell's, 20 + 50.
TEST(CellTextLayout, RotatedTextIsOneBlockAboutItsCentre) {
  CellTextRequest request = requestFor("Total", {10, 20, 100, 50});
  request.rotation = 90;
  const CellTextLayout layout = layoutCellText(fonts(), request);
  const double u = sansWidth("Total");
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_EQ(layout.rotation, 90.0f);
  EXPECT_FALSE(layout.stacked);
  // Left and bottom aligned: the block is lh wide and u high.
  EXPECT_NEAR(layout.inkBounds.getX(), 13, 1e-4);
  EXPECT_NEAR(layout.inkBounds.getWidth(), kLineHeight, 1e-3);
  EXPECT_NEAR(layout.inkBounds.getHeight(), u, kTolerance);
  EXPECT_NEAR(layout.inkBounds.getBottom(), 70, 1e-3);
  EXPECT_NEAR(layout.centreX, 13 + kLineHeight / 2, 1e-3);
  EXPECT_NEAR(layout.centreY, 70 - u / 2, kTolerance);
  const TextLine& line = layout.lines[0];
  EXPECT_NEAR(line.width, u, kTolerance);
  // Half the unturned width left of the centre. For upright text this can lie outside the cell, so
  // line.x must not be compared with the cell's box without applying the turn.
  EXPECT_NEAR(line.x, layout.centreX - u / 2, kTolerance);
  EXPECT_NEAR(line.y, layout.centreY - kLineHeight / 2, 1e-3);

  // At 45 degrees the block is square; line ends become spaces.
  request.text = "Hola\r\nmundo";
  request.rotation = 45;
  const CellTextLayout diagonal = layoutCellText(fonts(), request);
  EXPECT_EQ(textsOf(diagonal), Lines{"Hola mundo"});
  // The box around a w by h block turned by an angle is w * cos + h * sin wide and w * sin + h *
  // cos high. At 45 degrees both factors are the square root of one half, which makes width and
  // height equal.
  EXPECT_NEAR(diagonal.inkBounds.getWidth(), (kLineHeight + sansWidth("Hola mundo")) * std::sqrt(0.5), kTolerance);
  EXPECT_NEAR(diagonal.inkBounds.getHeight(), diagonal.inkBounds.getWidth(), 1e-3);
}

// A rotation of 255 is no angle but asks for one upright character per line, so the layout reports
// a rotation of 0 and sets stacked instead. The column is as wide as its widest character and is
// aligned as a whole between 3 and 97; narrower characters are centred within it. The line end in
// the text adds no empty row.
TEST(CellTextLayout, StackedCharactersAreCentredInTheWidestOne) {
  const double wide = sansWidth("W");
  const double narrow = sansWidth("i");
  const struct {
    std::int32_t hAlign;
    double x0;
  } cases[] = {{0, 3}, {1, (3 + 97 - wide) / 2}, {2, 97 - wide}};
  for (const auto& c : cases) {
    CellTextRequest request = requestFor("W\ni", {0, 0, 100, 100});
    request.rotation = 255;
    request.hAlign = c.hAlign;
    request.vAlign = 0;
    const CellTextLayout layout = layoutCellText(fonts(), request);
    ASSERT_EQ(textsOf(layout), (Lines{"W", "i"}));
    EXPECT_TRUE(layout.stacked);
    EXPECT_EQ(layout.rotation, 0.0f);
    EXPECT_NEAR(layout.lines[0].x, c.x0, kTolerance);
    EXPECT_NEAR(layout.lines[1].x, c.x0 + (wide - narrow) / 2, kTolerance);
    EXPECT_NEAR(layout.lines[1].width, narrow, kTolerance);
    EXPECT_NEAR(layout.lines[1].y, kLineHeight, 1e-3);
    EXPECT_NEAR(layout.inkBounds.getX(), c.x0, kTolerance);
    EXPECT_NEAR(layout.inkBounds.getWidth(), wide, kTolerance);
    EXPECT_NEAR(layout.inkBounds.getHeight(), 2 * kLineHeight, 1e-3);
  }
}

// Text spills only on the side it can grow towards. From a box at 100 and 50 wide, with 30 free on
// the left and 40 on the right, left-aligned text clips at 100 to 190, right-aligned at 70 to 150,
// centred at 70 to 190. Negative and NaN room count as none, and wrapped text and numbers keep the
// box itself.
TEST(CellTextLayout, OverflowWidensTheClipOfUnwrappedText) {
  const juce::Rectangle<float> rect(100, 10, 50, 20);
  const struct {
    std::int32_t hAlign;
    bool wrap;
    bool isNumber;
    float left;
    float right;
    juce::Rectangle<float> clip;
  } cases[] = {
      {0, false, false, 30, 40, {100, 10, 90, 20}},
      {2, false, false, 30, 40, {70, 10, 80, 20}},
      {1, false, false, 30, 40, {70, 10, 120, 20}},
      {1, false, false, -30, kNaN, rect},
      {0, true, false, 30, 40, rect},
      {0, false, true, 30, 40, rect},
  };
  for (const auto& c : cases) {
    CellTextRequest request = requestFor("Ventas del mes", rect);
    request.hAlign = c.hAlign;
    request.wrap = c.wrap;
    request.isNumber = c.isNumber;
    request.overflowLeft = c.left;
    request.overflowRight = c.right;
    const CellTextLayout layout = layoutCellText(fonts(), request);
    EXPECT_EQ(layout.clip, c.clip) << "align " << c.hAlign << " wrap " << c.wrap << " number " << c.isNumber;
  }
}

// The colour of the value wins, then the style's, then the default handed in as the last argument.
// The flags decide and not the colour values, which stay in place here while each flag is cleared
// in turn.
TEST(CellTextLayout, RequestTakesTheColourOfTheValueThenTheStyle) {
  // Filled in by position, so reordering fields of like type in CellText would still compile and
  // change what is tested. The 2 is the value's own alignment, chosen to differ from the style's 1
  // so that the check below can tell them apart.
  CellText text{"12", 0xff0000ff, true, 2, true, false, {}};
  CellTextStyle style;
  style.family = "Arial";
  style.size = 14;
  style.bold = true;
  style.strike = true;
  style.colour = 0xff00ff00;
  style.hasColour = true;
  style.hAlign = 1;
  style.vAlign = 0;
  style.wrap = true;
  style.indent = 3;
  style.rotation = 45;
  const juce::Rectangle<float> rect(1, 2, 3, 4);

  CellTextRequest request = cellFontRequest(text, style, rect, 2, 0xff201f1e);
  EXPECT_EQ(request.colour, 0xff0000ffu);
  text.hasColour = false;
  EXPECT_EQ(cellFontRequest(text, style, rect, 2, 0xff201f1e).colour, 0xff00ff00u);
  style.hasColour = false;
  request = cellFontRequest(text, style, rect, 2, 0xff201f1e);
  EXPECT_EQ(request.colour, 0xff201f1eu);

  EXPECT_EQ(request.text, "12");
  EXPECT_EQ(request.family, "Arial");
  EXPECT_EQ(request.size, 14);
  EXPECT_TRUE(request.bold);
  EXPECT_FALSE(request.italic);
  EXPECT_TRUE(request.strike);
  EXPECT_EQ(request.hAlign, 1);  // the style's, not the value's
  EXPECT_EQ(request.vAlign, 0);
  EXPECT_TRUE(request.wrap);
  EXPECT_EQ(request.indent, 3);
  EXPECT_EQ(request.rotation, 45);
  EXPECT_EQ(request.rect, rect);
  EXPECT_EQ(request.zoom, 2.0f);
  EXPECT_TRUE(request.isNumber);
  // Nothing passed to cellFontRequest tells of neighbouring cells, so the request starts with no
  // room to spill; it has to be set on the request afterwards.
  EXPECT_EQ(request.overflowLeft, 0.0f);
  EXPECT_EQ(request.overflowRight, 0.0f);
}

// NaN passes, because only large numbers are ruled out. Infinity fails both comparisons' range and
// is reported.
bool withinLayoutRange(float value) { return std::isnan(value) || (value >= -1.0e7f && value <= 1.0e7f); }

// Covers the positions and sizes of lines, ink, clip and centre. It uses EXPECT and not ASSERT, so
// one run shows every number out of range.
void expectFloatsWithinRange(const CellTextLayout& layout) {
  for (const TextLine& line : layout.lines) {
    for (const float value : {line.x, line.y, line.width, line.height, line.baseline}) {
      EXPECT_TRUE(withinLayoutRange(value)) << value;
    }
  }
  for (const juce::Rectangle<float>& box : {layout.inkBounds, layout.clip}) {
    for (const float value : {box.getX(), box.getY(), box.getWidth(), box.getHeight()}) {
      EXPECT_TRUE(withinLayoutRange(value)) << value;
    }
  }
  EXPECT_TRUE(withinLayoutRange(layout.centreX));
  EXPECT_TRUE(withinLayoutRange(layout.centreY));
}

// The font height is held at 10000 pixels whatever size is asked for. That bound keeps all
// positions finite and within ten million, in plain, turned and stacked layouts alike.
TEST(CellTextLayout, HugeFontsAreLaidOutFarOffTheirBox) {
  for (const std::int32_t rotation : {0, 30, 255}) {
    for (const std::int32_t vAlign : {0, 1, 2}) {
      CellTextRequest request = requestFor("Total\nde ventas", {0, 0, 100, 20});
      request.size = 1e308;
      request.rotation = rotation;
      request.vAlign = vAlign;
      // One loop variable drives both alignments, and wrapping is on only for the middle one, so
      // nine layouts touch each alignment, wrapping and each kind of turn.
      request.hAlign = vAlign;
      request.wrap = vAlign == 1;
      request.overflowRight = 10;
      const CellTextLayout layout = layoutCellText(fonts(), request);
      EXPECT_FLOAT_EQ(layout.font.getHeight(), 10000.0f);
      EXPECT_FALSE(layout.lines.empty());
      expectFloatsWithinRange(layout);
    }
  }
  CellTextRequest request = requestFor("1", {0, 0, 100, 20});
  // Unlike 1e308, this value overflows even a double when scaled by 4/3 from points to pixels. The
  // digit is far wider than the box, so the path that puts "#" signs in place of numbers runs at
  // this size too.
  request.size = std::numeric_limits<double>::max();
  request.isNumber = true;
  expectFloatsWithinRange(layoutCellText(fonts(), request));
}

TEST(CellTextLayout, HostileRequestsStillGiveALayout) {
  const juce::Rectangle<float> box(0, 0, 80, 20);
  // A size that is NaN, negative or zero falls back to 11 points, the 14.67 pixels expected below.
  for (const double size : {std::numeric_limits<double>::quiet_NaN(), -1.0, 0.0}) {
    CellTextRequest request = requestFor("Total", box);
    request.size = size;
    EXPECT_FLOAT_EQ(layoutCellText(fonts(), request).font.getHeight(), 14.67f) << size;
  }
  // An unusable zoom, infinity included, counts as 1, so the font keeps its plain height.
  for (const float zoom : {kNaN, 0.0f, -2.0f, kInf}) {
    CellTextRequest request = requestFor("Total", box);
    request.zoom = zoom;
    EXPECT_FLOAT_EQ(layoutCellText(fonts(), request).font.getHeight(), 14.67f) << zoom;
  }
  // Angles outside the usual range are passed through unchanged. Only 255 means stacked: 256 is an
  // ordinary turn, which the single line shows, as stacking "Total" would give five.
  for (const std::int32_t rotation : {-1000, 100000, -90, 90, 256}) {
    CellTextRequest request = requestFor("Total", box);
    request.rotation = rotation;
    const CellTextLayout layout = layoutCellText(fonts(), request);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.rotation, static_cast<float>(rotation));
  }
  // The first rectangle names its type because the type of the list is deduced from it; the braced
  // ones then convert. 3.0e38 is finite but close to the largest float, so adding the spill room
  // of the same size overflows to infinity.
  for (const juce::Rectangle<float> rect : {juce::Rectangle<float>(kNaN, kNaN, 80, 20), {0, 0, kInf, kInf},
                                           {-kInf, 0, kInf, 20}, {0, 0, 3.0e38f, 3.0e38f}}) {
    for (const bool wrap : {false, true}) {
      CellTextRequest request = requestFor("Hola mundo", rect);
      request.wrap = wrap;
      request.overflowLeft = kInf;
      request.overflowRight = 3.0e38f;
      EXPECT_FALSE(layoutCellText(fonts(), request).lines.empty());
    }
  }
  CellTextRequest request = requestFor("Total", box);
  // At 9 pixels a level this would overflow a 32-bit integer product, so the indent can't be
  // multiplied out in that type.
  request.indent = std::numeric_limits<std::int32_t>::max();
  request.family = std::string(10000, 'f');
  EXPECT_EQ(layoutCellText(fonts(), request).lines.size(), 1u);

  // The literal is split because "c" and "d" are hex digits and would be read as part of the
  // escape before them. Each of the two bad bytes turns into its own U+FFFD.
  request = requestFor(std::string("ab\xFF\xFE" "cd"), box);  // malformed UTF-8 is repaired, not trusted
  EXPECT_EQ(textsOf(layoutCellText(fonts(), request)), Lines{"ab\xEF\xBF\xBD\xEF\xBF\xBD" "cd"});
}

TEST(CellTextLayout, LongTextWrapsIntoAOnePixelBox) {
  std::string text;
  for (int i = 0; i < 40000; ++i) text += "abcd ";  // 200,000 characters
  CellTextRequest request = requestFor(text, {0, 0, 1, 20});
  request.wrap = true;
  const CellTextLayout layout = layoutCellText(fonts(), request);
  // 40,000 words of four letters give 160,000 lines; the spaces fall at breaks and are dropped.
  // The fifth line is therefore the "a" of the second word and not a space.
  ASSERT_EQ(layout.lines.size(), 160000u);  // one character per line
  EXPECT_EQ(layout.lines[4].text, "a");
  // The block is about 2.93 million pixels high, where neighbouring floats are a quarter of a
  // pixel apart. Line positions summed up in float from the top would drift far beyond the
  // tolerance by the last line.
  EXPECT_NEAR(layout.lines.back().y + layout.lines.back().height, 20, 1e-3);  // bottom aligned, far above the box
}

TEST(CellTextLayout, ScriptsWithoutGlyphsOrShapingKeepTheirOrder) {
  // Written as bytes so that the source file's encoding can't change the texts. Turned and stacked
  // layouts only have to give some line; the exact text is checked upright.
  for (const char* text : {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",                   // 日本語
                           "\xF0\x9F\x98\x80\xF0\x9F\x91\x8D",                        // emoji
                           "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD9\x83"}) {  // Arabic
    for (const std::int32_t rotation : {0, 255, 60}) {
      CellTextRequest request = requestFor(text, {0, 0, 300, 40});
      request.rotation = rotation;
      const CellTextLayout layout = layoutCellText(fonts(), request);
      ASSERT_FALSE(layout.lines.empty()) << text;
      if (rotation == 0) {
        // Right-to-left text stays in logical order: no bidirectional reordering.
        EXPECT_EQ(layout.lines[0].text.toStdString(), text);
        EXPECT_GT(layout.lines[0].width, 0);  // missing glyphs still take room
      }
    }
  }
}

TEST(CellTextLayout, MeasuresWithAdvancesAndKerningPairs) {
  const juce::Font font = fonts().getFont("", 11, false, false);
  for (const char* text : {"Hello", "AV", "Total", "W", "1234567", "Hola mundo"}) {
    EXPECT_NEAR(measureTextWidth(font, text), sansWidth(text), kTolerance) << text;
  }
  // The kerning pair pulls "A" and "V" together by more than half a pixel, so the width of a text
  // isn't the sum of its characters' widths. Code that measures piece by piece has to carry the
  // pair across.
  EXPECT_LT(measureTextWidth(font, "AV"), measureTextWidth(font, "A") + measureTextWidth(font, "V") - 0.5f);
  EXPECT_EQ(measureTextWidth(font, ""), 0.0f);
  // Trailing white space is measured.
  EXPECT_GT(measureTextWidth(font, "Hola  "), measureTextWidth(font, "Hola") + 4);
}

// The widths used for line breaking are those of measureTextWidth, bit for bit, for every piece, whatever
// order the pieces are asked in.
TEST(CellTextLayout, PieceWidthsEqualMeasuredWidths) {
  const juce::Font sans = fonts().getFont("", 11, false, false);
  const juce::Font serif = fonts().getFont("Times New Roman", 37, true, true);
  // The height is held at 10000 pixels, and the thousandfold stretch makes each "W" millions of
  // pixels wide, so a few thousand of them pass the 1e10 limit.
  const juce::Font stretched = fonts().getFont("", 1e308, false, false).withHorizontalScale(1000.0f);
  const char* texts[] = {"AVATAR To Ty, WAVE", "Hola\xC2\xA0mundo  cruel \t fin", "fi ffi \xE6\x97\xA5\xE6\x9C\xAC",
                         "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xF0\x9F\x98\x80 LT"};
  // Where each character starts in the text's bytes, and where the last ends.
  const auto starts = [](const DrawnText& text) {
    // Starts with one element, the offset 0. The loop has no increment of its own: next moves i on
    // to the following character, so the list ends with the size of the text and is one longer
    // than the number of characters.
    std::vector<std::size_t> at{0};
    for (std::size_t i = 0; i < text.size();) {
      text.next(i);
      at.push_back(i);
    }
    return at;
  };
  for (const juce::Font& font : {sans, serif}) {
    // One LineGlyphs serves all texts in a font, so whatever it keeps from one text must not alter
    // the widths of the next.
    LineGlyphs glyphs(font);
    for (const char* text : texts) {
      const DrawnText drawn(text);
      const std::vector<std::size_t> at = starts(drawn);
      const CodePoints points = codePointsOf(juce::String::fromUTF8(text));
      // PieceWidths is asked by byte offsets and the reference by character index. The loops below
      // index both lists together, so the test stops here if they don't line up.
      ASSERT_EQ(at.size(), points.size() + 1) << text;
      PieceWidths widths(glyphs, drawn);
      for (std::size_t begin = 0; begin < points.size(); ++begin) {
        // Begins with the empty piece, whose width has to equal that of an empty text, and goes up
        // to the whole rest of the line.
        for (std::size_t end = begin; end <= points.size(); ++end) {
          // Exact equality on floats is meant: a difference in the last bit could put a word on
          // another line than measureTextWidth would.
          EXPECT_EQ(widths.width(at[begin], at[end]), measureTextWidth(font, stringOf(points, begin, end)))
              << text << " [" << begin << ", " << end << ")";
        }
        // Shorter pieces of the same start after longer ones.
        EXPECT_EQ(widths.width(at[begin], at[begin + 1]), measureTextWidth(font, stringOf(points, begin, begin + 1)));
      }
    }
  }
  // Glyphs ending beyond 1e10 pixels are dropped from a line, in both.
  const std::string many(3000, 'W');
  const DrawnText drawn(many);
  LineGlyphs glyphs(stretched);
  PieceWidths widths(glyphs, drawn);
  const juce::String whole(many);
  // Goes up past the limit and then back to a single character, so a long piece that lost glyphs
  // must not spoil a shorter one asked later. The text is ASCII, so byte offsets and character
  // counts agree.
  for (const std::size_t end : {1000u, 1400u, 3000u, 1u}) {
    EXPECT_EQ(widths.width(0, end), measureTextWidth(stretched, whole.substring(0, static_cast<int>(end)))) << end;
  }
  EXPECT_LE(widths.width(0, 3000), 1.0e10f + 1);
}

// Lines walked one character at a time give the glyphs, positions and widths of JUCE's own line layout,
// bit for bit: pieces with kerning pairs, glyphs from fallback fonts, a line long enough for the float
// sums to round, and the glyphs JUCE drops beyond 1e10 pixels.
TEST(CellTextLayout, LineGlyphsAreThoseJucePlaces) {
  const juce::Font sans = fonts().getFont("", 11, false, false);
  const juce::Font serif = fonts().getFont("Times New Roman", 37, true, true);
  const juce::Font stretched = fonts().getFont("", 1e308, false, false).withHorizontalScale(1000.0f);
  // Adds spacing after every character on top of the kerning pairs, a term the walk has to add at
  // the same point as JUCE for the sums to round alike.
  const juce::Font kerned = sans.withExtraKerningFactor(0.07f);
  const juce::String long_ = juce::String::repeatedString("AVATAR Wo ", 20000);
  const juce::String texts[] = {"AVATAR To Ty, WAVE", juce::String::fromUTF8("Hola\xC2\xA0mundo  cruel \t fin"),
                                juce::String::fromUTF8("fi ffi \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 LT"),
                                long_};
  const auto check = [](const juce::Font& font, const juce::String& text) {
    const CodePoints points = codePointsOf(text);
    juce::GlyphArrangement placed;
    // Placed at x = 0, so its glyph edges can be compared directly with the walk's positions,
    // which count from the start of the line.
    placed.addLineOfText(font, text, 0, 0);
    juce::Array<int> numbers;
    juce::Array<float> offsets;
    font.getGlyphPositions(text, numbers, offsets);
    LineGlyphs glyphs(font);
    int count = 0;
    const float width = glyphs.walk(points.data(), points.data() + points.size(),
                                    [&](std::size_t i, const LineGlyphs::Glyph& glyph) {
                                      // Has to come before the getGlyph call, which moves count
                                      // on; both lists are read at the same index.
                                      EXPECT_EQ(glyph.number, numbers[count]) << i;
                                      const juce::PositionedGlyph& expected = placed.getGlyph(count++);
                                      EXPECT_EQ(glyph.x, expected.getLeft()) << i;
                                      // JUCE's width is the difference of two float edges and
                                      // carries their rounding, which grows along the 200,000
                                      // characters of the long text. The walk has to reproduce
                                      // that rounding, not just the glyph's advance.
                                      EXPECT_EQ(glyph.width, expected.getRight() - expected.getLeft()) << i;
                                      return true;
                                    });
    // Without this check a walk that stops early, or never calls back, would pass, since the
    // comparisons happen only inside the callback.
    EXPECT_EQ(count, placed.getNumGlyphs());
    EXPECT_EQ(width, measureTextWidth(font, text));
  };
  for (const juce::Font& font : {sans, serif, kerned}) {
    for (const juce::String& text : texts) check(font, text);
  }
  check(stretched, juce::String::repeatedString("W", 3000));
}

// A layout limited to a window keeps the whole layout's numbers: it holds every line of the whole that
// meets the window, each with the whole's position and a piece of its text, glyphs for at most that
// piece, and the whole's clip, centre and ink.
TEST(CellTextLayout, VisibleLayoutKeepsTheNumbersOfTheWhole) {
  // Eighteen line ends, after every seventeenth word from the first one on, give 19 paragraphs of
  // which the first is the single word "palabra0". The lambda is called at once so that the text
  // can be const.
  const std::string words = [] {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "palabra" + std::to_string(i) + (i % 17 == 0 ? "\n" : " ");
    return text;
  }();
  const struct {
    const char* name;
    bool wrap;
    std::int32_t hAlign;
    std::int32_t vAlign;
    std::int32_t rotation;
  } cases[] = {
      {"left", false, 0, 2, 0},        {"right", false, 2, 0, 0},       {"centre", false, 1, 1, 0},
      {"wrapped", true, 0, 2, 0},      {"wrapped top", true, 1, 0, 0},  {"turned", false, 0, 2, 60},
      {"stacked", false, 1, 1, 255},
  };
  for (const auto& c : cases) {
    CellTextRequest request = requestFor(words, {0, 0, 120, 90});
    request.wrap = c.wrap;
    request.hAlign = c.hAlign;
    request.vAlign = c.vAlign;
    request.rotation = c.rotation;
    request.overflowLeft = 30;
    request.overflowRight = 50;
    const CellTextLayout whole = layoutCellText(fonts(), request);
    ASSERT_FALSE(whole.lines.empty()) << c.name;
    // Left-aligned lines that pass the window are measured only as far as the window: their widths, and
    // so the ink's, still reach past it.
    const bool cut = c.hAlign == 0 && !c.wrap && c.rotation == 0;
    // Lays the text out again for one window, compares it with the whole and returns how many
    // lines were kept. Clip, centre and ink corner must agree exactly, so a caller can use them
    // whichever layout it holds.
    const auto check = [&](juce::Rectangle<float> window) -> std::size_t {
      const CellTextLayout layout = layoutVisibleCellText(fonts(), request, window);
      EXPECT_EQ(layout.clip, whole.clip) << c.name;
      EXPECT_EQ(layout.centreX, whole.centreX) << c.name;
      EXPECT_EQ(layout.centreY, whole.centreY) << c.name;
      EXPECT_EQ(layout.inkBounds.getPosition(), whole.inkBounds.getPosition()) << c.name;
      EXPECT_EQ(layout.inkBounds.getHeight(), whole.inkBounds.getHeight()) << c.name;
      if (cut) {
        EXPECT_GT(layout.inkBounds.getRight(), window.getIntersection(whole.clip).getRight()) << c.name;
      } else {
        EXPECT_EQ(layout.inkBounds, whole.inkBounds) << c.name;
      }
      // Only what lies in both the window and the clip can be seen, so a line outside the clip
      // need not be kept even when the window covers it.
      const juce::Rectangle<float> shown = window.getIntersection(whole.clip);
      for (const TextLine& line : whole.lines) {
        // Turned and stacked layouts are left out, because their lines can't all be held against
        // the window as they stand. Empty lines and those that only touch an edge aren't required
        // either.
        if (c.rotation != 0 || line.text.isEmpty() || line.y + line.height <= shown.getY() ||
            line.y >= shown.getBottom() || line.x >= shown.getRight() || line.x + line.width <= shown.getX()) {
          continue;
        }
        EXPECT_TRUE(std::any_of(layout.lines.begin(), layout.lines.end(),
                                [&](const TextLine& kept) { return kept.y == line.y; }))
            << c.name << ": " << line.text;
      }
      for (const TextLine& line : layout.lines) {
        // Looks for an identical line in the whole layout. The width is excused only for cut
        // lines, where measuring may stop once past the window.
        const auto same = std::find_if(whole.lines.begin(), whole.lines.end(), [&](const TextLine& other) {
          return line.x == other.x && line.y == other.y && line.height == other.height &&
                 line.baseline == other.baseline && (cut || line.width == other.width);
        });
        EXPECT_NE(same, whole.lines.end()) << c.name << ": " << line.text;
        if (same == whole.lines.end()) continue;
        EXPECT_TRUE(same->text.contains(line.text)) << c.name << ": " << line.text;
        EXPECT_LE(static_cast<int>(line.glyphs.size()), line.text.length()) << c.name;
      }
      return layout.lines.size();
    };
    check(whole.clip.expanded(10));
    // A window 20 pixels high must leave lines out. Turned text is the exception: its line ends
    // become spaces, so the whole is one line and the bound is two.
    EXPECT_LT(check({20, 30, 40, 20}), c.rotation == 0 || c.rotation == 255 ? whole.lines.size() : std::size_t{2})
        << c.name;
  }
}

// The characters a limited layout keeps carry the places JUCE gives them in the whole line, however
// long the line, however far into it the window, whatever follows in other paragraphs, and in every
// alignment and turn: a right-aligned line shows its end, a turned one the part its turn brings into the
// window.
TEST(CellTextLayout, VisibleLinesPlaceTheirCharactersAsTheWholeLine) {
  const std::string kerned = [] {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "AVATAR Wo ";
    return text;
  }();
  const struct {
    const char* name;
    // A std::string and not a C string, because one case has a zero character in the middle, where
    // a C string would end.
    std::string text;
    std::int32_t hAlign;
    std::int32_t vAlign;
    std::int32_t rotation;
    juce::Rectangle<float> rect;
    juce::Rectangle<float> window;
  } cases[] = {
      {"start", kerned, 0, 0, 0, {0, 0, 200, 60}, {0, 0, 300, 20}},
      {"further in", kerned, 0, 0, 0, {0, 0, 200, 60}, {250, 0, 40, 20}},
      {"centred", "AVATAR To Ty, WAVE " + kerned.substr(0, 3000), 1, 0, 0, {0, 0, 200, 60}, {100, 0, 60, 20}},
      {"centred far", kerned, 1, 0, 0, {0, 0, 200, 60}, {0, 0, 200, 60}},
      {"right", kerned, 2, 0, 0, {0, 0, 200, 60}, {-100, 0, 300, 60}},
      {"paragraphs", kerned.substr(0, 5000) + "\r\nTo Ty\n" + kerned.substr(0, 900) + std::string(1, '\0') + "oculto",
       0, 0, 0, {0, 0, 200, 60}, {0, 0, 400, 80}},
      {"turned 90, its end", kerned, 0, 0, 90, {0, 0, 64, 400}, {0, 0, 64, 400}},
      {"turned -90, its end", kerned, 0, 2, -90, {0, 0, 64, 400}, {0, 0, 64, 400}},
      {"turned 45, its end", kerned, 2, 0, 45, {0, 0, 200, 300}, {100, 0, 100, 100}},
      {"turned 30, halfway", kerned, 1, 1, 30, {0, 0, 200, 300}, {0, 100, 200, 100}},
  };
  for (const auto& c : cases) {
    CellTextRequest request = requestFor(c.text, c.rect);
    request.hAlign = c.hAlign;
    request.vAlign = c.vAlign;
    request.rotation = c.rotation;
    request.overflowLeft = 200;
    request.overflowRight = 200;
    const CellTextLayout whole = layoutCellText(fonts(), request);
    const CellTextLayout layout = layoutVisibleCellText(fonts(), request, c.window);
    ASSERT_FALSE(layout.lines.empty()) << c.name;
    for (const TextLine& line : layout.lines) {
      ASSERT_FALSE(line.spans.empty()) << c.name;
      // One span per character, so the index k below stands for the same character in the text,
      // the spans and JUCE's glyphs.
      ASSERT_EQ(line.spans.size(), static_cast<std::size_t>(line.text.length())) << c.name;
      const auto same = std::find_if(whole.lines.begin(), whole.lines.end(),
                                     [&](const TextLine& other) { return other.y == line.y; });
      ASSERT_NE(same, whole.lines.end()) << c.name;
      EXPECT_EQ(same->x, line.x) << c.name;
      juce::GlyphArrangement placed;
      placed.addLineOfText(layout.font, same->text, 0, 0);
      // Finds where the kept piece begins by the exact x of its first character, counted from the
      // start of the line and not of the cell. The texts are ASCII, so the glyph index found here
      // also serves as the character index for substring.
      int first = 0;
      while (first < placed.getNumGlyphs() && placed.getGlyph(first).getLeft() != line.spans[0].x) ++first;
      ASSERT_LT(first, placed.getNumGlyphs()) << c.name;
      // Far from the start: not a piece the whole line shows first.
      if (c.rotation != 0 || c.hAlign != 0) {
        // Shows that the piece really comes from the middle or end of the line; keeping the
        // beginning would match JUCE's places just as well.
        EXPECT_GT(first, 1000) << c.name;
      }
      EXPECT_EQ(same->text.substring(first, first + line.text.length()), line.text) << c.name;
      for (std::size_t k = 0; k < line.spans.size(); ++k) {
        const juce::PositionedGlyph& expected = placed.getGlyph(first + static_cast<int>(k));
        ASSERT_EQ(line.spans[k].x, expected.getLeft()) << c.name << " " << k;
        ASSERT_EQ(line.spans[k].x + line.spans[k].width, expected.getRight()) << c.name << " " << k;
      }
    }
  }
}

// Lines of a wrapped text far down its box, or at the bottom of a text of thousands of lines, are those of
// the whole layout, with its positions and widths: lines begin inside words cut between characters too.
TEST(CellTextLayout, WrappedLinesFarDownAreThoseOfTheWholeLayout) {
  std::string text;
  for (int i = 0; i < 3000; ++i) {
    // Mixes words wider than the 34 pixels of room, which are cut between characters, with short
    // ones that break at spaces. The last word is followed by a line end, so the text closes with
    // an empty line.
    text += (i % 7 == 0 ? "Descripciones" : "Ty ") + std::to_string(i) + (i % 50 == 49 ? "\n" : " ");
  }
  const struct {
    std::int32_t vAlign;
    float height;
    juce::Rectangle<float> window;
  } cases[] = {
      {2, 20, {0, 0, 40, 20}},
      {1, 20, {0, 0, 40, 20}},
      {0, 100000, {0, 60000, 40, 30}},
      {2, 100000, {0, 70000, 40, 30}},
      {1, 100000, {0, 40000, 40, 60000}},
  };
  for (const auto& c : cases) {
    CellTextRequest request = requestFor(text, {0, 0, 40, c.height});
    request.wrap = true;
    request.vAlign = c.vAlign;
    const CellTextLayout whole = layoutCellText(fonts(), request);
    ASSERT_GT(whole.lines.size(), 5000u);
    const CellTextLayout layout = layoutVisibleCellText(fonts(), request, c.window);
    const juce::Rectangle<float> shown = c.window.getIntersection(whole.clip);
    std::size_t meeting = 0;
    for (const TextLine& line : whole.lines) {
      // Lines that only touch an edge count as meeting the window, so the lower bound below is the
      // strict one.
      if (line.y + line.height >= shown.getY() && line.y <= shown.getBottom()) ++meeting;
    }
    ASSERT_GE(layout.lines.size(), meeting) << c.vAlign << " " << c.height;
    EXPECT_LE(layout.lines.size(), meeting + 6) << c.vAlign << " " << c.height;  // within the sight's margin
    for (const TextLine& line : layout.lines) {
      const auto same = std::find_if(whole.lines.begin(), whole.lines.end(),
                                     [&](const TextLine& other) { return other.y == line.y; });
      ASSERT_NE(same, whole.lines.end());
      // Wrapped lines are kept whole, unlike the pieces kept of long unwrapped lines, so text and
      // width must both be equal.
      EXPECT_EQ(line.text, same->text) << c.vAlign << " " << c.height;
      EXPECT_EQ(line.x, same->x);
      EXPECT_EQ(line.width, same->width);
      EXPECT_EQ(line.baseline, same->baseline);
    }
    // The ink still spans all the lines, including the thousands left out, so it can't be worked
    // out from the kept lines alone.
    EXPECT_EQ(layout.inkBounds, whole.inkBounds);
  }
}

}  // namespace
}  // namespace brivane::render
