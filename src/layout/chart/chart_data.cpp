// Chart data: the range seen as a grid of cells, oriented so that series run down columns, whose first
// row and column become series names and category labels when they hold labels.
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

// Whole rows and columns are cut to the used part of the sheet past these sizes, so that A:B or 1:1 on a
// small sheet reads only its cells.
constexpr std::int64_t kShrinkRowsBeyond = 256;
constexpr std::int64_t kShrinkColumnsBeyond = 64;

// What a position without a stored cell holds.
const model::CellValue kEmptyValue;

const double* finiteNumber(const model::CellValue& value) {
  const double* number = std::get_if<double>(&value);
  return number != nullptr && std::isfinite(*number) ? number : nullptr;
}

bool isBlank(const model::CellValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return true;
  const std::string* text = std::get_if<std::string>(&value);
  return text != nullptr && text->empty();
}

// Shared walk of isLabelRow and isLabelColumn over cells [first, end) picked by `at`. `isDate(i)` marks
// cells typed as dates: they hold serial numbers but read as labels, so a column of dates beside the
// values becomes the category axis, shown as the engine formats the dates.
template <class At, class IsDate>
bool holdsLabels(std::size_t first, std::size_t end, At&& at, IsDate&& isDate) {
  bool seen = false;
  for (std::size_t i = first; i < end; ++i) {
    const model::CellValue& value = at(i);
    if (isBlank(value)) continue;
    if (finiteNumber(value) != nullptr && !isDate(i)) return false;
    seen = true;
  }
  return seen;
}

template <class At>
bool holdsLabels(std::size_t first, std::size_t end, At&& at) {
  return holdsLabels(first, end, at, [](std::size_t) { return false; });
}

const model::Sheet* chartSheet(const model::Workbook& workbook, const std::optional<std::string>& named,
                               const std::string& sheetId) {
  if (named && !named->empty()) return workbook.findSheetByName(*named);
  if (!sheetId.empty()) return workbook.findSheetById(sheetId);
  return workbook.activeSheet();
}

// The range after shrinking whole rows and columns to the used range.
core::Range usedPart(const model::Sheet& sheet, core::Range range) {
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
  range.r2 = static_cast<std::int32_t>(lastRow);
  range.c2 = static_cast<std::int32_t>(lastCol);
  return range;
}

// Rows of the grid kept so that it holds at most kMaxChartPositions positions (at least one row).
std::size_t rowsWithinBudget(std::size_t rows, std::size_t cols) {
  const auto most = static_cast<std::size_t>(kMaxChartPositions) / std::max<std::size_t>(cols, 1);
  return std::min(rows, std::max<std::size_t>(most, 1));
}

// The range as the chart reads it: grid row r and column c after switching rows and columns and after
// turning a single row into a column, with the grid's rows cut to the budget. Cells are looked up when
// asked for, so a range of millions of cells is never copied into a grid of its own.
class RangeView {
 public:
  RangeView(const model::Sheet& sheet, const core::Range& range, bool switchRC) : sheet_(sheet), range_(range) {
    const auto sheetRows = static_cast<std::size_t>(range.r2 - range.r1 + 1);
    const auto sheetCols = static_cast<std::size_t>(range.c2 - range.c1 + 1);
    transposed_ = switchRC;
    rows_ = transposed_ ? sheetCols : sheetRows;
    cols_ = transposed_ ? sheetRows : sheetCols;
    if (rows_ == 1 && cols_ > 1) {
      transposed_ = !transposed_;
      std::swap(rows_, cols_);
    }
    allRows_ = rows_;
    rows_ = rowsWithinBudget(rows_, cols_);
  }

  // Grid rows past the budget, left unread.
  std::size_t rowsLeftOut() const { return allRows_ - rows_; }

  std::size_t rows() const { return rows_; }
  std::size_t cols() const { return cols_; }

  const model::CellValue& value(std::size_t r, std::size_t c) const {
    const model::Cell* cell = sheet_.findCell(sheetRow(r, c), sheetCol(r, c));
    return cell != nullptr ? cell->value : kEmptyValue;
  }
  bool isDate(std::size_t r, std::size_t c) const {
    model::Cell scratch;
    const model::Cell* cell = sheet_.peekCell(sheetRow(r, c), sheetCol(r, c), scratch);
    return cell != nullptr && cell->type == model::CellType::Date;
  }
  ChartCell cell(std::size_t r, std::size_t c) const { return ChartCell{value(r, c), sheetRow(r, c), sheetCol(r, c)}; }

