// The grid painter on small sheets, painted into images whose pixels are read back, and the displayed
// text and style of cells. Fonts are the pinned ones.
#include "render/screen/grid_painter.h"

#include <gtest/gtest.h>

#include <string>

#include "edit/cf_visual.h"
#include "layout/pinned_fonts.h"
#include "model/numfmt/format_code.h"
#include "model/sheet.h"
#include "render/cell/cell_spill.h"
#include "render/cell/cell_text_style.h"

namespace brivane::render {
namespace {

constexpr std::uint32_t kWhite = 0xffffffff;
constexpr std::uint32_t kGridLine = 0xffe1e1e1;

layout::FontCache& fonts() {
  static layout::FontCache cache = layout::makeFontCache();
  return cache;
}

core::Json json(const char* text) { return core::Json::parse(text).value(); }
model::CellLook look(const char* style) { return model::readCellLook(json(style)); }

struct Painted {
  juce::Image image;
  GridPaintStats stats;
};

// The sheet in a viewport of the given size at `zoom`, headings in the image as the painter lays them out.
Painted paint(const model::Sheet& sheet, int width, int height, double zoom, GridPaintOptions options = {}) {
  layout::GridGeometry geometry;
  geometry.loadSheet(sheet);
  geometry.setZoom(zoom);
  geometry.setViewportSize(width, height);
  Painted out{juce::Image(juce::Image::RGB, width, height, true, juce::SoftwareImageType()), {}};
  juce::Graphics g(out.image);
  g.fillAll(juce::Colours::white);
  GridPainter painter(fonts());
  out.stats = painter.paint(g, sheet, geometry, options);
  return out;
}

std::uint32_t at(const juce::Image& image, int x, int y) { return image.getPixelAt(x, y).getARGB(); }

// Pixels of [x0, x1) x [y0, y1) darker than mid grey.
int dark(const juce::Image& image, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) count += image.getPixelAt(x, y).getBrightness() < 0.5f ? 1 : 0;
  }
  return count;
}

TEST(GridPainter, BodyPaneGridLinesAndHeadings) {
  model::Sheet sheet;
  Painted p = paint(sheet, 300, 200, 1);
  EXPECT_EQ(p.stats.panes, 1);
  EXPECT_EQ(p.stats.columnHeadings, 0);
  // Column A spans x 46..109: its grid line is x = 109; row 1 spans y 21..40, its line y = 40.
  EXPECT_EQ(at(p.image, 109, 95), kGridLine);
  EXPECT_EQ(at(p.image, 108, 95), kWhite);
  EXPECT_EQ(at(p.image, 80, 40), kGridLine);
  EXPECT_EQ(at(p.image, 80, 39), kWhite);

  sheet.gridlines = false;
  EXPECT_EQ(at(paint(sheet, 300, 200, 1).image, 109, 95), kWhite);
  GridPaintOptions forced;
  forced.gridlines = true;  // the option wins over the sheet
  EXPECT_EQ(at(paint(sheet, 300, 200, 1, forced).image, 109, 95), kGridLine);

  // Headings at zoom 2: bands of 92 by 42 pixels, separators on their inner edges, 22 px letters.
  GridPaintOptions headings;
  headings.headings = true;
  p = paint(model::Sheet(), 400, 300, 2, headings);
  EXPECT_EQ(at(p.image, 91, 150), 0xffd9d9d9);
  EXPECT_EQ(at(p.image, 200, 41), 0xffd9d9d9);
  EXPECT_EQ(at(p.image, 5, 150), 0xfff8f9fa);
  EXPECT_EQ(p.stats.columnHeadings, 3);  // A..C in 308 pixels of 128
  EXPECT_EQ(p.stats.rowHeadings, 7);     // 1..7 in 258 pixels of 40
  EXPECT_GT(dark(p.image, 92, 0, 220, 41), 20);  // the letter A, centred
  EXPECT_EQ(fonts().getFont("Segoe UI", 11 * 0.75 * 2, false, false).getHeight(), 22);
}

