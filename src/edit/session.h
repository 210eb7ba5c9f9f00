// The editing session: an open workbook together with its formula engine, the per-sheet selections, the
// undo history and an event bus of its own. It listens to the workbook's bus, keeps the selections in
// step with the sheets, notes the first change of content and passes the model's events on.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "edit/selection.h"
#include "edit/undo_history.h"
#include "model/event_bus.h"
#include "model/workbook.h"

namespace brivane::formula {
class Engine;
}

namespace brivane::edit {

class Session {
 public:
  // Takes the workbook and attaches it: one sheet at least, a valid active sheet, an engine that has
  // recalculated everything once (unless the caller recalculates itself next, as the recalc command
  // does). The name is the file's path as the caller spelled it.
  Session(model::Workbook workbook, std::string name, bool recalculate = true);
  // A blank workbook "Libro1.xlsx" with the sheets Hoja1, Hoja2 and Hoja3, and no name.
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Drops the workbook and everything built on it; the bus, the name and the modified flag stay.
  void detach();

  model::Workbook& workbook() { return *workbook_; }
  formula::Engine& engine() { return *engine_; }
  model::EventBus& bus() { return *bus_; }
  const std::string& name() const { return name_; }
  bool isModified() const { return modified_; }

  // Throws std::logic_error "Session without sheets" when the workbook has none.
  model::Sheet& activeSheet();
  core::Result<void> setActiveSheet(std::string_view sheetId);

  // The sheet's selection, made from what the sheet stored on first use; null for an unknown id.
  Selection* selectionFor(std::string_view sheetId);
  Selection& activeSelection();
  // Writes every selection back into its sheet's active cell and selection texts, silently.
  void storeSelections();

 private:
  void attach(std::unique_ptr<model::Workbook> workbook, bool recalculate = true);
  void wireSelection(const std::string& sheetId, Selection& selection);
  void markModified();
  void onSheetsChanged();
  void followActiveSheet();
  void publishActiveSheet();
  void restoreSelection(const SelectionState& state);

  // Declaration order is teardown order reversed: the bus outlives everything that could publish on it.
  std::unique_ptr<model::EventBus> bus_;
  std::unique_ptr<model::Workbook> workbook_;
  std::map<std::string, std::unique_ptr<Selection>, std::less<>> selections_;
  std::unique_ptr<formula::Engine> engine_;
  std::unique_ptr<UndoHistory> history_;
  std::vector<model::EventBus::Subscription> subscriptions_;
  std::string name_;
  std::string currentSheetId_;
  bool modified_ = false;
};

// What the sheet stored as its selection ("selections" texts that parse, "activeCell"); none when
// neither gives a cell.
std::optional<SelectionState> selectionStateFromSheet(const model::Sheet& sheet);

}  // namespace brivane::edit
