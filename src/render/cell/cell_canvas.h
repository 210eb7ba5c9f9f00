// What a cell pass draws on: the few operations its decisions need, and what the output leaves out.
// The screen implements it on a juce::Graphics, print on its page surface. Pixels of the canvas, y down;
// colours are ARGB.
#pragma once

#include <cstddef>
#include <cstdint>

#include <juce_graphics/juce_graphics.h>

#include "render/cell/cell_borders.h"
#include "render/cell/cell_decorations.h"
#include "render/cell/cell_text_layout.h"

namespace brivane::render {

class CellCanvas {
 public:
  virtual ~CellCanvas() = default;

  // Without decorations, the data bars, icons and outlines of conditional formats are left out (their
  // fills are not).
  virtual bool drawsDecorations() const = 0;
  virtual std::uint32_t defaultTextColour() const = 0;

  // A placed cell's ground (fill, grid lines, decorations) is drawn between these two, within `clip`.
  virtual void beginGround(juce::Rectangle<float> clip) = 0;
  virtual void endGround() = 0;
  virtual void fillRect(juce::Rectangle<float> r, std::uint32_t colour) = 0;
  // A merged range without a fill of its own hides the grid lines inside it where they lie beneath the
  // cells; outputs that draw them cell by cell have none there.
  virtual void hideInnerGridLines(juce::Rectangle<float> box) = 0;
  // The grid lines round one placed cell, for outputs that draw them cell by cell.
  virtual void drawCellGridLines(juce::Rectangle<float> box) = 0;
  // The decoration's outline, data bar and icon; asked only when the canvas draws decorations.
  virtual void drawDecoration(juce::Rectangle<float> box, const CfDecoration& decoration) = 0;

  // One stretch of a grid line with the side that won it, a side of the grid's cells[owner]; stretches
  // come horizontal lines first, each line cell by cell, and endBorders follows the last.
  virtual void drawBorder(const BorderSegment& segment, std::size_t owner) = 0;
  virtual void endBorders() = 0;

  // A cell's text as far as it shows through `visible`.
  virtual void drawText(CellTextRequest request, juce::Rectangle<float> visible) = 0;
};

}  // namespace brivane::render
