// Cutting a print model into bands and pages, and placing its cells on one page.
#include "layout/print_model.h"

#include <algorithm>

#include "layout/print_rows.h"

namespace brivane::layout {
namespace {

constexpr double kPointsPerPixel = 0.75;

template <class SizeOf>
std::vector<PrintBand> splitBands(std::size_t count, double limit, double tolerance, double scale, SizeOf sizeOf) {
  std::vector<PrintBand> bands;
  if (count == 0) return bands;
  PrintBand band{0, 0};
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double size = sizeOf(i) * kPointsPerPixel * scale;
    if (band.count > 0 && sum + size > limit + tolerance) {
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
// the group's row tops, and the group's rows [first, first + count) start at y0.
void placeBlock(const std::vector<PageRow>& rows, std::size_t fromRow, const std::vector<std::size_t>& positions,
                const std::vector<double>& tops, std::uint64_t first, std::uint64_t count, double y0, bool title,
                const std::vector<double>& x, const PrintBand& columnBand, std::vector<PageItem>& items) {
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
                                        const std::vector<double>& columnWidths, double scale) {
  count = std::min(count, columnWidths.size());
  return splitBands(count, limit, tolerance, scale, [&](std::size_t i) { return columnWidths[i]; });
}

std::vector<PrintBand> splitRowBands(std::size_t count, double limit, double tolerance,
                                     const std::vector<PrintRow>& rows, double scale) {
  count = std::min(count, rows.size());
  return splitBands(count, limit, tolerance, scale, [&](std::size_t i) { return rows[i].height; });
}

std::vector<PrintPage> PrintModel::pages() const {
  std::vector<PrintPage> list;
  if (!hasArea) return list;
  const std::vector<double> x = prefixSums(columnWidths);
  const double titlePixels = titleTops.empty() ? 0.0 : titleTops.back();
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
    list.push_back(page);
  }
  return list;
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
  std::vector<BlockRow> titles =
      titleGroup->block(*cellContext, titleRows, columns, 0, shownTitleRows(), colFirst, colEnd);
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
  placeBlock(content.rows, 0, titlePositions, titleTops, 0, titleRows.size(), 0.0, true, x, page.columnBand,
             content.items);
  placeBlock(content.rows, titles.size(), bodyPositions, bodyTops, page.rowBand.first, page.rowBand.count,
             page.titleHeight, false, x, page.columnBand, content.items);
  return content;
}

}  // namespace brivane::layout
