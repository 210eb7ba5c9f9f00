// One page of a PDF document: its content stream text, opened by the flip that maps page pixels
// (1/96 inch, y down) onto PDF points (y up), the resources it shares with the other pages, and the
// drawing operations that append to the content in page pixels.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace brivane::render {

class PdfResources;
struct PdfGlyph;

class PdfPage {
 public:
  // Only the document makes pages, after it has replaced an unusable size.
  PdfPage(PdfResources* resources, double heightPx);
  PdfPage(const PdfPage&) = delete;
  PdfPage& operator=(const PdfPage&) = delete;

  const std::string& content() const { return content_; }
  // The document takes the content once the page is done; nothing may be drawn afterwards.
  std::string takeContent() { return std::move(content_); }
  PdfResources* resources() const { return resources_; }

  // A save whose restore comes before anything was painted inside it leaves nothing in the content: a
  // clip with nothing under it is a no-op, and printed pages hold thousands of them.
  void saveState();
  void restoreState();
  void addTransform(const juce::AffineTransform& transform);
  // No save is added: the caller brackets the clip.
  void clipRect(juce::Rectangle<float> r);
  void setFillColour(juce::Colour colour);
  void fillRect(juce::Rectangle<float> r, juce::Colour colour);
  // Opens a save with the alpha's graphics state when the alpha is below 0.9995; says whether it did.
  bool pushAlpha(float alpha);
  void strokePath(const juce::Path& path, float thickness, juce::Colour colour, const std::vector<float>& dashes);
  void drawLine(float x1, float y1, float x2, float y2, float thickness, juce::Colour colour,
                const std::vector<float>& dashes);
  void appendPath(const juce::Path& path);
  void drawImage(const juce::Image& image, juce::Rectangle<float> r, float opacity,
                 const std::vector<std::uint8_t>* sourceBytes = nullptr);
  void drawText(const std::string& utf8, const juce::Font& font, float x, float baselineY, juce::Colour colour);
  // Only the glyphs of which some part lies between visible.getStart() and visible.getEnd() (page pixels).
  void drawText(const std::string& utf8, const juce::Font& font, float x, float baselineY, juce::Colour colour,
                juce::Range<float> visible);
  // With a visible range, only the glyphs of which some part lies inside it, as drawText decides it.
  void drawGlyphRuns(const std::vector<PdfGlyph>& glyphs, juce::Colour colour,
                     juce::Range<float> visible = everything());

 private:
  static juce::Range<float> everything();
  void painted();
  // [first, end) of the glyphs some part of which lies inside `visible`: glyph i from left(i) to right(i).
  template <class Left, class Right>
  static std::pair<std::size_t, std::size_t> visibleGlyphs(std::size_t count, juce::Range<float> visible,
                                                           Left&& left, Right&& right);

  // One glyph to write: pen position, font resource name, code, advance (thousandths of the size), size.
  struct PlacedGlyph {
    float x;
    float baseline;
    const std::string* fontName;
    int code;
    double advance;
    double size;  // points
  };
  // The glyphs glyphAt(0 .. count - 1) gives, as text in the colour.
  template <class GlyphAt>
  void writeGlyphs(std::size_t count, juce::Colour colour, GlyphAt&& glyphAt);

  struct OpenSave {
    std::size_t at;  // the content's size before its "q"
    bool painted;
  };

  // The last text object: where it ends ("ET\n" included), and the fill colour, font and line origin (as
  // written) it ends with.
  struct LastText {
    std::size_t end = std::string::npos;
    juce::Colour colour;
    std::string font;
    double size = -1;
    double lineX = 0;
    double lineY = 0;
  };

  PdfResources* resources_;
  std::string content_;  // one operator per line, in call order
  std::vector<OpenSave> saves_;
  LastText text_;
};

// The glyphs of one line of text as JUCE places them, each with the requested font.
std::vector<PdfGlyph> layoutGlyphs(const std::string& utf8, const juce::Font& font, float x, float baselineY);

// Red, green and blue as numbers, then the operator: "1 0 0 rg\n" fills in opaque red.
std::string colourOperator(juce::Colour colour, const char* op);

}  // namespace brivane::render
