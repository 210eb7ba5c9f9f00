// The cell pass's canvas on a juce::Graphics, as the grid looks on screen: fills and decorations in whole
// pixels, borders centred on the grid lines and scaled by the zoom, texts through the cache of laid-out
// texts and their images. It draws everything the pass decides.
#pragma once

#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "render/cell/cell_canvas.h"
#include "render/cell/cell_grid.h"
#include "render/screen/text_images.h"

namespace brivane::render {

class GraphicsCellCanvas final : public CellCanvas {
 public:
  // `window` is the pane's clip, which the graphics are already cut to; `collected`, when given, receives
  // every text drawn.
  GraphicsCellCanvas(juce::Graphics& g, const CellGrid& grid, CellTextImages& texts, juce::Rectangle<float> window,
                     std::vector<std::string>* collected)
      : g_(g), grid_(grid), texts_(texts), window_(window), collected_(collected) {}

  bool drawsDecorations() const override { return true; }
  std::uint32_t defaultTextColour() const override;

  // The pane is clipped once: a cell's ground needs no clip of its own.
  void beginGround(juce::Rectangle<float>) override {}
  void endGround() override {}
  void fillRect(juce::Rectangle<float> r, std::uint32_t colour) override;
  void hideInnerGridLines(juce::Rectangle<float> box) override;
  void drawCellGridLines(juce::Rectangle<float>) override {}  // painted for the whole pane beneath the cells
  void drawDecoration(juce::Rectangle<float> box, const CfDecoration& decoration) override;
  void drawBorder(const BorderSegment& segment, std::size_t owner) override;
  void endBorders() override {}
  void drawText(CellTextRequest request, juce::Rectangle<float> visible) override;

 private:
  juce::Graphics& g_;
  const CellGrid& grid_;
  CellTextImages& texts_;
  juce::Rectangle<float> window_;
  std::vector<std::string>* collected_;
};

}  // namespace brivane::render
