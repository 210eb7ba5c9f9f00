// A chart's cell range turned into what the chart layouts plot: category labels along one axis and named
// series of optional numbers, one per category. Whether the first row names the series and the first
// column labels the categories is decided from the cells themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "model/cell.h"

namespace brivane::model {
class Sheet;
class Workbook;
}  // namespace brivane::model

namespace brivane::formula {
class Engine;
}

namespace brivane::layout::chart {

struct Series {
  std::string name;
  // One per category, in category order; absent where the cell holds no finite number.
  std::vector<std::optional<double>> values;
};

struct ChartData {
  std::vector<std::string> categories;
  std::vector<Series> series;
  // Numbers of the range that were not read: past kMaxChartPositions, the last rows are left out.
  std::int64_t valuesLeftOut = 0;
};

// The most positions (rows x columns, after whole rows and columns shrink to the used cells) whose values
// a chart reads: its data stays within a few tens of megabytes.
inline constexpr std::int64_t kMaxChartPositions = 4'000'000;

struct ChartSeriesOptions {
  bool switchRC = false;  // series by rows instead of by columns
  std::string sheetId;    // the chart's own sheet; may be empty
};

// One cell read from the range, with the sheet coordinates it came from (kept through transposing).
struct ChartCell {
  model::CellValue value;
  std::int32_t row = 0;
  std::int32_t col = 0;
};

// Rows of equal length.
using ChartGrid = std::vector<std::vector<ChartCell>>;

// Reads the range ("A1:C4", "Hoja2!B2:E2", "A:B") from the sheet it names, else from the sheet with the
// given id, else from the active sheet, every row and column of it (whole rows and columns shrink to the
// used cells) up to kMaxChartPositions. Fails only for a range that does not parse (the parser's message)
// and for a missing sheet.
core::Result<ChartData> resolveSeries(const model::Workbook& workbook, const formula::Engine* engine,
                                      std::string_view rangeText, const ChartSeriesOptions& options);

// The text of a cell used as a category label or series name: numbers as the engine shows them (dates
// and formats as on screen), or their shortest text without an engine.
std::string chartLabelText(const formula::Engine* engine, const model::Sheet& sheet, const ChartCell& cell);

// Whether the cells of the first row from column `first` up to (not including) `end` are labels: at
// least one is neither empty nor an empty text, and none is a finite number.
bool isLabelRow(const ChartGrid& grid, std::size_t first, std::size_t end);
// The same for the first column, from row `first` up to `end`.
bool isLabelColumn(const ChartGrid& grid, std::size_t first, std::size_t end);

// Rows become columns. A row shorter than the first leaves empty cells in its column.
ChartGrid transposeGrid(ChartGrid grid);

}  // namespace brivane::layout::chart
