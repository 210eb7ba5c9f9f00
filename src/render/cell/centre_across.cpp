#include "render/cell/centre_across.h"

#include "model/sheet.h"
#include "render/cell/cell_spill.h"

namespace brivane::render {

std::int32_t centredRunEnd(std::int32_t column, std::int32_t last, const std::function<bool(std::int32_t)>& continues) {
  std::int32_t end = column;
  walkFreeColumns(column, 1, column, last, continues, [&](std::int32_t n) {
    end = n;
    return true;
  });
  return end;
}

bool continuesCentre(const model::Sheet& sheet, const SpillNeighbours& neighbours, std::int32_t row,
                     std::int32_t col) {
  return neighbours.free(row, col) && centresAcross(sheet.lookAt(row, col));
}

}  // namespace brivane::render
