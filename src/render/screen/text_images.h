// Cell texts as the screen draws them: laid out once for every cell with the same request (the box's
// position left out), kept across cells and paints, and from a layout's second use drawn from a
// pre-rendered image of at most 65,536 pixels, blitted at whole pixels. What keeps a large PNG fast.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include <juce_graphics/juce_graphics.h>

#include "layout/font_cache.h"
#include "render/cell/cell_text_layout.h"

namespace brivane::render {

// A laid-out text with the glyphs that can show, kept across cells with the same request; from its second
// use also a pre-rendered image.
struct CachedTextLayout {
  CellTextLayout layout;
  juce::Image image;
  std::int32_t originX = 0;
  std::int32_t originY = 0;
  bool imaged = false;
  std::int32_t uses = 0;
};

// The request's fields but the box position, and the part of the box that shows when it is not all of it.
std::string layoutCacheKey(const CellTextRequest& request, const juce::Rectangle<float>* window = nullptr);

class CellTextImages {
 public:
  explicit CellTextImages(layout::FontCache& fonts) : fonts_(&fonts) {}

  // Draws the text of the request as far as it shows through `visible`, in the graphics' coordinates.
  void drawCellText(juce::Graphics& g, CellTextRequest request, juce::Rectangle<float> visible);

 private:
  void drawTextLines(const CachedTextLayout& entry, juce::Graphics& g);

  layout::FontCache* fonts_;
  std::unordered_map<std::string, CachedTextLayout> cache_;
  std::size_t bytes_ = 0;  // of the keys, glyphs and images held
};

}  // namespace brivane::render
