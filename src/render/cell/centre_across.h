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

// The run a text in `column` is centred over: the columns after it for which `continues` holds, at most
// as many as a text may spill over (so that the texts running into a page or pane from beyond it are
// found where spilled ones are). `width` gives a column's size; the run's, past the text's own cell, is
// held to kMaxRunPixels so that sizes from a file cannot make a box infinite.
struct CentredRun {
  std::int32_t last = 0;  // the text's own column when no other continues it
  double width = 0;       // of the columns after the text's own
};
inline constexpr double kMaxRunPixels = 1.0e7;
CentredRun centredRun(std::int32_t column, const std::function<bool(std::int32_t)>& continues,
                      const std::function<double(std::int32_t)>& width);

// Whether (row, col) of the sheet continues a run: free for a neighbour's text (SpillNeighbours) and in
// the alignment.
bool continuesCentre(const model::Sheet& sheet, const SpillNeighbours& neighbours, std::int32_t row,
                     std::int32_t col);

}  // namespace brivane::render
