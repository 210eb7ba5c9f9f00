// Cell text layout: the font and line height of the request, the room left by padding and indent, then
// one of three shapes (stacked characters, one rotated line, horizontal lines) aligned in the box.
#include "render/cell/cell_text_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

#include "core/unicode.h"
#include "core/utf.h"
#include "model/numfmt/format_value.h"
#include "render/cell/drawing_float.h"

namespace brivane::render {
namespace {

constexpr double kPadding = 3;         // pixels at zoom 1 on each side
// A General number shortened to fit may use all of its box but this, as the peers' narrow cells do.
constexpr double kShortenedPadding = 1;
constexpr double kShrinkStep = 0.1;    // points at the zoom
constexpr std::int32_t kMaxShrinkSteps = 8;
constexpr double kIndentStep = 9;      // pixels at zoom 1 per indent level
constexpr double kLineSpacing = 1.25;  // line height per font pixel height
constexpr std::int32_t kStacked = 255;
// No drawing needs more "#" signs than this, whatever the font's "#" measures.
constexpr double kMaxHashes = 100000;

juce::Rectangle<float> layoutBox(double x, double y, double width, double height) {
  return {toDrawingFloat(x), toDrawingFloat(y), toDrawingFloat(width), toDrawingFloat(height)};
}

// Where a block of size s goes between start and end: 0 start, 2 end, anything else centred.
double aligned(std::int32_t alignment, double start, double end, double size) {
  if (alignment == 0) return start;
  if (alignment == 2) return end - size;
  return (start + end - size) / 2;
}

// What every shape needs: the box's room and the line metrics.
struct Frame {
  double zoom = 1;
  double left = 0;
  double right = 0;
  double top = 0;
  double bottom = 0;
  double lineHeight = 0;
  double baselineOffset = 0;
};

struct Box {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// As juce::Rectangle::getUnion, in double so that the union of far-off lines is limited only once.
Box unite(const Box& a, const Box& b) {
  if (b.width <= 0 || b.height <= 0) return a;
  if (a.width <= 0 || a.height <= 0) return b;
  const double x = std::min(a.x, b.x);
  const double y = std::min(a.y, b.y);
  return {x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
}

// The code points JUCE draws for a text: as juce::String::fromUTF8 reads the text repaired, so up to
// the first NUL; decoded straight from the bytes, without the two copies on the way.
CodePoints drawnCodePoints(std::string_view text) {
  CodePoints points;
  points.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t c = 0;
    at += core::nextCodePoint(text, at, c);
    if (c == 0) break;
    points.push_back(static_cast<juce::juce_wchar>(c));
  }
  return points;
}

TextLine makeLine(juce::String text, double x, double y, double width, const Frame& frame) {
  return {std::move(text), toDrawingFloat(x), toDrawingFloat(y), toDrawingFloat(width),
          toDrawingFloat(frame.lineHeight), toDrawingFloat(y + frame.baselineOffset), {}, {}};
}

// drawnCodePoints of a text whose lines all start at one place and are walked only until a character
// starts more than `limit` pixels from there: each paragraph is cut two characters after the first such
// character (the second keeps the first's kerning), since nothing further in it can show. The glyphs
// before the cut are placed as in the whole paragraph, and a paragraph of megabytes costs only the
// characters up to its cut. Paragraphs are walked in doubling pieces: time follows the length.
CodePoints shownCodePoints(std::string_view text, const juce::Font& font, double limit) {
  constexpr std::size_t kFirstWalk = 64;
  LineGlyphs glyphs(font);
  CodePoints points;
  std::size_t paragraph = 0;  // where the current paragraph starts in points
  std::size_t walked = 0;     // the length of its piece walked last
  bool cut = false;
  for (std::size_t at = 0; at < text.size();) {
    char32_t c = 0;
    at += core::nextCodePoint(text, at, c);
    if (c == 0) break;
    const auto point = static_cast<juce::juce_wchar>(c);
    if (point == kLineFeed || point == kReturn) {
      points.push_back(point);
      paragraph = points.size();
      walked = 0;
      cut = false;
      continue;
    }
    if (cut) continue;
    points.push_back(point);
    const std::size_t length = points.size() - paragraph;
    if (length < std::max(kFirstWalk, 2 * walked)) continue;
    walked = length;
    std::size_t beyond = length;
    glyphs.walk(points.data() + paragraph, points.data() + points.size(), [&](std::size_t i, const LineGlyphs::Glyph& g) {
      if (i + 1 < length && g.x > limit) beyond = i;
      return beyond == length;
    });
    if (beyond < length) {
      points.resize(paragraph + beyond + 2);
      cut = true;
    }
  }
  return points;
}

// What a layout limited to a window keeps: lines meeting the window, and in them the glyphs meeting it,
// both with a margin of two font heights for ink beyond a glyph's advance.
struct Sight {
  bool limited = false;
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;

