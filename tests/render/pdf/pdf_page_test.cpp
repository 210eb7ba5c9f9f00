// Page content operators, read from the page's text after its flip line.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <string>

#include "layout/pinned_fonts.h"
#include "render/pdf/pdf_document.h"
#include "render/pdf/pdf_oracle.h"
#include "render/pdf/pdf_page.h"
#include "render/pdf/pdf_resources.h"

namespace brivane::render {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class PdfPageContent : public ::testing::Test {
 protected:
  // What was drawn: the content after the flip line.
  std::string drawn() const { return page->content().substr(flip.size()); }
  PdfDocument document{false};
  PdfPage* page = document.addPage(800, 1000);
  std::string flip = page->content();
};

TEST_F(PdfPageContent, StateTransformAndClip) {
  page->saveState();
  page->addTransform(juce::AffineTransform::scale(0.5f).translated(67.2756f, 72.189f));
  page->addTransform(juce::AffineTransform(1, 2, 3, 4, 5, 6));
  page->clipRect({1.5f, 2, 3, 4.25f});
  page->saveState();
  page->clipRect({0, 0, 1, 1});
  page->restoreState();  // nothing painted inside: leaves nothing
  page->fillRect({1, 2, 3, 4}, juce::Colour(0xFFFF0000));
  page->saveState();
  page->clipRect({0, 0, 2, 2});
  page->fillRect({0, 0, 0, 4}, juce::Colour(0xFFFF0000));  // empty: paints nothing
  page->restoreState();
  page->restoreState();
  EXPECT_EQ(flip, "0.75 0 0 -0.75 0 750 cm\n");
  EXPECT_EQ(drawn(), "q\n0.5 0 0 0.5 67.2756 72.189 cm\n1 4 2 5 3 6 cm\n1.5 2 3 4.25 re W n\n1 0 0 rg\n1 2 3 4 re f\nQ\n");

  // A clip with nothing under it is no content at all.
  const std::size_t before = page->content().size();
  page->saveState();
  page->clipRect({1, 1, 5, 5});
  page->restoreState();
  EXPECT_EQ(page->content().size(), before);
}

TEST_F(PdfPageContent, FillsByAlpha) {
  struct Case {
    juce::Rectangle<float> r;
    std::uint32_t argb;
    const char* expected;
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, 0xFFFF0000, "1 0 0 rg\n1 2 3 4 re f\n"},
      {{1, 2, 3, 4}, 0x80336699, "q /GA502 gs\n0.2 0.4 0.6 rg\n1 2 3 4 re f\nQ\n"},
      {{1, 2, 3, 4}, 0x00FF0000, ""},
      {{1, 2, 0, 4}, 0xFFFF0000, ""},
      {{1, 2, 3, -1}, 0xFFFF0000, ""},
      {{1, 2, kNaN, 4}, 0xFFFF0000, ""},
  };
  for (const Case& c : cases) {
    PdfDocument doc(false);
    PdfPage* p = doc.addPage(800, 1000);
    const std::size_t start = p->content().size();
    p->fillRect(c.r, juce::Colour(c.argb));
    EXPECT_EQ(p->content().substr(start), c.expected) << std::hex << c.argb;
  }
}

TEST_F(PdfPageContent, StrokesWithCapsJoinsAndDashes) {
  struct Case {
    std::vector<float> dashes;
    std::uint32_t argb;
    const char* expected;
  };
  const char* solid = "q\n2 w 0 J 0 j\n0 0 1 RG\n1 2 m\n3 4 l\nS\nQ\n";
  const Case cases[] = {
      {{}, 0xFF0000FF, solid},
      {{3, 3}, 0xFF0000FF, "q\n2 w 0 J 0 j\n[3 3 ] 0 d\n0 0 1 RG\n1 2 m\n3 4 l\nS\nQ\n"},
      {{6, 6, 1}, 0xFF0000FF, "q\n2 w 0 J 0 j\n[6 6 1 ] 0 d\n0 0 1 RG\n1 2 m\n3 4 l\nS\nQ\n"},
      {{3}, 0xFF0000FF, solid},
      {{3, -1}, 0xFF0000FF, solid},
      {{3, kNaN}, 0xFF0000FF, solid},
      {{0, 0}, 0xFF0000FF, solid},
      {{}, 0x800000FF, "q\n/GA502 gs\n2 w 0 J 0 j\n0 0 1 RG\n1 2 m\n3 4 l\nS\nQ\n"},
      {{}, 0x000000FF, ""},
  };
  for (const Case& c : cases) {
    PdfDocument doc(false);
    PdfPage* p = doc.addPage(800, 1000);
    const std::size_t start = p->content().size();
    p->drawLine(1, 2, 3, 4, 2, juce::Colour(c.argb), c.dashes);
    EXPECT_EQ(p->content().substr(start), c.expected) << c.dashes.size();
  }
  page->drawLine(1, 2, 3, 4, 0, juce::Colour(0xFF000000), {});
  page->strokePath(juce::Path(), 1, juce::Colour(0xFF000000), {});
  EXPECT_EQ(drawn(), "");
}

