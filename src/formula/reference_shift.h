// How far a shared formula tree's relative references move for the cell that uses it: a tree parsed at
// D2 from =A2*2 serves D3 with a shift of one row. Absolute coordinates ("$", and the rows of a whole
// column or the columns of a whole row) stay where they are.
#pragma once

#include <cstdint>

#include "formula/node.h"
#include "model/a1.h"

namespace brivane::formula {

struct ReferenceShift {
  std::int32_t rows = 0;
  std::int32_t cols = 0;

  bool none() const noexcept { return rows == 0 && cols == 0; }
  friend bool operator==(const ReferenceShift&, const ReferenceShift&) = default;
};

struct ShiftedCell {
  std::int32_t row;
  std::int32_t col;
};

inline ShiftedCell shiftedCell(const Node& cell, ReferenceShift shift) noexcept {
  return {cell.rowAbsolute() ? cell.row() : cell.row() + shift.rows,
          cell.colAbsolute() ? cell.col() : cell.col() + shift.cols};
}

// Corners in order again: a range with one absolute and one relative end can pass over its fixed end
// (A$3:A2 copied down two rows is A$3:A4), and the formula written there reads the ordered rectangle.
inline core::Range shiftedRange(const Node& range, ReferenceShift shift) noexcept {
  if (shift.none()) return core::Range{range.r1(), range.c1(), range.r2(), range.c2()};
  const std::int32_t rows = range.wholeColumn() ? 0 : shift.rows;
  const std::int32_t cols = range.wholeRow() ? 0 : shift.cols;
  const std::int32_t r1 = range.r1Absolute() ? range.r1() : range.r1() + rows;
  const std::int32_t r2 = range.r2Absolute() ? range.r2() : range.r2() + rows;
  const std::int32_t c1 = range.c1Absolute() ? range.c1() : range.c1() + cols;
  const std::int32_t c2 = range.c2Absolute() ? range.c2() : range.c2() + cols;
  return core::Range{r1, c1, r2, c2}.normalized();
}

}  // namespace brivane::formula
