// Cell text layout: the font and line height of the request, the room left by padding and indent, then
// one of three shapes (stacked characters, one rotated line, horizontal lines) aligned in the box.
#include "render/cell/cell_text_layout.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "core/utf.h"
#include "render/cell/drawing_float.h"

namespace brivane::render {
namespace {

constexpr double kPadding = 3;         // pixels at zoom 1 on each side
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

TextLine makeLine(juce::String text, double x, double y, double width, const Frame& frame) {
  return {std::move(text), toDrawingFloat(x), toDrawingFloat(y), toDrawingFloat(width),
          toDrawingFloat(frame.lineHeight), toDrawingFloat(y + frame.baselineOffset)};
}

void layOutStacked(CellTextLayout& layout, const CodePoints& text, const CellTextRequest& request, const Frame& frame) {
  layout.stacked = true;
  std::unordered_map<juce::juce_wchar, double> widths;
  std::vector<std::pair<juce::String, double>> characters;
  double widest = 0;
  for (const juce::juce_wchar c : text) {
    if (c == kLineFeed || c == kReturn) continue;
    auto [it, added] = widths.try_emplace(c, 0.0);
    if (added) it->second = measureTextWidth(layout.font, juce::String::charToString(c));
    characters.emplace_back(juce::String::charToString(c), it->second);
    widest = std::max(widest, it->second);
  }
  const double total = static_cast<double>(characters.size()) * frame.lineHeight;
  const double x0 = aligned(request.hAlign, frame.left, frame.right, widest);
  const double y0 = aligned(request.vAlign, frame.top, frame.bottom, total);
  layout.lines.reserve(characters.size());
  for (std::size_t i = 0; i < characters.size(); ++i) {
    auto& [character, width] = characters[i];
    const double x = x0 + (widest - width) / 2;
    layout.lines.push_back(makeLine(std::move(character), x, y0 + static_cast<double>(i) * frame.lineHeight, width, frame));
  }
  layout.inkBounds = layoutBox(x0, y0, widest, total);
}

void layOutRotated(CellTextLayout& layout, const CodePoints& text, const CellTextRequest& request, const Frame& frame) {
  // One line: every line end ("\r\n" counting as one) becomes a space.
  CodePoints joined;
  joined.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kReturn && i + 1 < text.size() && text[i + 1] == kLineFeed) continue;
    joined.push_back(text[i] == kLineFeed || text[i] == kReturn ? kSpace : text[i]);
  }
  juce::String line = stringOf(joined, 0, joined.size());
  const double u = measureTextWidth(layout.font, line);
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
  layout.lines.push_back(makeLine(std::move(line), centreX - u / 2, centreY - lh / 2, u, frame));
  layout.inkBounds = layoutBox(x0, y0, blockWidth, blockHeight);
}

void layOutHorizontal(CellTextLayout& layout, const CodePoints& text, const CellTextRequest& request,
                      const Frame& frame, double available) {
  const bool wrapping = request.wrap && !request.isNumber;
  std::vector<juce::String> texts;
  if (wrapping) {
    texts = wrapText(stringOf(text, 0, text.size()), layout.font, static_cast<float>(std::min(available, 3.0e38)));
  } else {
    for (const TextRange paragraph : paragraphRanges(text)) texts.push_back(stringOf(text, paragraph.begin, paragraph.end));
  }

  std::vector<double> widths;
  widths.reserve(texts.size());
  for (const juce::String& line : texts) widths.push_back(measureTextWidth(layout.font, line));
  if (request.isNumber && texts.size() == 1 && widths[0] > available) {
    const double hashWidth = measureTextWidth(layout.font, "#");
    const double count = hashWidth > 0 ? std::min(std::floor(available / hashWidth), kMaxHashes) : 0;
    texts[0] = count >= 1 ? juce::String::repeatedString("#", static_cast<int>(count)) : juce::String();
    widths[0] = measureTextWidth(layout.font, texts[0]);
    layout.hashed = true;
  }

  const double total = static_cast<double>(texts.size()) * frame.lineHeight;
  const double y0 = aligned(request.vAlign, frame.top, frame.bottom, total);
  layout.lines.reserve(texts.size());
  Box ink;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const Box box{aligned(request.hAlign, frame.left, frame.right, widths[i]),
                  y0 + static_cast<double>(i) * frame.lineHeight, widths[i], frame.lineHeight};
    layout.lines.push_back(makeLine(std::move(texts[i]), box.x, box.y, box.width, frame));
    ink = i == 0 ? box : unite(ink, box);
  }
  layout.inkBounds = layoutBox(ink.x, ink.y, ink.width, ink.height);

  if (!wrapping && !request.isNumber) {
    const juce::Rectangle<float>& rect = request.rect;
    const double left = request.hAlign == 0 ? 0.0 : std::max(0.0, static_cast<double>(request.overflowLeft));
    const double right = request.hAlign == 2 ? 0.0 : std::max(0.0, static_cast<double>(request.overflowRight));
    layout.clip = layoutBox(rect.getX() - left, rect.getY(), left + rect.getWidth() + right, rect.getHeight());
  }
}

}  // namespace

CellTextRequest cellFontRequest(const CellText& text, const CellTextStyle& style, juce::Rectangle<float> rect,
                                float zoom, std::uint32_t defaultColour) {
  CellTextRequest request;
  request.text = text.text;
  request.family = style.family;
  request.size = style.size;
  request.bold = style.bold;
  request.italic = style.italic;
  request.underline = style.underline;
  request.strike = style.strike;
  request.hAlign = style.hAlign;
  request.vAlign = style.vAlign;
  request.wrap = style.wrap;
  request.indent = style.indent;
  request.rotation = style.rotation;
  request.rect = rect;
  request.zoom = zoom;
  request.isNumber = text.isNumber;
  request.colour = text.hasColour ? text.colour : style.hasColour ? style.colour : defaultColour;
  return request;
}

CellTextLayout layoutCellText(layout::FontCache& fonts, const CellTextRequest& request) {
  CellTextLayout layout;
  layout.clip = request.rect;
  layout.colour = request.colour;
  layout.underline = request.underline;
  layout.strikethrough = request.strike;
  if (request.text.empty() || !(request.rect.getWidth() > 0) || !(request.rect.getHeight() > 0)) return layout;

  const double zoom = std::isfinite(request.zoom) && request.zoom > 0 ? request.zoom : 1.0;
  const double points = request.size * zoom;
  layout.font = fonts.getFont(request.family, points, request.bold, request.italic);

  Frame frame;
  frame.lineHeight = layout::pointsToPixels(points) * kLineSpacing;
  frame.baselineOffset = (frame.lineHeight - layout.font.getHeight()) / 2 + layout.font.getAscent();
  const juce::Rectangle<float>& rect = request.rect;
  frame.left = rect.getX() + kPadding * zoom;
  frame.right = static_cast<double>(rect.getX()) + rect.getWidth() - kPadding * zoom;
  const double indent = request.indent * kIndentStep * zoom;
  if (request.hAlign == 0) frame.left += indent;
  if (request.hAlign == 2) frame.right -= indent;
  frame.top = rect.getY();
  frame.bottom = static_cast<double>(rect.getY()) + rect.getHeight();
  const double available = std::max(0.0, frame.right - frame.left);

  const CodePoints text = codePointsOf(juce::String::fromUTF8(core::repairUtf8(request.text).c_str()));
  if (request.rotation == kStacked) {
    layOutStacked(layout, text, request, frame);
  } else if (request.rotation != 0) {
    layOutRotated(layout, text, request, frame);
  } else {
    layOutHorizontal(layout, text, request, frame, available);
  }
  return layout;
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
