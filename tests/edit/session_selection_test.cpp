// Per-sheet selections: growing over merged ranges, clamping, restoring a stored state, and writing
// the selections back into the sheets.
#include <gtest/gtest.h>

#include "edit/selection.h"
#include "edit/session.h"
#include "model/sheet.h"

namespace brivane::edit {
namespace {

core::Range range(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2) { return {r1, c1, r2, c2}; }

// The sheet is declared before the selection that points to it, so it is destroyed after it. The
// counter is attached once construction is done and therefore counts only what the test itself
// triggers.
class MergedSheet : public ::testing::Test {
 protected:
  MergedSheet() : sheet("s1", "Hoja1"), selection(&sheet) {
    sheet.merged = {"B2:C3"};
    selection.onChange = [this] { ++changes; };
  }
  model::Sheet sheet;
  Selection selection;
  int changes = 0;
};

// C3 is the far corner of the merge B2:C3. Active cell and anchor both move to its top left cell,
// and the listener is called once for the whole step.
TEST_F(MergedSheet, CellInsideAMergeSelectsTheMerge) {
  selection.selectCell(3, 3, false, false);
  EXPECT_EQ(selection.active, (model::CellKey{2, 2}));
  EXPECT_EQ(selection.anchor, (model::CellKey{2, 2}));
  EXPECT_EQ(selection.ranges, std::vector<core::Range>{range(2, 2, 3, 3)});
  EXPECT_EQ(changes, 1);
}

// The corners arrive in reverse order. They are first put in order as A1:B2, which touches the
// merge at B2 and so grows to A1:C3.
TEST_F(MergedSheet, RangeGrowsOverMerges) {
  selection.selectRange(range(2, 2, 1, 1), false);
  EXPECT_EQ(selection.ranges, std::vector<core::Range>{range(1, 1, 3, 3)});
  EXPECT_EQ(selection.active, (model::CellKey{1, 1}));
  EXPECT_EQ(selectionRangesText(selection), "A1:C3");
}

TEST_F(MergedSheet, GrowingChainsThroughSeveralMerges) {
  // Listed so that each merge is reached only after the one after it has been taken in.
  sheet.merged = {"D3:D5", "C1:D1", "B2:C3"};
  // A1:B2 takes in B2:C3 and becomes A1:C3, which now touches C1:D1 and becomes A1:D3, which in
  // turn reaches D3:D5. A single pass in list order would miss the earlier entries, so growing has
  // to repeat until nothing changes.
  EXPECT_EQ(selection.expandToMerges(range(1, 1, 2, 2)), range(1, 1, 5, 4));
}

// The third argument extends from the anchor and the fourth adds a range. Extending from E5 to C3
// covers the entire merge, giving B2:E5, but anchor and active cell stay at E5.
TEST_F(MergedSheet, ExtendKeepsTheAnchor) {
  selection.selectCell(5, 5, false, false);
  selection.selectCell(3, 3, true, false);
  EXPECT_EQ(selection.ranges, std::vector<core::Range>{range(2, 2, 5, 5)});
  EXPECT_EQ(selection.anchor, (model::CellKey{5, 5}));
  EXPECT_EQ(selection.active, (model::CellKey{5, 5}));

  selection.selectCell(7, 1, false, true);
  EXPECT_EQ(selectionRangesText(selection), "B2:E5,A7");
}

// Rows are held to 1..1048576 and columns to 1..16384. This works without a sheet as well, so the
// limits do not depend on one.
TEST(Selection, ClampsToTheSheet) {
  Selection selection(nullptr);
  selection.selectCell(0, 20000, false, false);
  EXPECT_EQ(selection.active, (model::CellKey{1, 16384}));
  EXPECT_EQ(selection.ranges, std::vector<core::Range>{range(1, 16384, 1, 16384)});
  selection.selectCell(2'000'000, -5, false, false);
  EXPECT_EQ(selection.active, (model::CellKey{1048576, 1}));
}

// The first state names a different sheet and the second has no ranges. Both are ignored without
// calling the listener, and the initial selection A1 stays.
TEST(Selection, ApplyRangesForAnotherSheetChangesNothing) {
  model::Sheet sheet("s1", "Hoja1");
  Selection selection(&sheet);
  int changes = 0;
  selection.onChange = [&] { ++changes; };
  selection.applyRanges(SelectionState{"s2", {2, 2}, {2, 2}, {range(2, 2, 4, 4)}});
  selection.applyRanges(SelectionState{"s1", {2, 2}, {2, 2}, {}});
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(selection.ranges, std::vector<core::Range>{range(1, 1, 1, 1)});
}

TEST(Selection, ApplyRangesAnchorsAtTheStoredCorner) {
  model::Sheet sheet("s1", "Hoja1");
  Selection selection(&sheet);
  int changes = 0;
  selection.onChange = [&] { ++changes; };
  // D4 is a corner of the last range, so it is kept as the anchor, while the other stored cell,
  // I9, lies outside both ranges. One call may notify more than once: this state causes three
  // changes, so listeners cannot count on a single one.
  selection.applyRanges(SelectionState{"", {9, 9}, {4, 4}, {range(1, 1, 1, 1), range(2, 2, 4, 4)}});
  EXPECT_EQ(selection.ranges, (std::vector<core::Range>{range(1, 1, 1, 1), range(2, 2, 4, 4)}));
  EXPECT_EQ(selection.anchor, (model::CellKey{4, 4}));
  EXPECT_EQ(selection.active, (model::CellKey{4, 4}));
  EXPECT_EQ(changes, 3);

  changes = 0;
  // C3 lies inside B2:D4 but is not one of its corners, so the selection starts from the top left
  // cell B2.
  selection.applyRanges(SelectionState{"s1", {3, 3}, {3, 3}, {range(2, 2, 4, 4)}});
  EXPECT_EQ(selection.ranges, std::vector<core::Range>{range(2, 2, 4, 4)});
  EXPECT_EQ(selection.active, (model::CellKey{2, 2}));
  EXPECT_EQ(changes, 1);
}

// Texts that do not parse are skipped, and the rest keep their order. The stored active cell C3 is
// not in the last range, E5, so that range decides both active cell and anchor.
TEST(SelectionState, FromStoredSheetTexts) {
  model::Sheet sheet("s1", "Hoja1");
  sheet.selections = {"B2:C3", "not a range", "E5"};
  sheet.activeCell = "C3";
  auto state = selectionStateFromSheet(sheet);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->sheetId, "s1");
  EXPECT_EQ(state->ranges, (std::vector<core::Range>{range(2, 2, 3, 3), range(5, 5, 5, 5)}));
  EXPECT_EQ(state->active, (model::CellKey{5, 5}));
  EXPECT_EQ(state->anchor, (model::CellKey{5, 5}));

