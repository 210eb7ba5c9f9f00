// Greedy wrapping: each line takes words while the line without its trailing white space fits; a word
// that fits no line alone is cut between characters.
#include "render/cell/text_wrap.h"

#include "core/unicode.h"
#include "render/cell/text_measure.h"

namespace brivane::render {
namespace {

// The end of [begin, end) without trailing white space (any Unicode space).
std::size_t trimmedEnd(const CodePoints& text, std::size_t begin, std::size_t end) {
  while (end > begin && core::isUnicodeSpace(static_cast<std::uint32_t>(text[end - 1]))) --end;
  return end;
}

// The lines of the paragraph [begin, end) of text.
void wrapParagraph(const CodePoints& text, TextRange paragraph, PieceWidths& widths, float width, const EachRange& each) {
  if (paragraph.begin == paragraph.end) {
    each(paragraph);
    return;
  }
  const auto emit = [&](std::size_t begin, std::size_t end) { each({begin, end}); };
  TextRange current{paragraph.begin, paragraph.begin};  // always a run of the paragraph; empty when begin == end
  std::size_t tokenBegin = paragraph.begin;
  while (tokenBegin < paragraph.end) {
    // A token is a word and the spaces after it; a run of leading spaces is a token of its own.
    std::size_t wordEnd = tokenBegin;
    while (wordEnd < paragraph.end && text[wordEnd] != kSpace) ++wordEnd;
    std::size_t tokenEnd = wordEnd;
    while (tokenEnd < paragraph.end && text[tokenEnd] == kSpace) ++tokenEnd;

    if (current.begin != current.end) {
      if (widths.width(current.begin, trimmedEnd(text, current.begin, tokenEnd)) <= width) {
        current.end = tokenEnd;
        tokenBegin = tokenEnd;
        continue;
      }
      emit(current.begin, trimmedEnd(text, current.begin, current.end));
    }
    if (widths.width(tokenBegin, wordEnd) <= width) {
      current = {tokenBegin, tokenEnd};
    } else {
      std::size_t piece = tokenBegin;
      for (std::size_t c = tokenBegin; c < wordEnd; ++c) {
        if (c > piece && widths.width(piece, c + 1) > width) {
          emit(piece, c);
          piece = c;
        }
      }
      current = {piece, tokenEnd};
    }
    tokenBegin = tokenEnd;
  }
  emit(current.begin, trimmedEnd(text, current.begin, current.end));
}

}  // namespace

void forEachParagraph(const CodePoints& text, const EachRange& each) {
  std::size_t begin = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != kLineFeed && text[i] != kReturn) continue;
    each({begin, i});
    if (i + 1 < text.size() && text[i] == kReturn && text[i + 1] == kLineFeed) ++i;
    begin = i + 1;
  }
}

std::vector<TextRange> paragraphRanges(const CodePoints& text) {
  std::vector<TextRange> paragraphs;
  forEachParagraph(text, [&](TextRange paragraph) { paragraphs.push_back(paragraph); });
  return paragraphs;
}

void forEachWrappedLine(const CodePoints& text, const juce::Font& font, float width, const EachRange& each) {
  if (!(width > 0)) width = 0;
  PieceWidths widths(font, text);
  forEachParagraph(text, [&](TextRange paragraph) { wrapParagraph(text, paragraph, widths, width, each); });
}

std::vector<juce::String> wrapText(const juce::String& text, const juce::Font& font, float width) {
  const CodePoints points = codePointsOf(text);
  std::vector<juce::String> lines;
  forEachWrappedLine(points, font, width, [&](TextRange line) { lines.push_back(stringOf(points, line.begin, line.end)); });
  return lines;
}

}  // namespace brivane::render
