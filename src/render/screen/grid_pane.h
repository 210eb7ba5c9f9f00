// One pane of the grid as the painter's passes see it: the whole-pixel edges of its rows and columns at
// its scroll, its clip, the rows and columns that show and the merged ranges that meet it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "layout/grid_geometry.h"
#include "model/a1.h"

namespace brivane::model {
class Sheet;
}

namespace brivane::render {

// Whole-pixel edges of rows and columns for one pane's scroll.
struct GridPixels {
  layout::GridGeometry* geometry = nullptr;
  double zoom = 1;
  double scrollX = 0;
  double scrollY = 0;

  std::int32_t columnX(std::int32_t c) const;
  std::int32_t columnRight(std::int32_t c) const;
  std::int32_t rowY(std::int32_t r) const;
  std::int32_t rowBottom(std::int32_t r) const;
  juce::Rectangle<int> rangeRect(const core::Range& range) const;
};

struct GridPane : GridPixels {
  const model::Sheet* sheet = nullptr;
  layout::Pane pane;
  juce::Rectangle<float> clip;     // the pane's rectangle grown to whole pixels
  std::vector<core::Range> merged;  // normalized, in the geometry's order
  std::vector<std::int32_t> rows;   // ascending, those of a height above 0
  std::vector<std::int32_t> cols;
  // Per entry of `rows`, the positions in `merged` of the ranges holding that row, in list order, so that
  // a sheet with thousands of merges is not searched whole for every cell.
  std::vector<std::vector<std::uint32_t>> mergesOfRow;

  // The first merged range that holds the column in rows[rowIndex], or null.
  const core::Range* mergeCovering(std::size_t rowIndex, std::int32_t column) const;
};

// The range normalized and cut to the sheet's rows and columns.
core::Range clampedRange(const core::Range& range);

// The nearest whole pixel: positions from the sizes of files can be anything, and are kept where int
// arithmetic is safe.
std::int32_t roundedPixel(double x);

// The pane at the geometry's zoom and scroll; none when its whole-pixel rectangle is empty.
std::optional<GridPane> gridPaneOf(const model::Sheet& sheet, layout::GridGeometry& geometry, const layout::Pane& pane);

}  // namespace brivane::render
