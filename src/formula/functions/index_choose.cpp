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

Value subRange(const Range& source, std::uint64_t r0, std::uint64_t c0, std::uint64_t rows, std::uint64_t cols) {
  if (r0 + rows > source.rows() || c0 + cols > source.cols()) fail(ErrorCode::Ref);
  const std::int32_t sourceRow = movedPosition(source.sourceRow(), r0);
  const std::int32_t sourceCol = movedPosition(source.sourceCol(), c0);
  std::vector<Value> held;
  std::vector<std::uint64_t> offsets;
  // The source's held cells from the part's first row to its last, those in its columns kept.
  const std::span<const Value> sourceHeld = source.held();
  std::size_t k = 0;
  if (source.isSparse()) {
    std::size_t high = sourceHeld.size();
    while (k < high) {
      const std::size_t mid = k + (high - k) / 2;
      if (source.heldOffset(mid) < r0 * source.cols()) {
        k = mid + 1;
      } else {
        high = mid;
      }
    }
  } else {
    k = static_cast<std::size_t>(r0 * source.cols());
  }
  for (; k < sourceHeld.size(); ++k) {
    const std::uint64_t row = source.heldOffset(k) / source.cols();
    const std::uint64_t col = source.heldOffset(k) % source.cols();
    if (row >= r0 + rows) break;
    if (col < c0 || col >= c0 + cols || sourceHeld[k].isBlank()) continue;
    offsets.push_back((row - r0) * cols + (col - c0));
    held.push_back(sourceHeld[k]);
  }
  if (rows * cols > kDenseRangeCells) {
    return Range::sparse(rows, cols, std::move(offsets), std::move(held), source.sourceSheet(), sourceRow, sourceCol);
  }
  std::vector<Value> cells(static_cast<std::size_t>(rows * cols));
  for (std::size_t i = 0; i < held.size(); ++i) cells[offsets[i]] = std::move(held[i]);
  return Range(rows, cols, std::move(cells), source.sourceSheet(), sourceRow, sourceCol);
}

Value rowSubRange(const Range& range, std::uint64_t r) { return subRange(range, r, 0, 1, range.cols()); }

Value columnSubRange(const Range& range, std::uint64_t c) { return subRange(range, 0, c, range.rows(), 1); }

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

  if (row == 0 && col == 0) return range.size() == 1 ? cellResult(range.at(0, 0)) : reference;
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
