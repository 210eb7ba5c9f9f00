// Cutting a print model into bands and pages, and placing its cells on one page.
#include "layout/print_model.h"

#include <algorithm>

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

// Sums of widths (or heights) before each position; one more entry than items.
template <class SizeOf>
std::vector<double> prefixSums(std::size_t count, SizeOf sizeOf) {
  std::vector<double> prefix(count + 1, 0.0);
  for (std::size_t i = 0; i < count; ++i) prefix[i + 1] = prefix[i] + sizeOf(i);
  return prefix;
}

double prefixAt(const std::vector<double>& prefix, std::uint64_t position) {
  return prefix[std::min<std::uint64_t>(position, prefix.size() - 1)];
}

// Adds the items of one row group: rows [first, first + count) of `rows`, whose first row starts at y0,
// walking from as many rows above as the tallest merge could reach down from.
void placeRowGroup(const std::vector<PrintRow>& rows, std::uint64_t first, std::uint64_t count, double y0,
                   std::int32_t rowSpanMax, bool title, const std::vector<double>& x, const PrintBand& columnBand,
                   std::vector<PageItem>& items) {
  const std::uint64_t total = rows.size();
  if (first > total) first = total;
  const std::uint64_t end = std::min(total, first + count);
  const std::uint64_t reach = static_cast<std::uint64_t>(std::max(1, rowSpanMax)) - 1;
  const std::uint64_t walkStart = first > reach ? first - reach : 0;

  const double left = columnBand.first < x.size() ? x[columnBand.first] : 0.0;
  const double bandWidth = prefixAt(x, columnBand.first + columnBand.count) - left;
  const std::uint64_t bandEnd = columnBand.first + columnBand.count;
  const std::uint64_t columnCount = x.size() - 1;

  double above = 0;  // heights of the walked rows before `first`
  for (std::uint64_t r = walkStart; r < first; ++r) above += rows[r].height;
  double groupHeight = 0;
  for (std::uint64_t r = first; r < end; ++r) groupHeight += rows[r].height;
  const double top = y0;
  const double bottom = y0 + groupHeight;

  double rowTop = y0 - above;
  for (std::uint64_t r = walkStart; r < end; ++r) {
    for (const PrintCell& cell : rows[r].cells) {
      const std::uint64_t rowSpan = static_cast<std::uint64_t>(std::max(1, cell.rowSpan));
      const std::uint64_t colSpan = static_cast<std::uint64_t>(std::max(1, cell.colSpan));
      if (r + rowSpan <= first) continue;
      if (cell.position + colSpan <= columnBand.first || cell.position >= bandEnd) continue;
      PageItem item;
      item.cell = &cell;
      item.title = title;
      item.x = prefixAt(x, cell.position) - left;
      item.width = x[std::min(columnCount, cell.position + colSpan)] - prefixAt(x, cell.position);
      item.y = rowTop;
      double height = 0;
      for (std::uint64_t k = r; k < std::min(total, r + rowSpan); ++k) height += rows[k].height;
      item.height = height;
      item.clipX = std::max(0.0, item.x);
      item.clipY = std::max(top, item.y);
      item.clipWidth = std::min(bandWidth, item.x + item.width) - item.clipX;
      item.clipHeight = std::min(bottom, item.y + item.height) - item.clipY;
      items.push_back(item);
    }
    rowTop += rows[r].height;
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
  const std::vector<double> x = prefixSums(columnWidths.size(), [&](std::size_t i) { return columnWidths[i]; });
  const std::vector<double> y = prefixSums(bodyRows.size(), [&](std::size_t i) { return bodyRows[i].height; });
  double titlePixels = 0;
  for (const PrintRow& row : titleRows) titlePixels += row.height;

  list.reserve(columnBands.size() * rowBands.size());
  std::int32_t number = 0;
  for (std::size_t c = 0; c < columnBands.size(); ++c) {
    for (std::size_t r = 0; r < rowBands.size(); ++r) {
      PrintPage page;
      page.number = ++number;
      page.columnBandIndex = c;
      page.rowBandIndex = r;
      page.rowBand = rowBands[r];
      page.columnBand = columnBands[c];
      page.width = prefixAt(x, page.columnBand.first + page.columnBand.count) - prefixAt(x, page.columnBand.first);
      page.titleHeight = titlePixels;
      page.bodyHeight = prefixAt(y, page.rowBand.first + page.rowBand.count) - prefixAt(y, page.rowBand.first);
      list.push_back(page);
    }
  }
  return list;
}

std::vector<PageItem> PrintModel::pageItems(const PrintPage& page) const {
  std::vector<PageItem> items;
  const std::vector<double> x = prefixSums(columnWidths.size(), [&](std::size_t i) { return columnWidths[i]; });
  placeRowGroup(titleRows, 0, titleRows.size(), 0.0, titleRowSpanMax, true, x, page.columnBand, items);
  placeRowGroup(bodyRows, page.rowBand.first, page.rowBand.count, page.titleHeight, bodyRowSpanMax, false, x,
                page.columnBand, items);
  return items;
}

}  // namespace brivane::layout
