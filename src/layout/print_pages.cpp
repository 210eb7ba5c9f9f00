// Cutting a print model into bands and pages, and placing its cells on one page.
#include "layout/print_model.h"

#include <algorithm>
#include <optional>

#include "layout/print_rows.h"

namespace brivane::layout {
namespace {

// Item sizes are in pixels and the band limit is in points, so splitBands multiplies by this: a
// 20-pixel row takes 15 points at scale 1.
constexpr double kPointsPerPixel = 0.75;

// Fills bands greedily: an item joins the open band until a break precedes it or it would pass the
// limit. With limit 100, tolerance 0 and scaled sizes 40, 40, 40, the bands are {0, 2} and {2, 1}.
// The tolerance lets a sum that is over by a hair, as rounding can make it, stay in one band.
template <class SizeOf>
std::vector<PrintBand> splitBands(std::size_t count, double limit, double tolerance, double scale,
                                  const std::vector<std::size_t>& breaksBefore, SizeOf sizeOf) {
  std::vector<PrintBand> bands;
  if (count == 0) return bands;
  PrintBand band{0, 0};
  double sum = 0;
  // This iterator only moves forward, so breaksBefore must ascend; duplicates are stepped over
  // once their item has passed.
  auto nextBreak = breaksBefore.begin();
  for (std::size_t i = 0; i < count; ++i) {
    const double size = sizeOf(i) * kPointsPerPixel * scale;
    while (nextBreak != breaksBefore.end() && *nextBreak < i) ++nextBreak;
    const bool manual = nextBreak != breaksBefore.end() && *nextBreak == i;
    // The count test keeps bands from being empty. A break before item 0 does nothing, and an item
    // larger than the limit gets a band to itself: sizes 60, 150, 30 against 100 give three bands.
    if (band.count > 0 && (manual || sum + size > limit + tolerance)) {
      bands.push_back(band);
      band = PrintBand{i, 0};
      sum = 0;
    }
    ++band.count;
    sum += size;
  }
  bands.push_back(band);
  return bands;
}

// A prefix list holds the start of each item and, last, the total, so it needs at least one value.
// Positions past the end read the total, which makes a band that overruns the list stop at its
// edge.
double prefixAt(const std::vector<double>& prefix, std::uint64_t position) {
  return prefix[std::min<std::uint64_t>(position, prefix.size() - 1)];
}

// Places the cells of one run of the page's rows: `rows` [from, to) are the run's rows (and those above
// it holding anchors that reach in) at their positions in the run's list.
void placeRun(const std::vector<PageRow>& rows, std::size_t from, std::size_t to, const RunPlacement& placement,
              std::vector<PageItem>& items) {
  for (std::size_t k = from; k < to; ++k) {
    for (const PrintCell& cell : rows[k].cells) {
      // The rows may include anchors above the run, and a cell counts only if its span overlaps
      // both the run's rows and the column band.
      if (!placement.meets(cell, rows[k].position)) continue;
      PageItem& item = items.emplace_back(placement.place(cell, rows[k].position));
      // The index is into the page's whole row list, not into the run, so that items of later runs
      // still find their row.
      item.row = k;
    }
  }
}

}  // namespace

std::vector<PrintBand> splitColumnBands(std::size_t count, double limit, double tolerance,
                                        const std::vector<double>& columnWidths, double scale,
                                        const std::vector<std::size_t>& breaksBefore) {
  // Clamping here keeps the size lookup inside the list when the caller's count is larger.
  count = std::min(count, columnWidths.size());
  return splitBands(count, limit, tolerance, scale, breaksBefore, [&](std::size_t i) { return columnWidths[i]; });
}

std::vector<PrintBand> splitRowBands(std::size_t count, double limit, double tolerance,
                                     const std::vector<PrintRow>& rows, double scale,
                                     const std::vector<std::size_t>& breaksBefore) {
  count = std::min(count, rows.size());
  return splitBands(count, limit, tolerance, scale, breaksBefore, [&](std::size_t i) { return rows[i].height; });
}

RunPlacement::RunPlacement(const PageRowOrder& order, const PageRowRun& run, const std::vector<double>& columnLefts,
                           const PrintBand& columnBand)
    : order_(order), run_(run), tops_(order.topsOf(run.source)), x_(columnLefts) {
  // The tops have one entry more than the source has rows, so this is the row count and also the
  // last valid index into tops_.
  total_ = tops_.size() - 1;
  first_ = std::min<std::uint64_t>(run.first, total_);
  end_ = std::min(total_, first_ + run.count);
  bandFirst_ = columnBand.first;
  bandEnd_ = columnBand.first + columnBand.count;
  left_ = columnBand.first < x_.size() ? x_[columnBand.first] : 0.0;
  bandWidth_ = prefixAt(x_, bandEnd_) - left_;
  top_ = run.y;
  // The run ends where its last row does. With tops 0, 20, 40, 60, 80, a run of rows [2, 4) at y
  // 30 has its bottom at 30 + (80 - 40) = 70.
  bottom_ = run.y + (tops_[end_] - tops_[first_]);
}

// Both tests compare half-open ranges. A cell at row 1 spanning 3 rows meets a run that starts at
// row 3, as 1 + 3 > 3; spanning 2 rows it ends just above and does not. Spans below 1 count as 1.
bool RunPlacement::meets(const PrintCell& cell, std::uint64_t r) const {
  const std::uint64_t rowSpan = static_cast<std::uint64_t>(std::max(1, cell.rowSpan));
  const std::uint64_t colSpan = static_cast<std::uint64_t>(std::max(1, cell.colSpan));
  return r < end_ && r + rowSpan > first_ && cell.position + colSpan > bandFirst_ && cell.position < bandEnd_;
}

PageItem RunPlacement::place(const PrintCell& cell, std::uint64_t r) const {
  const std::uint64_t rowSpan = static_cast<std::uint64_t>(std::max(1, cell.rowSpan));
  const std::uint64_t colSpan = static_cast<std::uint64_t>(std::max(1, cell.colSpan));
  const std::uint64_t columnCount = x_.size() - 1;
  // An anchor above the run gets a top above the run's own y: with tops 0, 20, 40 and a run
  // starting at row 2 on y 0, row 1 lies at -20.
  const double rowTop = run_.y + (tops_[std::min(r, total_)] - tops_[first_]);
  PageItem item;
  // The item refers to the cell where it is stored, so the rows must already be in their final
  // place.
  item.cell = &cell;
  item.title = order_.isTitle(run_.source, r);
  item.x = prefixAt(x_, cell.position) - left_ - cell.leadWidth;
  // The whole span is measured, even past the band's right edge, so that the box keeps its full
  // size and only the clip values below cut it.
  item.width = x_[std::min(columnCount, cell.position + colSpan)] - prefixAt(x_, cell.position) + cell.leadWidth +
               cell.trailWidth;
  item.y = rowTop - cell.leadHeight;
  item.height = tops_[std::min(total_, r + rowSpan)] - tops_[std::min(r, total_)] + cell.leadHeight + cell.trailHeight;
  // The clip is the box cut to the band and to the run. A box at x -30 and 100 wide in a band 50
  // wide gives clipX 0 and clipWidth min(50, 70) - 0 = 50. Cutting at the run's top and bottom
  // keeps a merge from printing over the rows of a neighbouring run.
  item.clipX = std::max(0.0, item.x);
  item.clipY = std::max(top_, item.y);
  item.clipWidth = std::min(bandWidth_, item.x + item.width) - item.clipX;
  item.clipHeight = std::min(bottom_, item.y + item.height) - item.clipY;
  return item;
}

std::vector<PrintPage> PrintModel::pages() const {
  std::vector<PrintPage> list;
  if (!hasArea) return list;
  list.reserve(pageSlots.size());
  std::int32_t number = 0;
  // Pages are numbered from 1 in slot order.
  for (const PageSlot& slot : pageSlots) list.push_back(pageAt(slot, ++number));
  return list;
}

// The slot's band indexes are used unchecked, so they must be valid for rowBands and columnBands.
PrintPage PrintModel::pageAt(PageSlot slot, std::int32_t number) const {
  PrintPage page;
  page.number = number;
  page.columnBandIndex = slot.columnBand;
  page.rowBandIndex = slot.rowBand;
  page.rowBand = rowBands[slot.rowBand];
  page.columnBand = columnBands[slot.columnBand];
  page.width = prefixAt(columnLefts, page.columnBand.first + page.columnBand.count) -
               prefixAt(columnLefts, page.columnBand.first);
  page.titleHeight = titleTops.empty() ? 0.0 : titleTops.back();
  page.bodyHeight = prefixAt(bodyTops, page.rowBand.first + page.rowBand.count) - prefixAt(bodyTops, page.rowBand.first);
  // With the title place at body row 5, a band of rows [0, 3) ends before it and drops the titles,
  // a band [3, 7) prints 2 lead rows above them, and a band starting at 5 or later keeps them at
  // its top.
  if (titlePlace && *titlePlace > page.rowBand.first) {
    if (*titlePlace <= page.rowBand.first + page.rowBand.count) {
      page.leadRows = *titlePlace - page.rowBand.first;
      page.leadHeight = prefixAt(bodyTops, *titlePlace) - prefixAt(bodyTops, page.rowBand.first);
    } else {
      page.titleHeight = 0;
    }
  }
  return page;
}

std::optional<std::uint32_t> PrintModel::titlePlaceBand() const {
  // Title rows beyond the area's last row were left out when the model was built.
  if (!titlePlace || titleRows.empty() || titleRows.back().row < area.r1 || rowBands.empty()) return std::nullopt;
  // A place exactly on the boundary between two bands belongs to the earlier one, matching the
  // inclusive test in pageAt.
  const auto band = std::ranges::find_if(rowBands, [&](const PrintBand& b) { return b.first + b.count >= *titlePlace; });
  // When no band reaches the place, the last band takes it.
  return static_cast<std::uint32_t>(band == rowBands.end() ? rowBands.size() - 1 : band - rowBands.begin());
}

// Body rows leave the title rows out, so this gives the title pixels that a sheet position has
// passed. With areaTop 0, a 20-pixel body row and then a 20-pixel title row, y 30 yields 10 and y
// 60 yields 20.
double PrintModel::titlePixelsAbove(double sheetY) const {
  double above = 0;
  for (const PrintRow& title : titleRows) {
    if (title.row < area.r1 || title.row > area.r2) continue;
    const auto place = std::ranges::lower_bound(bodyRows, title.row, {}, &PrintRow::row) - bodyRows.begin();
    // The title's top on the sheet is the body rows before it plus the titles already counted,
    // which is why `above` is added and titleRows must ascend.
    const double top = areaTop + prefixAt(bodyTops, static_cast<std::uint64_t>(place)) + above;
    if (!(sheetY > top)) break;
    above += std::min(title.height, sheetY - top);
  }
  return above;
}

// Turns a sheet y into a y on the page. With areaTop 0, a 20-pixel title at the top and a band
// whose body rows start at 60, sheet y 80 becomes 80 - (60 + 20) + 20 = 20, right below the
// repeated title.
double PrintModel::pageY(const PrintPage& page, double sheetY) const {
  const double firstTop = areaTop + prefixAt(bodyTops, page.rowBand.first);
  // A page that keeps the title rows in place prints its rows as the sheet lays them out.
  if (page.leadRows > 0) return sheetY - firstTop;
  return sheetY - (firstTop + titlePixelsAbove(sheetY)) + page.titleHeight;
}

std::size_t PrintModel::shownTitleRows() const {
  // Title rows that start below the printable height never show: a title span of thousands of rows makes
  // no page build them all.
  if (titleTops.empty()) return 0;
  const double printablePixels = printableHeight / (kPointsPerPixel * (scale > 0 ? scale : 1));
  // Leaving out the final total, this counts the rows whose top is less than the printable height.
  // Tops 0, 20, 40, 60 with 40 printable pixels give 2, as a row starting exactly at the limit is
  // not shown.
  return static_cast<std::size_t>(
      std::lower_bound(titleTops.begin(), titleTops.end() - 1, printablePixels) - titleTops.begin());
}

bool PrintModel::titlesInPlace(const PrintBand& rowBand) const {
  const std::uint64_t end = std::min<std::uint64_t>(rowBand.first + rowBand.count, bodyRows.size());
  const std::uint64_t first = std::min<std::uint64_t>(rowBand.first, end);
  // Both ends count, so for body rows [3, 7) the places 3 and 7 are in the band.
  return inPlaceGroup && titlePlace && *titlePlace >= first && *titlePlace <= end;
}

PageContent PrintModel::pageContent(const PrintPage& page) const {
  PageContent content;
  if (!hasArea || !cellContext || !positions) return content;
  const std::size_t colFirst = page.columnBand.first;
  const std::size_t colEnd = colFirst + page.columnBand.count;
  const PageRowOrder order(*this, page);
  // The work goes in three passes: build the blocks of every run, move their rows into one list,
  // then place the cells.
  std::vector<std::vector<BlockRow>> blocks;
  std::size_t count = 0;
  for (const PageRowRun& run : order.runs()) {
    blocks.push_back(order.groupOf(run.source)
                         .block(*cellContext, *positions, order.rowsOf(run.source), columns, run.first, run.first + run.count,
                                colFirst, colEnd));
    count += blocks.back().size();
  }
  // Every row is in place before the first item points into it.
  content.rows.reserve(count);
  // Holds one entry more than there are runs, so run k owns rows [starts[k], starts[k + 1]), an
  // empty range when its block has no rows.
  std::vector<std::size_t> starts;
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    starts.push_back(content.rows.size());
    const std::vector<PrintRow>& list = order.rowsOf(order.runs()[k].source);
    for (BlockRow& row : blocks[k]) {
      content.rows.push_back(
          PageRow{list[row.position].row, list[row.position].height, std::move(row.cells), k, row.position});
    }
  }
  starts.push_back(content.rows.size());
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    const RunPlacement placement(order, order.runs()[k], columnLefts, page.columnBand);
    placeRun(content.rows, starts[k], starts[k + 1], placement, content.items);
  }
  return content;
}

}  // namespace brivane::layout
