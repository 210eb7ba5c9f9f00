// Text widths as the renderers draw text: one glyph per character with the font's advances and kerning
// pairs (no shaping, no fallback fonts), and exact widths of growing pieces of one long paragraph.
#pragma once

#include <cstddef>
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

// measureTextWidth of pieces [begin, end) of one text, bit for bit, without laying out the whole piece
// again for every query: line breaking asks for one start with a growing end, and remeasuring the piece
// each time would be quadratic in the length of a line.
class PieceWidths {
 public:
  PieceWidths(const juce::Font& font, const CodePoints& text);
  float width(std::size_t begin, std::size_t end);

 private:
  struct Span {  // one dimension of a juce::Rectangle<float>: empty when w is not above 0
    float x = 0;
    float w = 0;
  };
  static Span unite(Span a, Span b);
  float scaled(float x, std::size_t index) const;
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
  std::vector<Span> unions_;
  std::size_t curtailedAt_ = 0;  // first glyph beyond JUCE's 1e10-pixel line limit, or SIZE_MAX
};

}  // namespace brivane::render
