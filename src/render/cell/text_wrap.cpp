// Greedy wrapping: each line takes words while the line without its trailing white space fits; a word
// that fits no line alone is cut between characters. Widths come from one start at a time, so each
// character is measured a few times at most.
#include "render/cell/text_wrap.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/unicode.h"

namespace brivane::render {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool isWhiteSpace(juce::juce_wchar c) {
  const auto point = static_cast<std::uint32_t>(c);
  return point < 0x80 ? (point >= 0x09 && point <= 0x0D) || point == 0x20 : core::isUnicodeSpace(point);
}

class Wrapper {
 public:
  Wrapper(const DrawnText& text, LineGlyphs& glyphs, float width, const EachLine& each)
      : text_(text), widths_(glyphs, text), width_(width), each_(each) {}

  // The lines of one paragraph; false when `each` asked to stop.
  bool paragraph(TextRange paragraph);

 private:
  // The width of [begin, end), kept when it fits: a line is mostly given out as last measured.
  float measure(std::size_t begin, std::size_t end) {
    const float width = widths_.width(begin, end);
    if (width <= width_) fit_ = {begin, end, width};
    return width;
  }
  bool emit(std::size_t begin, std::size_t end) {
    const float width = fit_.begin == begin && fit_.end == end ? fit_.width : widths_.width(begin, end);
    return each_({begin, end}, width);
  }

  struct Fit {
    std::size_t begin = kNone;
    std::size_t end = kNone;
    float width = 0;
  };
  const DrawnText& text_;
  PieceWidths widths_;
  float width_;
  const EachLine& each_;
  Fit fit_;
};

bool Wrapper::paragraph(TextRange paragraph) {
  if (paragraph.begin == paragraph.end) return each_(paragraph, 0);
  // The line being filled, [begin, end), and its end without trailing white space: empty when begin == end.
  std::size_t lineBegin = paragraph.begin;
  std::size_t lineEnd = paragraph.begin;
  std::size_t lineSolid = paragraph.begin;
  std::size_t tokenBegin = paragraph.begin;
  while (tokenBegin < paragraph.end) {
    // A token is a word and the spaces after it; a run of leading spaces is a token of its own. `solid`
    // ends the word's last character that is not white space.
    std::size_t wordEnd = tokenBegin;
    std::size_t solid = kNone;
    while (wordEnd < paragraph.end) {
      std::size_t after = wordEnd;
      const juce::juce_wchar c = text_.next(after);
      if (c == kSpace) break;
      if (!isWhiteSpace(c)) solid = after;
      wordEnd = after;
    }
    std::size_t tokenEnd = wordEnd;
    while (tokenEnd < paragraph.end && text_.bytes()[tokenEnd] == ' ') ++tokenEnd;

    if (lineBegin != lineEnd) {
      const std::size_t trimmed = solid != kNone ? solid : lineSolid;
      if (measure(lineBegin, trimmed) <= width_) {
        lineEnd = tokenEnd;
        lineSolid = trimmed;
        tokenBegin = tokenEnd;
        continue;
      }
      if (!emit(lineBegin, lineSolid)) return false;
    }
    if (measure(tokenBegin, wordEnd) <= width_) {
      lineBegin = tokenBegin;
      lineSolid = solid != kNone ? solid : tokenBegin;
    } else {
      std::size_t piece = tokenBegin;
      for (std::size_t c = tokenBegin; c < wordEnd;) {
        std::size_t after = c;
        text_.next(after);
        if (c > piece && measure(piece, after) > width_) {
          if (!emit(piece, c)) return false;
          piece = c;
        }
        c = after;
      }
      lineBegin = piece;
      lineSolid = solid != kNone && solid > piece ? solid : piece;
    }
    lineEnd = tokenEnd;
    tokenBegin = tokenEnd;
  }
  return emit(lineBegin, lineSolid);
}

}  // namespace

void forEachParagraph(const DrawnText& text, std::size_t from, const std::function<bool(TextRange)>& each) {
  const std::string_view bytes = text.bytes();
  // The next line feed and the next return, each found by memchr and kept until passed: a text of
  // hundreds of megabytes is read at memory speed.
  const auto find = [&](char c, std::size_t at) {
    const void* found = at < bytes.size() ? std::memchr(bytes.data() + at, c, bytes.size() - at) : nullptr;
    return found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) : bytes.size();
  };
  std::size_t feed = find('\n', from);
  std::size_t ret = find('\r', from);
  for (std::size_t begin = from;;) {
    std::size_t i = std::min(feed, ret);
    if (!each({begin, i}) || i >= bytes.size()) return;
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    begin = i + 1;
    if (feed < begin) feed = find('\n', begin);
    if (ret < begin) ret = find('\r', begin);
  }
}

void forEachWrappedLine(const DrawnText& text, std::size_t from, LineGlyphs& glyphs, float width,
                        const EachLine& each) {
  if (!(width > 0)) width = 0;
  Wrapper wrapper(text, glyphs, width, each);
  forEachParagraph(text, from, [&](TextRange paragraph) { return wrapper.paragraph(paragraph); });
}

std::vector<juce::String> wrapText(const juce::String& text, const juce::Font& font, float width) {
  const std::string utf8 = text.toStdString();
  const DrawnText drawn(utf8);
  LineGlyphs glyphs(font);
  std::vector<juce::String> lines;
  forEachWrappedLine(drawn, 0, glyphs, width, [&](TextRange line, float) {
    lines.push_back(drawn.string(line.begin, line.end));
    return true;
  });
  return lines;
}

}  // namespace brivane::render
