// Grid geometry: heading bands, panes and the sheet's sizes as the grid sees them.
#include "layout/grid_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/sheet.h"

namespace brivane::layout {
namespace {

TEST(GridGeometry, ViewportWithoutFrozenPanes) {
  GridGeometry geometry;
  geometry.setViewportSize(800, 600);
  // At zoom 1 the headings take 46 pixels on the left and 21 at the top, and the body gets the
  // rest: 800 - 46 = 754 and 600 - 21 = 579.
  const GridHeaderBands bands = geometry.headerBands();
  EXPECT_EQ(bands.rowHeaderWidth, 46);
  EXPECT_EQ(bands.columnHeaderHeight, 21);
  EXPECT_EQ(bands.bodyWidth, 754);
  EXPECT_EQ(bands.bodyHeight, 579);
  const std::vector<Pane> panes = geometry.panes(0);
  ASSERT_EQ(panes.size(), 1u);
  EXPECT_EQ(panes[0].id, Pane::Body);
  EXPECT_EQ(panes[0].x, 46);
  EXPECT_EQ(panes[0].y, 21);
  EXPECT_EQ(panes[0].width, 754);
  EXPECT_EQ(panes[0].height, 579);
  EXPECT_EQ(panes[0].firstRow, 1);
  // The last row and column count even when only part of them shows: 579 / 20 = 28.95 gives row
  // 29, and 754 / 64 = 11.8 gives column 12.
  EXPECT_EQ(panes[0].lastRow, 29);
  EXPECT_EQ(panes[0].firstCol, 1);
  EXPECT_EQ(panes[0].lastCol, 12);

  geometry.setViewportSize(30, 600);  // narrower than the row headings
  EXPECT_TRUE(geometry.panes(0).empty());
}

TEST(GridGeometry, Zoom) {
  GridGeometry geometry;
  geometry.setViewportSize(800, 600);
  geometry.setZoom(2);
  EXPECT_EQ(geometry.headerBands().rowHeaderWidth, 92);
  EXPECT_EQ(geometry.headerBands().columnHeaderHeight, 42);
  // Zoom is kept between 0.1 and 4. Zero is not raised to the lower limit but means the normal
  // zoom of 1, while infinity stops at the upper limit.
  geometry.setZoom(0.05);
  EXPECT_EQ(geometry.zoom, 0.1);
  geometry.setZoom(0);
  EXPECT_EQ(geometry.zoom, 1);
  geometry.setZoom(std::numeric_limits<double>::infinity());
  EXPECT_EQ(geometry.zoom, 4);
}

TEST(GridGeometry, FrozenPanes) {
  GridGeometry geometry;
  geometry.setViewportSize(800, 600);
  geometry.setFrozen(2, 1);
  geometry.setScroll(0, 0);
  const std::vector<Pane> panes = geometry.panes(0);
  ASSERT_EQ(panes.size(), 4u);
  EXPECT_EQ(panes[0].id, Pane::Body);
  EXPECT_EQ(panes[1].id, Pane::FrozenRows);
  EXPECT_EQ(panes[2].id, Pane::FrozenColumns);
  EXPECT_EQ(panes[3].id, Pane::Corner);
  EXPECT_EQ(panes[0].firstRow, 3);
  EXPECT_EQ(panes[0].firstCol, 2);
  // The body starts after the headings and the frozen part: one column of 64 pixels and two rows
  // of 20.
  EXPECT_EQ(panes[0].x, 46 + 64);
  EXPECT_EQ(panes[0].y, 21 + 40);
  EXPECT_EQ(panes[3].lastRow, 2);
  EXPECT_EQ(panes[3].lastCol, 1);

  // At most 1048575 rows can be frozen, one less than the sheet has, so that a row is left to
  // scroll; a negative count becomes 0.
  geometry.setFrozen(2000000, -3);
  EXPECT_EQ(geometry.frozenRows, 1048575);
  EXPECT_EQ(geometry.frozenCols, 0);
}

TEST(GridGeometry, ScrollIsClamped) {
  GridGeometry geometry;
  geometry.setViewportSize(800, 600);
  geometry.setScroll(1e12, -5);
  // The scroll stops where the last column meets the right edge: 1048576 pixels of columns less
  // the 754 visible ones. NaN is replaced by 0 for its own axis only.
  EXPECT_EQ(geometry.scrollX, 16384.0 * 64 - 754);
  EXPECT_EQ(geometry.scrollY, 0);
  geometry.setScroll(std::nan(""), 40);
  EXPECT_EQ(geometry.scrollX, 0);
  EXPECT_EQ(geometry.scrollY, 40);
}

TEST(GridGeometry, SheetSizesAndMerges) {
  model::Sheet sheet;
  sheet.colWidths["27"] = 10;
  sheet.colWidths["AA"] = 30;  // the same column; the later key in key order wins
  sheet.colWidths["XFE"] = 99;       // beyond the last column
  sheet.colWidths["1234567"] = 99;   // seven digits
  sheet.colWidths["C"] = 0;          // 0 is the default
  sheet.rowHeights["2"] = 45;
  sheet.rowHeights["x"] = 45;
  // Only column 2 exists; 0 and 20000 lie outside 1 to 16384 and must not change the total width
  // below.
  sheet.hiddenCols = {2, 0, 20000};
  sheet.defaultRowHeight = -4;  // not a size: 20
  sheet.merged = {"C3:A1"};
  sheet.freeze = {3, 0};
  sheet.zoom = 9;

  GridGeometry geometry;
  geometry.loadSheet(sheet);
  EXPECT_EQ(geometry.columns.sizeOf(27), 30);
  EXPECT_EQ(geometry.columns.sizeOf(3), 64);
  EXPECT_EQ(geometry.columns.sizeOf(2), 0);
  // The hidden column 2 takes away its 64 pixels and column 27, at 30 instead of 64, another 34.
  EXPECT_EQ(geometry.columns.totalSize(), 16384.0 * 64 - 64 - 34);
  EXPECT_EQ(geometry.rows.sizeOf(2), 45);
  EXPECT_EQ(geometry.rows.sizeOf(3), 20);
  EXPECT_EQ(geometry.frozenRows, 3);
  EXPECT_EQ(geometry.zoom, 4);
  EXPECT_EQ(geometry.mergeAt(2, 2), (core::Range{1, 1, 3, 3}));
  // A cell outside every merge gets a range of just itself, so callers need no special case.
  EXPECT_EQ(geometry.mergeAt(4, 2), (core::Range{4, 2, 4, 2}));

  geometry.merges = {core::Range{3, 3, 1, 1}};  // corners stored in either order
  EXPECT_EQ(geometry.mergeAt(2, 2), (core::Range{1, 1, 3, 3}));
}

}  // namespace
}  // namespace brivane::layout
