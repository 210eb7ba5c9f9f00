// A text centred across a selection (the file formats' "centerContinuous", the usual alternative to a
// merged title) is centred over a run of cells: its own and those to its right that share the alignment
// and hold nothing, as the programs that write it lay it out. One rule for the cell pass, screen and
// print, and for the measure of how far texts reach.
#pragma once

#include <cstdint>
#include <functional>

#include "model/cell_look.h"

namespace brivane::model {
class Sheet;
}

namespace brivane::render {

class SpillNeighbours;

inline bool centresAcross(const model::CellLook& look) {
  return look.horizontal == model::HorizontalAlign::CenterContinuous;
}

// The last column of the run a text in `column` is centred over: the columns after it, up to `last`, for
// which `continues` holds, at most as many as a text may spill over (so that the texts running into a
// page or pane from beyond it are found where spilled ones are); `column` itself when none does.
std::int32_t centredRunEnd(std::int32_t column, std::int32_t last, const std::function<bool(std::int32_t)>& continues);

// Whether (row, col) of the sheet continues a run: free for a neighbour's text (SpillNeighbours) and in
// the alignment.
bool continuesCentre(const model::Sheet& sheet, const SpillNeighbours& neighbours, std::int32_t row,
                     std::int32_t col);

}  // namespace brivane::render
