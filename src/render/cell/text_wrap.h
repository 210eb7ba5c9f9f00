// Greedy line breaking of cell text at spaces, and between characters for words wider than the line.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "render/cell/text_measure.h"

namespace brivane::render {

struct TextRange {
  std::size_t begin = 0;
  std::size_t end = 0;
};
using EachRange = std::function<void(TextRange)>;

// The paragraphs of a text: "\r\n", "\r" and "\n" each end one; the piece after a final line end is a
// paragraph too (empty), and so is the empty text.
void forEachParagraph(const CodePoints& text, const EachRange& each);
std::vector<TextRange> paragraphRanges(const CodePoints& text);

// The lines of a text wrapped to a width in pixels, in order: "\r\n", "\r" and "\n" end paragraphs, each
// wrapped on its own; a line drops the white space where it was broken. Memory follows the longest line.
void forEachWrappedLine(const CodePoints& text, const juce::Font& font, float width, const EachRange& each);
std::vector<juce::String> wrapText(const juce::String& text, const juce::Font& font, float width);

}  // namespace brivane::render
