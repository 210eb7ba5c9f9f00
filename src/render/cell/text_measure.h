// Text widths as the renderers draw text: one glyph per character with the font's advances and kerning
// pairs (no shaping, no fallback fonts), walked a character at a time over text read where it lies, so that
// a line of any length is measured, and its glyphs that show picked out, in memory that does not follow
// its length.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "core/utf.h"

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

// The characters a text draws, read from its UTF-8 where it lies: decoded as juce::String::fromUTF8 repairs
// it, up to the first NUL. Places in it are byte offsets, always at the start of a character.
class DrawnText {
 public:
  explicit DrawnText(std::string_view utf8) : bytes_(utf8.substr(0, utf8.find('\0'))) {}

  std::size_t size() const { return bytes_.size(); }
  std::string_view bytes() const { return bytes_; }
  // The character at `at` (< size); `at` moves past it.
  juce::juce_wchar next(std::size_t& at) const {
    const auto byte = static_cast<unsigned char>(bytes_[at]);
    if (byte < 0x80) {
      ++at;
      return byte;
    }
    char32_t c = 0;
    at += core::nextCodePoint(bytes_, at, c);
    return static_cast<juce::juce_wchar>(c);
  }
  // The characters of [begin, end).
  juce::String string(std::size_t begin, std::size_t end) const;

 private:
  std::string_view bytes_;
};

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

// A character's glyph and its spacing before the character after it, in units of the font height, as
// the typeface gives them inside any text: its answer depends on the pair alone. Answers are kept.
class PairAdvances {
 public:
  explicit PairAdvances(juce::Typeface::Ptr typeface) : typeface_(std::move(typeface)) {}

  struct Advance {
    std::int32_t glyph = 0;
    float spacing = 0;
  };
  // `next` 0: the character ends the text.
  Advance operator()(juce::juce_wchar c, juce::juce_wchar next) {
    if (static_cast<std::uint32_t>(c) < kTable && static_cast<std::uint32_t>(next) < kTable) {
      if (table_.empty()) table_.resize(kTable * kTable);
      Known& known = table_[static_cast<std::size_t>(c) * kTable + static_cast<std::size_t>(next)];
      if (!known.known) known = {ask(c, next), true};
      return known.advance;
    }
    return other(c, next);
  }

 private:
  static constexpr std::size_t kTable = 128;  // pairs of ASCII characters, looked up directly
  struct Known {
    Advance advance;
    bool known = false;
  };
  Advance ask(juce::juce_wchar c, juce::juce_wchar next) const;
  Advance other(juce::juce_wchar c, juce::juce_wchar next);

  juce::Typeface::Ptr typeface_;
  std::vector<Known> table_;                              // made by the first ASCII pair
  std::unordered_map<std::uint64_t, Advance> advances_;  // the other pairs, emptied when large
};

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
  float walk(const juce::juce_wchar* begin, const juce::juce_wchar* end, Visit&& visit) {
    const juce::juce_wchar* at = begin;
    const auto read = [&](juce::juce_wchar* out, std::size_t room) {
      const std::size_t n = std::min(room, static_cast<std::size_t>(end - at));
      std::copy(at, at + n, out);
      at += n;
      return n;
    };
    return walkCharacters(read, [&](std::size_t i, const Glyph& glyph, juce::juce_wchar) { return visit(i, glyph); });
  }
  float width(const juce::juce_wchar* begin, const juce::juce_wchar* end) {
    return walk(begin, end, [](std::size_t, const Glyph&) { return true; });
  }
  // The same over the characters read(out, room) puts into `out`, at most `room` at a time and none at the
  // end; visit(index, glyph, character).
  template <typename Read, typename Visit>
  float walkCharacters(Read&& read, Visit&& visit);

  PairAdvances& advances() { return advances_; }
  float scale() const { return scale_; }
  float kerning() const { return kerning_; }

 private:
  static constexpr std::size_t kWholeLine = 256;
  float scaled(float x, std::size_t index) const { return scaledOffset(x, index, scale_, kerning_); }
  void typefacePositions(const juce::juce_wchar* begin, const juce::juce_wchar* end);

  juce::Typeface::Ptr typeface_;
  float scale_;
  float kerning_;
  PairAdvances advances_;
  juce::Array<int> numbers_;  // of the last short line
  juce::Array<float> offsets_;
};

// measureTextWidth of pieces [begin, end) of a drawn text (byte offsets), bit for bit, without laying out
// the whole piece again for every query: line breaking asks for one start with a growing end, which
// costs only the characters added since the last question. Memory does not follow the pieces' length.
class PieceWidths {
 public:
  PieceWidths(LineGlyphs& glyphs, const DrawnText& text) : glyphs_(glyphs), text_(text) {}
  float width(std::size_t begin, std::size_t end);

 private:
  void start(std::size_t begin);

  LineGlyphs& glyphs_;
  DrawnText text_;
  // Of the piece from begin_: the glyph not yet folded (its index, character, and where it ends), its
  // offset in units of the font height as JUCE accumulates it, and the bounding box of the glyphs before
  // it, each kerned with its successor; past JUCE's line limit, nothing more is folded.
  std::size_t begin_ = std::string_view::npos;
  std::size_t index_ = 0;
  juce::juce_wchar character_ = 0;
  std::size_t after_ = 0;
  float offset_ = 0;
  GlyphSpan folded_;
  bool curtailed_ = false;
};

template <typename Read, typename Visit>
float LineGlyphs::walkCharacters(Read&& read, Visit&& visit) {
  GlyphSpan bounds;
  const auto place = [&](std::size_t index, std::int32_t number, float thisX, float nextX, juce::juce_wchar c) {
    const Glyph glyph{number, 0.0f + thisX, nextX - thisX};
    bounds = uniteSpans(bounds, {glyph.x, glyph.width});
    return visit(index, glyph, c);
  };
  // Characters are read a piece at a time; the first piece tells a short line from a long one.
  constexpr std::size_t kPiece = 1024;
  juce::juce_wchar piece[kPiece];
  std::size_t count = 0;
  for (std::size_t got = 1; count <= kWholeLine && got > 0; count += got) got = read(piece + count, kPiece - count);
  if (count <= kWholeLine) {
    // Short lines: the typeface's own positions for the whole line, as JUCE lays it out.
    typefacePositions(piece, piece + count);
    for (std::size_t i = 0; i < count; ++i) {
      const auto at = static_cast<int>(i);
      const float nextX = scaled(offsets_[at + 1], i + 1);
      if (nextX > kLineLimit || !place(i, numbers_[at], scaled(offsets_[at], i), nextX, piece[i])) break;
    }
    return bounds.w > 0 ? bounds.w : 0;
  }
  float x = 0;  // accumulated as Typeface::getGlyphPositions does, in units of the font height
  float thisX = scaled(x, 0);
  for (std::size_t i = 0, k = 0;; ++i, ++k) {
    if (k + 1 >= count) {  // the piece's last character: the next piece follows it
      piece[0] = piece[k];
      k = 0;
      count = 1;
      for (std::size_t got = 1; count == 1 && got > 0; count += got) got = read(piece + 1, kPiece - 1);
    }
    const bool more = k + 1 < count;
    const juce::juce_wchar c = piece[k];
    const PairAdvances::Advance a = advances_(c, more ? piece[k + 1] : 0);
    x += a.spacing;
    const float nextX = scaled(x, i + 1);
    if (nextX > kLineLimit || !place(i, a.glyph, thisX, nextX, c) || !more) break;
    thisX = nextX;
  }
  return bounds.w > 0 ? bounds.w : 0;
}

}  // namespace brivane::render
