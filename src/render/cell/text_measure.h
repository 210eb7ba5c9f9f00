// Text widths as the renderers draw text: one glyph per character with the font's advances and kerning
// pairs (no shaping, no fallback fonts), and exact widths of growing pieces of one long paragraph.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace brivane::render {

using CodePoints = std::basic_string<juce::juce_wchar>;
constexpr juce::juce_wchar kSpace = ' ';
constexpr juce::juce_wchar kLineFeed = '\n';
constexpr juce::juce_wchar kReturn = '\r';

// 0 for an empty text, else the width of the bounding box, white space included, of the text laid out
// on one line with the font.
float measureTextWidth(const juce::Font& font, const juce::String& text);

// The code points of a text, in the order JUCE draws them.
CodePoints codePointsOf(const juce::String& text);
juce::String stringOf(const CodePoints& text, std::size_t begin, std::size_t end);

// The x extent of a glyph box joined to others, as juce::Rectangle<float>::getUnion does it.
struct GlyphSpan {
  float x = 0;
  float w = 0;  // empty when not above 0
};
inline GlyphSpan uniteSpans(GlyphSpan a, GlyphSpan b) {
  if (b.w <= 0) return a;
  if (a.w <= 0) return b;
  const float x = a.x < b.x ? a.x : b.x;
  const float right = a.x + a.w > b.x + b.w ? a.x + a.w : b.x + b.w;
  return {x, right - x};
}

// GlyphArrangement::addLineOfText drops every glyph from the first one ending beyond this x.
inline constexpr float kLineLimit = 1.0e10f + 1.0f;

// A typeface's offset in units of the font height, scaled to pixels as juce::Font::getGlyphPositions does.
inline float scaledOffset(float x, std::size_t index, float scale, float kerning) {
  return kerning != 0 ? (x + static_cast<float>(index) * kerning) * scale : x * scale;
}

// A glyph to draw at x on a baseline.
struct PlacedGlyph {
  std::int32_t number = 0;
  float x = 0;
};

// Draws glyphs in the current colour as juce::GlyphArrangement::draw hands them to the graphics context,
// pixel for pixel, with the font set once for all of them.
void drawGlyphs(juce::Graphics& g, const juce::Font& font, float baseline, const std::vector<PlacedGlyph>& glyphs);

// The glyphs GlyphArrangement::addLineOfText places for one line of text at x = 0, found one character
// at a time with JUCE's own float arithmetic, so that a line of any length is measured, and the glyphs
// that can show are picked out, without holding the glyphs of the whole line.
class LineGlyphs {
 public:
  explicit LineGlyphs(const juce::Font& font);

  struct Glyph {
    std::int32_t number = 0;  // the typeface's glyph
    float x = 0;              // left edge and advance, pixels from the line start
    float width = 0;
  };

  // Calls visit(index, glyph) for every glyph JUCE keeps of [begin, end) (it drops those ending beyond
  // 1e10 pixels), in order, until visit returns false. Returns the width measureTextWidth gives the
  // piece, or, when stopped, of the glyphs visited.
  template <typename Visit>
  float walk(const juce::juce_wchar* begin, const juce::juce_wchar* end, Visit&& visit);
  float width(const juce::juce_wchar* begin, const juce::juce_wchar* end) {
    return walk(begin, end, [](std::size_t, const Glyph&) { return true; });
  }

 private:
  struct Advance {
    std::int32_t glyph = 0;
    float spacing = 0;  // in units of the font height, kerned with the next character
  };
  static constexpr std::size_t kWholeLine = 256;
  Advance advance(juce::juce_wchar c, juce::juce_wchar next);
  float scaled(float x, std::size_t index) const { return scaledOffset(x, index, scale_, kerning_); }
  void typefacePositions(const juce::juce_wchar* begin, const juce::juce_wchar* end);

  juce::Typeface::Ptr typeface_;
  float scale_;
  float kerning_;
  std::unordered_map<std::uint64_t, Advance> advances_;  // by character pair, emptied when large
  juce::Array<int> numbers_;     // of the last short line
  juce::Array<float> offsets_;
};

// measureTextWidth of pieces [begin, end) of one text, bit for bit, without laying out the whole piece
// again for every query: line breaking asks for one start with a growing end, and remeasuring the piece
// each time would be quadratic in the length of a line.
class PieceWidths {
 public:
  PieceWidths(const juce::Font& font, const CodePoints& text);
  float width(std::size_t begin, std::size_t end);

 private:
  float scaled(float x, std::size_t index) const { return scaledOffset(x, index, scale_, kerning_); }
  float widthAlone(juce::juce_wchar c);
  void layOut(std::size_t begin, std::size_t length);

  const CodePoints& text_;
  juce::Typeface::Ptr typeface_;
  float scale_;
  float kerning_;
  std::unordered_map<juce::juce_wchar, float> alone_;  // advance of a character with nothing after it

  // Glyph positions of the text from begin_, in units of the font height, as JUCE accumulates them.
  std::size_t begin_ = 0;
  std::vector<float> positions_;
  // unions_[j]: the bounding box of glyphs 0..j-1 from begin_, each kerned with its successor.
  std::vector<GlyphSpan> unions_;
  std::size_t curtailedAt_ = 0;  // first glyph beyond JUCE's 1e10-pixel line limit, or SIZE_MAX
};

template <typename Visit>
float LineGlyphs::walk(const juce::juce_wchar* begin, const juce::juce_wchar* end, Visit&& visit) {
  GlyphSpan bounds;
  const auto place = [&](std::size_t index, std::int32_t number, float thisX, float nextX) {
    const Glyph glyph{number, 0.0f + thisX, nextX - thisX};
    bounds = uniteSpans(bounds, {glyph.x, glyph.width});
    return visit(index, glyph);
  };
  const std::size_t count = static_cast<std::size_t>(end - begin);
  if (count <= kWholeLine) {
    // Short lines: the typeface's own positions for the whole line, as JUCE lays it out.
    typefacePositions(begin, end);
    for (std::size_t i = 0; i < count; ++i) {
      const float nextX = scaled(offsets_[i + 1], i + 1);
      if (nextX > kLineLimit || !place(i, numbers_[i], scaled(offsets_[i], i), nextX)) break;
    }
  } else {
    float x = 0;  // accumulated as Typeface::getGlyphPositions does, in units of the font height
    for (std::size_t i = 0; i < count; ++i) {
      const Advance a = advance(begin[i], i + 1 < count ? begin[i + 1] : 0);
      const float thisX = scaled(x, i);
      x += a.spacing;
      const float nextX = scaled(x, i + 1);
      if (nextX > kLineLimit || !place(i, a.glyph, thisX, nextX)) break;
    }
  }
  return bounds.w > 0 ? bounds.w : 0;
}

}  // namespace brivane::render
