// The workbook context: cells and rectangles of the workbook as Values, clipped to the used part of the
// sheet and bounded in size, with its clock, random source and defined-name guard.
#include "formula/context.h"

#include <algorithm>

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

// ---- RangeCache ----

std::size_t RangeCache::KeyHash::operator()(const Key& key) const noexcept {
  std::uint64_t h = reinterpret_cast<std::uintptr_t>(key.sheet);
  for (const std::int32_t part : {key.rect.r1, key.rect.c1, key.rect.r2, key.rect.c2}) {
    h = (h ^ static_cast<std::uint32_t>(part)) * 0x100000001B3ULL;
    h ^= h >> 29;
  }
  return static_cast<std::size_t>(h);
}

const Value* RangeCache::find(const model::Sheet* sheet, const core::Range& rect) const {
  if (entries_.empty()) return nullptr;
  const auto found = entries_.find(Key{sheet, rect});
  return found != entries_.end() ? &found->second : nullptr;
}

void RangeCache::offer(const model::Sheet* sheet, const core::Range& rect, const Value& value) {
  if (!value.isRange()) return;
  const std::uint64_t cells = value.range().rows() * value.range().cols();
  if (cells < kMinCells || cachedCells_ + cells > kBudgetCells) return;
  if (entries_.try_emplace(Key{sheet, rect}, value).second) cachedCells_ += cells;
}

void RangeCache::clear() {
  entries_.clear();
  cachedCells_ = 0;
}

// ---- free functions ----

namespace {

// Hands fn what a stored cell's Value is made of: nothing (blank), a code, a double, a text or a bool.
template <class Fn>
decltype(auto) withCellContent(const model::Cell* cell, Fn&& fn) {
  if (cell == nullptr) return fn(Value());
  const model::CellValue& value = cell->value;
  if (std::holds_alternative<std::monostate>(value)) return fn(Value());
  if (cell->type == model::CellType::Error) {
    if (const auto* text = std::get_if<std::string>(&value)) {
      if (const auto code = parseErrorCode(*text)) return fn(*code);
    }
    return fn(ErrorCode::Value);
  }
  if (const auto* number = std::get_if<double>(&value)) return fn(*number);
  if (const auto* text = std::get_if<std::string>(&value)) return fn(std::string_view(*text));
  return fn(std::get<bool>(value));
}

}  // namespace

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
  return cellToValue(sheet->findCell(row, col));
}

Value WorkbookContext::rangeValues(std::string_view name, const RangeRequest& request) {
  const model::Sheet* sheet = findSheet(name);
  if (sheet == nullptr) return ErrorCode::Ref;
  std::int32_t rmin = std::min(request.r1, request.r2);
  std::int32_t rmax = std::max(request.r1, request.r2);
  std::int32_t cmin = std::min(request.c1, request.c2);
  std::int32_t cmax = std::max(request.c1, request.c2);

  // Only the far end is clipped to the used part of the sheet; the near end stays.
  const bool clipRows = request.wholeColumn || rmax > core::kMaxRows - 1;
  const bool clipCols = request.wholeRow || cmax > core::kMaxColumns - 1;
  if (clipRows || clipCols) {
    const std::optional<core::Range> used = sheet->usedRange();
    const std::int32_t lastRow = used ? used->r2 : rmin;
    const std::int32_t lastCol = used ? used->c2 : cmin;
    if (clipRows) rmax = std::max(rmin, std::min(rmax, lastRow));
    if (clipCols) cmax = std::max(cmin, std::min(cmax, lastCol));
  }
  // A rectangle that still reaches outside the sheet (only function-built requests can) names no cells.
  if (!onSheet(rmin, cmin) || !onSheet(rmax, cmax)) return ErrorCode::Ref;

  const core::Range rect{rmin, cmin, rmax, cmax};
  if (rangeCache_ != nullptr) {
    if (const Value* cached = rangeCache_->find(sheet, rect)) return *cached;
  }
  const auto rows = static_cast<std::uint64_t>(rmax - rmin) + 1;
  const auto cols = static_cast<std::uint64_t>(cmax - cmin) + 1;
  const std::uint64_t count = rows * cols;  // at most 2^20 * 2^14: no overflow in 64 bits
  if (count > kMaxRangeCells) return ErrorCode::Value;

  // Built in place, in row-major order: blanks up to each stored cell, then the cell.
  std::vector<Value> cells;
  cells.reserve(static_cast<std::size_t>(count));
  bool hasFormula = false;
  // The store visits only the cells it holds, row by row, so a sparse rectangle costs its stored cells.
  sheet->forEachCellIn(rect, [&](std::int32_t row, std::int32_t col, const model::Cell& cell) {
    cells.resize(static_cast<std::size_t>(row - rmin) * cols + static_cast<std::size_t>(col - cmin));
    withCellContent(&cell, [&](auto&& content) { cells.emplace_back(content); });
    hasFormula = hasFormula || (cell.formula && !cell.formula->empty());
  });
  cells.resize(static_cast<std::size_t>(count));
  Value result(Range(rows, cols, std::move(cells), sheet->name, rmin, cmin));
  if (rangeCache_ != nullptr && !hasFormula) rangeCache_->offer(sheet, rect, result);
  return result;
}

std::optional<std::string> WorkbookContext::formulaText(std::string_view name, std::int32_t row,
                                                        std::int32_t col) const {
  const model::Sheet* sheet = findSheet(name);
  if (sheet == nullptr || !onSheet(row, col)) return std::nullopt;
  const model::Cell* cell = sheet->findCell(row, col);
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
