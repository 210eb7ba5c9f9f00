// Where a cell's text may run into its neighbours, one rule for screen and print: only a text value, not
// merged, not wrapped, not shrunk to fit and not turned, over the empty cells beside it up to the first
// that holds something or belongs to a merged range, at most 40 columns each way.
#pragma once

#include <cstdint>
#include <functional>

#include "model/cell.h"
#include "render/cell/cell_text_layout.h"

namespace brivane::render {

inline constexpr std::int32_t kMaxSpillColumns = 40;

// A value, or a formula (even one that shows nothing): what stops a neighbour's spill.
bool holdsContent(const model::Cell* cell);

bool canOverflow(const CellText& text, const CellTextStyle& style, bool merged);

// The room a text may borrow from free neighbours in one direction, columns numbered 1..limit: at most
// kMaxSpillColumns up to the first taken one. Summed in double; the caller limits it before it becomes
// a float.
double overflowExtent(std::int32_t column, std::int32_t direction, std::int32_t limit,
                      const std::function<bool(std::int32_t)>& isFree, const std::function<double(std::int32_t)>& width);

}  // namespace brivane::render
