// The workbook context: cells and rectangles of the workbook as Values at their full size (large ones
// held sparsely), with its clock, random source and defined-name guard.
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

std::optional<ErrorCode> WorkbookContext::refusal(const model::Sheet& sheet, const core::Range& rect) {
  if (!watched()) return std::nullopt;
  const std::optional<ErrorCode> refused = watch_->beforeRead(sheet, rect);
  if (refused) noteRefusedRead();
  return refused;
}

Value WorkbookContext::cellValue(std::string_view name, std::int32_t row, std::int32_t col) {
  const model::Sheet* sheet = findSheet(name);
  if (sheet == nullptr || !onSheet(row, col)) return ErrorCode::Ref;
  if (const auto refused = refusal(*sheet, core::Range{row, col, row, col})) return *refused;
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
  const std::int32_t rmin = std::min(request.r1, request.r2);
  const std::int32_t rmax = std::max(request.r1, request.r2);
  const std::int32_t cmin = std::min(request.c1, request.c2);
  const std::int32_t cmax = std::max(request.c1, request.c2);
  // A rectangle that reaches outside the sheet (only function-built requests can) names no cells. Whole
  // columns and rows are written with their full extent, so they need no flag here: their size never
  // depends on where else the sheet holds data.
  if (!onSheet(rmin, cmin) || !onSheet(rmax, cmax)) {
    resolved.error = ErrorCode::Ref;
    return resolved;
  }
  resolved.rect = core::Range{rmin, cmin, rmax, cmax};
  return resolved;
}

Value WorkbookContext::rangeValues(std::string_view name, const RangeRequest& request) {
  const Resolved resolved = resolve(name, request);
  if (resolved.error) return *resolved.error;
  const model::Sheet* sheet = resolved.sheet;
  const core::Range& rect = resolved.rect;
  // A cached rectangle holds only cells that are final for this recalculation.
  if (rangeCache_ != nullptr) {
    if (const Value* cached = rangeCache_->find(sheet, rect)) return *cached;
  }
  if (const auto refused = refusal(*sheet, rect)) return *refused;
  const auto rows = static_cast<std::uint64_t>(rect.r2 - rect.r1) + 1;
  const auto cols = static_cast<std::uint64_t>(rect.c2 - rect.c1) + 1;
  const std::uint64_t count = rows * cols;  // at most 2^20 * 2^14: no overflow
  const auto offsetOf = [&](std::int32_t row, std::int32_t col) {
    return static_cast<std::uint64_t>(row - rect.r1) * cols + static_cast<std::uint64_t>(col - rect.c1);
  };

  bool settled = true;
  const auto noteFormula = [&](std::int32_t row, std::int32_t col, const model::Cell& cell) {
    if (settled && cell.formula && !cell.formula->empty()) {
      settled = rangeCache_ != nullptr && rangeCache_->settledFormula(*sheet, row, col);
    }
  };
  std::optional<Range> range;
  // The store visits only the cells it holds, row by row, so either form costs the stored cells (plus
  // the blanks of a small dense one).
  if (count <= kDenseRangeCells) {
    // Built in place, in row-major order: blanks up to each stored cell, then the cell.
    std::vector<Value> cells;
    cells.reserve(static_cast<std::size_t>(count));
    sheet->peekEachCellIn(rect, [&](std::int32_t row, std::int32_t col, const model::Cell& cell) {
      cells.resize(static_cast<std::size_t>(offsetOf(row, col)));
      withCellContent(&cell, [&](auto&& content) { cells.emplace_back(content); });
      noteFormula(row, col, cell);
    });
    cells.resize(static_cast<std::size_t>(count));
    range.emplace(rows, cols, std::move(cells), sheet->name, rect.r1, rect.c1);
  } else {
    // Reserved for every cell the sheet stores: untouched capacity costs address space, not memory, and
    // no growth copies a large rectangle's cells again.
    const auto most = static_cast<std::size_t>(std::min<std::uint64_t>(count, sheet->cellCount()));
    std::vector<std::uint64_t> offsets;
    std::vector<Value> held;
    offsets.reserve(most);
    held.reserve(most);
    sheet->peekEachCellIn(rect, [&](std::int32_t row, std::int32_t col, const model::Cell& cell) {
      Value value = cellToValue(&cell);
      noteFormula(row, col, cell);
      if (value.isBlank()) return;
      offsets.push_back(offsetOf(row, col));
      held.push_back(std::move(value));
    });
    if (held.size() * 2 >= count && count <= kMaxRangeCells) {
      // Mostly filled: laid out, it costs about the same and spares the offsets and their searches.
      std::vector<Value> cells(static_cast<std::size_t>(count));
      for (std::size_t i = 0; i < held.size(); ++i) cells[offsets[i]] = std::move(held[i]);
      range.emplace(rows, cols, std::move(cells), sheet->name, rect.r1, rect.c1);
    } else {
      range = Range::sparse(rows, cols, std::move(offsets), std::move(held), sheet->name, rect.r1, rect.c1);
    }
  }
  Value result(std::move(*range));
  if (rangeCache_ != nullptr) rangeCache_->offer(sheet, rect, result, settled);
  return result;
}

std::optional<RangeSummary> WorkbookContext::rangeSummary(std::string_view name, const RangeRequest& request) {
  if (rangeCache_ == nullptr) return std::nullopt;
  const Resolved resolved = resolve(name, request);
  if (resolved.error) return std::nullopt;
  // Past the stored cells everything is blank, and blanks count for none of the summary: the summary of
  // the part up to the last stored row and column is the summary of the whole rectangle.
  core::Range rect = resolved.rect;
  const std::optional<core::Range> used = resolved.sheet->usedRange();
  if (!used) return RangeSummary{};
  rect.r2 = std::max(rect.r1, std::min(rect.r2, used->r2));
  rect.c2 = std::max(rect.c1, std::min(rect.c2, used->c2));
  return rangeCache_->summary(*resolved.sheet, rect);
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
  if (nameCache_ == nullptr && ownNames_ == nullptr) ownNames_ = std::make_unique<NameCache>();
  return resolveDefinedName(nameStack_, workbook_, sheet_, name, *this, nameCache_ != nullptr ? *nameCache_ : *ownNames_);
}

FunctionRegistry& WorkbookContext::functionRegistry() const { return FunctionRegistry::instance(); }

ClockFunction WorkbookContext::clock() const { return clockFunction ? clockFunction : defaultClock(); }

double WorkbookContext::random() { return randomFunction ? randomFunction() : defaultRandom(); }

}  // namespace brivane::formula
