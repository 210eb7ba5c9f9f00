// The screen's cache of laid-out cell texts and their pre-rendered images.
#include "render/screen/text_images.h"

#include <algorithm>
#include <cmath>

namespace brivane::render {
namespace {

constexpr std::size_t kLayoutCacheLimit = 8000;
// Keys hold whole texts: a few cells of megabytes must not keep their texts alive for the whole sheet.
// Longer texts than kCachedTextLimit are laid out for each cell (time linear in their length, once per
// cell) and not copied into a key at all.
constexpr std::size_t kLayoutCacheBytes = std::size_t{32} << 20;
constexpr std::size_t kCachedTextLimit = std::size_t{64} << 10;
constexpr std::int64_t kImagePixelLimit = 65536;

// Whole pixels, kept where int arithmetic on them is safe (rectangles here lie near the image).
int wholePixel(double x) {
  constexpr double kLimit = 1 << 30;
  return std::isnan(x) ? 0 : static_cast<int>(std::clamp(x, -kLimit, kLimit));
}

juce::Rectangle<int> enclosing(juce::Rectangle<float> r) {
  const int left = wholePixel(std::floor(r.getX()));
  const int top = wholePixel(std::floor(r.getY()));
  return {left, top, wholePixel(std::ceil(static_cast<double>(r.getRight())) - left),
          wholePixel(std::ceil(static_cast<double>(r.getBottom())) - top)};
}

template <typename T>
void appendBytes(std::string& key, T value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::size_t bytesOf(const std::string& key, const CachedTextLayout& entry) {
  std::size_t bytes = key.size() + sizeof entry;
  for (const TextLine& line : entry.layout.lines) {
    bytes += sizeof line + line.glyphs.size() * sizeof(PlacedGlyph) + line.spans.size() * sizeof(CharacterSpan) +
             line.text.getNumBytesAsUTF8();
  }
  return bytes;
}

}  // namespace

std::string layoutCacheKey(const CellTextRequest& request, const juce::Rectangle<float>* window) {
  // Fixed-size fields first, then the text with its length, then the family: no two requests share a key.
  std::string key;
  key.reserve(80 + request.text.size() + request.family.size());
  const std::int32_t flags = (request.bold ? 1 : 0) | (request.italic ? 2 : 0) | (request.underline ? 4 : 0) |
                             (request.strike ? 8 : 0) | (request.wrap ? 16 : 0) | (request.isNumber ? 32 : 0) |
                             (window != nullptr ? 64 : 0) | (request.shrink ? 128 : 0) |
                             (request.general ? 256 : 0);
  appendBytes(key, request.size);
  for (const std::int32_t value : {flags, request.hAlign, request.vAlign, request.indent, request.rotation}) {
    appendBytes(key, value);
  }
  for (const float value : {request.rect.getWidth(), request.rect.getHeight(), request.zoom, request.overflowLeft,
                            request.overflowRight}) {
    appendBytes(key, value);
  }
  appendBytes(key, request.colour);
  if (request.general) appendBytes(key, *request.general);
  if (window != nullptr) {
    for (const float value : {window->getX(), window->getY(), window->getWidth(), window->getHeight()}) {
      appendBytes(key, value);
    }
  }
  appendBytes(key, request.text.size());
  key += request.text.view();
  key += request.family;
  return key;
}

void CellTextImages::drawCellText(juce::Graphics& g, CellTextRequest request, juce::Rectangle<float> visible) {
  const float x = request.rect.getX();
  const float y = request.rect.getY();
  // Laid out with the box at the origin, so the layout serves every cell with the same request. A box
  // that does not show whole (a cell cut by the image's edge, a merge far larger than the image) is laid
  // out only as far as it shows, and keyed by that part.
  const juce::Rectangle<float> window = visible.translated(-x, -y);
  const bool whole = visible.contains(request.rect);
  request.rect.setPosition(0, 0);
  const auto layOut = [&] {
    CachedTextLayout entry;
    entry.layout = layoutVisibleCellText(*fonts_, request, window);
    return entry;
  };
  CachedTextLayout single;
  CachedTextLayout* cached = &single;
  if (request.text.size() > kCachedTextLimit) {
    single = layOut();
    single.imaged = true;  // drawn once, never pre-rendered
  } else {
    const std::string key = layoutCacheKey(request, whole ? nullptr : &window);
    auto found = cache_.find(key);
    if (found == cache_.end()) {
      if (cache_.size() >= kLayoutCacheLimit || bytes_ > kLayoutCacheBytes) {
        cache_.clear();
        bytes_ = 0;
      }
      CachedTextLayout entry = layOut();
      bytes_ += bytesOf(key, entry);
      found = cache_.emplace(key, std::move(entry)).first;
    }
    cached = &found->second;
  }
  CachedTextLayout& entry = *cached;
  const CellTextLayout& layout = entry.layout;
  if (layout.lines.empty() || !(layout.clip.getWidth() > 0) || !(layout.clip.getHeight() > 0)) return;

  const juce::Rectangle<float> shown = layout.clip.getIntersection(window);
  const juce::Rectangle<int> clip = enclosing(shown);
  const auto drawInto = [&](juce::Graphics& target) {
    target.reduceClipRegion(clip);
    if (layout.rotation != 0) {
      target.addTransform(juce::AffineTransform::rotation(juce::degreesToRadians(-layout.rotation), layout.centreX,
                                                          layout.centreY));
    }
    drawTextLines(entry, target);
  };
  if (!entry.imaged) {
    ++entry.uses;
    if (entry.uses >= 2) {
      entry.imaged = true;
      const float pad = std::max(3.0f, std::ceil(layout.font.getHeight() * 0.5f));
      const juce::Rectangle<int> region = enclosing(layout.inkBounds.expanded(pad).getIntersection(shown));
      if (region.getWidth() > 0 && region.getHeight() > 0 &&
          static_cast<std::int64_t>(region.getWidth()) * region.getHeight() <= kImagePixelLimit) {
        entry.image = juce::Image(juce::Image::ARGB, region.getWidth(), region.getHeight(), true,
                                  juce::SoftwareImageType());
        entry.originX = region.getX();
        entry.originY = region.getY();
        bytes_ += static_cast<std::size_t>(region.getWidth()) * static_cast<std::size_t>(region.getHeight()) * 4;
        juce::Graphics offscreen(entry.image);
        offscreen.addTransform(juce::AffineTransform::translation(static_cast<float>(-region.getX()),
                                                                  static_cast<float>(-region.getY())));
        drawInto(offscreen);
      }
    }
  }
  if (entry.image.isValid() && x == std::floor(x) && y == std::floor(y)) {
    g.drawImageAt(entry.image, entry.originX + static_cast<int>(x), entry.originY + static_cast<int>(y));
    return;
  }
  const juce::Graphics::ScopedSaveState saved(g);
  g.addTransform(juce::AffineTransform::translation(x, y));
  drawInto(g);
}

void CellTextImages::drawTextLines(const CachedTextLayout& entry, juce::Graphics& g) {
  const CellTextLayout& layout = entry.layout;
  g.setColour(juce::Colour(layout.colour));
  for (const TextLine& line : layout.lines) {
    if (line.text.isEmpty()) continue;
    drawGlyphs(g, layout.font, std::round(line.baseline), line.glyphs);
    if (layout.underline) g.fillRect(underlineRect(layout, line));
    if (layout.strikethrough) g.fillRect(strikeRect(layout, line));
  }
}

}  // namespace brivane::render