  // Without stored ranges the active cell alone becomes a range of one cell. If that does not
  // parse either, there is no state at all.
  sheet.selections.clear();
  sheet.activeCell = "D4";
  state = selectionStateFromSheet(sheet);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->ranges, std::vector<core::Range>{range(4, 4, 4, 4)});
  EXPECT_EQ(state->active, (model::CellKey{4, 4}));

  sheet.activeCell = "??";
  EXPECT_FALSE(selectionStateFromSheet(sheet));
}

// The active cell written out is the start of the range added last, D5. Storing is not an edit: it
// must leave the modified flag alone, or saving would mark the document as changed.
TEST(SessionSelections, StoredIntoTheSheetsBeforeSaving) {
  Session session;
  Selection& selection = session.activeSelection();
  selection.selectRange(range(2, 2, 3, 3), false);
  selection.selectRange(range(5, 4, 9, 4), true);
  session.storeSelections();
  const model::Sheet& sheet = session.activeSheet();
  EXPECT_EQ(sheet.activeCell, "D5");
  EXPECT_EQ(sheet.selections, (std::vector<std::string>{"B2:C3", "D5:D9"}));
  EXPECT_FALSE(session.isModified());
  // A sheet whose selection was never asked for keeps what it had.
  EXPECT_EQ(session.workbook().sheetAt(1)->selections, std::vector<std::string>{"A1"});
}

// The active cell B2 is a corner of the stored range A1:B2, so it survives loading. An id that no
// sheet has gives a null pointer, which callers of selectionFor have to check.
TEST(SessionSelections, ActiveSelectionStartsFromTheStoredState) {
  model::Workbook workbook = model::makeBlankWorkbook("x");
  workbook.sheetAt(0)->selections = {"A1:B2"};
  workbook.sheetAt(0)->activeCell = "B2";
  Session session(std::move(workbook), "");
  const Selection& selection = session.activeSelection();
  EXPECT_EQ(selection.ranges, std::vector<core::Range>{range(1, 1, 2, 2)});
  EXPECT_EQ(selection.active, (model::CellKey{2, 2}));
  EXPECT_EQ(session.selectionFor("nope"), nullptr);
}

}  // namespace
}  // namespace brivane::edit
