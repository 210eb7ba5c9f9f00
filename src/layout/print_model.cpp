// Building a sheet's print model: area, columns, title and body rows, scale, bands and the printed pages.
#include "layout/print_model.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <optional>

#include "formula/engine.h"
#include "layout/chart/chart_frame.h"
#include "layout/default_area.h"
#include "layout/grid_geometry.h"
#include "layout/print_content.h"
#include "layout/print_positions.h"
#include "layout/print_rows.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace brivane::layout {
namespace {

constexpr double kPointsPerPixel = 0.75;

// Tops of the rows from the first, and the bottom of the last.
std::vector<double> rowTops(const std::vector<PrintRow>& rows) {
  std::vector<double> tops(rows.size() + 1, 0.0);
  for (std::size_t i = 0; i < rows.size(); ++i) tops[i + 1] = tops[i] + rows[i].height;
  return tops;
}

// A sheet's columns and rows as they are printed and as charts are placed over them: at the sizes the
// grid draws them, hidden ones taking none.
struct SheetAxes {
  AxisMetrics columns;
  AxisMetrics rows;

  explicit SheetAxes(const model::Sheet& sheet) : columns(columnAxisOf(sheet)), rows(rowAxisOf(sheet)) {}
  double width(std::int32_t col) const { return columns.sizeOf(col); }
  double height(std::int32_t row) const { return rows.sizeOf(row); }
  // The pixels of the indices [from, to) of an axis.
  static double span(AxisMetrics& axis, std::int32_t from, std::int32_t to) {
    return to > from ? axis.endOf(to - 1) - axis.offsetOf(from) : 0.0;
  }
};

// The cell rectangle a chart's frame covers: the columns and rows its left, top, right and bottom edges
// fall in, at the sheet's sizes.
core::Range chartCells(const SheetAxes& axes, const chart::ChartFrameRect& frame) {
  const auto along = [](double start, double end, std::int32_t count, const auto& sizeOf) {
    std::int32_t first = 1;
    double edge = 0;
    std::int32_t index = 1;
    for (; index < count; ++index) {
      const double next = edge + sizeOf(index);
      if (next > start) break;
      edge = next;
    }
    first = index;
    for (; index < count; ++index) {
      edge += sizeOf(index);
      if (edge >= end) break;
    }
    return std::pair{first, index};
  };
  const double right = frame.x + frame.width;
  const double bottom = frame.y + frame.height;
  const auto [c1, c2] = along(frame.x, right, core::kMaxColumns, [&](std::int32_t c) { return axes.width(c); });
  const auto [r1, r2] = along(frame.y, bottom, core::kMaxRows, [&](std::int32_t r) { return axes.height(r); });
  return core::Range{r1, c1, r2, c2};
}

// The printed rectangle: the print area when it reads as a range of the sheet; else the used range over
// its merges and the texts' runs, stretched over the frames of the sheet's charts, and an area that is
// not used is named in a warning. Whole columns and rows shrink to the used cells. None when there is
// nothing to print. The runs found over the area are kept.
std::optional<core::Range> printedArea(const model::Sheet& sheet, const SheetAxes& axes, const PageSetup& setup,
                                       const PrintContentSources& sources, const SpillReach& reach,
                                       std::vector<TextRun>& runs, std::vector<std::string>& warnings) {
  const std::vector<chart::ChartFrameRect>& charts = sources.charts;
  std::optional<core::Range> area;
  if (setup.printArea) {
    const model::PrintAreaRead read = model::readPrintArea(*setup.printArea, sheet, sources.workbook);
    area = read.range;
    if (!area) {
      warnings.push_back(model::unusedPrintAreaWarning(*setup.printArea, sheet.name, read, "se imprime el rango usado"));
    }
  }
  const bool given = area.has_value();
  const std::optional<core::Range> used = sheet.usedRange();
  if (!given) {
    area = usedAreaWithMerges(sheet);
    if (area && reach) {
      runs = reach(*area);
      area = areaOverSpills(sheet, *area, runs);
    }
    for (const chart::ChartFrameRect& frame : charts) {
      const core::Range cells = chartCells(axes, frame);
      area = area ? core::Range{std::min(area->r1, cells.r1), std::min(area->c1, cells.c1),
                                std::max(area->r2, cells.r2), std::max(area->c2, cells.c2)}
                  : cells;
    }
  }
  if (!area) return std::nullopt;
  if (used) {
    if (area->r2 >= core::kMaxRows) area->r2 = std::max(area->r1, used->r2);
    if (area->c2 >= core::kMaxColumns) area->c2 = std::max(area->c1, used->c2);
  }
  if (given && reach) runs = reach(core::normalizeRange(*area));
  return area;
}

// The charts of the sheet, each by its frame on the sheet.
std::vector<chart::ChartFrameRect> sheetCharts(const model::Sheet& sheet, const formula::Engine* engine) {
  std::vector<chart::ChartFrameRect> frames;
  if (engine == nullptr) return frames;
  const core::Json& charts = engine->workbook().charts;
  if (charts.kind() != core::Json::Kind::Array) return frames;
  for (const core::Json& chart : charts.elements()) {
    const core::Json& id = chart["sheetId"];
    if ((id.kind() == core::Json::Kind::String ? id.stringValue() : std::string()) == sheet.id) {
      frames.push_back(chart::chartFrameOnSheet(chart));
    }
  }
  return frames;
}

// The positions among the printed rows or columns (ascending sheet numbers) that start a page after a
// manual break: the first printed one past each break, once.
template <class Item, class NumberOf>
std::vector<std::size_t> breakPositions(const std::vector<std::int32_t>& breaks, const std::vector<Item>& items,
                                        NumberOf numberOf) {
  std::vector<std::size_t> positions;
  std::size_t i = 0;
  for (const std::int32_t last : breaks) {
    while (i < items.size() && std::invoke(numberOf, items[i]) <= last) ++i;
    if (i == items.size()) break;
    if (i > 0 && (positions.empty() || positions.back() != i)) positions.push_back(i);
  }
  return positions;
}

PrintModel buildPrintModelImpl(const model::Sheet& sheet, CellDisplayFunction display, const core::Json& options,
                                 PrintContentSources sources, const SpillReach& reach) {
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

  SheetAxes axes(sheet);
  const std::optional<core::Range> area =
      printedArea(sheet, axes, model.setup, sources, reach, model.textRuns, model.warnings);
  sources.textRuns = &model.textRuns;
  if (!area) return model;
  model.area = *area;
  model.hasArea = true;

  for (std::int32_t col = area->c1; col <= area->c2; ++col) {
    if (axes.columns.isHidden(col)) continue;
    model.columns.push_back(col);
    model.columnWidths.push_back(axes.width(col));
  }

  const auto printedRow = [&](std::int32_t row) { return PrintRow{row, axes.height(row)}; };
  const std::optional<RowSpan> titleSpan = parseTitleRows(model.setup.titleRows);
  if (titleSpan) {
    for (std::int32_t row = titleSpan->first; row <= std::min(titleSpan->last, core::kMaxRows); ++row) {
      if (!axes.rows.isHidden(row)) model.titleRows.push_back(printedRow(row));
    }
    // Every page lies wholly above title rows below the area: none prints them, nor keeps room for them;
    // nor for the part of them below the area's last row.
    std::erase_if(model.titleRows, [&](const PrintRow& row) { return row.row > area->r2; });
  }
  const auto isTitle = [&](std::int32_t row) {
    return std::ranges::binary_search(model.titleRows, row, {}, &PrintRow::row);
  };
  model.bodyRows.reserve(static_cast<std::size_t>(area->r2 - area->r1 + 1));
  for (std::int32_t row = area->r1; row <= area->r2; ++row) {
    if (!axes.rows.isHidden(row) && !isTitle(row)) model.bodyRows.push_back(printedRow(row));
  }
  model.titleTops = rowTops(model.titleRows);
  model.bodyTops = rowTops(model.bodyRows);

  model.columnLefts.assign(model.columnWidths.size() + 1, 0.0);
  for (std::size_t k = 0; k < model.columnWidths.size(); ++k) {
    model.columnLefts[k + 1] = model.columnLefts[k] + model.columnWidths[k];
  }
  model.totalWidth = model.columnLefts.back();
  const double titlePixels = model.titleTops.back();
  model.totalHeight = titlePixels + model.bodyTops.back();

  double scale = model.setup.scalePercent / 100.0;
  if (model.setup.fitToWidth) {
    const double width = model.totalWidth * kPointsPerPixel;
    scale = width > 0 ? std::min(1.0, model.printableWidth / width) : 1.0;
  }
  // NaN (an infinite width over an infinite page) takes the smallest scale rather than escaping the limits.
  model.scale = std::isnan(scale) ? 0.1 : std::clamp(scale, 0.1, 4.0);

  model.titleHeight = titlePixels * kPointsPerPixel * model.scale;
  model.bodyHeight = std::max(8.0, model.printableHeight - model.titleHeight);

  const std::vector<std::size_t> rowBreaks = breakPositions(model.setup.rowBreaks, model.bodyRows, &PrintRow::row);
  // Columns fitted to the page's width make one band: manual column breaks give way, row breaks stay.
  const std::vector<std::size_t> columnBreaks =
      model.setup.fitToWidth ? std::vector<std::size_t>{}
                             : breakPositions(model.setup.colBreaks, model.columns, [](std::int32_t col) { return col; });
  model.rowBands =
      splitRowBands(model.bodyRows.size(), model.bodyHeight, 0.0, model.bodyRows, model.scale, rowBreaks);
  model.columnBands = splitColumnBands(model.columnWidths.size(), model.printableWidth, 0.5, model.columnWidths,
                                       model.scale, columnBreaks);
  if (model.rowBands.empty()) model.rowBands.push_back(PrintBand{0, 0});
  if (model.columnBands.empty()) model.columnBands.push_back(PrintBand{0, 0});
  model.rowBandCount = static_cast<std::int32_t>(model.rowBands.size());
  model.columnBandCount = static_cast<std::int32_t>(model.columnBands.size());

  model.sheetColumns = axes.columns;
  for (std::int32_t col = 1; col < area->c1; ++col) model.areaLeft += axes.width(col);
  for (std::int32_t row = 1; row < area->r1; ++row) model.areaTop += axes.height(row);

  const std::vector<core::Range> merges = sheet.mergedRanges();
  model.merges = std::make_shared<const model::MergeIndex>(merges);
  model.cellContext = std::make_shared<PrintCellContext>(sheet, std::move(display));
  model.positions = std::make_shared<const PrintPositions>(sheet, model.columns, model.setup.gridlines);
  // Merges anchored before the area print their part in it, and those reaching past it keep their box.
  GroupEdges edges{area->r1, area->r2, area->c1, area->c2,
                   [&](std::int32_t from, std::int32_t to) { return axes.span(axes.columns, from, to); },
                   [&](std::int32_t from, std::int32_t to) { return axes.span(axes.rows, from, to); },
                   // The body rows leave the title rows to the title rows' own groups.
                   {}};
  for (const PrintRow& row : model.titleRows) edges.leftOutRows.push_back(row.row);
  model.bodyGroup = std::make_shared<const PrintRowGroup>(model.bodyRows, model.columns, merges, edges);
  if (!model.titleRows.empty() && model.titleRows.front().row <= area->r2) {
    model.titlePlace = static_cast<std::uint64_t>(
        std::ranges::lower_bound(model.bodyRows, model.titleRows.front().row, {}, &PrintRow::row) -
        model.bodyRows.begin());
  }
  if (model.titlePlace && model.titleRows.front().row >= area->r1) {
    // The rows of a page that prints the title rows it shows where they lie among its own.
    const auto place = static_cast<std::ptrdiff_t>(*model.titlePlace);
    model.inPlaceTitles = model.shownTitleRows();
    model.inPlaceRows.reserve(model.bodyRows.size() + model.inPlaceTitles);
    model.inPlaceRows.insert(model.inPlaceRows.end(), model.bodyRows.begin(), model.bodyRows.begin() + place);
    model.inPlaceRows.insert(model.inPlaceRows.end(), model.titleRows.begin(),
                             model.titleRows.begin() + static_cast<std::ptrdiff_t>(model.inPlaceTitles));
    model.inPlaceRows.insert(model.inPlaceRows.end(), model.bodyRows.begin() + place, model.bodyRows.end());
    model.inPlaceTops = rowTops(model.inPlaceRows);
    // Of the title rows, only those the page shows are among its rows.
    edges.leftOutRows.erase(edges.leftOutRows.begin(),
                            edges.leftOutRows.begin() + static_cast<std::ptrdiff_t>(model.inPlaceTitles));
    model.inPlaceGroup = std::make_shared<const PrintRowGroup>(model.inPlaceRows, model.columns, merges, edges);
  }
  // Title rows show the part of a merge that crosses them, in its whole box, wherever they print; what
  // lies below the area's last row is past their edge.
  edges.leftOutRows.clear();
  if (titleSpan) {
    edges.firstRow = titleSpan->first;
    edges.lastRow = std::min({titleSpan->last, core::kMaxRows, area->r2});
  }
  model.titleGroup = std::make_shared<const PrintRowGroup>(model.titleRows, model.columns, merges, edges);

  PrintedPages printed = findPrintedPages(model, sheet, sources);
  model.pageCount = static_cast<std::int32_t>(std::min<std::int64_t>(printed.count, INT32_MAX));
  model.pageSlots = std::move(printed.slots);
  for (const PrintPage& page : model.pages()) {
    model.printedCells += static_cast<std::int64_t>(PageRowOrder(model, page).size() * page.columnBand.count);
  }
  return model;
}

}  // namespace

PrintModel buildPrintModel(const model::Sheet& sheet, const formula::Engine* engine, const core::Json& options,
                           const SpillReach& reach, const MergedTextInk& ink) {
  PrintContentSources sources;
  sources.mergedInk = ink;
  sources.charts = sheetCharts(sheet, engine);
  if (engine != nullptr) {
    sources.workbook = &engine->workbook();
    sources.clock = engine->clock();
  }
  return buildPrintModelImpl(sheet, engineCellDisplay(engine), options, std::move(sources), reach);
}

}  // namespace brivane::layout
