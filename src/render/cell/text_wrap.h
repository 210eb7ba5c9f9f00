// Greedy line breaking of cell text at spaces, and between characters for words wider than the line,
// read from the text where it lies: a text of any length is broken in memory that does not follow it.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "render/cell/text_measure.h"

namespace brivane::render {

// Byte offsets into a DrawnText.
struct TextRange {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The paragraphs of a text from `from`: "\r\n", "\r" and "\n" each end one; the piece after a final line
// end is a paragraph too (empty), and so is the empty text. Each returns whether to go on.
void forEachParagraph(const DrawnText& text, std::size_t from, const std::function<bool(TextRange)>& each);

// The lines of a text wrapped to a width in pixels, in order, each with its width (measureTextWidth's):
// "\r\n", "\r" and "\n" end paragraphs, each wrapped on its own; a line drops the white space where it was
// broken. `from` is 0 or where an earlier walk's line began: the lines from there are the same. Each
// returns whether to go on.
using EachLine = std::function<bool(TextRange line, float width)>;
void forEachWrappedLine(const DrawnText& text, std::size_t from, LineGlyphs& glyphs, float width,
                        const EachLine& each);
std::vector<juce::String> wrapText(const juce::String& text, const juce::Font& font, float width);

}  // namespace brivane::render