TEST_F(PdfPageContent, ImagesByOpacity) {
  juce::Image image(juce::Image::ARGB, 2, 2, true, juce::SoftwareImageType());
  image.clear(image.getBounds(), juce::Colour(0xFF00FF00));
  page->drawImage(image, {10, 20, 30, 40}, 0.0005f);
  page->drawImage(juce::Image(), {10, 20, 30, 40}, 1);
  page->drawImage(image, {10, 20, 0, 40}, 1);
  EXPECT_EQ(drawn(), "");
  page->drawImage(image, {10, 20, 30, 40}, 0.9995f);
  page->drawImage(image, {10, 20, 30, 40}, 0.5f);
  EXPECT_EQ(drawn(), "q\n30 0 0 -40 10 60 cm /Im1 Do\nQ\nq\n/GA500 gs\n30 0 0 -40 10 60 cm /Im1 Do\nQ\n");
}

juce::Font sans(float height) { return juce::Font("Liberation Sans", height, juce::Font::plain); }

TEST_F(PdfPageContent, TextRunsOneMatrixPerBaselineOneFontPerChange) {
  const juce::Font font = sans(20);
  const std::string size = "16.2063";  // the font's height in points: 20 x 1854 / 2288 (hhea of the face)
  std::vector<PdfGlyph> glyphs = layoutGlyphs("AB", font, 10, 20);
  ASSERT_EQ(glyphs.size(), 2u);
  page->drawGlyphRuns(glyphs, juce::Colour(0xFF000000));
  // The codes as a literal string: bytes 0 and 1.
  EXPECT_EQ(drawn(), "BT\n0 0 0 rg\n1 0 0 -1 10 20 Tm\n/F1 " + size + " Tf\n[(" + std::string("\0\1", 2) + ")] TJ\nET\n");

  struct Case {
    const char* name;
    float secondBaseline;
    float secondX;  // 0: where the first glyph's advance ends
    juce::Font secondFont;
    const char* pattern;
  };
  const float end = 10 + glyphs[0].width;
  const Case cases[] = {
      {"baseline 0.0004 lower", 20.0004f, 0, font,
       "^BT\n0 0 0 rg\n1 0 0 -1 10 20 Tm\n/F1 [0-9.]+ Tf\n\\[\\(\\x00\\x01\\)\\] TJ\nET\n$"},
      // A new line in the same text object moves from the last one; the text matrix flips y.
      {"baseline 0.001 lower", 20.001f, 0, font,
       "^BT\n0 0 0 rg\n1 0 0 -1 10 20 Tm\n/F1 [0-9.]+ Tf\n\\[\\(\\x00\\)\\] TJ\n[0-9.]+ -0.001 Td\n\\[\\(\\x01\\)\\] TJ\nET\n$"},
      {"other size", 20, 0, sans(30),
       "^BT\n0 0 0 rg\n1 0 0 -1 10 20 Tm\n/F1 [0-9.]+ Tf\n\\[\\(\\x00\\)\\] TJ\n/F1 24.3094 Tf\n\\[\\(\\x01\\)\\] TJ\nET\n$"},
      {"kerned", 20, end - 1, font,
       "^BT\n0 0 0 rg\n1 0 0 -1 10 20 Tm\n/F1 [0-9.]+ Tf\n\\[\\(\\x00\\)61\\.70[0-9]* \\(\\x01\\)\\] TJ\nET\n$"},
  };
  for (const Case& c : cases) {
    PdfDocument doc(false);
    PdfPage* p = doc.addPage(800, 1000);
    const std::size_t start = p->content().size();
    std::vector<PdfGlyph> run = glyphs;
    run[1].baseline = c.secondBaseline;
    run[1].font = c.secondFont;
    run[1].x = c.secondX == 0 ? end : c.secondX;
    p->drawGlyphRuns(run, juce::Colour(0xFF000000));
    const std::string text = p->content().substr(start);
    EXPECT_TRUE(std::regex_search(text, std::regex(c.pattern))) << c.name << "\n" << text;
  }
}

