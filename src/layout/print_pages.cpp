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

// Places the cells of one run of the page's rows: `rows` [from, to) are the run's rows (and those above
// it holding anchors that reach in) at their positions in the run's list. Cells of rows past the run, or
// whose rows end before it, are not placed.
void placeRun(const std::vector<PageRow>& rows, std::size_t from, std::size_t to, const PageRowOrder& order,
              const PageRowRun& run, const std::vector<double>& x, const PrintBand& columnBand,
              std::vector<PageItem>& items) {
  const std::vector<double>& tops = order.topsOf(run.source);
  const std::uint64_t total = tops.size() - 1;
  const std::uint64_t first = std::min<std::uint64_t>(run.first, total);
  const std::uint64_t end = std::min(total, first + run.count);
  const double left = columnBand.first < x.size() ? x[columnBand.first] : 0.0;
  const double bandWidth = prefixAt(x, columnBand.first + columnBand.count) - left;
  const std::uint64_t bandEnd = columnBand.first + columnBand.count;
  const std::uint64_t columnCount = x.size() - 1;
  const double top = run.y;
  const double bottom = run.y + (tops[end] - tops[first]);

  for (std::size_t k = from; k < to; ++k) {
    const std::uint64_t r = rows[k].position;
    if (r >= end) continue;
    const double rowTop = run.y + (tops[r] - tops[first]);
    const bool title = order.isTitle(run.source, r);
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
      item.width = x[std::min(columnCount, cell.position + colSpan)] - prefixAt(x, cell.position) + cell.leadWidth +
                   cell.trailWidth;
      item.y = rowTop - cell.leadHeight;
      item.height = tops[std::min(total, r + rowSpan)] - tops[r] + cell.leadHeight + cell.trailHeight;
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

bool PrintModel::titlesInPlace(const PrintBand& rowBand) const {
  const std::uint64_t end = std::min<std::uint64_t>(rowBand.first + rowBand.count, bodyRows.size());
  const std::uint64_t first = std::min<std::uint64_t>(rowBand.first, end);
  return inPlaceGroup && titlePlace && *titlePlace >= first && *titlePlace <= end;
}

PageContent PrintModel::pageContent(const PrintPage& page) const {
  PageContent content;
  if (!hasArea || !cellContext || !positions) return content;
  const std::vector<double> x = prefixSums(columnWidths);
  const std::size_t colFirst = page.columnBand.first;
  const std::size_t colEnd = colFirst + page.columnBand.count;
  const PageRowOrder order(*this, page);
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
    placeRun(content.rows, starts[k], starts[k + 1], order, order.runs()[k], x, page.columnBand, content.items);
  }
  return content;
}

}  // namespace brivane::layout
