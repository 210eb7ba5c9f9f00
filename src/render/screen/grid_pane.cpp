// A pane's whole-pixel edges and what shows in it.
#include "render/screen/grid_pane.h"

#include <algorithm>
#include <cmath>

#include "model/sheet.h"

namespace brivane::render {

// Converts sheet ranges into whole pixels for one pane and gathers what that pane shows. Each edge
// is rounded on its own and sizes are differences of rounded edges, so neighbouring cells neither
// overlap nor leave a gap. The pane record is built first, with its visible rows and columns and a
// merge index by row, and merge lookups then read that index.
core::Range clampedRange(const core::Range& range) {
  core::Range r = range.normalized();
  r.r1 = std::max(r.r1, 1);
  r.c1 = std::max(r.c1, 1);
  r.r2 = std::min(r.r2, core::kMaxRows);
  r.c2 = std::min(r.c2, core::kMaxColumns);
  return r;
}

// The clamp comes before the cast because converting a double outside the integer's range is
// undefined; NaN would pass through the clamp, so it becomes 0 first.
std::int32_t roundedPixel(double x) {
  constexpr double kLimit = 1 << 30;
  if (std::isnan(x)) return 0;
  return static_cast<std::int32_t>(std::round(std::clamp(x, -kLimit, kLimit)));
}

// Scroll is in unzoomed units and is taken off before scaling. With a 46 unit header, offset 128,
// scroll 28 and zoom 1.5 the edge is 69 + 150 = 219.
std::int32_t GridPixels::columnX(std::int32_t c) const {
  return roundedPixel(layout::kRowHeaderWidth * zoom + (geometry->columns.offsetOf(c) - scrollX) * zoom);
}

std::int32_t GridPixels::columnRight(std::int32_t c) const {
  return roundedPixel(layout::kRowHeaderWidth * zoom + (geometry->columns.endOf(c) - scrollX) * zoom);
}

std::int32_t GridPixels::rowY(std::int32_t r) const {
  return roundedPixel(layout::kColumnHeaderHeight * zoom + (geometry->rows.offsetOf(r) - scrollY) * zoom);
}

std::int32_t GridPixels::rowBottom(std::int32_t r) const {
  return roundedPixel(layout::kColumnHeaderHeight * zoom + (geometry->rows.endOf(r) - scrollY) * zoom);
}

juce::Rectangle<int> GridPixels::rangeRect(const core::Range& range) const {
  const core::Range r = clampedRange(range);
  const std::int32_t x = columnX(r.c1);
  const std::int32_t y = rowY(r.r1);
  return {x, y, columnRight(r.c2) - x, rowBottom(r.r2) - y};
}

// Takes an index into the visible rows, not a sheet row number. The pointer leads into this pane's
// own list and is valid only while that list lives unchanged.
const core::Range* GridPane::mergeCovering(std::size_t rowIndex, std::int32_t column) const {
  for (const std::uint32_t k : mergesOfRow[rowIndex]) {
    if (column >= merged[k].c1 && column <= merged[k].c2) return &merged[k];
  }
  return nullptr;
}

std::optional<GridPane> gridPaneOf(const model::Sheet& sheet, layout::GridGeometry& geometry, const layout::Pane& pane) {
  const bool scrollsColumns = pane.id == layout::Pane::Body || pane.id == layout::Pane::FrozenRows;
  const bool scrollsRows = pane.id == layout::Pane::Body || pane.id == layout::Pane::FrozenColumns;
  // Widens the pane outward to whole pixels: x 57.5 with width 100.2 becomes 57 to 158, a width of
  // 101.
  const double left = std::floor(pane.x);
  const double top = std::floor(pane.y);
  const double width = std::ceil(pane.x + pane.width) - left;
  const double height = std::ceil(pane.y + pane.height) - top;
  if (!(width > 0) || !(height > 0)) return std::nullopt;
  GridPane view;
  view.geometry = &geometry;
  view.zoom = geometry.zoom;
  view.scrollX = scrollsColumns ? geometry.scrollX : 0;
  view.scrollY = scrollsRows ? geometry.scrollY : 0;
  view.sheet = &sheet;
  view.pane = pane;
  view.clip = juce::Rectangle<float>(static_cast<float>(left), static_cast<float>(top), static_cast<float>(width),
                                     static_cast<float>(height));
  for (const core::Range& merge : geometry.merges) {
    const core::Range m = merge.normalized();
    // Any overlap is enough, so a merge that starts outside the pane is kept with its full extent.
    if (m.r2 >= pane.firstRow && m.r1 <= pane.lastRow && m.c2 >= pane.firstCol && m.c1 <= pane.lastCol) {
      view.merged.push_back(m);
    }
  }
  for (std::int32_t r = pane.firstRow; r <= pane.lastRow; ++r) {
    if (geometry.rows.sizeOf(r) > 0) view.rows.push_back(r);
  }
  for (std::int32_t c = pane.firstCol; c <= pane.lastCol; ++c) {
    if (geometry.columns.sizeOf(c) > 0) view.cols.push_back(c);
  }
  view.mergesOfRow.resize(view.rows.size());
  for (std::size_t k = 0; k < view.merged.size(); ++k) {
    const core::Range& m = view.merged[k];
    // The visible rows are in ascending order, which the binary searches need. With rows 1, 2, 5,
    // 6 visible, a merge over rows 2 to 5 is entered at indexes 1 and 2; a merge whose rows are
    // all hidden is entered nowhere.
    const auto first = std::lower_bound(view.rows.begin(), view.rows.end(), m.r1);
    const auto last = std::upper_bound(first, view.rows.end(), m.r2);
    for (auto at = first; at != last; ++at) {
      view.mergesOfRow[static_cast<std::size_t>(at - view.rows.begin())].push_back(static_cast<std::uint32_t>(k));
    }
  }
  return view;
}

}  // namespace brivane::render
