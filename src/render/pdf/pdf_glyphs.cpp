// Type3 fonts: glyph procedures made from outlines (or from a colour image for emoji), fonts of at most
// 256 glyphs per typeface, and their objects with ToUnicode maps at the end of the document.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/utf.h"
#include "render/pdf/pdf_page.h"
#include "render/pdf/pdf_object_table.h"
#include "render/pdf/pdf_resources.h"
#include "render/pdf/pdf_streams.h"

namespace brivane::render {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::size_t kGlyphsPerFont = 256;
constexpr int kBfCharBlock = 100;  // ToUnicode lines per "beginbfchar" block
constexpr float kColourTestPixels = 32;
constexpr float kColourImagePixels = 128;
constexpr std::size_t kCachedRuns = 4096;

// The horizontal scale in thousandths, as an integer that can be compared exactly: 0.95 gives 950,
// and 0.9501 shares that key. A value that is not finite or does not fit an int gives 0, since
// casting it would be undefined.
int scaleKeyOf(float horizontalScale) {
  const double key = std::round(static_cast<double>(horizontalScale) * 1000);
  if (!std::isfinite(key) || key > std::numeric_limits<int>::max() || key < std::numeric_limits<int>::min()) return 0;
  return static_cast<int>(key);
}

std::string boxNumbers(juce::Rectangle<float> r) {
  return formatPdfNumber(std::floor(r.getX())) + " " + formatPdfNumber(std::floor(r.getY())) + " " +
         formatPdfNumber(std::ceil(r.getRight())) + " " + formatPdfNumber(std::ceil(r.getBottom()));
}

bool isScalarValue(juce::juce_wchar c) { return c < 0xD800 || (c >= 0xE000 && c <= 0x10FFFF); }

}  // namespace

// The typeface's outline is scaled by the font height, and across also by the horizontal scale; y
// still points down. Whitespace or a missing typeface gives an empty path, which registerGlyph
// treats as a blank glyph.
juce::Path pixelOutline(const PdfGlyph& glyph) {
  juce::Path outline;
  if (glyph.whitespace) return outline;
  if (auto typeface = glyph.font.getTypefacePtr()) {
    juce::Path unit;
    typeface->getOutlineForGlyph(static_cast<int>(glyph.character), unit);
    const float height = glyph.font.getHeight();
    outline.addPath(unit, juce::AffineTransform::scale(height * glyph.font.getHorizontalScale(), height));
  }
  return outline;
}

// Four digits per UTF-16 unit, so a code point above U+FFFF becomes a surrogate pair: U+0041 gives
// "0041", U+1F600 gives "D83DDE00".
std::string utf16Hex(char32_t codePoint) {
  const std::u32string one(1, codePoint);
  std::string out;
  for (const char16_t unit : core::utf32ToUtf16(one)) {
    for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(unit >> shift) & 0xF];
  }
  return out;
}

std::string hexByte(int code) { return {kHexDigits[(code >> 4) & 0xF], kHexDigits[code & 0xF]}; }

// The renderer used when none is set. It paints in plain black, so colourGlyphImage finds no
// colour in its result and the glyph stays an outline.
juce::Image renderGlyphImage(const PdfGlyph& glyph, double size, juce::Rectangle<float> area, float pixelsPerEm) {
  const float scale = pixelsPerEm / static_cast<float>(size);
  const auto side = [](float extent) {
    const float pixels = std::ceil(extent);
    // NaN has to be caught before the clamp, which would let it through to the integer cast. Other
    // sides end up between 1 and 1024 pixels.
    return std::isnan(pixels) ? 1 : static_cast<int>(std::clamp(pixels, 1.0f, 1024.0f));
  };
  juce::Image image(juce::Image::ARGB, side(scale * area.getWidth()), side(scale * area.getHeight()), true,
                    juce::SoftwareImageType());
  juce::Graphics g(image);
  g.setColour(juce::Colour(0xFF000000));
  g.fillPath(pixelOutline(glyph),
             juce::AffineTransform::translation(-area.getX(), -area.getY()).scaled(scale));
  return image;
}