TEST_F(PdfPageContent, TextAfterTextGoesOnAndEscapesWhatAStringMustNot) {
  // Two texts with nothing between share one text object; the second moves from the first line's origin.
  page->drawText("a", sans(20), 10, 20, juce::Colour(0xFF000000));
  page->saveState();  // an empty save leaves nothing between them
  page->restoreState();
  page->drawText("b", sans(20), 74.5f, 40, juce::Colour(0xFFFF0000));
  EXPECT_EQ(drawn(), "BT\n0 0 0 rg\n1 0 0 -1 10 20 Tm\n/F1 16.2063 Tf\n[(" + std::string(1, '\0') +
                         ")] TJ\n1 0 0 rg\n64.5 -20 Td\n[(\1)] TJ\nET\n");
  // The 94 printable ASCII characters take codes 0 to 93 in order; in a literal string codes 10 and 13 (line
  // ends), 40 and 41 (parentheses) and 92 (backslash) must be escaped, every other byte may stand as it is.
  PdfDocument doc(false);
  PdfPage* p = doc.addPage(800, 1000);
  std::string text;
  std::string expected;
  for (int c = 0; c < 94; ++c) {
    text += static_cast<char>('!' + c);
    if (c == 10) expected += "\\n";
    else if (c == 13) expected += "\\r";
    else if (c == 40 || c == 41 || c == 92) expected += std::string("\\") + static_cast<char>(c);
    else expected += static_cast<char>(c);
  }
  p->drawText(text, sans(12), 0, 10, juce::Colour(0xFF000000));
  const std::string content = p->content();
  const std::size_t open = content.find("[(");
  ASSERT_NE(open, std::string::npos) << content;
  EXPECT_EQ(content.substr(open + 2, expected.size() + 1), expected + ")");
}

TEST_F(PdfPageContent, TextColourAlphaAndNothingToDraw) {
  page->drawText("", sans(12), 0, 0, juce::Colour(0xFF000000));
  page->drawText("x", sans(12), 0, 0, juce::Colour(0x00000000));
  EXPECT_EQ(drawn(), "");
  page->drawText("x", sans(12), 0, 0, juce::Colour(0x80FF0000));
  EXPECT_EQ(drawn().substr(0, 26), "q /GA502 gs\nBT\n1 0 0 rg\n1 ");
  EXPECT_EQ(drawn().substr(drawn().size() - 5), "ET\nQ\n");
}

TEST(PdfDocumentPages, ClosedPagesKeepTheirBytes) {
  // A page is compressed when the next one is added (or at the end) and written as if at the end:
  // contents 4 and 6, pages 5 and 7, each stream the zlib level-9 form of the text (Python's zlib).
  const std::string text = "0.75 0 0 -0.75 0 750 cm\n0 0 0 rg\n1 2 3 4 re f\n";
  PdfDocument document(true);
  for (int i = 0; i < 2; ++i) {
    PdfPage* page = document.addPage(800, 1000);
    page->fillRect({1, 2, 3, 4}, juce::Colour(0xFF000000));
    ASSERT_EQ(page->content(), text);
  }
  const auto bytes = document.finish(PdfMetadata{});
  const std::string file(bytes.begin(), bytes.end());
  EXPECT_NE(file.find("/Kids [5 0 R 7 0 R ]"), std::string::npos);
  const testing::CommandOutput zlib = testing::runCommand(
      "/usr/bin/python3 -c 'import sys,zlib; sys.stdout.buffer.write(zlib.compress(b\"0.75 0 0 -0.75 0 750 "
      "cm\\n0 0 0 rg\\n1 2 3 4 re f\\n\", 9))'");
  ASSERT_EQ(zlib.code, 0);
  for (const char* object : {"4 0 obj\n", "6 0 obj\n"}) {
    EXPECT_NE(file.find(object + std::string("<< /Length ") + std::to_string(zlib.text.size()) +
                        " /Filter /FlateDecode >>\nstream\n" + zlib.text + "\nendstream"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace brivane::render
