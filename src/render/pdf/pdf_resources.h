// The resources every page of one PDF document shares through one resource dictionary: Type3 fonts built
// from the installed fonts' glyph outlines (no font file is embedded), image XObjects and constant-alpha
// graphics states. They are registered while pages are drawn and written when the file is.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace brivane::render {

class PdfObjectTable;

struct XObjectRef {
  std::string name;  // "Im1", "Cg1", ...
  int object = 0;
};

// One glyph as JUCE placed it on a line, with the font the line was laid out with. JUCE 7 places one
// glyph per character with no fallback font, and on this platform a glyph's number is its character.
struct PdfGlyph {
  juce::juce_wchar character = 0;
  float x = 0;         // pen position, page pixels
  float baseline = 0;  // y of the baseline
  float width = 0;     // advance, pixels
  bool whitespace = false;
  juce::Font font;
};

// The glyph's outline in pixels, y down, with the pen at the origin: what a page draws for it (a colour
// glyph's image aside); empty for white space.
juce::Path pixelOutline(const PdfGlyph& glyph);

struct GlyphRef {
  std::string fontName;  // "F1", "F2", ...
  int code = 0;          // 0..255
  double advance = 0;    // thousandths of the font size
  int font = 0;          // the font's position in the resources' fonts
};

// One glyph of a line laid out from x = 0, registered.
struct TextRunGlyph {
  float x = 0;  // pen position from the line's start
  int font = 0;  // position in the resources' fonts
  int code = 0;
  double advance = 0;  // thousandths of the font size
};

// A line of text as JUCE lays it out in one font, from x = 0 on its baseline, with its glyphs registered:
// what drawing the same text in the same font again needs.
struct TextRun {
  std::vector<TextRunGlyph> glyphs;
  double size = 0;  // points
};

struct GlyphKey {
  int scaleKey = 0;  // horizontal scale x 1000
  juce::juce_wchar character = 0;
  int glyph = 0;
  friend bool operator<(const GlyphKey& a, const GlyphKey& b) {
    return std::tie(a.glyph, a.character, a.scaleKey) < std::tie(b.glyph, b.character, b.scaleKey);
  }
};

struct TypefaceEntry {
  juce::Typeface::Ptr typeface;  // kept alive as long as the document
  std::vector<int> fontIndices;  // the last one receives new glyphs
  std::map<GlyphKey, std::pair<int, int>> glyphMap;  // -> {font index, code}
};

struct Type3Glyph {
  std::string procedure;
  double advance = 0;  // glyph space: 1000 per font size
  juce::juce_wchar codePoint = 0;
  juce::Rectangle<float> bounds;  // glyph space; empty for a blank glyph
};

struct Type3Font {
  std::string name;
  std::vector<Type3Glyph> glyphs;    // a glyph's code is its position; at most 256
  std::vector<XObjectRef> xobjects;  // the colour-glyph images its procedures paint
};

// Draws a glyph into a new image that covers `area` (pixels, relative to the pen) at `pixelsPerEm`.
using GlyphRenderer =
    std::function<juce::Image(const PdfGlyph&, double size, juce::Rectangle<float> area, float pixelsPerEm)>;

class PdfResources {
 public:
  explicit PdfResources(PdfObjectTable& objects) : objects(&objects) {}

  // The glyph's font and code, creating its procedure (and a font when needed) the first time it is seen.
  GlyphRef registerGlyph(const PdfGlyph& glyph);
  // The text laid out in the font, from a cache of the texts drawn last (sheets repeat their texts: labels,
  // dates, codes), so that JUCE lays out and measures each of them once.
  const TextRun& textRun(const std::string& utf8, const juce::Font& font);
  // The name of the image's XObject; identical images are stored once. `sourceBytes` may hold the encoded
  // file the image came from: a baseline grey or RGB JPEG is then stored as it is.
  std::string imageXObject(const juce::Image& image, const std::vector<std::uint8_t>* sourceBytes);
  // Writes the pixels as an image object (after its soft mask, when any pixel is not opaque); no sharing.
  int rawImageXObject(const juce::Image& image);
  // The state setting fill and stroke alpha to `alpha` in thousandths, without the leading "/".
  std::string alphaStateName(float alpha);

  // Writes every font's objects, then the shared resource dictionary as the body of `resourcesObject`.
  void writeResources(int resourcesObject);

  PdfObjectTable* objects;
  std::map<const juce::Typeface*, TypefaceEntry> typefaces;
  std::vector<Type3Font> fonts;
  std::map<std::int32_t, std::string> alphaStates;  // alpha in thousandths (0..1000) -> state name
  std::map<std::string, std::size_t> imageKeys;     // image content key -> index into images
  std::vector<XObjectRef> images;                   // in registration order
  int nextImageNumber = 1;
  int nextColourGlyphNumber = 1;
  GlyphRenderer glyphRenderer;  // how glyphs are rasterised for the colour test; renderGlyphImage by default

 private:
  int writeFont(const Type3Font& font);

  std::unordered_map<std::string, TextRun> runs_;  // keyed by the font's identity and the text
};

juce::Image renderGlyphImage(const PdfGlyph& glyph, double size, juce::Rectangle<float> area, float pixelsPerEm);
// The glyph's 128-pixel image when it renders in colour, else a null image. Only characters from U+2000
// and the two symbols U+00A9 and U+00AE are ever rendered.
juce::Image colourGlyphImage(const PdfGlyph& glyph, double size, juce::Rectangle<float> area,
                             const GlyphRenderer& render);

// Flushes the pending ToUnicode lines as one "beginbfchar" block.
void writeBfChars(int& pending, std::string& cmapBody, std::string& lines);
// Upper-case hexadecimal: each UTF-16 unit of a code point as four digits, and the low byte of a code.
std::string utf16Hex(char32_t codePoint);
std::string hexByte(int code);

}  // namespace brivane::render