// Decides whether a glyph needs an image: a small test rendering is searched for colour, and only
// a hit is rendered again at the larger size. An invalid image means that the outline is to be
// used.
juce::Image colourGlyphImage(const PdfGlyph& glyph, double size, juce::Rectangle<float> area,
                             const GlyphRenderer& render) {
  const juce::juce_wchar c = glyph.character;
  // Characters below U+2000, other than these two signs, are taken as outlines without the cost of
  // a test rendering.
  if (glyph.whitespace || !(c >= 0x2000 || c == 0xA9 || c == 0xAE)) return {};
  const juce::Image test = render(glyph, size, area, kColourTestPixels);
  if (!test.isValid()) return {};
  const juce::Image::BitmapData pixels(test, juce::Image::BitmapData::readOnly);
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      const juce::Colour colour = pixels.getPixelColour(x, y);
      const int high = std::max({colour.getRed(), colour.getGreen(), colour.getBlue()});
      const int low = std::min({colour.getRed(), colour.getGreen(), colour.getBlue()});
      // Faint pixels and near greys do not count: (200, 180, 170) has a spread of 30 and is passed
      // over, while (255, 200, 0) has 255 and settles it.
      if (colour.getAlpha() >= 0x40 && high - low > 32) return render(glyph, size, area, kColourImagePixels);
    }
  }
  return {};
}

// Finds or makes the Type3 glyph for a character of a typeface at a horizontal scale. The font
// size is not part of the key, because procedures and advances are held in thousandths of the
// size; the first size met supplies the numbers for all later ones.
GlyphRef PdfResources::registerGlyph(const PdfGlyph& glyph) {
  const juce::Typeface::Ptr typeface = glyph.font.getTypefacePtr();
  TypefaceEntry& entry = typefaces[typeface.get()];
  // The map is keyed by the bare address, so the entry holds a counted reference: a freed
  // typeface's address could be reused by another one and find the wrong glyphs.
  if (entry.typeface == nullptr) entry.typeface = typeface;

  const GlyphKey key{scaleKeyOf(glyph.font.getHorizontalScale()), glyph.character,
                     static_cast<int>(glyph.character)};
  if (const auto found = entry.glyphMap.find(key); found != entry.glyphMap.end()) {
    const auto [font, code] = found->second;
    const Type3Font& known = fonts[static_cast<std::size_t>(font)];
    return {known.name, code, known.glyphs[static_cast<std::size_t>(code)].advance, font};
  }

  const float heightInPoints = glyph.font.getHeightInPoints();
  // The lower limit keeps the divisions by size finite.
  const double size = heightInPoints > 0.01f ? heightInPoints : 0.01;
  // Factor from text size to glyph space: at size 12 it is 83.33, so a width of 6 becomes an
  // advance of 500.
  const double d = 1000 / size;
  juce::Path path = pixelOutline(glyph);
  // The negative factor turns the outline over, since y grows downwards in JUCE and upwards in
  // glyph space.
  path.applyTransform(juce::AffineTransform::scale(static_cast<float>(d), static_cast<float>(-d)));
  const bool blank = path.isEmpty();
  const juce::Rectangle<float> pb = blank ? juce::Rectangle<float>() : path.getBounds();
  const double advance = glyph.width * 1000.0 / size;

  const auto fsize = static_cast<float>(size);
  // The part to render, with the baseline at 0 and y downwards: at size 12 it runs from -12.6 to
  // 3.6. The minimum width keeps a glyph without advance from having an empty area.
  juce::Rectangle<float> area(0, -1.05f * fsize, std::max(0.1f * fsize, glyph.width), 1.35f * fsize);
  if (!blank) {
    const float s = fsize / 1000;
    // Takes the outline's bounds back from glyph space; its upper edge there, y plus height,
    // becomes the negative top, so overhanging strokes stay inside the image.
    area = area.getUnion({pb.getX() * s, -(pb.getY() + pb.getHeight()) * s, pb.getWidth() * s, pb.getHeight() * s});
  }
  const juce::Image image =
      colourGlyphImage(glyph, size, area, glyphRenderer ? glyphRenderer : GlyphRenderer(renderGlyphImage));

  Type3Glyph made{std::string(), advance, glyph.character, pb};
  std::string imageName;
  if (image.isValid()) {
    imageName = "Cg" + std::to_string(nextColourGlyphNumber++);
    const auto fd = static_cast<float>(d);
    const juce::Rectangle<float> r(area.getX() * fd, -(area.getY() + area.getHeight()) * fd, area.getWidth() * fd,
                                   area.getHeight() * fd);
    made.bounds = blank ? r : pb.getUnion(r);
    // "d0" declares the advance alone and lets the procedure bring its own colours, as the image
    // does. The "cm" matrix stretches the unit square in which a PDF image is drawn over the
    // rectangle r.
    made.procedure = formatPdfNumber(advance) + " 0 d0\nq " + formatPdfNumber(r.getWidth()) + " 0 0 " +
                     formatPdfNumber(r.getHeight()) + " " + formatPdfNumber(r.getX()) + " " +
                     formatPdfNumber(r.getY()) + " cm /" + imageName + " Do\nQ\n";
  } else if (blank) {
    made.procedure = formatPdfNumber(advance) + " 0 0 0 0 0 d1\n";
  } else {
    // "d1" declares a shape without colour, painted in the colour current in the text. The fill
    // operator has to follow the path's winding rule, or counters such as the inside of an "o"
    // could be filled.
    made.procedure = formatPdfNumber(advance) + " 0 " + boxNumbers(pb) + " d1\n" + pathOperators(path) +
                     (path.isUsingNonZeroWinding() ? "f\n" : "f*\n");
  }

  // A character code is one byte, so the 257th glyph of a typeface opens another font, with code
  // 0. Font names count through all typefaces.
  if (entry.fontIndices.empty() ||
      fonts[static_cast<std::size_t>(entry.fontIndices.back())].glyphs.size() >= kGlyphsPerFont) {
    fonts.push_back(Type3Font{"F" + std::to_string(fonts.size() + 1), {}, {}});
    entry.fontIndices.push_back(static_cast<int>(fonts.size() - 1));
  }
  const int index = entry.fontIndices.back();
  Type3Font& font = fonts[static_cast<std::size_t>(index)];
  // The image is listed with the font because its procedure looks the name up in the font's own
  // resources, which writeFont writes.
  if (image.isValid()) font.xobjects.push_back({imageName, rawImageXObject(image)});
  // The code is the glyph's position in the font; writeFont numbers procedures, widths and
  // ToUnicode lines by the same position, so glyphs must never be reordered or removed.
  const int code = static_cast<int>(font.glyphs.size());
  font.glyphs.push_back(std::move(made));
  entry.glyphMap.emplace(key, std::make_pair(index, code));
  return {font.name, code, advance, index};
}

