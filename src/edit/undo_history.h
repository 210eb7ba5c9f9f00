// The session's undo history. Nothing in the program records changes yet, so it only holds its wiring
// to the session and two stacks that stay empty; the session creates it, re-points it and destroys it.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "edit/selection.h"

namespace brivane::model {
class Workbook;
}

namespace brivane::edit {

// One recorded change of the workbook, destroyed through its owner.
class UndoChange {
 public:
  virtual ~UndoChange() = default;
};

struct UndoEntry {
  std::unique_ptr<UndoChange> change;
  std::optional<SelectionState> before;
  std::optional<SelectionState> after;
};

class UndoHistory {
 public:
  // A limit of 0 keeps one entry.
  UndoHistory(model::Workbook* workbook, Selection* selection, std::size_t limit);

  std::function<void()> onChange;
  std::function<void(const SelectionState&)> onRestoreSelection;
  model::Workbook* workbook = nullptr;  // not owned
  Selection* selection = nullptr;       // not owned: the active sheet's selection

  std::size_t limit() const { return limit_; }

 private:
  std::size_t limit_;
  std::deque<UndoEntry> undoStack_;
  std::vector<UndoEntry> redoStack_;
};

}  // namespace brivane::edit