  bool seesRows(double top0, double bottom0) const { return !limited || (bottom0 >= top && top0 <= bottom); }
  bool seesColumns(double left0, double right0) const { return !limited || (right0 >= left && left0 <= right); }
};

// The line [begin, end) of text at x (the line's start), giving it its glyphs when the layout is limited:
// those meeting the sight's columns, placed from x rounded as the painter draws them. Returns the
// line's width; with `early`, the walk stops past the sight, and the width is then that of the glyphs
// walked (already beyond every edge that uses it).
double placeLine(TextLine* line, const CodePoints& text, std::size_t begin, std::size_t end, double x,
                 LineGlyphs& glyphs, const Sight& sight, bool early) {
  const double start = std::round(x);
  std::size_t first = end;
  std::size_t last = begin;
  bool gap = false;  // a glyph not seen between two seen ones: the spans are walked again
  const float width = glyphs.walk(text.data() + begin, text.data() + end, [&](std::size_t i, const LineGlyphs::Glyph& g) {
    const double left = start + g.x;
    if (line != nullptr && sight.seesColumns(left, left + g.width)) {
      const std::size_t at = begin + i;
      gap = gap || (first < last && last != at);
      first = std::min(first, at);
      last = at + 1;
      if (!core::isBlankCharacter(static_cast<std::uint32_t>(text[at]))) {
        line->glyphs.push_back({g.number, static_cast<float>(start) + g.x});
      }
      line->spans.push_back({g.x, g.width});
    }
    return !(early && left > sight.right);
  });
  if (line != nullptr && first < last) {
    line->text = stringOf(text, first, last);
    if (gap) {
      line->spans.clear();
      glyphs.walk(text.data() + begin, text.data() + end, [&](std::size_t i, const LineGlyphs::Glyph& g) {
        if (begin + i >= first) line->spans.push_back({g.x, g.width});
        return begin + i + 1 < last;
      });
    }
  }
  return width;
}

void layOutStacked(CellTextLayout& layout, const CodePoints& text, const CellTextRequest& request, const Frame& frame,
                   const Sight& sight) {
  layout.stacked = true;
  std::unordered_map<juce::juce_wchar, double> widths;
  const auto widthOf = [&](juce::juce_wchar c) {
    auto [it, added] = widths.try_emplace(c, 0.0);
    if (added) it->second = measureTextWidth(layout.font, juce::String::charToString(c));
    return it->second;
  };
  double widest = 0;
  std::size_t count = 0;
  for (const juce::juce_wchar c : text) {
    if (c == kLineFeed || c == kReturn) continue;
    widest = std::max(widest, widthOf(c));
    ++count;
  }
  const double total = static_cast<double>(count) * frame.lineHeight;
  const double x0 = aligned(request.hAlign, frame.left, frame.right, widest);
  const double y0 = aligned(request.vAlign, frame.top, frame.bottom, total);
  LineGlyphs glyphs(layout.font);
  std::size_t i = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const juce::juce_wchar c = text[at];
    if (c == kLineFeed || c == kReturn) continue;
    const double y = y0 + static_cast<double>(i++) * frame.lineHeight;
    if (!sight.seesRows(y, y + frame.lineHeight)) continue;
    const double width = widthOf(c);
    const double x = x0 + (widest - width) / 2;
    TextLine line = makeLine(juce::String::charToString(c), x, y, width, frame);
    if (sight.limited) {
      line.text = {};
      placeLine(&line, text, at, at + 1, line.x, glyphs, sight, false);
    }
    layout.lines.push_back(std::move(line));
  }
  layout.inkBounds = layoutBox(x0, y0, widest, total);
}

void layOutRotated(CellTextLayout& layout, const CodePoints& text, const CellTextRequest& request, const Frame& frame,
                   const Sight& sight) {
  // One line: every line end ("\r\n" counting as one) becomes a space.
  CodePoints joined;
  joined.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kReturn && i + 1 < text.size() && text[i + 1] == kLineFeed) continue;
    joined.push_back(text[i] == kLineFeed || text[i] == kReturn ? kSpace : text[i]);
  }
  LineGlyphs glyphs(layout.font);
  const double u = glyphs.width(joined.data(), joined.data() + joined.size());
  const double angle = request.rotation * 3.1415927 / 180;
  const double lh = frame.lineHeight;
  const double blockWidth = std::abs(std::sin(angle)) * lh + std::abs(std::cos(angle)) * u;
  const double blockHeight = std::abs(std::cos(angle)) * lh + std::abs(std::sin(angle)) * u;
  const double x0 = aligned(request.hAlign, frame.left, frame.right, blockWidth);
  const double y0 = aligned(request.vAlign, frame.top, frame.bottom, blockHeight);
  const double centreX = x0 + blockWidth / 2;
  const double centreY = y0 + blockHeight / 2;
  layout.centreX = toDrawingFloat(centreX);
  layout.centreY = toDrawingFloat(centreY);
  layout.rotation = static_cast<float>(request.rotation);
  layout.inkBounds = layoutBox(x0, y0, blockWidth, blockHeight);
  if (!sight.limited) {
    layout.lines.push_back(makeLine(stringOf(joined, 0, joined.size()), centreX - u / 2, centreY - lh / 2, u, frame));
    return;
  }
  // The line is drawn turned about the centre: the window turned back is where its glyphs can show.
  const double cosine = std::cos(angle);
  const double sine = std::sin(angle);
  Sight along{true, std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
              std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
  for (const double px : {sight.left, sight.right}) {
    for (const double py : {sight.top, sight.bottom}) {
      const double dx = px - centreX;
      const double dy = py - centreY;
      // Screen rotation by minus the angle, undone: a turn by the angle (y down).
      const double lx = centreX + dx * cosine - dy * sine;
      const double ly = centreY + dx * sine + dy * cosine;
      along.left = std::min(along.left, lx);
      along.right = std::max(along.right, lx);
      along.top = std::min(along.top, ly);
      along.bottom = std::max(along.bottom, ly);
    }
  }
  TextLine line = makeLine({}, centreX - u / 2, centreY - lh / 2, u, frame);
  if (along.seesRows(centreY - lh / 2, centreY + lh / 2)) placeLine(&line, joined, 0, joined.size(), line.x, glyphs, along, false);
  layout.lines.push_back(std::move(line));
}

// The widest line of a level text that is not wrapped.
double widestLine(const CodePoints& text, LineGlyphs& glyphs) {
  double widest = 0;
  for (const TextRange& range : paragraphRanges(text)) {
    widest = std::max(widest, static_cast<double>(glyphs.width(text.data() + range.begin, text.data() + range.end)));
  }
  return widest;
}

// A General number too wide for `available`: its whole text or the first of its shorter forms that fits
// the box with less padding; nothing when none fits. A text wider than `available` moves the frame's
// edges out to that room, one that fits keeps the padding of every other number.
std::optional<CodePoints> shortenedGeneral(double number, const CodePoints& whole, LineGlyphs& glyphs, Frame& frame,
                                           double available) {
  const double widening = (kPadding - kShortenedPadding) * frame.zoom;
  const double room = available + 2 * widening;
  const auto place = [&](CodePoints text, double width) {
    if (width > available) {
      frame.left -= widening;
      frame.right += widening;
    }
    return std::optional<CodePoints>(std::move(text));
  };
  if (const double width = glyphs.width(whole.data(), whole.data() + whole.size()); width <= room) {
    return place(whole, width);
  }
  for (const std::string& form : model::numfmt::generalShortenings(number, model::numfmt::defaultLocale())) {
    CodePoints text = drawnCodePoints(form);
    if (const double width = glyphs.width(text.data(), text.data() + text.size()); width <= room) {
      return place(std::move(text), width);
    }
  }
  return std::nullopt;
}

void layOutHorizontal(CellTextLayout& layout, const CodePoints& original, const CellTextRequest& request,
                      Frame frame, double available, const Sight& sight) {
  const bool wrapping = request.wrap && !request.isNumber;
  const float wrapWidth = static_cast<float>(std::min(available, 3.0e38));
  const CodePoints* text = &original;
  LineGlyphs glyphs(layout.font);
  const auto eachLine = [&](const EachRange& each) {
    if (wrapping) {
      forEachWrappedLine(*text, layout.font, wrapWidth, each);
    } else {
      forEachParagraph(*text, each);
    }
  };

  CodePoints hashes;
  std::optional<CodePoints> shortened;
  if (request.isNumber) {
    const std::vector<TextRange> paragraphs = paragraphRanges(original);
    if (paragraphs.size() == 1 && glyphs.width(original.data(), original.data() + original.size()) > available) {
      if (request.general) shortened = shortenedGeneral(*request.general, original, glyphs, frame, available);
      if (shortened) {
        text = &*shortened;
      } else {
        const double hashWidth = measureTextWidth(layout.font, "#");
        const double count = hashWidth > 0 ? std::min(std::floor(available / hashWidth), kMaxHashes) : 0;
        hashes.assign(count >= 1 ? static_cast<std::size_t>(count) : 0, U'#');
        text = &hashes;
        layout.hashed = true;
      }
    }
  }

  std::size_t count = 0;
  eachLine([&](TextRange) { ++count; });
  const double total = static_cast<double>(count) * frame.lineHeight;
  const double y0 = aligned(request.vAlign, frame.top, frame.bottom, total);
  // Left-aligned lines that run past the window need not be measured to their end: the rest of such a
  // line lies beyond every edge its width is used for.
  const bool early = sight.limited && request.hAlign == 0 && !wrapping && !request.isNumber;
  Box ink;
  std::size_t i = 0;
  eachLine([&](TextRange range) {
    const double y = y0 + static_cast<double>(i) * frame.lineHeight;
    const bool seen = sight.seesRows(y, y + frame.lineHeight);
    double width;
    TextLine line;
    if (seen && sight.limited) {
      // Left-aligned lines start at the frame's left; others need their width first.
      const double x = request.hAlign == 0 ? frame.left
                                           : aligned(request.hAlign, frame.left, frame.right,
                                                     glyphs.width(text->data() + range.begin, text->data() + range.end));
      width = placeLine(&line, *text, range.begin, range.end, toDrawingFloat(x), glyphs, sight, early);
    } else if (early) {
      width = placeLine(nullptr, *text, range.begin, range.end, frame.left, glyphs, sight, true);
    } else {
      width = glyphs.width(text->data() + range.begin, text->data() + range.end);
    }
    const Box box{aligned(request.hAlign, frame.left, frame.right, width), y, width, frame.lineHeight};
    if (seen) {
      juce::String lineText = sight.limited ? line.text : stringOf(*text, range.begin, range.end);
      TextLine placed = makeLine(std::move(lineText), box.x, box.y, box.width, frame);
      placed.glyphs = std::move(line.glyphs);
      placed.spans = std::move(line.spans);
      layout.lines.push_back(std::move(placed));
    }
    ink = i == 0 ? box : unite(ink, box);
    ++i;
  });
  layout.inkBounds = layoutBox(ink.x, ink.y, ink.width, ink.height);
}

// The box, widened by the overflow extents for text that may spill.
juce::Rectangle<float> clipOf(const CellTextRequest& request) {
  const juce::Rectangle<float>& rect = request.rect;
  if (request.rotation != 0 || request.wrap || request.isNumber) return rect;
  const double left = request.hAlign == 0 ? 0.0 : std::max(0.0, static_cast<double>(request.overflowLeft));
  const double right = request.hAlign == 2 ? 0.0 : std::max(0.0, static_cast<double>(request.overflowRight));
  return layoutBox(rect.getX() - left, rect.getY(), left + rect.getWidth() + right, rect.getHeight());
}

}  // namespace