// Lays out a line once and keeps the result. The reference points into the cache, which is emptied
// when a new run meets the size limit, so it must not be held across another call.
const TextRun& PdfResources::textRun(const std::string& utf8, const juce::Font& font) {
  const juce::Typeface::Ptr typeface = font.getTypefacePtr();
  std::string key;
  key.reserve(utf8.size() + 32);
  const auto bytesOf = [&key](const auto& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
  };
  // The parts of fixed size come before the text, so that text of any length cannot be mistaken
  // for them.
  bytesOf(typeface.get());
  bytesOf(font.getHeight());
  bytesOf(font.getHorizontalScale());
  bytesOf(font.getExtraKerningFactor());
  key += utf8;
  if (const auto found = runs_.find(key); found != runs_.end()) return found->second;

  if (runs_.size() >= kCachedRuns) runs_.clear();
  TextRun run;
  const float points = font.getHeightInPoints();
  run.size = points > 0.01f ? points : 0.01;
  // Laid out from the origin, so the stored x positions are relative and the run can be reused
  // anywhere on a page.
  const std::vector<PdfGlyph> glyphs = layoutGlyphs(utf8, font, 0, 0);
  run.glyphs.reserve(glyphs.size());
  // One font for the whole line: its glyphs already known are found without asking JUCE for the typeface
  // again; the others are registered in full.
  const TypefaceEntry* entry = nullptr;
  if (const auto found = typefaces.find(typeface.get()); found != typefaces.end()) entry = &found->second;
  const int scaleKey = scaleKeyOf(font.getHorizontalScale());
  for (const PdfGlyph& glyph : glyphs) {
    if (entry != nullptr) {
      // Must be built exactly as in registerGlyph, or known glyphs would not be found by this
      // short way.
      const auto known = entry->glyphMap.find(GlyphKey{scaleKey, glyph.character, static_cast<int>(glyph.character)});
      if (known != entry->glyphMap.end()) {
        const auto [index, code] = known->second;
        const double advance = fonts[static_cast<std::size_t>(index)].glyphs[static_cast<std::size_t>(code)].advance;
        run.glyphs.push_back({glyph.x, index, code, advance});
        continue;
      }
    }
    const GlyphRef ref = registerGlyph(glyph);
    run.glyphs.push_back({glyph.x, ref.font, ref.code, ref.advance});
    // The first registration has made the typeface's entry, so the remaining glyphs of the line
    // can be looked up directly.
    if (entry == nullptr) entry = &typefaces[typeface.get()];
  }
  return runs_.emplace(std::move(key), std::move(run)).first->second;
}