  // fn(r, c, value) for the stored cells only, in the sheet's order: what a full grid walk finds without
  // a lookup per position. Rows past the budget are given too when `all` is set.
  template <class Fn>
  void forEachStored(Fn&& fn, bool all = false) const {
    sheet_.peekEachCellIn(range_, [&](std::int32_t row, std::int32_t col, const model::Cell& cell) {
      const auto down = static_cast<std::size_t>(row - range_.r1);
      const auto across = static_cast<std::size_t>(col - range_.c1);
      const std::size_t r = transposed_ ? across : down;
      if (all || r < rows_) fn(r, transposed_ ? down : across, cell.value);
    });
  }

 private:
  std::int32_t sheetRow(std::size_t r, std::size_t c) const {
    return range_.r1 + static_cast<std::int32_t>(transposed_ ? c : r);
  }
  std::int32_t sheetCol(std::size_t r, std::size_t c) const {
    return range_.c1 + static_cast<std::int32_t>(transposed_ ? r : c);
  }

  const model::Sheet& sheet_;
  core::Range range_;
  bool transposed_ = false;
  std::size_t rows_ = 0;
  std::size_t cols_ = 0;
  std::size_t allRows_ = 0;
};

ChartData dataFromView(const formula::Engine* engine, const model::Sheet& sheet, const RangeView& view) {
  ChartData data;
  const std::size_t rowCount = view.rows();
  const std::size_t colCount = view.cols();
  const bool headerRow =
      rowCount > 1 && holdsLabels(
                          colCount > 1 ? 1 : 0, colCount, [&](std::size_t c) -> auto& { return view.value(0, c); },
                          [&](std::size_t c) { return view.isDate(0, c); });
  const bool headerColumn =
      colCount > 1 && holdsLabels(
                          rowCount > 1 ? 1 : 0, rowCount, [&](std::size_t r) -> auto& { return view.value(r, 0); },
                          [&](std::size_t r) { return view.isDate(r, 0); });
  const std::size_t firstRow = headerRow ? 1 : 0;
  const std::size_t firstCol = headerColumn ? 1 : 0;

  data.categories.reserve(rowCount - firstRow);
  for (std::size_t r = firstRow; r < rowCount; ++r) {
    data.categories.push_back(headerColumn ? chartLabelText(engine, sheet, view.cell(r, 0))
                                           : std::to_string(r - firstRow + 1));
  }

  data.series.reserve(colCount - firstCol);
  for (std::size_t c = firstCol; c < colCount; ++c) {
    Series series;
    if (headerRow && !isBlank(view.value(0, c))) {
      series.name = chartLabelText(engine, sheet, view.cell(0, c));
    } else {
      series.name = "Serie" + std::to_string(c - firstCol + 1);
    }
    series.values.assign(rowCount - firstRow, std::nullopt);
    data.series.push_back(std::move(series));
  }
  // Positions without a stored cell stay absent.
  view.forEachStored(
      [&](std::size_t r, std::size_t c, const model::CellValue& value) {
        if (r < firstRow || c < firstCol) return;
        const double* number = finiteNumber(value);
        if (number == nullptr) return;
        if (r < rowCount) {
          data.series[c - firstCol].values[r - firstRow] = *number;
        } else {
          ++data.valuesLeftOut;
        }
      },
      view.rowsLeftOut() > 0);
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

  const RangeView view(*sheet, usedPart(*sheet, reference.value().range.normalized()), options.switchRC);
  if (view.rows() == 0 || view.cols() == 0) return R::success(ChartData{});
  return R::success(dataFromView(engine, *sheet, view));
}

std::string chartLabelText(const formula::Engine* engine, const model::Sheet& sheet, const ChartCell& cell) {
  if (const std::string* text = std::get_if<std::string>(&cell.value)) return *text;
  if (const bool* flag = std::get_if<bool>(&cell.value)) return *flag ? "true" : "false";
  const double* number = std::get_if<double>(&cell.value);
  if (number == nullptr) return {};
  if (engine != nullptr && std::isfinite(*number)) {
    try {
      return engine->cellDisplay(sheet, cell.row, cell.col).text.str();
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
    return grid[i].empty() ? kEmptyValue : grid[i].front().value;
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
