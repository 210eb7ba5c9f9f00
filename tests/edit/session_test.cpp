// The editing session as the rest of the program sees it: what attaching does, and the events it
// publishes on its own bus, observed through a subscriber there.
#include "edit/session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/engine.h"
#include "model/workbook.h"

namespace brivane::edit {
namespace {

// Records "type sheetId text" of every event of the given names, in arrival order.
class Recorder {
 public:
  // The handlers hold `this`, so a Recorder has to stay where it was built for as long as the bus
  // can still call them.
  Recorder(model::EventBus& bus, std::initializer_list<const char*> names) {
    for (const char* name : names) {
      bus.subscribe(name, [this](const model::Event& e) {
        std::string line = e.type;
        // Empty parts are left out, so an event emitted with nothing but a name is recorded as
        // that name alone. The number is added for session:modified only, giving "session:modified
        // 1".
        if (!e.sheetId.empty()) line += " " + e.sheetId;
        if (!e.text.empty()) line += " " + e.text;
        if (e.type == "session:modified") line += " " + std::to_string(static_cast<int>(e.number));
        seen.push_back(line);
      });
    }
  }
  std::vector<std::string> seen;
};

// The array behind an initializer_list declared this way lives as long as the list object itself,
// so passing the list by value to each Recorder is enough. A test that expects silence speaks for
// these names only.
const std::initializer_list<const char*> kAllNames = {
    "cell:changed",   "cells:changed",     "sheet:changed",      "sheets:changed",   "workbook:loaded",
    "workbook:renamed", "selection:changed", "undo:changed",     "editor:mode",      "zoom:changed",
    "filter:changed", "editor:state",      "clipboard:changed", "charts:changed",   "session:modified",
    "session:active-sheet"};

// The recorder subscribes before the workbook is moved into the session, so it would catch
// anything sent on that bus while attaching. Adding the missing sheet must neither send an event
// nor count as a modification.
TEST(Session, WorkbookWithoutSheetsGetsOneSilently) {
  model::Workbook workbook("vacio.json");
  Recorder before(*workbook.bus, kAllNames);
  Session session(std::move(workbook), "datos/vacio.json");
  EXPECT_EQ(session.workbook().sheetCount(), 1u);
  EXPECT_EQ(session.activeSheet().name, "Hoja1");
  EXPECT_EQ(session.workbook().activeSheetId, session.activeSheet().id);
  EXPECT_EQ(session.name(), "datos/vacio.json");
  EXPECT_FALSE(session.isModified());
  EXPECT_TRUE(before.seen.empty());
}

// The fallback also corrects the id stored in the workbook, so the workbook and the session agree
// on which sheet is active.
TEST(Session, DanglingActiveSheetFallsBackToTheFirst) {
  model::Workbook workbook = model::makeBlankWorkbook("x");
  workbook.activeSheetId = "s99";
  Session session(std::move(workbook), "");
  EXPECT_EQ(session.activeSheet().name, "Hoja1");
  EXPECT_EQ(session.workbook().activeSheetId, session.activeSheet().id);
}

TEST(Session, FirstRecalculationPublishesNothingAndDoesNotModify) {
  model::Workbook workbook = model::makeBlankWorkbook("x");
  model::Sheet& sheet = *workbook.sheetAt(0);
  sheet.setCell(1, 1, model::Cell::number(2));
  // The formula cell starts without a value, so the 6 read below, 2 * 3, can only come from the
  // recalculation done while the session attaches.
  sheet.setCell(1, 2, model::Cell{model::CellType::Number, {}, std::string("=A1*3"), 0});
  Recorder before(*workbook.bus, kAllNames);
  Session session(std::move(workbook), "");
  EXPECT_EQ(std::get<double>(session.activeSheet().findCell(1, 2)->value), 6.0);
  EXPECT_FALSE(session.isModified());
  EXPECT_TRUE(before.seen.empty());
}

// The flag is announced before the change that caused it, so a subscriber to cell:changed already
// finds the session modified. The second edit adds only its own event because the flag is set
// already.
TEST(Session, FirstChangePublishesModifiedOnceThenRepublishes) {
  Session session;
  Recorder events(session.bus(), kAllNames);
  model::Sheet& sheet = session.activeSheet();
  sheet.setCell(2, 2, model::Cell::number(1));
  EXPECT_TRUE(session.isModified());
  sheet.setCell(2, 3, model::Cell::number(1));
  const std::vector<std::string> expected = {"session:modified 1", "cell:changed " + sheet.id,
                                             "cell:changed " + sheet.id};
  EXPECT_EQ(events.seen, expected);
}

TEST(Session, EngineEditsReachTheSessionBus) {
  Session session;
  Recorder events(session.bus(), {"session:modified", "cell:changed", "cells:changed"});
  // The alternative is picked by its index in the CellValue variant, so reordering those types
  // means changing this line.
  const model::CellValue input(std::in_place_index<3>, std::string("=1+1"));
  session.engine().setCellInput(session.activeSheet(), 1, 1, &input);
  ASSERT_FALSE(events.seen.empty());
  // Only the first event is fixed: whatever the engine sends for the edit and its recalculation,
  // the modified notice has to come ahead of it.
  EXPECT_EQ(events.seen.front(), "session:modified 1");
  EXPECT_TRUE(session.isModified());
}

// The events are put on the workbook's bus and expected on the session's, in the same order.
// workbook:loaded belongs to this group too: it passes through without setting the flag.
TEST(Session, ViewEventsAreRepublishedWithoutModifying) {
  Session session;
  Recorder events(session.bus(), kAllNames);
  model::EventBus& source = *session.workbook().bus;
  for (const char* name : {"zoom:changed", "selection:changed", "editor:mode", "workbook:loaded"}) {
    source.emit(model::Event(name));
  }
  EXPECT_FALSE(session.isModified());
  const std::vector<std::string> expected = {"zoom:changed", "selection:changed", "editor:mode", "workbook:loaded"};
  EXPECT_EQ(events.seen, expected);
}

TEST(Session, EveryModifyingEventSetsTheFlag) {
  for (const char* name : {"cell:changed", "cells:changed", "sheet:changed", "sheets:changed", "workbook:renamed",
                           "filter:changed", "charts:changed"}) {
    // A fresh session is needed for each name. The flag is announced only when it is first set, so
    // a shared session would hide a name that fails to set it.
    Session session;
    Recorder events(session.bus(), {"session:modified"});
    session.workbook().bus->emit(model::Event(name));
    EXPECT_TRUE(session.isModified()) << name;
    EXPECT_EQ(events.seen.size(), 1u) << name;
  }
}

TEST(Session, SetActiveSheet) {
  Session session;
  Recorder events(session.bus(), kAllNames);
  const std::string first = session.workbook().sheetAt(0)->id;
  const std::string second = session.workbook().sheetAt(1)->id;

  // Choosing the sheet that is already active succeeds and sends nothing.
  EXPECT_TRUE(session.setActiveSheet(first).ok());
  EXPECT_TRUE(events.seen.empty());

  // These fields are written directly and send no event. They are set before the switch because
  // the second sheet's selection is built from them, which is why the event below carries B2:C3.
  session.workbook().sheetAt(1)->selections = {"B2:C3"};
  session.workbook().sheetAt(1)->activeCell = "C3";
  EXPECT_TRUE(session.setActiveSheet(second).ok());
  const std::vector<std::string> expected = {"session:active-sheet " + second,
                                             "selection:changed " + second + " B2:C3"};
  EXPECT_EQ(events.seen, expected);
  EXPECT_EQ(session.activeSheet().id, second);
  EXPECT_FALSE(session.isModified());

  // An unknown id is reported through the returned status, not thrown. The active sheet stays as
  // it was and nothing is sent.
  events.seen.clear();
  const auto missing = session.setActiveSheet("s42");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.message(), "No existe la hoja con id \"s42\"");
  EXPECT_EQ(session.activeSheet().id, second);
  EXPECT_TRUE(events.seen.empty());
}

// A sheet that disappears from the workbook takes its selection with it; when it was the active one,
// the session follows the new active sheet and says so.
TEST(Session, VanishedSheetDropsItsSelection) {
  Session session;
  const std::string first = session.workbook().sheetAt(0)->id;
  const std::string second = session.workbook().sheetAt(1)->id;
  ASSERT_TRUE(session.setActiveSheet(second).ok());
  ASSERT_NE(session.selectionFor(first), nullptr);
  Recorder events(session.bus(), {"session:active-sheet", "selection:changed", "sheets:changed"});

  // Changing the id makes the sheet impossible to find under its old one, which has the same
  // effect as removing it. The session notices only when sheets:changed is sent.
  session.workbook().sheetAt(1)->id = "gone";
  session.workbook().bus->emitSheetsChanged();
  EXPECT_EQ(session.selectionFor(second), nullptr);
  EXPECT_EQ(session.activeSheet().id, first);
  // The session puts its own state in order before it passes on sheets:changed, so a subscriber to
  // that event already sees the new active sheet and its selection.
  const std::vector<std::string> expected = {"session:active-sheet " + first, "selection:changed " + first + " A1",
                                             "sheets:changed"};
  EXPECT_EQ(events.seen, expected);
}

// The selection reports to the workbook's bus and the session forwards it from there. One entry in
// each recorder shows that the change is not also sent to the session's bus directly.
TEST(Session, SelectionChangesTravelThroughTheWorkbookBus) {
  Session session;
  Recorder workbookEvents(*session.workbook().bus, {"selection:changed"});
  Recorder sessionEvents(session.bus(), {"selection:changed", "session:modified"});
  session.activeSelection().selectRange(core::Range{2, 2, 3, 4}, false);
  const std::string id = session.activeSheet().id;
  EXPECT_EQ(workbookEvents.seen, std::vector<std::string>{"selection:changed " + id + " B2:D3"});
  EXPECT_EQ(sessionEvents.seen, std::vector<std::string>{"selection:changed " + id + " B2:D3"});
  EXPECT_FALSE(session.isModified());
}

// The name outlives detaching, but asking for the active sheet then throws std::logic_error.
// Detaching itself sends no event.
TEST(Session, DetachStopsListening) {
  model::Workbook workbook = model::makeBlankWorkbook("x");
  Session session(std::move(workbook), "n");
  Recorder events(session.bus(), kAllNames);
  session.detach();
  EXPECT_EQ(session.name(), "n");
  EXPECT_THROW(session.activeSheet(), std::logic_error);
  EXPECT_TRUE(events.seen.empty());
}

}  // namespace
}  // namespace brivane::edit