// The line count stands before the lines, so they are collected first and written as a block.
// Nothing is written for a count of zero, as when the last block was exactly full; 256 mapped
// glyphs give blocks of 100, 100 and 56.
void writeBfChars(int& pending, std::string& cmapBody, std::string& lines) {
  if (pending == 0) return;
  cmapBody += std::to_string(pending) + " beginbfchar\n" + lines + "endbfchar\n";
  lines.clear();
  pending = 0;
}

// Adds one stream for each glyph procedure and one for the ToUnicode map, then the dictionary that
// refers to them by number, and returns the dictionary's number.
int PdfResources::writeFont(const Type3Font& font) {
  std::string charProcs;
  std::string differences = "0";
  std::string widths;
  juce::Rectangle<float> box;
  std::string cmapBody;
  std::string lines;
  int pending = 0;
  for (std::size_t code = 0; code < font.glyphs.size(); ++code) {
    const Type3Glyph& glyph = font.glyphs[code];
    const int procedure = objects->addStream("", glyph.procedure, "");
    charProcs += "/g" + std::to_string(code) + " " + std::to_string(procedure) + " 0 R ";
    differences += " /g" + std::to_string(code);
    widths += formatPdfNumber(glyph.advance) + " ";
    if (!glyph.bounds.isEmpty()) box = box.getUnion(glyph.bounds);
    // Code point 0 and lone surrogates have no valid text to map to; such glyphs are still drawn
    // but get no ToUnicode line.
    if (glyph.codePoint != 0 && isScalarValue(glyph.codePoint)) {
      lines += "<" + hexByte(static_cast<int>(code)) + "> <" + utf16Hex(static_cast<char32_t>(glyph.codePoint)) + ">\n";
      if (++pending == kBfCharBlock) writeBfChars(pending, cmapBody, lines);
    }
  }
  writeBfChars(pending, cmapBody, lines);
  const int toUnicode = objects->addStream(
      "",
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo << /Registry (Adobe) "
      "/Ordering (UCS) /Supplement 0 >> def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n" +
          cmapBody + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n",
      "");
  // A font of blanks alone has no bounds to join, so it gets the full square of 1000 units.
  if (box.isEmpty()) box = {0, 0, 1000, 1000};

  std::string resources = "<< ";
  if (!font.xobjects.empty()) {
    resources += "/XObject << ";
    for (const XObjectRef& x : font.xobjects) resources += "/" + x.name + " " + std::to_string(x.object) + " 0 R ";
    resources += ">> ";
  }
  resources += ">>";
  // The last code, not the count: three glyphs give 2, which matches the three widths from code 0
  // on.
  const std::size_t last = font.glyphs.empty() ? 0 : font.glyphs.size() - 1;
  return objects->add("<< /Type /Font /Subtype /Type3 /Name /" + font.name + " /FontBBox [" + boxNumbers(box) +
                      "] /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << " + charProcs +
                      ">> /Encoding << /Type /Encoding /Differences [" + differences + "] >> /FirstChar 0 /LastChar " +
                      std::to_string(last) + " /Widths [" + widths + "] /ToUnicode " + std::to_string(toUnicode) +
                      " 0 R /Resources " + resources + " >>");
}

}  // namespace brivane::render
