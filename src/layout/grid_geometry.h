// The on-screen geometry of one sheet as the grid painter draws it: column and row sizes, merged ranges,
// the viewport, zoom, frozen rows and columns, the scroll position, the heading bands and the up to four
// panes that frozen rows and columns cut the viewport into. Sheet units are pixels at zoom 1; viewport,
// band and pane rectangles are device pixels (sheet units x zoom).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "layout/axis_metrics.h"
#include "model/a1.h"

namespace brivane::model {
class Sheet;
}

namespace brivane::layout {

inline constexpr double kRowHeaderWidth = 46;     // at zoom 1
inline constexpr double kColumnHeaderHeight = 21;  // at zoom 1

struct GridHeaderBands {
  double rowHeaderWidth = 0;
  double columnHeaderHeight = 0;
  double bodyWidth = 0;
  double bodyHeight = 0;
};

// One rectangle of the viewport, relative to its top-left corner, and the rows and columns it shows.
struct Pane {
  enum Id : std::int32_t { Body = 0, FrozenRows = 1, FrozenColumns = 2, Corner = 3 };
  std::int32_t id = Body;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  std::int32_t firstRow = 1;
  std::int32_t lastRow = 1;
  std::int32_t firstCol = 1;
  std::int32_t lastCol = 1;
};

// A sheet's column widths and row heights as every output draws and prints them: a size stored as 0 or
// as no finite number stands for the sheet's default, a negative one is 0, hidden ones are 0; the
// default is 64 pixels wide and 20 high unless the sheet gives a finite size above 0. Columns are keyed
// by letters or by number, rows by number.
AxisMetrics columnAxisOf(const model::Sheet& sheet);
AxisMetrics rowAxisOf(const model::Sheet& sheet);

class GridGeometry {
 public:
  GridGeometry();

  // Sizes, hidden rows and columns, merges, frozen panes and zoom from the sheet; the scroll is only clamped.
  void loadSheet(const model::Sheet& sheet);
  void setViewportSize(double width, double height);
  void setZoom(double zoom);
  void setFrozen(std::int32_t rows, std::int32_t columns);
  void setScroll(double x, double y);

  GridHeaderBands headerBands() const;
  double frozenRowsExtent();
  double frozenColsExtent();
  std::optional<Pane> paneRect(std::int32_t id, std::int32_t margin);
  std::vector<Pane> panes(std::int32_t margin);
  // The first merge holding the cell, ordered; else the cell itself.
  core::Range mergeAt(std::int32_t row, std::int32_t column) const;

  AxisMetrics columns{core::kMaxColumns, 64};
  AxisMetrics rows{core::kMaxRows, 20};
  std::vector<core::Range> merges;
  double viewportWidth = 0;
  double viewportHeight = 0;
  double zoom = 1;
  std::int32_t frozenRows = 0;
  std::int32_t frozenCols = 0;
  double scrollX = 0;
  double scrollY = 0;

 private:
  void clampScroll();
};

}  // namespace brivane::layout
