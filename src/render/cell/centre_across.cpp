/*
 * Measures the run of columns a centred text may use by walking right from its cell, with the
 * sheet's test for continuing a run kept apart from the walk.
 */
#include "render/cell/centre_across.h"

#include <algorithm>

#include "model/sheet.h"
#include "render/cell/cell_spill.h"

namespace brivane::render {

CentredRun centredRun(std::int32_t column, const std::function<bool(std::int32_t)>& continues,
                      const std::function<double(std::int32_t)>& width) {
  CentredRun run{column, 0};
  walkFreeColumns(column, 1, column, core::kMaxColumns, continues, [&](std::int32_t n) {
    // With columns 4 and 5 continuing column 3 at 60 pixels each, last ends at 5 and width at 120.
    run.last = n;
    run.width += width(n);
    return true;
  });
  run.width = std::min(run.width, kMaxRunPixels);
  return run;
}

bool continuesCentre(const model::Sheet& sheet, const SpillNeighbours& neighbours, std::int32_t row,
                     std::int32_t col) {
  return neighbours.free(row, col) && centresAcross(sheet.lookAt(row, col));
}

}  // namespace brivane::render
