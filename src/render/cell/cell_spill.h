// Where a cell's text may run into its neighbours, one rule for screen and print: only a text value, not
// merged, not wrapped, not shrunk to fit and not turned, over the free cells beside it up to the first
// that holds something or belongs to a merged range, at most 40 columns each way. The walk over those
// columns and what makes a neighbour free live here, for the cell pass and for the measure of how far
// texts reach alike.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "model/a1.h"
#include "model/cell.h"
#include "model/merge_index.h"
#include "render/cell/cell_text_layout.h"

namespace brivane::model {
class Sheet;
}

namespace brivane::render {

inline constexpr std::int32_t kMaxSpillColumns = 40;

// A value, or a formula (even one that shows nothing): what stops a neighbour's spill.
bool holdsContent(const model::Cell* cell);

bool canOverflow(const CellText& text, const CellTextStyle& style, bool merged);

// The columns beside `column` going `direction` (1 right, -1 left), within first..last, while they are
// free, at most kMaxSpillColumns of them: visit(n) is called on each in turn until it answers false.
void walkFreeColumns(std::int32_t column, std::int32_t direction, std::int32_t first, std::int32_t last,
                     const std::function<bool(std::int32_t)>& isFree, const std::function<bool(std::int32_t)>& visit);

// The room a text may borrow from free neighbours in one direction, columns numbered first..last: the
// widths of the columns walkFreeColumns takes. Summed in double; the caller limits it before it becomes
// a float.
double overflowExtent(std::int32_t column, std::int32_t direction, std::int32_t first, std::int32_t last,
                      const std::function<bool(std::int32_t)>& isFree, const std::function<double(std::int32_t)>& width);

// Which cells of a sheet leave room for a neighbour's text: those that hold nothing and belong to none
// of the sheet's merged ranges. Each cell is one look-up of the merges' index, so that a walk along a
// row costs little however many merges the sheet has and however many hold the row.
class SpillNeighbours {
 public:
  // The sheet must outlive it; its merges are read once.
  explicit SpillNeighbours(const model::Sheet& sheet);
  // The same over the sheet's merges read already (null: read them now), shared with other users.
  SpillNeighbours(const model::Sheet& sheet, std::shared_ptr<const model::MergeIndex> merges);

  bool free(std::int32_t row, std::int32_t col) const;
  bool merged(std::int32_t row, std::int32_t col) const;

 private:
  const model::Sheet& sheet_;
  std::shared_ptr<const model::MergeIndex> merges_;
};

}  // namespace brivane::render
