// Cell text layout: the font and line height of the request, the room left by padding and indent, then
// one of three shapes (stacked characters, one rotated line, horizontal lines) aligned in the box.
#include "render/cell/cell_text_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/unicode.h"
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

TextLine makeLine(juce::String text, double x, double y, double width, const Frame& frame) {
  return {std::move(text), toDrawingFloat(x), toDrawingFloat(y), toDrawingFloat(width),
          toDrawingFloat(frame.lineHeight), toDrawingFloat(y + frame.baselineOffset), {}, {}};
}

// One line a layout draws: the characters [begin, end) of the drawn text, read where they lie; a turned
// text's line has its line ends as spaces ("\r\n" one space).
struct LineSource {
  const DrawnText* text = nullptr;
  std::size_t begin = 0;
  std::size_t end = 0;
  bool joined = false;

  // What LineGlyphs::walkCharacters reads the line with.
  auto reader() const {
    return [this, at = begin](juce::juce_wchar* out, std::size_t room) mutable {
      const std::string_view bytes = text->bytes();
      std::size_t n = 0;
      for (; n < room && at < end; ++n) {
        juce::juce_wchar c = text->next(at);
        if (joined && (c == kReturn || c == kLineFeed)) {
          if (c == kReturn && at < end && bytes[at] == '\n') ++at;
          c = kSpace;
        }
        out[n] = c;
      }
      return n;
    };
  }
  juce::String string() const {
    CodePoints points;
    juce::juce_wchar piece[256];
    auto read = reader();
    for (std::size_t n = read(piece, 256); n > 0; n = read(piece, 256)) points.append(piece, n);
    return stringOf(points, 0, points.size());
  }
};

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

// The line of `source` at x (the line's start), giving it its glyphs when the layout is limited: those
// meeting the sight's columns, placed from x rounded as the painter draws them, with the characters from
// the first seen to the last and their places in the whole line. Returns the line's width; with
// `stopPastSight`, the walk stops past the sight, and the width is then that of the glyphs walked (already
// beyond every edge that uses it).
double placeLine(TextLine* line, const LineSource& source, double x, LineGlyphs& glyphs, const Sight& sight,
                 bool stopPastSight) {
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  const double start = std::round(x);
  std::size_t first = kNone;
  std::size_t last = 0;
  bool gap = false;  // a glyph not seen between two seen ones: the characters are walked again
  CodePoints shown;
  const float width = glyphs.walkCharacters(source.reader(), [&](std::size_t i, const LineGlyphs::Glyph& g,
                                                                 juce::juce_wchar c) {
    const double left = start + g.x;
    if (line != nullptr && sight.seesColumns(left, left + g.width)) {
      gap = gap || (first != kNone && last != i);
      if (first == kNone) first = i;
      last = i + 1;
      if (!core::isBlankCharacter(static_cast<std::uint32_t>(c))) {
        line->glyphs.push_back({g.number, static_cast<float>(start) + g.x});
      }
      if (!gap) {
        line->spans.push_back({g.x, g.width});
        shown.push_back(c);
      }
    }
    return !(stopPastSight && left > sight.right);
  });
  if (line != nullptr && first != kNone) {
    if (gap) {
      line->spans.clear();
      shown.clear();
      glyphs.walkCharacters(source.reader(), [&](std::size_t i, const LineGlyphs::Glyph& g, juce::juce_wchar c) {
        if (i >= first) {
          line->spans.push_back({g.x, g.width});
          shown.push_back(c);
        }
        return i + 1 < last;
      });
    }
    line->text = stringOf(shown, 0, shown.size());
  }
  return width;
}

// The width of a line, walked whole.
double lineWidth(const LineSource& source, LineGlyphs& glyphs) {
  return glyphs.walkCharacters(source.reader(), [](std::size_t, const LineGlyphs::Glyph&, juce::juce_wchar) { return true; });
}

void layOutStacked(CellTextLayout& layout, const DrawnText& text, const CellTextRequest& request, const Frame& frame,
                   const Sight& sight) {
  layout.stacked = true;
  // Widths of characters: ASCII ones in a table, the others by character.
  std::array<double, 128> ascii;
  ascii.fill(-1);
  std::unordered_map<juce::juce_wchar, double> others;
  const auto widthOf = [&](juce::juce_wchar c) {
    double* width = nullptr;
    if (static_cast<std::uint32_t>(c) < ascii.size()) {
      width = &ascii[static_cast<std::size_t>(c)];
      if (*width >= 0) return *width;
    } else {
      auto [it, added] = others.try_emplace(c, 0.0);
      if (!added) return it->second;
      width = &it->second;
    }
    return *width = measureTextWidth(layout.font, juce::String::charToString(c));
  };
  double widest = 0;
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size();) {
    const juce::juce_wchar c = text.next(at);
    if (c == kLineFeed || c == kReturn) continue;
    widest = std::max(widest, widthOf(c));
    ++count;
  }
  const double total = static_cast<double>(count) * frame.lineHeight;
  const double x0 = aligned(request.hAlign, frame.left, frame.right, widest);
  const double y0 = aligned(request.vAlign, frame.top, frame.bottom, total);
  LineGlyphs glyphs(layout.font);
  std::size_t i = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t begin = at;
    const juce::juce_wchar c = text.next(at);
    if (c == kLineFeed || c == kReturn) continue;
    const double y = y0 + static_cast<double>(i++) * frame.lineHeight;
    if (!sight.seesRows(y, y + frame.lineHeight)) {
      // The characters go down the box: none after one below the window shows.
      if (sight.limited && frame.lineHeight > 0 && y > sight.bottom) break;
      continue;
    }
    const double width = widthOf(c);
    const double x = x0 + (widest - width) / 2;
    TextLine line = makeLine(juce::String::charToString(c), x, y, width, frame);
    if (sight.limited) {
      line.text = {};
      placeLine(&line, {&text, begin, at, false}, line.x, glyphs, sight, false);
    }
    layout.lines.push_back(std::move(line));
  }
  layout.inkBounds = layoutBox(x0, y0, widest, total);
}

