// The printed rows of a sheet: each row's height and one printed cell per printed column, with merged
// ranges printed once from their anchor cell when the anchor is printed in the same row group.
#pragma once

#include <cstdint>
#include <vector>

#include "layout/print_cell.h"
#include "layout/print_model.h"
#include "model/a1.h"

namespace brivane::layout {

struct PrintRowContext {
  PrintCellContext& cells;
  core::Range area;
  const std::vector<std::int32_t>& columns;  // printed, ascending
  std::vector<core::Range> merges;           // the sheet's, in its order, corners ordered
};

// The rows, given ascending, become printed rows in that order. A merge counts for a row group when
// its first row is one of the group's rows and its first column is printed; its anchor then spans the
// printed columns and the group's rows it covers, and its other cells print nothing.
std::vector<PrintRow> buildPrintRows(PrintRowContext& context, const std::vector<std::int32_t>& rowNumbers);

}  // namespace brivane::layout