CellTextRequest cellFontRequest(CellText text, const CellTextStyle& style, juce::Rectangle<float> rect,
                                float zoom, std::uint32_t defaultColour) {
  CellTextRequest request;
  request.text = std::move(text.text);
  request.family = style.family;
  request.size = style.size;
  request.bold = style.bold;
  request.italic = style.italic;
  request.underline = style.underline;
  request.strike = style.strike;
  request.hAlign = style.hAlign;
  request.vAlign = style.vAlign;
  request.wrap = style.wrap;
  request.shrink = style.shrink;
  request.indent = style.indent;
  request.rotation = style.rotation;
  request.rect = rect;
  request.zoom = zoom;
  request.isNumber = text.isNumber;
  request.general = text.general;
  request.colour = text.hasColour ? text.colour : style.hasColour ? style.colour : defaultColour;
  return request;
}

namespace {

// The size in points (at the zoom) at which the widest line of a level text fits `available`: its own when
// it fits, else smaller in steps of a tenth of a point, the font following.
double shrunkPoints(layout::FontCache& fonts, const CellTextRequest& request, const CodePoints& text, double points,
                    double available, juce::Font& font) {
  LineGlyphs own(font);
  const double width = widestLine(text, own);
  if (width <= available || !(width > 0)) return points;
  // Widths follow the size nearly in proportion: a step or two from the first guess fits.
  double shrunk = std::floor(points * available / width / kShrinkStep) * kShrinkStep;
  for (std::int32_t step = 0;; ++step) {
    shrunk = std::max(shrunk, kShrinkStep);
    font = fonts.getFont(request.family, shrunk, request.bold, request.italic);
    LineGlyphs glyphs(font);
    if (shrunk <= kShrinkStep || step == kMaxShrinkSteps || widestLine(text, glyphs) <= available) return shrunk;
    shrunk -= kShrinkStep;
  }
}

CellTextLayout layOut(layout::FontCache& fonts, const CellTextRequest& request, const juce::Rectangle<float>* window) {
  CellTextLayout layout;
  layout.clip = request.rect;
  layout.colour = request.colour;
  layout.underline = request.underline;
  layout.strikethrough = request.strike;
  if (request.text.empty() || !(request.rect.getWidth() > 0) || !(request.rect.getHeight() > 0)) return layout;
  layout.clip = clipOf(request);

  const double zoom = std::isfinite(request.zoom) && request.zoom > 0 ? request.zoom : 1.0;
  layout.font = fonts.getFont(request.family, request.size * zoom, request.bold, request.italic);

  Frame frame;
  frame.zoom = zoom;
  const juce::Rectangle<float>& rect = request.rect;
  frame.left = rect.getX() + kPadding * zoom;
  frame.right = static_cast<double>(rect.getX()) + rect.getWidth() - kPadding * zoom;
  const double indent = request.indent * kIndentStep * zoom;
  if (request.hAlign == 0) frame.left += indent;
  if (request.hAlign == 2) frame.right -= indent;
  frame.top = rect.getY();
  frame.bottom = static_cast<double>(rect.getY()) + rect.getHeight();
  const double available = std::max(0.0, frame.right - frame.left);

  Sight sight;
  if (window != nullptr) {
    const juce::Rectangle<float> seen = window->getIntersection(layout.clip);
    const double margin = 2.0 * layout.font.getHeight();
    sight = {true, seen.getX() - margin, seen.getY() - margin, static_cast<double>(seen.getRight()) + margin,
             static_cast<double>(seen.getBottom()) + margin};
    if (seen.isEmpty()) return layout;
  }

  // Level, left-aligned lines are walked only until they pass the window (see layOutHorizontal); a text
  // that shrinks to fit is measured whole.
  const bool walkedToWindow = sight.limited && request.rotation == 0 && request.hAlign == 0 && !request.wrap &&
                              !request.isNumber && !request.shrink;
  const CodePoints text = walkedToWindow
                               ? shownCodePoints(request.text, layout.font, sight.right - std::round(frame.left) + 2)
                               : drawnCodePoints(request.text);
  double points = request.size * zoom;
  if (request.shrink && !request.wrap && request.rotation == 0) {
    points = shrunkPoints(fonts, request, text, points, available, layout.font);
  }
  frame.lineHeight = layout::pointsToPixels(points) * kLineSpacing;
  frame.baselineOffset = (frame.lineHeight - layout.font.getHeight()) / 2 + layout.font.getAscent();
  if (request.rotation == kStacked) {
    layOutStacked(layout, text, request, frame, sight);
  } else if (request.rotation != 0) {
    layOutRotated(layout, text, request, frame, sight);
  } else {
    layOutHorizontal(layout, text, request, frame, available, sight);
  }
  return layout;
}

}  // namespace

CellTextLayout layoutCellText(layout::FontCache& fonts, const CellTextRequest& request) {
  return layOut(fonts, request, nullptr);
}

CellTextLayout layoutVisibleCellText(layout::FontCache& fonts, const CellTextRequest& request,
                                     juce::Rectangle<float> window) {
  return layOut(fonts, request, &window);
}

namespace {

float decorationThickness(const CellTextLayout& layout) { return std::max(1.0f, layout.font.getHeight() / 16); }

}  // namespace

juce::Rectangle<float> underlineRect(const CellTextLayout& layout, const TextLine& line) {
  return {line.x, line.baseline + 0.4f * layout.font.getDescent(), line.width, decorationThickness(layout)};
}

juce::Rectangle<float> strikeRect(const CellTextLayout& layout, const TextLine& line) {
  return {line.x, line.baseline - 0.3f * layout.font.getAscent(), line.width, decorationThickness(layout)};
}

}  // namespace brivane::render
