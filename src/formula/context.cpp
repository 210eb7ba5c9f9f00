// The workbook context: cells and rectangles of the workbook as Values, clipped to the used part of the
// sheet and bounded in size, with its clock, random source and defined-name guard.
#include "formula/context.h"

#include <algorithm>

#include "formula/cell_content.h"
#include "formula/names.h"
#include "formula/registry.h"
#include "model/date_serial.h"
#include "model/workbook.h"

namespace brivane::formula {

// ---- FunctionContext ----

double FunctionContext::defaultRandom() {
  if (!generator_) {
    std::random_device device;
    const std::uint64_t d1 = device();
    const std::uint64_t d2 = device();
    generator_.emplace((d1 << 32) ^ d2);
  }
  const std::uint64_t x = (*generator_)();
  return static_cast<double>(x >> 11) * 0x1.0p-53;
}

void FunctionContext::seedRandom(std::uint64_t seed) { generator_.emplace(seed); }

// ---- free functions ----

Value cellToValue(const model::Cell* cell) {
  return withCellContent(cell, [](auto&& content) { return Value(content); });
}

ClockFunction defaultClock() { return model::systemClock(); }

// ---- WorkbookContext ----

WorkbookContext::WorkbookContext(model::Workbook& workbook, model::Sheet* sheet, std::int32_t row, std::int32_t col)
    : workbook_(&workbook), sheet_(sheet), row_(row), col_(col) {}

const model::Sheet* WorkbookContext::findSheet(std::string_view name) const {
  if (name.empty()) return sheet_;
  return workbook_->findSheetByName(name);
}

std::optional<core::CellRef> WorkbookContext::currentCell() const {
  if (row_ < 1 || col_ < 1) return std::nullopt;
  return core::CellRef{row_, col_, false, false};
}

std::string WorkbookContext::currentSheetName() const { return sheet_ != nullptr ? sheet_->name : std::string(); }

std::vector<std::string> WorkbookContext::sheetNames() const {
  std::vector<std::string> names;
  names.reserve(workbook_->sheetCount());
  for (const model::Sheet* sheet : workbook_->sheets()) names.push_back(sheet->name);
  return names;
}

namespace {

bool onSheet(std::int32_t row, std::int32_t col) {
  return row >= 1 && row <= core::kMaxRows && col >= 1 && col <= core::kMaxColumns;
}

}  // namespace

Value WorkbookContext::cellValue(std::string_view name, std::int32_t row, std::int32_t col) {
  const model::Sheet* sheet = findSheet(name);
  if (sheet == nullptr || !onSheet(row, col)) return ErrorCode::Ref;
  model::Cell scratch;
  return cellToValue(sheet->peekCell(row, col, scratch));
}

WorkbookContext::Resolved WorkbookContext::resolve(std::string_view name, const RangeRequest& request) const {
  Resolved resolved;
  resolved.sheet = findSheet(name);
  if (resolved.sheet == nullptr) {
    resolved.error = ErrorCode::Ref;
    return resolved;
  }
  std::int32_t rmin = std::min(request.r1, request.r2);
  std::int32_t rmax = std::max(request.r1, request.r2);
  std::int32_t cmin = std::min(request.c1, request.c2);
  std::int32_t cmax = std::max(request.c1, request.c2);

  // Only the far end is clipped to the used part of the sheet; the near end stays.
  const bool clipRows = request.wholeColumn || rmax > core::kMaxRows - 1;
  const bool clipCols = request.wholeRow || cmax > core::kMaxColumns - 1;
  if (clipRows || clipCols) {
    const std::optional<core::Range> used = resolved.sheet->usedRange();
    const std::int32_t lastRow = used ? used->r2 : rmin;
    const std::int32_t lastCol = used ? used->c2 : cmin;
    if (clipRows) rmax = std::max(rmin, std::min(rmax, lastRow));
    if (clipCols) cmax = std::max(cmin, std::min(cmax, lastCol));
  }
  // A rectangle that still reaches outside the sheet (only function-built requests can) names no cells.
  if (!onSheet(rmin, cmin) || !onSheet(rmax, cmax)) {
    resolved.error = ErrorCode::Ref;
    return resolved;
  }
  resolved.rect = core::Range{rmin, cmin, rmax, cmax};
  const auto rows = static_cast<std::uint64_t>(rmax - rmin) + 1;
  const auto cols = static_cast<std::uint64_t>(cmax - cmin) + 1;
  if (rows * cols > kMaxRangeCells) resolved.error = ErrorCode::Value;  // at most 2^20 * 2^14: no overflow
  return resolved;
}

Value WorkbookContext::rangeValues(std::string_view name, const RangeRequest& request) {
  const Resolved resolved = resolve(name, request);
  if (resolved.error) return *resolved.error;
  const model::Sheet* sheet = resolved.sheet;
  const core::Range& rect = resolved.rect;
  if (rangeCache_ != nullptr) {
    if (const Value* cached = rangeCache_->find(sheet, rect)) return *cached;
  }
  const auto rows = static_cast<std::uint64_t>(rect.r2 - rect.r1) + 1;
  const auto cols = static_cast<std::uint64_t>(rect.c2 - rect.c1) + 1;
  const std::uint64_t count = rows * cols;

  // Built in place, in row-major order: blanks up to each stored cell, then the cell.
  std::vector<Value> cells;
  cells.reserve(static_cast<std::size_t>(count));
  bool settled = true;
  // The store visits only the cells it holds, row by row, so a sparse rectangle costs its stored cells.
  sheet->peekEachCellIn(rect, [&](std::int32_t row, std::int32_t col, const model::Cell& cell) {
    cells.resize(static_cast<std::size_t>(row - rect.r1) * cols + static_cast<std::size_t>(col - rect.c1));
    withCellContent(&cell, [&](auto&& content) { cells.emplace_back(content); });
    if (settled && cell.formula && !cell.formula->empty()) {
      settled = rangeCache_ != nullptr && rangeCache_->settledFormula(*sheet, row, col);
    }
  });
  cells.resize(static_cast<std::size_t>(count));
  Value result(Range(rows, cols, std::move(cells), sheet->name, rect.r1, rect.c1));
  if (rangeCache_ != nullptr) rangeCache_->offer(sheet, rect, result, settled);
  return result;
}

std::optional<RangeSummary> WorkbookContext::rangeSummary(std::string_view name, const RangeRequest& request) {
  if (rangeCache_ == nullptr) return std::nullopt;
  const Resolved resolved = resolve(name, request);
  if (resolved.error) return std::nullopt;
  return rangeCache_->summary(*resolved.sheet, resolved.rect);
}

std::optional<std::string> WorkbookContext::formulaText(std::string_view name, std::int32_t row,
                                                        std::int32_t col) const {
  const model::Sheet* sheet = findSheet(name);
  if (sheet == nullptr || !onSheet(row, col)) return std::nullopt;
  model::Cell scratch;
  const model::Cell* cell = sheet->peekCell(row, col, scratch);
  if (cell == nullptr || !cell->formula || cell->formula->empty()) return std::nullopt;
  return *cell->formula;
}

bool WorkbookContext::isRowHidden(std::string_view name, std::int32_t row) const {
  const model::Sheet* sheet = findSheet(name);
  return sheet != nullptr && sheet->hiddenRows.contains(row);
}

std::optional<Value> WorkbookContext::resolveName(std::string_view name) {
  return resolveDefinedName(nameStack_, workbook_, sheet_, name, *this, nameCache_ != nullptr ? *nameCache_ : ownNames_);
}

FunctionRegistry& WorkbookContext::functionRegistry() const { return FunctionRegistry::instance(); }

ClockFunction WorkbookContext::clock() const { return clockFunction ? clockFunction : defaultClock(); }

double WorkbookContext::random() { return randomFunction ? randomFunction() : defaultRandom(); }

}  // namespace brivane::formula
