// INDEX and CHOOSE, and the sub-ranges that INDEX and XLOOKUP cut from a Range: copies of one row or
// column that keep the source sheet and their own top-left position, so they still denote sheet cells.
#include <algorithm>
#include <limits>

#include "formula/functions/args.h"
#include "formula/functions/lookup.h"

namespace brivane::formula {

namespace {

// A source position moved by a count of cells, held inside int32 (only huge computed arrays come near).
std::int32_t movedPosition(std::int32_t base, std::uint64_t delta) {
  constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
  const std::int64_t moved = static_cast<std::int64_t>(base) + static_cast<std::int64_t>(std::min<std::uint64_t>(delta, kLimit));
  return static_cast<std::int32_t>(std::min(moved, kLimit));
}

}  // namespace

// ---- sub-ranges ----

std::vector<Value> rangeColumn(const Range& range, std::uint64_t c) {
  std::vector<Value> cells;
  cells.reserve(static_cast<std::size_t>(range.rows()));
  for (std::uint64_t r = 0; r < range.rows(); ++r) cells.push_back(range.at(r, c));
  return cells;
}

std::vector<Value> rangeRow(const Range& range, std::uint64_t r) {
  const Value& head = range.at(r, 0);  // a row outside the range throws like any other cell access
  const Value* first = &head;
  return std::vector<Value>(first, first + range.cols());
}

Value subRange(const Range& source, std::uint64_t rows, std::uint64_t cols, std::vector<Value>&& cells,
               std::int32_t sourceRow, std::int32_t sourceCol) {
  return Range(rows, cols, std::move(cells), source.sourceSheet(), sourceRow, sourceCol);
}

Value rowSubRange(const Range& range, std::uint64_t r) {
  return subRange(range, 1, range.cols(), rangeRow(range, r), movedPosition(range.sourceRow(), r), range.sourceCol());
}

Value columnSubRange(const Range& range, std::uint64_t c) {
  return subRange(range, range.rows(), 1, rangeColumn(range, c), range.sourceRow(), movedPosition(range.sourceCol(), c));
}

// ---- INDEX ----

Value handleIndex(std::span<const Value> args, FunctionContext&) {
  const Value& reference = argAt(args, 0);
  const Value& rowArg = argAt(args, 1);
  const Value& colArg = argAt(args, 2);
  const bool rowGiven = !rowArg.isMissing();
  const bool colGiven = !colArg.isMissing();

  if (!reference.isRange()) {
    // A single value is a 1x1 area: only 0 and 1 address it.
    const double r = rowGiven ? truncatedNumber(rowArg) : 1;
    const double c = colGiven ? truncatedNumber(colArg) : 1;
    if ((r != 0 && r != 1) || (c != 0 && c != 1)) fail(ErrorCode::Ref);
    return cellResult(reference);
  }

  const Range& range = reference.range();
  const auto rowCount = static_cast<double>(range.rows());
  const auto colCount = static_cast<double>(range.cols());
  if (args.size() < 2) {
    if (range.rows() != 1 || range.cols() != 1) fail(ErrorCode::Value);
    return cellResult(range.at(0, 0));
  }
  double r = rowGiven ? truncatedNumber(rowArg) : 0;
  double c = colGiven ? truncatedNumber(colArg) : 0;
  if (rowGiven && !colGiven) {
    // One number into a single row counts columns; into a single column it counts rows.
    if (range.rows() == 1 && range.cols() > 1) {
      c = r;
      r = 1;
    } else if (range.cols() == 1) {
      c = 1;
    }
  }
  if (!(r >= 0) || !(c >= 0)) fail(ErrorCode::Value);
  if (r > rowCount || c > colCount) fail(ErrorCode::Ref);
  const auto row = static_cast<std::uint64_t>(r);
  const auto col = static_cast<std::uint64_t>(c);

  if (row == 0 && col == 0) return reference;
  if (row == 0) return columnSubRange(range, col - 1);
  if (col == 0) {
    if (range.cols() == 1) return cellResult(range.at(row - 1, 0));
    return rowSubRange(range, row - 1);
  }
  return cellResult(range.at(row - 1, col - 1));
}

// ---- CHOOSE ----

Value handleChoose(std::span<const Value> args, FunctionContext&) {
  const double index = truncatedNumber(argAt(args, 0));
  const double choices = args.empty() ? 0 : static_cast<double>(args.size() - 1);
  if (!(index >= 1) || index > choices) fail(ErrorCode::Value);
  const Value& chosen = args[static_cast<std::size_t>(index)];
  return chosen.isMissing() ? Value() : chosen;
}

}  // namespace brivane::formula
