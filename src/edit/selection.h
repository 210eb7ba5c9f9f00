// A sheet's selection in an editing session: the active cell, the anchor from which a selection is
// extended, and the selected rectangles, always grown to cover the merged ranges they touch.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/a1.h"
#include "model/cell.h"

namespace brivane::model {
class Sheet;
}

namespace brivane::edit {

// A detached copy of a selection; an empty sheet id fits any sheet.
struct SelectionState {
  std::string sheetId;
  model::CellKey active{1, 1};
  model::CellKey anchor{1, 1};
  std::vector<core::Range> ranges;
};

class Selection {
 public:
  explicit Selection(model::Sheet* sheet);

  // Called after every change; the session installs it.
  std::function<void()> onChange;
  model::Sheet* sheet = nullptr;  // not owned; re-pointed by the session when sheets change
  model::CellKey active{1, 1};
  model::CellKey anchor{1, 1};
  // Normalised rectangles, never empty; the last one is the current rectangle.
  std::vector<core::Range> ranges{core::Range{1, 1, 1, 1}};

  // The rectangle grown until no merged range of the sheet sticks out of it.
  core::Range expandToMerges(core::Range r) const;
  void selectRange(core::Range r, bool add);
  void selectCell(std::int32_t row, std::int32_t col, bool extend, bool add);
  void applyRanges(const SelectionState& state);

 private:
  // The top-left cell of the merged range holding the cell, or the cell itself.
  model::CellKey mergeOrigin(model::CellKey cell) const;
  void changed() const;
};

// The rectangles' A1 texts joined by ",".
std::string selectionRangesText(const Selection& selection);

}  // namespace brivane::edit