TEST(GridPainter, FrozenPanesGetSplitLines) {
  model::Sheet sheet;
  sheet.freeze = {2, 1};
  const Painted p = paint(sheet, 400, 300, 1);
  EXPECT_EQ(p.stats.panes, 4);
  EXPECT_EQ(at(p.image, 46 + 64 - 1, 150), 0xff605e5c);
  EXPECT_EQ(at(p.image, 200, 21 + 40 - 1), 0xff605e5c);
}

TEST(GridPainter, TextSpillsIntoEmptyNeighbours) {
  model::Sheet sheet;
  sheet.setCell(1, 1, model::Cell::text("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"));
  sheet.setCell(1, 4, model::Cell::number(1));
  sheet.setCell(3, 1, model::Cell::text("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"));
  sheet.merged = {"B3:B3", "C3:C4"};  // a neighbour in a merge stops the spill even when empty
  const Painted p = paint(sheet, 500, 200, 1);
  // Row 1: over B1 and C1, clipped at D1's left edge (x 238); D1's "1" sits at its right.
  EXPECT_GT(dark(p.image, 112, 21, 174, 40), 20);
  EXPECT_GT(dark(p.image, 176, 21, 236, 40), 20);
  EXPECT_EQ(dark(p.image, 238, 21, 280, 40), 0);
  // Row 3: B3 is merged, so the text stays in A3.
  EXPECT_GT(dark(p.image, 48, 61, 108, 80), 20);
  EXPECT_EQ(dark(p.image, 111, 61, 300, 80), 0);
  EXPECT_EQ(p.stats.mergedRanges, 2);
}

TEST(GridPainter, MergedRangeHidesInnerGridLines) {
  model::Sheet sheet;
  sheet.merged = {"A1:B2"};
  const Painted p = paint(sheet, 300, 200, 1);
  EXPECT_EQ(at(p.image, 109, 30), kWhite);     // column A's line inside the merge
  EXPECT_EQ(at(p.image, 80, 40), kWhite);      // row 1's line inside the merge
  EXPECT_EQ(at(p.image, 173, 30), kGridLine);  // its right edge stays
  EXPECT_EQ(at(p.image, 80, 60), kGridLine);   // and its bottom
}

