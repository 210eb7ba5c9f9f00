// Cutting a print model into bands and pages, and placing its cells on one page.
#include "layout/print_model.h"

#include <algorithm>
#include <optional>

#include "layout/print_rows.h"

namespace brivane::layout {
namespace {

constexpr double kPointsPerPixel = 0.75;

template <class SizeOf>
std::vector<PrintBand> splitBands(std::size_t count, double limit, double tolerance, double scale,
                                  const std::vector<std::size_t>& breaksBefore, SizeOf sizeOf) {
  std::vector<PrintBand> bands;
  if (count == 0) return bands;
  PrintBand band{0, 0};
  double sum = 0;
  auto nextBreak = breaksBefore.begin();
  for (std::size_t i = 0; i < count; ++i) {
    const double size = sizeOf(i) * kPointsPerPixel * scale;
    while (nextBreak != breaksBefore.end() && *nextBreak < i) ++nextBreak;
    const bool manual = nextBreak != breaksBefore.end() && *nextBreak == i;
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

// Sums of widths before each position; one more entry than items.
std::vector<double> prefixSums(const std::vector<double>& sizes) {
  std::vector<double> prefix(sizes.size() + 1, 0.0);
  for (std::size_t i = 0; i < sizes.size(); ++i) prefix[i + 1] = prefix[i] + sizes[i];
  return prefix;
}

double prefixAt(const std::vector<double>& prefix, std::uint64_t position) {
  return prefix[std::min<std::uint64_t>(position, prefix.size() - 1)];
}

// Places the cells of one row group's block, rows[fromRow..] at the group positions given: `tops` are
// the group's row tops, and the group's rows [first, first + count) start at y0. Cells of rows past them,
// or anchored above `walkFrom`, are not placed.
void placeBlock(const std::vector<PageRow>& rows, std::size_t fromRow, const std::vector<std::size_t>& positions,
                const std::vector<double>& tops, std::uint64_t first, std::uint64_t count, double y0, bool title,
                const std::vector<double>& x, const PrintBand& columnBand, std::vector<PageItem>& items,
                std::uint64_t walkFrom = 0) {
  const std::uint64_t total = tops.size() - 1;
  first = std::min(first, total);
  const std::uint64_t end = std::min(total, first + count);
  const double left = columnBand.first < x.size() ? x[columnBand.first] : 0.0;
  const double bandWidth = prefixAt(x, columnBand.first + columnBand.count) - left;
  const std::uint64_t bandEnd = columnBand.first + columnBand.count;
  const std::uint64_t columnCount = x.size() - 1;
  const double top = y0;
  const double bottom = y0 + (tops[end] - tops[first]);

  for (std::size_t k = fromRow; k < fromRow + positions.size(); ++k) {
    const std::uint64_t r = positions[k - fromRow];
    if (r >= end || r < walkFrom) continue;
    const double rowTop = y0 + (tops[r] - tops[first]);
    for (const PrintCell& cell : rows[k].cells) {
      const std::uint64_t rowSpan = static_cast<std::uint64_t>(std::max(1, cell.rowSpan));
      const std::uint64_t colSpan = static_cast<std::uint64_t>(std::max(1, cell.colSpan));
      if (r + rowSpan <= first) continue;
      if (cell.position + colSpan <= columnBand.first || cell.position >= bandEnd) continue;
      PageItem item;
      item.cell = &cell;
      item.row = k;
      item.title = title;
      item.x = prefixAt(x, cell.position) - left - cell.leadWidth;
      item.width = x[std::min(columnCount, cell.position + colSpan)] - prefixAt(x, cell.position) + cell.leadWidth;
      item.y = rowTop - cell.leadHeight;
      item.height = tops[std::min(total, r + rowSpan)] - tops[r] + cell.leadHeight;
      item.clipX = std::max(0.0, item.x);
      item.clipY = std::max(top, item.y);
      item.clipWidth = std::min(bandWidth, item.x + item.width) - item.clipX;
      item.clipHeight = std::min(bottom, item.y + item.height) - item.clipY;
      items.push_back(item);
    }
  }
}

}  // namespace

std::vector<PrintBand> splitColumnBands(std::size_t count, double limit, double tolerance,
                                        const std::vector<double>& columnWidths, double scale,
                                        const std::vector<std::size_t>& breaksBefore) {
  count = std::min(count, columnWidths.size());
  return splitBands(count, limit, tolerance, scale, breaksBefore, [&](std::size_t i) { return columnWidths[i]; });
}

std::vector<PrintBand> splitRowBands(std::size_t count, double limit, double tolerance,
                                     const std::vector<PrintRow>& rows, double scale,
                                     const std::vector<std::size_t>& breaksBefore) {
  count = std::min(count, rows.size());
  return splitBands(count, limit, tolerance, scale, breaksBefore, [&](std::size_t i) { return rows[i].height; });
}

std::vector<PrintPage> PrintModel::pages() const {
  std::vector<PrintPage> list;
  if (!hasArea) return list;
  const std::vector<double> x = prefixSums(columnWidths);
  const double titlePixels = titleTops.empty() ? 0.0 : titleTops.back();
  // Where the title rows fall among the body rows, when they lie within the area's rows.
  std::optional<std::uint64_t> titlePlace;
  if (!titleRows.empty() && titleRows.front().row <= area.r2) {
    titlePlace = static_cast<std::uint64_t>(
        std::ranges::lower_bound(bodyRows, titleRows.front().row, {}, &PrintRow::row) - bodyRows.begin());
  }
  list.reserve(pageSlots.size());
  std::int32_t number = 0;
  for (const PageSlot& slot : pageSlots) {
    PrintPage page;
    page.number = ++number;
    page.columnBandIndex = slot.columnBand;
    page.rowBandIndex = slot.rowBand;
    page.rowBand = rowBands[slot.rowBand];
    page.columnBand = columnBands[slot.columnBand];
    page.width = prefixAt(x, page.columnBand.first + page.columnBand.count) - prefixAt(x, page.columnBand.first);
    page.titleHeight = titlePixels;
    page.bodyHeight = prefixAt(bodyTops, page.rowBand.first + page.rowBand.count) - prefixAt(bodyTops, page.rowBand.first);
    if (titlePlace && *titlePlace > page.rowBand.first) {
      if (*titlePlace <= page.rowBand.first + page.rowBand.count) {
        page.leadRows = *titlePlace - page.rowBand.first;
        page.leadHeight = prefixAt(bodyTops, *titlePlace) - prefixAt(bodyTops, page.rowBand.first);
      } else {
        page.titleHeight = 0;
      }
    }
    list.push_back(page);
  }
  return list;
}

double PrintModel::titlePixelsAbove(double sheetY) const {
  double above = 0;
  for (const PrintRow& title : titleRows) {
    if (title.row < area.r1 || title.row > area.r2) continue;
    const auto place = std::ranges::lower_bound(bodyRows, title.row, {}, &PrintRow::row) - bodyRows.begin();
    const double top = areaTop + prefixAt(bodyTops, static_cast<std::uint64_t>(place)) + above;
    if (!(sheetY > top)) break;
    above += std::min(title.height, sheetY - top);
  }
  return above;
}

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
  return static_cast<std::size_t>(
      std::lower_bound(titleTops.begin(), titleTops.end() - 1, printablePixels) - titleTops.begin());
}

PageContent PrintModel::pageContent(const PrintPage& page) const {
  PageContent content;
  if (!hasArea || !cellContext) return content;
  const std::vector<double> x = prefixSums(columnWidths);
  const std::size_t colFirst = page.columnBand.first;
  const std::size_t colEnd = colFirst + page.columnBand.count;
  const std::size_t titleCount = page.titleHeight > 0 ? shownTitleRows() : 0;
  std::vector<BlockRow> titles = titleGroup->block(*cellContext, titleRows, columns, 0, titleCount, colFirst, colEnd);
  std::vector<BlockRow> bodies = bodyGroup->block(*cellContext, bodyRows, columns, page.rowBand.first,
                                                        page.rowBand.first + page.rowBand.count, colFirst, colEnd);
  // Every row is in place before the first item points into it.
  content.rows.reserve(titles.size() + bodies.size());
  std::vector<std::size_t> titlePositions;
  std::vector<std::size_t> bodyPositions;
  const auto take = [&](std::vector<BlockRow>& block, const std::vector<PrintRow>& group,
                        std::vector<std::size_t>& positions) {
    for (BlockRow& row : block) {
      content.rows.push_back(PageRow{group[row.position].row, group[row.position].height, std::move(row.cells)});
      positions.push_back(row.position);
    }
  };
  take(titles, titleRows, titlePositions);
  take(bodies, bodyRows, bodyPositions);
  // In the page's order: its lead rows (whose merged cells stop at the title rows), the title rows, the
  // rest of the band.
  const std::uint64_t lead = std::min(page.leadRows, page.rowBand.count);
  if (lead > 0) {
    placeBlock(content.rows, titles.size(), bodyPositions, bodyTops, page.rowBand.first, lead, 0.0, false, x,
               page.columnBand, content.items);
  }
  placeBlock(content.rows, 0, titlePositions, titleTops, 0, titleRows.size(), page.leadHeight, true, x,
             page.columnBand, content.items);
  placeBlock(content.rows, titles.size(), bodyPositions, bodyTops, page.rowBand.first + lead,
             page.rowBand.count - lead, page.leadHeight + page.titleHeight, false, x, page.columnBand, content.items,
             lead > 0 ? page.rowBand.first + lead : 0);
  return content;
}

}  // namespace brivane::layout
