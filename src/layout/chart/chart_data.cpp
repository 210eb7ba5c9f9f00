// Chart data: the range is read into a grid of cells, oriented so that series run down columns, and the
// grid's first row and column become series names and category labels when they hold labels.
#include "layout/chart/chart_data.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "core/number_text.h"
#include "formula/engine.h"
#include "model/a1.h"
#include "model/workbook.h"

namespace brivane::layout::chart {
namespace {

// Whole rows and columns are cut to the used part of the sheet past these sizes, and every range to the
// caps, so that A:B or 1:1 never reads a million cells.
constexpr std::int64_t kShrinkRowsBeyond = 256;
constexpr std::int64_t kShrinkColumnsBeyond = 64;
constexpr std::int64_t kMaxRows = 10'000;
constexpr std::int64_t kMaxColumns = 255;

const double* finiteNumber(const model::CellValue& value) {
  const double* number = std::get_if<double>(&value);
  return number != nullptr && std::isfinite(*number) ? number : nullptr;
}

bool isBlank(const model::CellValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return true;
  const std::string* text = std::get_if<std::string>(&value);
  return text != nullptr && text->empty();
}

// Shared walk of isLabelRow and isLabelColumn over cells [first, end) picked by `at`.
template <class At>
bool holdsLabels(std::size_t first, std::size_t end, At&& at) {
  bool seen = false;
  for (std::size_t i = first; i < end; ++i) {
    const model::CellValue& value = at(i);
    if (isBlank(value)) continue;
    if (finiteNumber(value) != nullptr) return false;
    seen = true;
  }
  return seen;
}

const model::Sheet* chartSheet(const model::Workbook& workbook, const std::optional<std::string>& named,
                               const std::string& sheetId) {
  if (named && !named->empty()) return workbook.findSheetByName(*named);
  if (!sheetId.empty()) return workbook.findSheetById(sheetId);
  return workbook.activeSheet();
}

// The range after shrinking whole rows and columns to the used range and applying the caps.
core::Range cappedRange(const model::Sheet& sheet, core::Range range) {
  std::int64_t lastRow = range.r2;
  std::int64_t lastCol = range.c2;
  if (const std::optional<core::Range> used = sheet.usedRange()) {
    if (lastRow - range.r1 > kShrinkRowsBeyond - 1) {
      lastRow = std::min<std::int64_t>(lastRow, std::max(range.r1, used->r2));
    }
    if (lastCol - range.c1 > kShrinkColumnsBeyond - 1) {
      lastCol = std::min<std::int64_t>(lastCol, std::max(range.c1, used->c2));
    }
  }
  range.r2 = static_cast<std::int32_t>(std::min(lastRow, range.r1 + kMaxRows - 1));
  range.c2 = static_cast<std::int32_t>(std::min(lastCol, range.c1 + kMaxColumns - 1));
  return range;
}

// Reads the range row by row; with `byColumns` each sheet column becomes a grid row, which is the
// transposed grid without holding the cells twice.
ChartGrid readGrid(const model::Sheet& sheet, const core::Range& range, bool byColumns) {
  const std::size_t rows = static_cast<std::size_t>(range.r2 - range.r1 + 1);
  const std::size_t cols = static_cast<std::size_t>(range.c2 - range.c1 + 1);
  ChartGrid grid(byColumns ? cols : rows);
  for (auto& line : grid) line.reserve(byColumns ? rows : cols);
  for (std::int32_t row = range.r1; row <= range.r2; ++row) {
    for (std::int32_t col = range.c1; col <= range.c2; ++col) {
      auto& line = grid[static_cast<std::size_t>(byColumns ? col - range.c1 : row - range.r1)];
      line.push_back(ChartCell{sheet.valueAt(row, col), row, col});
    }
  }
  return grid;
}

ChartData dataFromGrid(const formula::Engine* engine, const model::Sheet& sheet, const ChartGrid& grid) {
  ChartData data;
  const std::size_t rowCount = grid.size();
  const std::size_t colCount = grid.front().size();
  const bool headerRow = rowCount > 1 && isLabelRow(grid, colCount > 1 ? 1 : 0, colCount);
  const bool headerColumn = colCount > 1 && isLabelColumn(grid, rowCount > 1 ? 1 : 0, rowCount);
  const std::size_t firstRow = headerRow ? 1 : 0;
  const std::size_t firstCol = headerColumn ? 1 : 0;

  data.categories.reserve(rowCount - firstRow);
  for (std::size_t r = firstRow; r < rowCount; ++r) {
    data.categories.push_back(headerColumn ? chartLabelText(engine, sheet, grid[r].front())
                                           : std::to_string(r - firstRow + 1));
  }

  data.series.reserve(colCount - firstCol);
  for (std::size_t c = firstCol; c < colCount; ++c) {
    Series series;
    if (headerRow && !isBlank(grid.front()[c].value)) {
      series.name = chartLabelText(engine, sheet, grid.front()[c]);
    } else {
      series.name = "Serie" + std::to_string(c - firstCol + 1);
    }
    series.values.reserve(rowCount - firstRow);
    for (std::size_t r = firstRow; r < rowCount; ++r) {
      const double* number = finiteNumber(grid[r][c].value);
      series.values.push_back(number != nullptr ? std::optional<double>(*number) : std::nullopt);
    }
    data.series.push_back(std::move(series));
  }
  return data;
}

}  // namespace

core::Result<ChartData> resolveSeries(const model::Workbook& workbook, const formula::Engine* engine,
                                      std::string_view rangeText, const ChartSeriesOptions& options) {
  using R = core::Result<ChartData>;
  core::Result<core::SheetReference> reference = core::parseSheetReference(rangeText);
  if (!reference.ok()) return R::failure(std::move(reference).message());

  const model::Sheet* sheet = chartSheet(workbook, reference.value().sheet, options.sheetId);
  if (sheet == nullptr) {
    std::string message = "Hoja no encontrada para el rango \"";
    message.append(rangeText);
    message += '"';
    return R::failure(std::move(message));
  }

  const core::Range range = cappedRange(*sheet, reference.value().range.normalized());
  ChartGrid grid = readGrid(*sheet, range, options.switchRC);
  // A single row reads like a single column.
  if (grid.size() == 1 && grid.front().size() > 1) grid = transposeGrid(std::move(grid));
  if (grid.empty() || grid.front().empty()) return R::success(ChartData{});
  return R::success(dataFromGrid(engine, *sheet, grid));
}

std::string chartLabelText(const formula::Engine* engine, const model::Sheet& sheet, const ChartCell& cell) {
  if (const std::string* text = std::get_if<std::string>(&cell.value)) return *text;
  if (const bool* flag = std::get_if<bool>(&cell.value)) return *flag ? "true" : "false";
  const double* number = std::get_if<double>(&cell.value);
  if (number == nullptr) return {};
  if (engine != nullptr && std::isfinite(*number)) {
    try {
      return engine->cellDisplay(sheet, cell.row, cell.col).text;
    } catch (const std::exception&) {
      // Shown as without an engine.
    }
  }
  return core::numberToString(*number);
}

bool isLabelRow(const ChartGrid& grid, std::size_t first, std::size_t end) {
  if (grid.empty()) return false;
  const auto& row = grid.front();
  return holdsLabels(first, std::min(end, row.size()), [&](std::size_t i) -> const model::CellValue& {
    return row[i].value;
  });
}

bool isLabelColumn(const ChartGrid& grid, std::size_t first, std::size_t end) {
  return holdsLabels(first, std::min(end, grid.size()), [&](std::size_t i) -> const model::CellValue& {
    static const model::CellValue kEmpty;
    return grid[i].empty() ? kEmpty : grid[i].front().value;
  });
}

ChartGrid transposeGrid(ChartGrid grid) {
  const std::size_t rows = grid.size();
  const std::size_t cols = rows == 0 ? 0 : grid.front().size();
  ChartGrid out(cols);
  for (std::size_t c = 0; c < cols; ++c) {
    out[c].resize(rows);
    for (std::size_t r = 0; r < rows; ++r) {
      if (c < grid[r].size()) out[c][r] = std::move(grid[r][c]);
    }
  }
  return out;
}

}  // namespace brivane::layout::chart