TEST(GridPainter, FillsBordersAndDefaultTextColour) {
  model::Sheet sheet;
  std::vector<core::Json> styles{core::Json::object(),
                                 json(R"({"fill":{"type":"solid","color":"#FFFF00"},"border":{"bottom":{"style":"thick"}}})"),
                                 json(R"({"font":{"size":40,"color":"#000000"}})")};
  sheet.setStyles(model::StyleTable(styles));
  sheet.setCell(1, 1, model::Cell::empty(1));
  sheet.setCell(2, 2, model::Cell::text("l", 2));
  sheet.rowHeights["2"] = 60;
  const Painted p = paint(sheet, 300, 200, 1);
  EXPECT_EQ(at(p.image, 60, 25), 0xffffff00);
  EXPECT_EQ(at(p.image, 60, 40), 0xff000000);  // thick bottom border centred on y = 41
  // "#000000" draws in the default text colour: the darkest pixel of the stem.
  std::uint32_t darkest = kWhite;
  float least = 2;
  for (int y = 43; y < 100; ++y) {
    for (int x = 112; x < 172; ++x) {
      const juce::Colour c = p.image.getPixelAt(x, y);
      if (c.getBrightness() < least) {
        least = c.getBrightness();
        darkest = c.getARGB();
      }
    }
  }
  EXPECT_EQ(darkest, 0xff201f1e);
}

TEST(GridPainter, AutofilterJsonIsLeftAlone) {
  model::Sheet sheet;
  sheet.autofilter = json(R"({"range":"A1:C5"})");
  const std::string before = sheet.autofilter.dump(-1);
  GridPaintOptions options;
  options.filterButtons = true;
  const Painted p = paint(sheet, 300, 200, 1, options);
  EXPECT_EQ(sheet.autofilter.dump(-1), before);
  EXPECT_EQ(p.stats.filterButtons, 3);
  // Each button is 14 x 14, 15 px left of the cell's right edge, outlined in grey.
  EXPECT_EQ(at(p.image, 110 - 15, 24), 0xffa19f9d);
  EXPECT_EQ(at(p.image, 110 - 2, 24), 0xffa19f9d);
}

TEST(GridPainter, SelectionAndActiveCell) {
  constexpr std::uint32_t kAccent = 0xff217346;
  GridPaintOptions options;
  // Only the active cell: no tint, no outline, just its 2 px frame (B2 spans x 110..173, y 41..60).
  options.selection = GridSelection{2, 2, {}};
  Painted p = paint(model::Sheet(), 300, 200, 1, options);
  EXPECT_EQ(at(p.image, 110, 50), kAccent);
  EXPECT_EQ(at(p.image, 111, 50), kAccent);
  EXPECT_EQ(at(p.image, 112, 50), kWhite);

  // A1:C3 with A1 active: tinted except A1, outlined 1 px, A1 framed 2 px.
  options.selection = GridSelection{1, 1, {core::Range{3, 3, 1, 1}}};
  p = paint(model::Sheet(), 300, 200, 1, options);
  const juce::Colour tint = p.image.getPixelAt(140, 50);  // 0x599bc2e6 over white
  EXPECT_NEAR(tint.getRed(), 220, 2);
  EXPECT_NEAR(tint.getGreen(), 234, 2);
  EXPECT_NEAR(tint.getBlue(), 246, 2);
  EXPECT_EQ(at(p.image, 80, 30), kWhite);
  EXPECT_EQ(at(p.image, 200, 80), kAccent);  // the outline's bottom row
  EXPECT_EQ(at(p.image, 47, 30), kAccent);   // the active cell's frame, 2 px
  EXPECT_EQ(at(p.image, 48, 30), kWhite);

  // All of column B: its heading in the accent colour; rows 1.. partly selected get the light fill and bar.
  options.headings = true;
  options.selection = GridSelection{1, 2, {core::Range{1, 2, core::kMaxRows, 2}}};
  p = paint(model::Sheet(), 300, 200, 1, options);
  EXPECT_EQ(at(p.image, 112, 3), kAccent);
  EXPECT_EQ(at(p.image, 60, 3), 0xfff8f9fa);
  EXPECT_EQ(at(p.image, 5, 24), 0xffe6f2ec);
  EXPECT_EQ(at(p.image, 44, 30), kAccent);
}

TEST(GridPainter, DisplayedTexts) {
  const model::Cell negative = model::Cell::number(-3);
  const CellText red = cellTextOf(formula::shownValue(&negative, look(R"({"numFmt":"0;[Red]-0"})")));
  EXPECT_EQ(red.text, "-3");
  EXPECT_TRUE(red.hasColour);
  EXPECT_EQ(red.colour, 0xffff0000u);
  EXPECT_EQ(red.align, 2);
  EXPECT_TRUE(red.isNumber);
  const model::Cell word = model::Cell::text("abc");
  const CellText text = cellTextOf(formula::shownValue(&word, look("{}")));
  EXPECT_FALSE(text.hasColour);
  EXPECT_TRUE(text.isText);
}

TEST(GridPainter, StylesOfText) {
  struct Case {
    const char* style;
    std::int32_t rotation;
    std::int32_t indent;
    std::int32_t vAlign;
  };
  const Case cases[] = {
      {R"({"align":{"rotate":135}})", -45, 0, 2},   {R"({"align":{"rotate":255}})", 255, 0, 2},
      {R"({"align":{"rotate":200}})", 0, 0, 2},     {R"({"align":{"rotate":-90.5}})", 0, 0, 2},
      {R"({"align":{"rotate":-89.5}})", -90, 0, 2}, {R"({"align":{"rotate":1e308}})", 0, 0, 2},
      {R"({"align":{"indent":2.5,"v":"center"}})", 0, 3, 1}, {R"({"align":{"indent":1e9,"v":"top"}})", 0, 250, 0},
      {R"({"align":{"indent":-4,"v":"bottom"}})", 0, 0, 2},
  };
  for (const Case& c : cases) {
    const CellTextStyle style = cellTextStyle(look(c.style), 2, nullptr);
    EXPECT_EQ(style.rotation, c.rotation) << c.style;
    EXPECT_EQ(style.indent, c.indent) << c.style;
    EXPECT_EQ(style.vAlign, c.vAlign) << c.style;
    EXPECT_EQ(style.hAlign, 2) << c.style;
  }
  // Horizontal names the painters do not lay out are left-aligned; General keeps the value's alignment.
  EXPECT_EQ(cellTextStyle(look(R"({"align":{"h":"justify"}})"), 2, nullptr).hAlign, 0);
  EXPECT_EQ(cellTextStyle(look(R"({"align":{"h":"center"}})"), 2, nullptr).hAlign, 1);
  EXPECT_EQ(cellTextStyle(look(R"({"align":{"h":"general"}})"), 1, nullptr).hAlign, 1);

  const CellTextStyle font =
      cellTextStyle(look(R"({"font":{"name":"Arial","size":-3,"bold":true,"color":"#000000"}})"), 0, nullptr);
  EXPECT_EQ(font.family, "Arial");
  EXPECT_EQ(font.size, 11);
  EXPECT_TRUE(font.bold);
  EXPECT_FALSE(font.hasColour);  // black text takes the painter's own text colour
  EXPECT_EQ(cellTextStyle(look(R"({"font":{"color":"#00F"}})"), 0, nullptr).colour, 0xff0000ffu);
}

// A conditional format's font colour and flags replace the look's; a colour it cannot read leaves none.
TEST(GridPainter, ConditionalFormatsOverTheLook) {
  const model::CellLook styled = look(R"({"font":{"bold":true,"italic":true,"color":"#00FF00"}})");
  edit::CfResult cf;
  cf.format.fontColor = "#FF0000";
  cf.format.bold = false;
  CellTextStyle style = cellTextStyle(styled, 0, &cf);
  EXPECT_EQ(style.colour, 0xffff0000u);
  EXPECT_FALSE(style.bold);
  EXPECT_TRUE(style.italic);
  cf.format.fontColor = "rojo";
  EXPECT_FALSE(cellTextStyle(styled, 0, &cf).hasColour);
  EXPECT_EQ(cellTextStyle(styled, 0, nullptr).colour, 0xff00ff00u);
}

TEST(GridPainter, SpillStopsAtFortyColumnsAndTakenCells) {
  const auto width = [](std::int32_t) { return 10.0; };
  EXPECT_EQ(overflowExtent(1, 1, 1, 16384, [](std::int32_t) { return true; }, width), 400);
  EXPECT_EQ(overflowExtent(5, 1, 1, 16384, [](std::int32_t n) { return n < 8; }, width), 20);
  EXPECT_EQ(overflowExtent(3, -1, 1, 16384, [](std::int32_t) { return true; }, width), 20);
  EXPECT_EQ(overflowExtent(16384, 1, 1, 16384, [](std::int32_t) { return true; }, width), 0);
  const auto hidden = [](std::int32_t n) { return n == 2 ? 0.0 : 10.0; };  // hidden columns add nothing
  EXPECT_EQ(overflowExtent(1, 1, 1, 4, [](std::int32_t) { return true; }, hidden), 20);
}

}  // namespace
}  // namespace brivane::render
