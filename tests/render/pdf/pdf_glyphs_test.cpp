// Type3 glyphs and fonts. Advances are checked against the font file's own metrics (fontTools: Liberation
// Sans has hhea ascender 1854, descender -434; 'A' advances 1366 and the space 569 units), since glyph
// space is 1000 units per JUCE point height, which on this platform is the ascent.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "layout/pinned_fonts.h"
#include "render/pdf/pdf_page.h"
#include "render/pdf/pdf_resources.h"
#include "render/pdf/registry_fixture.h"

namespace brivane::render {
namespace {

juce::Font sans(float height) { return juce::Font("Liberation Sans", height, juce::Font::plain); }

// JUCE strings end at U+0000, so that glyph is made by hand.
PdfGlyph glyphOf(juce::juce_wchar c, const juce::Font& font) {
  if (c == 0) return PdfGlyph{0, 0, 0, 5, false, font};
  // at(0) throws when the layout yields no glyph, so a wrong character stops the test here instead
  // of registering nothing.
  return layoutGlyphs(juce::String::charToString(c).toStdString(), font, 0, 0).at(0);
}

using testing::Registry;

// Counts overlapping matches too, since each search restarts one character after the last hit:
// "aa" occurs twice in "aaa".
std::size_t count(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// Font height is not part of a glyph's identity, because the procedure is written in glyph space
// and the page scales it: sizes 10 and 20 share code 0. Horizontal scale is, so the same letter at
// 0.8 takes code 1 in the same font.
TEST(PdfGlyphs, OneGlyphPerTypefaceScaleAndCharacter) {
  Registry r;
  const GlyphRef small = r.resources.registerGlyph(glyphOf('a', sans(10)));
  const GlyphRef large = r.resources.registerGlyph(glyphOf('a', sans(20)));
  EXPECT_EQ(small.fontName, "F1");
  EXPECT_EQ(large.fontName, "F1");
  EXPECT_EQ(small.code, 0);
  EXPECT_EQ(large.code, 0);
  EXPECT_DOUBLE_EQ(small.advance, large.advance);

  const GlyphRef narrow = r.resources.registerGlyph(glyphOf('a', sans(10).withHorizontalScale(0.8f)));
  EXPECT_EQ(narrow.fontName, "F1");
  EXPECT_EQ(narrow.code, 1);
  ASSERT_EQ(r.resources.fonts.size(), 1u);
  EXPECT_EQ(r.resources.fonts[0].glyphs.size(), 2u);
}

TEST(PdfGlyphs, FontsHoldAtMost256GlyphsAndAreNumberedAcrossTypefaces) {
  Registry r;
  const juce::Font font = sans(12);
  // 0x100 to 0x1FF are exactly 256 characters, which fill codes 0 to 255 of F1.
  for (juce::juce_wchar c = 0x100; c < 0x200; ++c) EXPECT_EQ(r.resources.registerGlyph(glyphOf(c, font)).fontName, "F1");
  // Another typeface cannot share a font, so it opens F2 at code 0.
  const GlyphRef other = r.resources.registerGlyph(glyphOf('x', juce::Font("DejaVu Sans", 12.0f, juce::Font::plain)));
  EXPECT_EQ(other.fontName, "F2");
  EXPECT_EQ(other.code, 0);
  // The 257th Liberation Sans glyph opens a second font for that typeface. It is F3, not F2,
  // because the numbering is shared by all typefaces.
  const GlyphRef overflow = r.resources.registerGlyph(glyphOf(0x200, font));
  EXPECT_EQ(overflow.fontName, "F3");
  EXPECT_EQ(overflow.code, 0);
  // A glyph seen before keeps its font and code.
  EXPECT_EQ(r.resources.registerGlyph(glyphOf(0x1FF, font)).code, 255);
  EXPECT_EQ(r.resources.registerGlyph(glyphOf(0x1FF, font)).fontName, "F1");
}

TEST(PdfGlyphs, ProceduresOfOutlineAndBlankGlyphs) {
  Registry r;
  const juce::Font font = sans(20);
  const GlyphRef a = r.resources.registerGlyph(glyphOf('A', font));
  const GlyphRef space = r.resources.registerGlyph(glyphOf(' ', font));
  // 1366 * 1000 / 1854 = 736.785, and 569 gives 306.904 for the space. The height of 20 has no
  // part in it.
  EXPECT_NEAR(a.advance, 1366.0 * 1000 / 1854, 0.01);
  EXPECT_NEAR(space.advance, 569.0 * 1000 / 1854, 0.01);

  const Type3Font& f = r.resources.fonts.at(0);
  const std::string& outline = f.glyphs[0].procedure;
  // d1 takes the advance, a zero vertical advance and the four sides of the glyph box, here whole
  // numbers. The path must follow at once with a moveto.
  EXPECT_TRUE(std::regex_search(outline, std::regex("^736\\.78\\d* 0 -?\\d+ -?\\d+ \\d+ \\d+ d1\n[-0-9.]+ [-0-9.]+ m\n")))
      << outline;
  // The last contour is closed and then filled.
  EXPECT_EQ(outline.substr(outline.size() - 4), "h\nf\n");
  // 'A' stands on the baseline: its box starts at y 0 in glyph space, y up, and reaches about the cap height.
  EXPECT_NEAR(f.glyphs[0].bounds.getY(), 0, 1);
  // With y pointing up, the rectangle's getY is the lowest edge and getBottom the highest: 1409 *
  // 1000 / 1854 = 759.98.
  EXPECT_NEAR(f.glyphs[0].bounds.getBottom(), 1409.0 * 1000 / 1854, 2);
  const std::string& blank = f.glyphs[1].procedure;
  // stod reads the advance and stops at the first space. What follows is an empty box and d1 with
  // no path, so a blank glyph moves the pen and draws nothing.
  EXPECT_NEAR(std::stod(blank), 569.0 * 1000 / 1854, 0.001);
  EXPECT_EQ(blank.substr(blank.find(' ')), " 0 0 0 0 0 d1\n");
  EXPECT_TRUE(f.glyphs[1].bounds.isEmpty());
}

TEST(PdfGlyphs, FontDictionaryBoxAndToUnicode) {
  struct Case {
    const char* name;
    std::u32string text;
    std::vector<std::string> expected;
    std::vector<std::string> absent;
  };
  std::u32string hundred, hundredOne;
  // 0x100 to 0x163 are 100 characters and U+0164 makes 101, either side of the limit of 100
  // entries in one bfchar block.
  for (char32_t c = 0x100; c < 0x164; ++c) hundred += c;
  hundredOne = hundred + U'\u0164';
  // Two spaces share one code, so LastChar stays 0, and with no outline to measure the font box
  // falls back to 0 0 1000 1000. Entry 101 goes into a block of its own as code 64 hex. Code point
  // 0 keeps code 0 in the font but has no ToUnicode entry, so the mapping starts at <01>; its
  // string is built by count because a literal would end at the zero.
  const Case cases[] = {
      {"one glyph", U"A", {"/FirstChar 0 /LastChar 0 ", "/Differences [0 /g0]", "1 beginbfchar\n<00> <0041>\nendbfchar\n",
                           "/Resources << >> >>"}, {}},
      {"blank glyphs only", U"  ", {"/FontBBox [0 0 1000 1000]", "/LastChar 0 "}, {}},
      {"a hundred", hundred, {"100 beginbfchar\n<00> <0100>\n", "<63> <0163>\nendbfchar\nendcmap"}, {"1 beginbfchar"}},
      {"a hundred and one", hundredOne, {"100 beginbfchar\n", "endbfchar\n1 beginbfchar\n<64> <0164>\nendbfchar\n"}, {}},
      {"code point 0", std::u32string(1, U'\0') + U"B", {"1 beginbfchar\n<01> <0042>\n", "/LastChar 1 "}, {"<00> <0000>"}},
      {"astral", U"\U0001F600", {"<00> <D83DDE00>"}, {}},
  };
  for (const Case& c : cases) {
    Registry r;
    for (const char32_t ch : c.text) r.resources.registerGlyph(glyphOf(static_cast<juce::juce_wchar>(ch), sans(12)));
    const std::string file = r.written();
    for (const std::string& piece : c.expected) EXPECT_NE(file.find(piece), std::string::npos) << c.name << ": " << piece;
    for (const std::string& piece : c.absent) EXPECT_EQ(file.find(piece), std::string::npos) << c.name << ": " << piece;
    // Each case fits in a single font, so a second one would mean that a glyph was registered
    // apart.
    EXPECT_EQ(count(file, "/Subtype /Type3"), 1u) << c.name;
    EXPECT_NE(file.find("<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font << /F1 "), std::string::npos) << c.name;
  }
}

TEST(PdfGlyphs, FontBoxJoinsTheGlyphBoxes) {
  Registry r;
  r.resources.registerGlyph(glyphOf('A', sans(12)));
  r.resources.registerGlyph(glyphOf('g', sans(12)));
  const Type3Font& f = r.resources.fonts.at(0);
  const juce::Rectangle<float> box = f.glyphs[0].bounds.getUnion(f.glyphs[1].bounds);
  // Lower sides round down and upper sides round up, so the whole-number box still covers both
  // outlines: -0.4 becomes -1 and 700.2 becomes 701.
  const std::string expected = "/FontBBox [" + std::to_string(static_cast<int>(std::floor(box.getX()))) + " " +
                               std::to_string(static_cast<int>(std::floor(box.getY()))) + " " +
                               std::to_string(static_cast<int>(std::ceil(box.getRight()))) + " " +
                               std::to_string(static_cast<int>(std::ceil(box.getBottom()))) + "]";
  EXPECT_NE(r.written().find(expected), std::string::npos) << expected;
  EXPECT_LT(box.getY(), 0);  // 'g' descends below the baseline
}

TEST(PdfGlyphs, HexTexts) {
  EXPECT_EQ(utf16Hex(0x41), "0041");
  EXPECT_EQ(utf16Hex(0xF1), "00F1");
  // Above U+FFFF a surrogate pair is needed: 0x1F600 - 0x10000 = 0xF600, whose top ten bits 0x3D
  // give D83D and low ten bits 0x200 give DE00.
  EXPECT_EQ(utf16Hex(0x1F600), "D83DDE00");
  EXPECT_EQ(hexByte(10), "0A");
  EXPECT_EQ(hexByte(255), "FF");
  // Only the low eight bits count.
  EXPECT_EQ(hexByte(0x1AB), "AB");
}

TEST(PdfGlyphs, ColourGlyphsBecomeImagesInTheirProcedures) {
  Registry r;
  // FreeType outlines never render in colour; an emoji font would, so the renderer is stood in for.
  int rendered = 0;
  // The real renderer runs first, so the image has its true size; only the emoji's pixels are then
  // replaced with an opaque yellow. The counter shows how often the registry asks.
  r.resources.glyphRenderer = [&](const PdfGlyph& glyph, double size, juce::Rectangle<float> area, float perEm) {
    ++rendered;
    juce::Image image = renderGlyphImage(glyph, size, area, perEm);
    if (glyph.character == 0x1F600) image.clear(image.getBounds(), juce::Colour(0xFFFFCC00));
    return image;
  };
  const juce::Font font = sans(20);
  r.resources.registerGlyph(glyphOf('a', font));  // below U+2000: never rendered
  EXPECT_EQ(rendered, 0);
  // U+00A9 is below U+2000 as well but does get the colour test. Finding no colour, it stays an
  // outline after one rendering.
  r.resources.registerGlyph(glyphOf(0xA9, font));  // rendered, but black
  EXPECT_EQ(rendered, 1);
  const GlyphRef emoji = r.resources.registerGlyph(glyphOf(0x1F600, font));
  EXPECT_EQ(rendered, 3);  // the 32-pixel test, then the 128-pixel image
  const Type3Font& f = r.resources.fonts.at(0);
  // The image belongs to the font's own resources, not to the page images, because the glyph
  // procedure is what draws it.
  ASSERT_EQ(f.xobjects.size(), 1u);
  EXPECT_EQ(f.xobjects[0].name, "Cg1");
  const std::string& procedure = f.glyphs[static_cast<std::size_t>(emoji.code)].procedure;
  // d0 sets only the advance. d1 would forbid colour inside the procedure, so an image glyph needs
  // d0. The cm line then stretches the unit square of the image to the glyph's area.
  EXPECT_TRUE(std::regex_match(procedure, std::regex("[0-9.]+ 0 d0\nq [0-9.]+ 0 0 [0-9.]+ -?[0-9.]+ -?[0-9.]+ cm /Cg1 Do\nQ\n")))
      << procedure;
  EXPECT_EQ(f.glyphs[1].procedure.substr(f.glyphs[1].procedure.size() - 2), "f\n");  // the copyright sign

  const std::string file = r.written();
  const std::string resources = "/Resources << /XObject << /Cg1 " + std::to_string(f.xobjects[0].object) + " 0 R >> >>";
  EXPECT_NE(file.find(resources), std::string::npos);
  // The 128-pixel image: the glyph's area is 1.35 font sizes tall.
  EXPECT_NE(file.find("/Height 173 /ColorSpace /DeviceRGB"), std::string::npos);
}

TEST(PdfGlyphs, GlyphImagesAreLimitedTo1024PixelsASide) {
  const PdfGlyph glyph = glyphOf('W', sans(20));
  // The width is 5 * 128 / 10 = 64 pixels. The height would be 12,800,000 and is cut to 1024 by
  // itself, so the proportions are not kept.
  const juce::Image tall = renderGlyphImage(glyph, 10, {0, 0, 5, 1.0e6f}, 128);
  EXPECT_EQ(tall.getHeight(), 1024);
  EXPECT_EQ(tall.getWidth(), 64);
  // A zero or NaN side still gives one pixel, so an image can be made.
  const juce::Image empty = renderGlyphImage(glyph, 10, {0, 0, 0, std::nanf("")}, 128);
  EXPECT_EQ(empty.getWidth(), 1);
  EXPECT_EQ(empty.getHeight(), 1);
}

}  // namespace
}  // namespace brivane::render
