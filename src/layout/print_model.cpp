// Building a sheet's print model: area, caps, columns, title and body rows, scale and bands.
#include "layout/print_model.h"

#include <algorithm>
#include <cmath>

#include "formula/engine.h"
#include "layout/print_rows.h"
#include "model/sheet.h"

namespace brivane::layout {
namespace {

constexpr double kFallbackColumnWidth = 64.0;
constexpr double kPointsPerPixel = 0.75;

std::int32_t largestRowSpan(const std::vector<PrintRow>& rows) {
  std::int32_t largest = 1;
  for (const PrintRow& row : rows) {
    for (const PrintCell& cell : row.cells) largest = std::max(largest, cell.rowSpan);
  }
  return largest;
}

double heightOf(const std::vector<PrintRow>& rows) {
  double sum = 0;
  for (const PrintRow& row : rows) sum += row.height;
  return sum;
}

// The printed rectangle: the print area when it reads as a range, else the used range; whole columns
// and rows shrink to the used cells; then the caps. None when there is nothing to print.
std::optional<core::Range> printedArea(const model::Sheet& sheet, const PageSetup& setup) {
  std::optional<core::Range> area;
  if (setup.printArea) area = core::tryParseRange(*setup.printArea);
  const std::optional<core::Range> used = sheet.usedRange();
  if (!area) area = used;
  if (!area) return std::nullopt;
  if (used) {
    if (area->r2 >= core::kMaxRows) area->r2 = std::max(area->r1, used->r2);
    if (area->c2 >= core::kMaxColumns) area->c2 = std::max(area->c1, used->c2);
  }
  area->r2 = std::min(area->r2, area->r1 + kMaxPrintedRows - 1);
  area->c2 = std::min(area->c2, area->c1 + kMaxPrintedColumns - 1);
  return area;
}

PrintModel buildPrintModelImpl(const model::Sheet& sheet, CellDisplayFunction display, const core::Json& options) {
  PrintModel model;
  model.setup = pageSetupForPrint(options, sheet);
  model.margins = parseMargins(model.setup.margins);
  const PageExtent paper = paperSizeMm(model.setup);
  model.paperWidthMm = paper.width;
  model.paperHeightMm = paper.height;
  const PageExtent printable = printableSizePt(model.setup);
  model.printableWidth = printable.width;
  model.printableHeight = printable.height;
  model.bodyHeight = printable.height;

  const std::optional<core::Range> area = printedArea(sheet, model.setup);
  if (!area) return model;
  model.area = *area;
  model.hasArea = true;

  for (std::int32_t col = area->c1; col <= area->c2; ++col) {
    if (sheet.hiddenCols.contains(col)) continue;
    const double width = sheet.columnWidth(col);
    model.columns.push_back(col);
    model.columnWidths.push_back(std::isnan(width) || width == 0.0 ? kFallbackColumnWidth : width);
  }

  std::vector<std::int32_t> titleRowNumbers;
  if (const std::optional<RowSpan> titles = parseTitleRows(model.setup.titleRows)) {
    for (std::int32_t row = titles->first; row <= std::min(titles->last, core::kMaxRows); ++row) {
      if (!sheet.hiddenRows.contains(row)) titleRowNumbers.push_back(row);
    }
  }
  std::vector<std::int32_t> bodyRowNumbers;
  for (std::int32_t row = area->r1; row <= area->r2; ++row) {
    if (sheet.hiddenRows.contains(row)) continue;
    if (std::binary_search(titleRowNumbers.begin(), titleRowNumbers.end(), row)) continue;
    bodyRowNumbers.push_back(row);
  }

  PrintCellContext cells(sheet, std::move(display));
  PrintRowContext rows{cells, *area, model.columns, sheet.mergedRanges()};
  model.titleRows = buildPrintRows(rows, titleRowNumbers);
  model.bodyRows = buildPrintRows(rows, bodyRowNumbers);
  model.looks = cells.looks();
  model.titleRowSpanMax = largestRowSpan(model.titleRows);
  model.bodyRowSpanMax = largestRowSpan(model.bodyRows);

  for (double width : model.columnWidths) model.totalWidth += width;
  const double titlePixels = heightOf(model.titleRows);
  model.totalHeight = titlePixels + heightOf(model.bodyRows);

  double scale = model.setup.scalePercent / 100.0;
  if (model.setup.fitToWidth) {
    const double width = model.totalWidth * kPointsPerPixel;
    scale = width > 0 ? std::min(1.0, model.printableWidth / width) : 1.0;
  }
  // NaN (an infinite width over an infinite page) takes the smallest scale rather than escaping the limits.
  model.scale = std::isnan(scale) ? 0.1 : std::clamp(scale, 0.1, 4.0);

  model.titleHeight = titlePixels * kPointsPerPixel * model.scale;
  model.bodyHeight = std::max(8.0, model.printableHeight - model.titleHeight);

  model.rowBands = splitRowBands(model.bodyRows.size(), model.bodyHeight, 0.0, model.bodyRows, model.scale);
  model.columnBands =
      splitColumnBands(model.columnWidths.size(), model.printableWidth, 0.5, model.columnWidths, model.scale);
  if (model.rowBands.empty()) model.rowBands.push_back(PrintBand{0, 0});
  if (model.columnBands.empty()) model.columnBands.push_back(PrintBand{0, 0});
  model.rowBandCount = static_cast<std::int32_t>(model.rowBands.size());
  model.columnBandCount = static_cast<std::int32_t>(model.columnBands.size());
  model.pageCount = model.rowBandCount * model.columnBandCount;
  return model;
}

}  // namespace

PrintModel buildPrintModel(const model::Sheet& sheet, const formula::Engine* engine, const core::Json& options) {
  CellDisplayFunction display;
  if (engine != nullptr) {
    display = [engine](const model::Sheet& shown, std::int32_t row, std::int32_t col) {
      return std::optional<formula::CellDisplay>(engine->cellDisplay(shown, row, col));
    };
  }
  return buildPrintModelImpl(sheet, std::move(display), options);
}

}  // namespace brivane::layout