void layOutRotated(CellTextLayout& layout, const DrawnText& text, const CellTextRequest& request, const Frame& frame,
                   const Sight& sight) {
  // One line: every line end ("\r\n" counting as one) becomes a space.
  const LineSource joined{&text, 0, text.size(), true};
  LineGlyphs glyphs(layout.font);
  const double u = lineWidth(joined, glyphs);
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
    layout.lines.push_back(makeLine(joined.string(), centreX - u / 2, centreY - lh / 2, u, frame));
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
  // Its width is known: the walk ends past what the window can show.
  if (along.seesRows(centreY - lh / 2, centreY + lh / 2)) placeLine(&line, joined, line.x, glyphs, along, true);
  layout.lines.push_back(std::move(line));
}

// The widest line of a level text that is not wrapped.
double widestLine(const DrawnText& text, LineGlyphs& glyphs) {
  double widest = 0;
  forEachParagraph(text, 0, [&](TextRange range) {
    widest = std::max(widest, lineWidth({&text, range.begin, range.end, false}, glyphs));
    return true;
  });
  return widest;
}

// A General number too wide for `available`: its whole text or the first of its shorter forms that fits
// the box with less padding; nothing when none fits. A text wider than `available` moves the frame's
// edges out to that room, one that fits keeps the padding of every other number.
std::optional<std::string> shortenedGeneral(double number, const DrawnText& whole, double wholeWidth,
                                            LineGlyphs& glyphs, Frame& frame, double available) {
  const double widening = (kPadding - kShortenedPadding) * frame.zoom;
  const double room = available + 2 * widening;
  const auto place = [&](std::string text, double width) {
    if (width > available) {
      frame.left -= widening;
      frame.right += widening;
    }
    return std::optional<std::string>(std::move(text));
  };
  // A text that fits the room is short: it is copied.
  if (wholeWidth <= room) return place(std::string(whole.bytes()), wholeWidth);
  for (std::string& form : model::numfmt::generalShortenings(number, model::numfmt::defaultLocale())) {
    const DrawnText drawn(form);
    if (const double width = lineWidth({&drawn, 0, drawn.size(), false}, glyphs); width <= room) {
      return place(std::move(form), width);
    }
  }
  return std::nullopt;
}

// What the lines of a level text cover, gathered line by line: as the union of the line boxes, each box
// with a width and a height above 0 taken, the first line's box when none has one.
struct LineInk {
  bool any = false;
  double left = 0;
  double right = 0;
  std::size_t first = 0;  // of the lines taken
  std::size_t last = 0;
  double firstX = 0;  // of the first line
  double firstWidth = 0;

  void add(std::size_t i, double x, double width, double height) {
    if (i == 0) {
      firstX = x;
      firstWidth = width;
    }
    if (width <= 0 || height <= 0) return;
    left = any ? std::min(left, x) : x;
    right = any ? std::max(right, x + width) : x + width;
    if (!any) first = i;
    last = i;
    any = true;
  }
  juce::Rectangle<float> box(double y0, double lineHeight) const {
    if (!any) return layoutBox(firstX, y0, firstWidth, lineHeight);
    const double top = y0 + static_cast<double>(first) * lineHeight;
    const double bottom = y0 + static_cast<double>(last) * lineHeight + lineHeight;
    return layoutBox(left, top, right - left, bottom - top);
  }
};

// Wrapped lines are walked twice: once to count them (and their ink), then from the last line kept of
// every so many before the first that shows, as far as the last that shows.
constexpr std::size_t kLinesBetweenRestarts = 1024;
// Lines of a level text that are kept from counting them to laying them out.
constexpr std::size_t kKeptParagraphs = 4096;

