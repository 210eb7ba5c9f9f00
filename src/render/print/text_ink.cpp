#include "render/print/text_ink.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "render/pdf/pdf_page.h"

namespace brivane::render {
namespace {

// Glyph outlines are walked once per typeface, character and size.
constexpr std::size_t kKeptBounds = 65536;
// How far a flattened curve may lie inside the true one, pixels: well below what a page shows.
constexpr float kFlatness = 0.02f;

struct BoundsKey {
  const juce::Typeface* typeface;
  juce::juce_wchar character;
  float height;
  float horizontalScale;
  bool operator==(const BoundsKey&) const = default;
};

struct BoundsKeyHash {
  std::size_t operator()(const BoundsKey& k) const {
    std::size_t h = std::hash<const void*>()(k.typeface);
    for (const std::size_t part : {std::hash<std::uint32_t>()(static_cast<std::uint32_t>(k.character)),
                                   std::hash<float>()(k.height), std::hash<float>()(k.horizontalScale)}) {
      h = h * 1000003u ^ part;
    }
    return h;
  }
};

// The extent of a glyph's outline with the pen at the origin, as the curves run (not their control
// points); empty without an outline.
juce::Rectangle<float> outlineBounds(const PdfGlyph& glyph) {
  thread_local std::unordered_map<BoundsKey, juce::Rectangle<float>, BoundsKeyHash> known;
  // The typefaces of the keys stay alive while their keys do.
  thread_local std::vector<juce::Typeface::Ptr> typefaces;
  const juce::Typeface::Ptr typeface = glyph.font.getTypefacePtr();
  const BoundsKey key{typeface.get(), glyph.character, glyph.font.getHeight(), glyph.font.getHorizontalScale()};
  if (const auto found = known.find(key); found != known.end()) return found->second;
  if (known.size() >= kKeptBounds) {
    known.clear();
    typefaces.clear();
  }
  if (std::ranges::find(typefaces, typeface) == typefaces.end()) typefaces.push_back(typeface);
  const juce::Path outline = pixelOutline(glyph);
  juce::Rectangle<float> bounds;
  bool any = false;
  float left = 0, top = 0, right = 0, bottom = 0;
  for (juce::PathFlatteningIterator it(outline, {}, kFlatness); it.next();) {
    for (const auto& [x, y] : {std::pair(it.x1, it.y1), std::pair(it.x2, it.y2)}) {
      left = any ? std::min(left, x) : x;
      top = any ? std::min(top, y) : y;
      right = any ? std::max(right, x) : x;
      bottom = any ? std::max(bottom, y) : y;
      any = true;
    }
  }
  if (any) bounds = {left, top, right - left, bottom - top};
  return known.emplace(key, bounds).first->second;
}

// Whether the segment from (x1, y1) to (x2, y2) runs into the inside of `clip`, not only along or to its
// edge: the part of it within the clip's four sides, when it has length, has its middle inside.
bool entersClip(double x1, double y1, double x2, double y2, const layout::InkRect& clip) {
  double from = 0;
  double to = 1;
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  // Each side keeps the part of the segment on its inner side: p t <= q.
  const std::pair<double, double> sides[] = {
      {-dx, x1 - clip.left}, {dx, clip.right - x1}, {-dy, y1 - clip.top}, {dy, clip.bottom - y1}};
  for (const auto& [p, q] : sides) {
    if (p == 0) {
      if (q <= 0) return false;
      continue;
    }
    const double t = q / p;
    if (p < 0) {
      from = std::max(from, t);
    } else {
      to = std::min(to, t);
    }
    if (from >= to) return false;
  }
  const double mx = x1 + dx * (from + to) / 2;
  const double my = y1 + dy * (from + to) / 2;
  return mx > clip.left && mx < clip.right && my > clip.top && my < clip.bottom;
}

}  // namespace

juce::AffineTransform layoutTurn(const CellTextLayout& layout) {
  if (layout.rotation == 0) return {};
  return juce::AffineTransform::rotation(juce::degreesToRadians(-layout.rotation), layout.centreX, layout.centreY);
}

std::vector<PdfGlyph> lineGlyphs(const CellTextLayout& layout, const TextLine& line) {
  if (line.text.isEmpty()) return {};
  if (line.spans.empty()) return layoutGlyphs(line.text.toStdString(), layout.font, line.x, line.baseline);
  // The characters of a line limited to a window, where the whole line places them, as JUCE's glyphs: a
  // glyph's width is its right edge less its left.
  std::vector<PdfGlyph> glyphs;
  glyphs.reserve(line.spans.size());
  auto character = line.text.getCharPointer();
  for (const CharacterSpan& span : line.spans) {
    const juce::juce_wchar c = character.getAndAdvance();
    glyphs.push_back({c, line.x + span.x, line.baseline, (span.x + span.width) - span.x,
                      juce::CharacterFunctions::isWhitespace(c), layout.font});
  }
  return glyphs;
}

layout::InkQuad turnedInk(const CellTextLayout& layout, juce::Rectangle<float> level) {
  const juce::AffineTransform turn = layoutTurn(layout);
  layout::InkQuad quad;
  const std::pair<float, float> corners[] = {{level.getX(), level.getY()},
                                             {level.getRight(), level.getY()},
                                             {level.getRight(), level.getBottom()},
                                             {level.getX(), level.getBottom()}};
  for (std::size_t i = 0; i < 4; ++i) {
    auto [x, y] = corners[i];
    turn.transformPoint(x, y);
    quad.x[i] = x;
    quad.y[i] = y;
  }
  return quad;
}

std::optional<layout::InkQuad> glyphInk(const CellTextLayout& layout, const PdfGlyph& glyph) {
  if (glyph.whitespace) return std::nullopt;
  const juce::Rectangle<float> bounds = outlineBounds(glyph);
  if (bounds.isEmpty()) return std::nullopt;
  return turnedInk(layout, bounds.translated(glyph.x, glyph.baseline));
}

std::vector<juce::Rectangle<float>> lineBars(const CellTextLayout& layout, const TextLine& line) {
  std::vector<juce::Rectangle<float>> bars;
  if (line.text.isEmpty()) return bars;
  if (layout.underline) bars.push_back(underlineRect(layout, line));
  if (layout.strikethrough) bars.push_back(strikeRect(layout, line));
  return bars;
}

bool glyphShows(const CellTextLayout& layout, const PdfGlyph& glyph, const layout::InkRect& clip) {
  const std::optional<layout::InkQuad> ink = glyphInk(layout, glyph);
  if (!ink || !layout::inkMeets(*ink, clip)) return false;
  const layout::InkRect box = layout::boundsOf(*ink);
  if (box.left >= clip.left && box.right <= clip.right && box.top >= clip.top && box.bottom <= clip.bottom) return true;
  // The clip cuts the box: the letter shows when an edge of its outline runs into the clip, or, none doing
  // so, when the clip lies inside the letter.
  const juce::Path outline = pixelOutline(glyph);
  const juce::AffineTransform place =
      juce::AffineTransform::translation(glyph.x, glyph.baseline).followedBy(layoutTurn(layout));
  for (juce::PathFlatteningIterator it(outline, place, kFlatness); it.next();) {
    if (entersClip(it.x1, it.y1, it.x2, it.y2, clip)) return true;
  }
  float x = static_cast<float>((clip.left + clip.right) / 2);
  float y = static_cast<float>((clip.top + clip.bottom) / 2);
  place.inverted().transformPoint(x, y);
  return outline.contains(x, y);
}

std::pair<std::size_t, std::size_t> glyphsShown(const CellTextLayout& layout, const std::vector<PdfGlyph>& glyphs,
                                                const layout::InkRect& clip) {
  std::size_t first = 0;
  std::size_t end = glyphs.size();
  while (first < end && !glyphShows(layout, glyphs[first], clip)) ++first;
  while (end > first && !glyphShows(layout, glyphs[end - 1], clip)) --end;
  return {first, end};
}

namespace {

constexpr std::size_t kWholeLayoutBytes = 1024;

// As juce::Rectangle::getIntersection, except that no overlap gives the zero rectangle at the origin.
juce::Rectangle<float> intersection(juce::Rectangle<float> a, juce::Rectangle<float> b) {
  const float x = std::max(a.getX(), b.getX());
  const float y = std::max(a.getY(), b.getY());
  const float width = std::min(a.getRight(), b.getRight()) - x;
  const float height = std::min(a.getBottom(), b.getBottom()) - y;
  if (width < 0 || height < 0) return {};
  return {x, y, width, height};
}

}  // namespace

CellTextLayout printedTextLayout(layout::FontCache& fonts, const CellTextRequest& request,
                                 juce::Rectangle<float> visible) {
  CellTextLayout layout = request.text.size() > kWholeLayoutBytes ? layoutVisibleCellText(fonts, request, visible)
                                                                   : layoutCellText(fonts, request);
  layout.clip = intersection(layout.clip, visible);
  return layout;
}

bool clipsLayout(const CellTextLayout& layout) {
  // Most level texts lie well inside their clip, which then changes nothing but the file's size.
  return layout.rotation != 0 || !layout.clip.contains(layout.inkBounds);
}

bool passesOver(const CellTextLayout& layout, const TextLine& line) {
  if (layout.rotation != 0) return false;
  const float margin = 2 * layout.font.getHeight();
  return line.y - margin >= layout.clip.getBottom() || line.y + line.height + margin <= layout.clip.getY();
}

std::vector<layout::InkQuad> writtenInk(const CellTextLayout& layout) {
  std::vector<layout::InkQuad> ink;
  if (layout.lines.empty() || !(layout.clip.getWidth() > 0) || !(layout.clip.getHeight() > 0)) return ink;
  const bool clipped = clipsLayout(layout);
  const layout::InkRect clip = inkRectOf(layout.clip);
  for (const TextLine& line : layout.lines) {
    if (line.text.isEmpty() || (clipped && passesOver(layout, line))) continue;
    for (const PdfGlyph& glyph : lineGlyphs(layout, line)) {
      const std::optional<layout::InkQuad> quad = glyphInk(layout, glyph);
      if (quad && (!clipped || glyphShows(layout, glyph, clip))) ink.push_back(*quad);
    }
    for (const juce::Rectangle<float>& bar : lineBars(layout, line)) {
      const layout::InkQuad quad = turnedInk(layout, bar);
      if (!clipped || layout::inkMeets(quad, clip)) ink.push_back(quad);
    }
  }
  return ink;
}

layout::InkRect inkRectOf(juce::Rectangle<float> r) { return {r.getX(), r.getY(), r.getRight(), r.getBottom()}; }

}  // namespace brivane::render
