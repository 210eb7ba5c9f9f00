/*
 * Ties a workbook to its calculation engine, undo history, per-sheet selections and one event bus
 * for listeners. Attaching subscribes to the workbook's bus, from which events are forwarded to
 * the session's own bus and content changes mark the session modified. The history points at the
 * current sheet's selection, so each switch of sheet must re-point it before the switch is
 * published. Selections are created on first use from the texts stored in the sheet and written
 * back by storeSelections.
 */
#include "edit/session.h"

#include <array>
#include <stdexcept>
#include <string_view>

#include "formula/engine.h"

namespace brivane::edit {
namespace {

constexpr std::size_t kUndoLimit = 100;

// Every model event the session passes on to its own bus.
constexpr std::array<std::string_view, 14> kModelEvents = {
    "cell:changed",     "cells:changed", "sheet:changed",  "sheets:changed", "workbook:loaded",
    "workbook:renamed", "selection:changed", "undo:changed", "editor:mode",    "zoom:changed",
    "filter:changed",   "editor:state",  "clipboard:changed", "charts:changed"};

// The model events that mean the workbook's content changed.
constexpr std::array<std::string_view, 7> kModifyingEvents = {
    "cell:changed",     "cells:changed",  "sheet:changed", "sheets:changed",
    "workbook:renamed", "filter:changed", "charts:changed"};

// Being noreturn, it lets callers dereference straight after their null check.
[[noreturn]] void throwWithoutSheets() { throw std::logic_error("Session without sheets"); }

}  // namespace

// The bus is made here and not in attach, and detach leaves it alone, so its listeners do not
// depend on which workbook is attached.
Session::Session(model::Workbook workbook, std::string name, bool recalculate)
    : bus_(std::make_unique<model::EventBus>()) {
  attach(std::make_unique<model::Workbook>(std::move(workbook)), recalculate);
  name_ = std::move(name);
}

Session::Session() : Session(model::makeBlankWorkbook("Libro1.xlsx"), std::string()) {}

Session::~Session() { detach(); }

// The order matters: a sheet and a valid active id come first, then the engine and the silent
// calculation, and only then the subscriptions, so this preparation does not mark the session
// modified.
void Session::attach(std::unique_ptr<model::Workbook> workbook, bool recalculate) {
  workbook_ = std::move(workbook);
  model::EventBus& source = *workbook_->bus;

  if (workbook_->sheetCount() == 0) {
    // The sheet a workbook must have is not news to anyone.
    source.suspend();
    (void)workbook_->addSheet();
    source.resume();
  }
  // Replaces a missing id, or one that names no sheet, so that later lookups by id succeed.
  if (!workbook_->activeSheetId || workbook_->findSheetById(*workbook_->activeSheetId) == nullptr) {
    workbook_->activeSheetId = workbook_->activeSheet()->id;
  }

  engine_ = std::make_unique<formula::Engine>(*workbook_);
  if (recalculate) {
    source.suspend();
    engine_->recalculateAllUnlisted();
    source.resume();
  }

  // The workbook and selection are filled in at the end of attach, once the current sheet is
  // known.
  history_ = std::make_unique<UndoHistory>(nullptr, nullptr, kUndoLimit);
  history_->onChange = [this] { markModified(); };
  history_->onRestoreSelection = [this](const SelectionState& state) { restoreSelection(state); };

  subscriptions_.emplace_back(&source, source.subscribe("sheets:changed", [this](const model::Event&) {
                                onSheetsChanged();
                              }));
  // An event can have several subscriptions: "sheets:changed" updates the selections, marks the
  // session modified and is also forwarded.
  for (std::string_view name : kModifyingEvents) {
    subscriptions_.emplace_back(&source, source.subscribe(name, [this](const model::Event&) { markModified(); }));
  }
  for (std::string_view name : kModelEvents) {
    subscriptions_.emplace_back(&source,
                                source.subscribe(name, [this](const model::Event& event) { bus_->emit(event); }));
  }

  model::Sheet* active = workbook_->activeSheet();
  if (active == nullptr) throwWithoutSheets();
  // Set directly, without publishActiveSheet: attaching announces no switch of sheet.
  currentSheetId_ = active->id;
  history_->workbook = workbook_.get();
  history_->selection = &activeSelection();
}

// Releases users before what they use: subscriptions refer to the workbook's bus, the history
// points at a selection and the workbook, and the engine was built on the workbook, which
// therefore goes after them.
void Session::detach() {
  for (auto& subscription : subscriptions_) subscription.reset();
  subscriptions_.clear();
  history_.reset();
  engine_.reset();
  selections_.clear();
  workbook_.reset();
  currentSheetId_.clear();
}

model::Sheet& Session::activeSheet() {
  model::Sheet* sheet = workbook_ ? workbook_->activeSheet() : nullptr;
  if (sheet == nullptr) throwWithoutSheets();
  return *sheet;
}

core::Result<void> Session::setActiveSheet(std::string_view sheetId) {
  auto set = workbook_->setActiveSheet(sheetId);
  if (!set.ok()) return set;
  // Skips a sheet that is already current. It also avoids a second announcement when an event from
  // the workbook has already made onSheetsChanged follow the switch.
  if (activeSheet().id != currentSheetId_) {
    followActiveSheet();
    publishActiveSheet();
  }
  return core::Result<void>::success();
}

void Session::markModified() {
  if (modified_) return;
  // Set before emitting, so a listener that causes another change does not trigger the event
  // again.
  modified_ = true;
  model::Event event("session:modified");
  event.number = 1;
  bus_->emit(event);
}

// Drops the selections of removed sheets and re-points the others, then follows the active sheet
// if it differs from the one last followed.
void Session::onSheetsChanged() {
  for (auto it = selections_.begin(); it != selections_.end();) {
    if (model::Sheet* sheet = workbook_->findSheetById(it->first)) {
      // Only the sheet pointer changes; the Selection object stays where it is, so the history's
      // pointer to it remains valid.
      it->second->sheet = sheet;
      ++it;
    } else {
      it = selections_.erase(it);
    }
  }
  const model::Sheet* active = workbook_->activeSheet();
  if (active != nullptr && active->id != currentSheetId_) {
    // If the current sheet was removed, this also replaces the history's pointer to the selection
    // erased above.
    followActiveSheet();
    publishActiveSheet();
  }
}

void Session::followActiveSheet() {
  currentSheetId_ = activeSheet().id;
  history_->workbook = workbook_.get();
  history_->selection = &activeSelection();
}

// Call after followActiveSheet, because both events carry currentSheetId_. They go straight to the
// session's bus and do not pass through the workbook's.
void Session::publishActiveSheet() {
  model::Event sheetEvent("session:active-sheet");
  sheetEvent.sheetId = currentSheetId_;
  bus_->emit(sheetEvent);
  model::Event selectionEvent("selection:changed");
  selectionEvent.sheetId = currentSheetId_;
  selectionEvent.text = selectionRangesText(activeSelection());
  bus_->emit(selectionEvent);
}

// Returns null for an unknown sheet. The pointer stays owned by the session and lasts until the
// sheet's selection is dropped or the workbook is detached.
Selection* Session::selectionFor(std::string_view sheetId) {
  model::Sheet* sheet = workbook_->findSheetById(sheetId);
  if (auto it = selections_.find(sheetId); it != selections_.end()) {
    if (sheet == nullptr) {
      selections_.erase(it);
      return nullptr;
    }
    it->second->sheet = sheet;
    return it->second.get();
  }
  if (sheet == nullptr) return nullptr;

  auto selection = std::make_unique<Selection>(sheet);
  // Restored before the callback is wired, so reading the stored selection emits no event.
  if (const auto state = selectionStateFromSheet(*sheet)) selection->applyRanges(*state);
  Selection& stored = *selections_.emplace(sheet->id, std::move(selection)).first->second;
  wireSelection(sheet->id, stored);
  return &stored;
}

Selection& Session::activeSelection() {
  Selection* selection = selectionFor(activeSheet().id);
  if (selection == nullptr) throwWithoutSheets();
  return *selection;
}

void Session::wireSelection(const std::string& sheetId, Selection& selection) {
  // The captured reference stays valid because the map owns each Selection through a pointer. The
  // event goes to the workbook's bus, and the subscription made in attach passes it on to the
  // session's listeners.
  selection.onChange = [this, sheetId, &selection] {
    model::Event event("selection:changed");
    event.sheetId = sheetId;
    event.text = selectionRangesText(selection);
    workbook_->bus->emit(event);
  };
}

void Session::restoreSelection(const SelectionState& state) {
  if (!state.sheetId.empty()) {
    const model::Sheet& active = activeSheet();
    if (active.id != state.sheetId && workbook_->findSheetById(state.sheetId) != nullptr) {
      (void)setActiveSheet(state.sheetId);
    }
  }
  // If the state's sheet no longer exists, the active sheet is kept and applyRanges ignores the
  // state because the ids differ.
  activeSelection().applyRanges(state);
}

// Covers only sheets whose selection was opened in this session; the others keep their stored
// texts.
void Session::storeSelections() {
  for (const auto& [id, selection] : selections_) {
    model::Sheet* sheet = workbook_->findSheetById(id);
    if (sheet == nullptr) continue;
    sheet->activeCell = core::rangeText(core::Range{selection->active.row, selection->active.col,
                                                    selection->active.row, selection->active.col});
    sheet->selections.clear();
    for (const core::Range& range : selection->ranges) sheet->selections.push_back(core::rangeText(range));
  }
}

// Texts that do not parse are skipped. Without a usable range the active cell alone is selected,
// and without that either, nothing is returned and a new Selection keeps its default A1.
std::optional<SelectionState> selectionStateFromSheet(const model::Sheet& sheet) {
  SelectionState state;
  state.sheetId = sheet.id;
  for (const std::string& text : sheet.selections) {
    if (const auto range = core::tryParseRange(text)) state.ranges.push_back(*range);
  }
  const std::optional<core::CellRef> activeCell = core::tryParseCellRef(sheet.activeCell);
  if (state.ranges.empty()) {
    if (!activeCell) return std::nullopt;
    state.ranges.push_back(core::Range{activeCell->row, activeCell->col, activeCell->row, activeCell->col});
  }
  const core::Range last = state.ranges.back().normalized();
  // The active cell must lie in the last range: with D4:F6 last, E5 is kept, while A1 is replaced
  // by D4.
  if (activeCell && last.contains(activeCell->row, activeCell->col)) {
    state.active = {activeCell->row, activeCell->col};
  } else {
    state.active = {last.r1, last.c1};
  }
  state.anchor = state.active;
  return state;
}

}  // namespace brivane::edit