void layOutHorizontal(CellTextLayout& layout, const DrawnText& original, const CellTextRequest& request,
                      Frame frame, double available, const Sight& sight) {
  const bool wrapping = request.wrap && !request.isNumber;
  const float wrapWidth = static_cast<float>(std::min(available, 3.0e38));
  LineGlyphs glyphs(layout.font);

  // A number too wide for its box: a shorter form of a General number, else "#" signs.
  std::string replacement;
  DrawnText text = original;
  if (request.isNumber && original.bytes().find_first_of("\r\n") == std::string_view::npos) {
    const double width = lineWidth({&original, 0, original.size(), false}, glyphs);
    if (width > available) {
      std::optional<std::string> shortened;
      if (request.general) shortened = shortenedGeneral(*request.general, original, width, glyphs, frame, available);
      if (shortened) {
        replacement = std::move(*shortened);
      } else {
        const double hashWidth = measureTextWidth(layout.font, "#");
        const double count = hashWidth > 0 ? std::min(std::floor(available / hashWidth), kMaxHashes) : 0;
        replacement.assign(count >= 1 ? static_cast<std::size_t>(count) : 0, '#');
        layout.hashed = true;
      }
      text = DrawnText(replacement);
    }
  }

  const double lh = frame.lineHeight;
  const auto xOf = [&](double width) { return aligned(request.hAlign, frame.left, frame.right, width); };
  // A line that shows, of the width given or, unless `known`, the width its walk finds (a left-aligned line
  // of a limited layout, walked only past the window: only a limited layout leaves the width unknown). A
  // limited layout keeps the glyphs that show.
  const auto place = [&](TextRange range, double y, double width, bool known) {
    const LineSource source{&text, range.begin, range.end, false};
    TextLine line;
    if (sight.limited) {
      // Left-aligned lines start at the frame's left; others need their width first.
      const double x = request.hAlign == 0 ? frame.left : xOf(width);
      const double walked = placeLine(&line, source, toDrawingFloat(x), glyphs, sight, true);
      if (!known) width = walked;
    }
    TextLine placed = makeLine(sight.limited ? line.text : source.string(), xOf(width), y, width, frame);
    placed.glyphs = std::move(line.glyphs);
    placed.spans = std::move(line.spans);
    layout.lines.push_back(std::move(placed));
    return width;
  };

  LineInk ink;
  if (!wrapping) {
    // Counted first; the lines of a text of not too many are kept, so that it is read once more, not twice.
    std::size_t count = 0;
    std::vector<TextRange> kept;
    forEachParagraph(text, 0, [&](TextRange range) {
      if (count++ < kKeptParagraphs) kept.push_back(range);
      return true;
    });
    if (count > kKeptParagraphs) kept = {};
    const double y0 = aligned(request.vAlign, frame.top, frame.bottom, static_cast<double>(count) * lh);
    // Left-aligned lines that run past the window need not be measured to their end: the rest of such a
    // line lies beyond every edge its width is used for.
    const bool early = sight.limited && request.hAlign == 0 && !request.isNumber;
    std::size_t i = 0;
    const auto eachLine = [&](const std::function<bool(TextRange)>& each) {
      if (count > kKeptParagraphs) return forEachParagraph(text, 0, each);
      for (const TextRange& range : kept) each(range);
    };
    eachLine([&](TextRange range) {
      const double y = y0 + static_cast<double>(i) * lh;
      const LineSource source{&text, range.begin, range.end, false};
      double width;
      if (sight.seesRows(y, y + lh)) {
        width = early ? place(range, y, 0.0, false) : place(range, y, lineWidth(source, glyphs), true);
      } else if (early) {
        width = placeLine(nullptr, source, frame.left, glyphs, sight, true);
      } else {
        width = lineWidth(source, glyphs);
      }
      ink.add(i++, xOf(width), width, lh);
      return true;
    });
    layout.inkBounds = ink.box(y0, lh);
    return;
  }

  // Wrapped: counted first, with the ink and where every so many lines begin.
  std::vector<std::size_t> restarts;
  std::size_t count = 0;
  forEachWrappedLine(text, 0, glyphs, wrapWidth, [&](TextRange range, float width) {
    if (count % kLinesBetweenRestarts == 0) restarts.push_back(range.begin);
    ink.add(count++, xOf(width), width, lh);
    return true;
  });
  const double y0 = aligned(request.vAlign, frame.top, frame.bottom, static_cast<double>(count) * lh);
  layout.inkBounds = ink.box(y0, lh);
  // The first line that may show: lines go down by lh, so one above the window's top by more than a
  // line's height does not.
  std::size_t from = 0;
  if (sight.limited && lh > 0) {
    const double above = std::floor((sight.top - lh - y0) / lh) - 1;
    if (above > 0) from = above < static_cast<double>(count) ? static_cast<std::size_t>(above) : count;
  }
  from -= from % kLinesBetweenRestarts;
  if (from >= count) return;
  std::size_t i = from;
  forEachWrappedLine(text, restarts[from / kLinesBetweenRestarts], glyphs, wrapWidth, [&](TextRange range, float width) {
    const double y = y0 + static_cast<double>(i++) * lh;
    if (sight.seesRows(y, y + lh)) place(range, y, width, true);
    return !(sight.limited && lh > 0 && y > sight.bottom) && i < count;
  });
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
double shrunkPoints(layout::FontCache& fonts, const CellTextRequest& request, const DrawnText& text, double points,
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

  // Read where it lies: a layout holds the characters of the lines it keeps, and a limited one only those
  // that show.
  const DrawnText text(request.text.view());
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
