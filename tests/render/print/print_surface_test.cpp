// The PDF surface of the print renderer: what each operation writes on its page.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "layout/pinned_fonts.h"
#include "render/cell/cell_text_layout.h"
#include "render/pdf/pdf_document.h"
#include "render/pdf/pdf_page.h"
#include "render/print/print_renderer.h"
#include "render/print/text_ink.h"

namespace brivane::render {
namespace {

class PdfSurfaceTest : public ::testing::Test {
 protected:
  std::string drawn() const { return page->content().substr(flip.size()); }
  CellTextLayout layoutOf(float fontHeight, std::vector<std::string> texts) {
    CellTextLayout layout;
    layout.font = juce::Font("Liberation Sans", fontHeight, juce::Font::plain);
    layout.colour = 0xFF0000FF;
    layout.clip = {0, 0, 100, 50};
    float baseline = 20;
    for (const std::string& text : texts) {
      const TextLine line{juce::String(text), 5, baseline - fontHeight, 40, fontHeight, baseline, {}, {}};
      const juce::Rectangle<float> box(line.x, line.y, line.width, line.height);
      layout.inkBounds = layout.lines.empty() ? box : layout.inkBounds.getUnion(box);
      layout.lines.push_back(line);
      baseline += 30;
    }
    return layout;
  }
  PdfDocument document{false};
  PdfPage* page = document.addPage(800, 1000);
  std::string flip = page->content();
  std::unique_ptr<PrintRenderer::Surface> surface = makePdfSurface(*page);
};

TEST_F(PdfSurfaceTest, ForwardsDrawingToThePage) {
  surface->saveState();
  surface->addTransform(juce::AffineTransform::translation(2, 3));
  surface->clipToRect({0, 0, 10, 10});
  surface->fillRect({1, 1, 2, 2}, juce::Colour(0xFFFFFFFF));
  surface->drawLine(0, 0, 5, 0, 1, juce::Colour(0xFF000000), {});
  surface->restoreState();
  EXPECT_EQ(drawn(), "q\n1 0 0 1 2 3 cm\n0 0 10 10 re W n\n1 1 1 rg\n1 1 2 2 re f\nq\n1 w 0 J 0 j\n0 0 0 RG\n0 0 m\n5 0 l\nS\nQ\nQ\n");
  EXPECT_EQ(surface->rasterScale(), 3);
  juce::Image image(juce::Image::RGB, 1, 1, true, juce::SoftwareImageType());
  surface->drawImage(image, {0, 0, 4, 4});
  EXPECT_NE(drawn().find("q\n4 0 0 -4 0 4 cm /Im1 Do\nQ\n"), std::string::npos);
  EXPECT_EQ(makePdfSurface(*document.addPage(100, 100))->rasterScale(), 3);
}

TEST_F(PdfSurfaceTest, LayoutsWithoutLinesOrRoomWriteNothing) {
  surface->drawTextLayout(layoutOf(16, {}));
  CellTextLayout noRoom = layoutOf(16, {"x"});
  noRoom.clip = {0, 0, 0, 10};
  surface->drawTextLayout(noRoom);
  noRoom.clip = {0, 0, 10, -1};
  surface->drawTextLayout(noRoom);
  EXPECT_EQ(drawn(), "");
}

TEST_F(PdfSurfaceTest, LinesWithDecorations) {
  // The clip reaches below the third line, whose letters lie 48 to 80 down.
  CellTextLayout layout = layoutOf(32, {"ab", "", "c"});
  layout.clip = {0, 0, 100, 90};
  layout.underline = true;
  layout.strikethrough = true;
  surface->drawTextLayout(layout);
  const std::string text = drawn();
  // Per line: the text, the underline 0.4 descent below the baseline, then the strike-through 0.3 ascent
  // above it, both 2 pixels thick at height 32 (Liberation Sans: ascent 32 x 1854 / 2288, descent the rest).
  const std::regex line(
      "BT\n0 0 1 rg\n1 0 0 -1 5 (\\d+) Tm\n[^E]*ET\n0 0 1 rg\n5 ([0-9.]+) 40 2 re f\n0 0 1 rg\n5 ([0-9.]+) 40 2 re f\n");
  std::vector<std::smatch> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it) {
    found.push_back(*it);
  }
  ASSERT_EQ(found.size(), 2u) << text;
  EXPECT_EQ(found[0][1], "20");
  EXPECT_EQ(found[1][1], "80");  // the empty second line draws nothing
  EXPECT_NEAR(std::stod(found[0][2]), 20 + 0.4 * 32 * 434 / 2288, 0.001);
  EXPECT_NEAR(std::stod(found[0][3]), 20 - 0.3 * 32 * 1854 / 2288, 0.001);
  EXPECT_EQ(text.substr(0, 23), "q\n0 0 100 90 re W n\nBT\n");
  EXPECT_EQ(text.substr(text.size() - 2), "Q\n");
}

TEST_F(PdfSurfaceTest, TextInsideItsClipIsNotClipped) {
  // One line of height 16 on the baseline 20 lies within the clip 0..100 x 0..50: no clip is written.
  surface->drawTextLayout(layoutOf(16, {"a"}));
  EXPECT_EQ(drawn().substr(0, 3), "BT\n") << drawn();
  EXPECT_EQ(drawn().find("re W n"), std::string::npos) << drawn();
  // Wider than the clip: the clip brackets it.
  CellTextLayout wide = layoutOf(16, {"a"});
  wide.clip = {0, 0, 30, 50};
  const std::size_t before = drawn().size();
  surface->drawTextLayout(wide);
  EXPECT_EQ(drawn().substr(before, 19), "q\n0 0 30 50 re W n\n") << drawn();
}

TEST_F(PdfSurfaceTest, GlyphsTheClipHidesAreLeftOut) {
  // Liberation Sans at height 16 has an em of 16 x 2048 / 2288 = 14.32 pixels; "a" and "b" advance 1139
  // units (7.96 pixels). From x 5 in a clip 20 pixels wide, "a" shows whole, "b" in part and the rest not
  // at all: the text a reader finds is "ab".
  CellTextLayout layout = layoutOf(16, {"abcdefgh"});
  layout.clip = {0, 0, 20, 50};
  surface->drawTextLayout(layout);
  EXPECT_NE(drawn().find("[(" + std::string("\0\1", 2) + ")] TJ\n"), std::string::npos) << drawn();
  EXPECT_EQ(drawn().find('\2'), std::string::npos) << drawn();
  // A line whose letters lie wholly below the clip writes nothing, though its line's box reaches into
  // it: "x" shows (code 02, after the two glyphs written), "y" (its letters from about 43 down) does not.
  CellTextLayout below = layoutOf(16, {"x", "y"});
  below.clip = {0, 0, 100, 25};
  const std::size_t before = drawn().size();
  surface->drawTextLayout(below);
  EXPECT_NE(drawn().substr(before).find("[(\2)] TJ"), std::string::npos) << drawn();
  EXPECT_EQ(drawn().substr(before).find('\3'), std::string::npos) << drawn();
}

// A layout limited to what shows holds a few characters of a long line; its line is written as the whole
// layout's is, each glyph where JUCE places it in the whole line: a level line cut by the page's columns,
// and turned lines whose shown part lies far from their start (once written from the line's start, and so
// not at all).
TEST_F(PdfSurfaceTest, LinesOfAVisibleLayoutAreWrittenAsTheWholeLine) {
  layout::FontCache fonts = layout::makeFontCache();
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "AVATAR Wo ";
  const struct {
    const char* name;
    std::int32_t rotation;
    std::int32_t hAlign;
    std::int32_t vAlign;
    juce::Rectangle<float> rect;
    juce::Rectangle<float> window;  // as a page whose columns start at its left sees the cell
  } cases[] = {
      {"level", 0, 0, 2, {10.3f, 40, 64, 20}, {100, 0, 700, 1000}},
      {"turned 90 from the top", 90, 0, 0, {10.3f, 40, 64, 400}, {0, 0, 800, 1000}},
      {"turned -90 from the bottom", -90, 0, 2, {10.3f, 40, 64, 400}, {0, 0, 800, 1000}},
      {"turned 45 from the top right", 45, 2, 0, {10.3f, 40, 200, 300}, {0, 0, 800, 1000}},
      {"turned 45 halfway", 45, 1, 1, {10.3f, 40, 200, 300}, {0, 0, 800, 1000}},
  };
  for (const auto& c : cases) {
    CellTextRequest request;
    request.text = text;
    request.rect = c.rect;
    request.rotation = c.rotation;
    request.hAlign = c.hAlign;
    request.vAlign = c.vAlign;
    request.overflowRight = 90;
    request.colour = 0xFF000000;
    // Each on a page of its own whose fonts first meet these glyphs in one line, so that both give each
    // glyph the same code and advance.
    const auto written = [&](const CellTextLayout& layout) {
      PdfDocument own(false);
      PdfPage* onPage = own.addPage(800, 1000);
      onPage->drawText("AVATAR Wo AVATAR", layout.font, 0, 900, juce::Colour(0xFF000000));
      const std::string start = onPage->content();
      makePdfSurface(*onPage)->drawTextLayout(layout);
      return onPage->content().substr(start.size());
    };
    CellTextLayout visible = layoutVisibleCellText(fonts, request, c.window);
    ASSERT_EQ(visible.lines.size(), 1u) << c.name;
    EXPECT_LT(visible.lines[0].text.length(), 80) << c.name;
    EXPECT_FALSE(visible.lines[0].text.startsWith("AVATAR Wo AVATAR Wo AVATAR")) << c.name;
    visible.clip = visible.clip.getIntersection(c.window);
    CellTextLayout whole = layoutCellText(fonts, request);
    whole.clip = whole.clip.getIntersection(c.window);
    const std::string fromWhole = written(whole);
    EXPECT_NE(fromWhole.find(")] TJ"), std::string::npos) << c.name << fromWhole.substr(0, 500);
    EXPECT_EQ(written(visible), fromWhole) << c.name;
  }
}

// A letter its clip cuts is written only where its outline reaches into the clip, not wherever the box
// around it does; the page finder takes the same ink (writtenInk). An "o" 100 pixels high, its outline's
// box as JUCE gives it: the box's corners lie outside the round letter, its ring's left stroke is several
// pixels thick, and its middle is the hole.
TEST_F(PdfSurfaceTest, ALetterCutByItsClipIsWrittenWhereItsOutlineReaches) {
  CellTextLayout layout = layoutOf(100, {"o"});
  juce::GlyphArrangement glyphs;
  glyphs.addLineOfText(layout.font, "o", layout.lines[0].x, layout.lines[0].baseline);
  juce::Path outline;
  glyphs.createPath(outline);
  const juce::Rectangle<float> box = outline.getBounds();
  const struct {
    const char* name;
    juce::Rectangle<float> clip;
    bool written;
  } cases[] = {
      {"the box's top left corner", box.withSize(box.getWidth() * 0.1f, box.getHeight() * 0.1f), false},
      {"the box's bottom right corner",
       box.withTrimmedLeft(box.getWidth() * 0.9f).withTrimmedTop(box.getHeight() * 0.9f), false},
      {"the top of the ring", {box.getCentreX() - 2, box.getY() - 1, 4, 3}, true},
      {"within the left stroke", {box.getX() + 1.5f, box.getCentreY() - 1, 1, 2}, true},
      {"within the hole", {box.getCentreX() - 1, box.getCentreY() - 1, 2, 2}, false},
  };
  for (const auto& c : cases) {
    PdfDocument doc(false);
    PdfPage* p = doc.addPage(800, 1000);
    layout.clip = c.clip;
    makePdfSurface(*p)->drawTextLayout(layout);
    EXPECT_EQ(p->content().find("TJ") != std::string::npos, c.written) << c.name;
    EXPECT_EQ(!writtenInk(layout).empty(), c.written) << c.name;
  }
}

TEST_F(PdfSurfaceTest, DecorationsAreOnePixelThickUpToHeight16) {
  for (const float height : {8.0f, 16.0f}) {
    PdfDocument doc(false);
    PdfPage* p = doc.addPage(800, 1000);
    CellTextLayout layout = layoutOf(height, {"a"});
    layout.underline = true;
    makePdfSurface(*p)->drawTextLayout(layout);
    EXPECT_TRUE(std::regex_search(p->content(), std::regex("5 [0-9.]+ 40 1 re f\n"))) << height;
  }
}

}  // namespace
}  // namespace brivane::render
