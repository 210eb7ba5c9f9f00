/*
 * Exercises a Sheet from its defaults through cell edits, walks, styles, sizes and merged ranges
 * to the events it sends. Rows run from 1 to 1048576 and columns from 1 to 16384; writing outside
 * them throws, while lookups there just find nothing. Cells come back ordered by row and then
 * column, whatever the order they were set in. A sheet starts without a bus and announces its
 * changes only after a workbook has adopted it. Each test builds its own sheets, so none depends
 * on another.
 */
#include "model/sheet.h"

#include <gtest/gtest.h>

#include "model/workbook.h"

namespace brivane::model {
namespace {

using core::Json;

TEST(Sheet, Defaults) {
  // Both constructors must give the same defaults; only the id and the name differ.
  for (const Sheet& sheet : {Sheet(), Sheet("s7", "Datos")}) {
    EXPECT_EQ(sheet.activeCell, "A1");
    EXPECT_EQ(sheet.selections, std::vector<std::string>{"A1"});
    EXPECT_EQ(sheet.zoom, 1.0);
    EXPECT_TRUE(sheet.gridlines);
    EXPECT_EQ(sheet.defaultColWidth, 64.0);
    EXPECT_EQ(sheet.defaultRowHeight, 20.0);
    EXPECT_EQ(sheet.freeze.rows, 0);
    EXPECT_EQ(sheet.freeze.cols, 0);
    EXPECT_EQ(sheet.state, SheetState::Visible);
    EXPECT_FALSE(sheet.tabColor);
    // The style table is never empty at the start: entry 0 is the default style, which cells
    // without a usable index fall back to.
    EXPECT_EQ(sheet.styles.size(), 1u);
    EXPECT_EQ(sheet.styles.at(0).dump(-1), defaultCellStyle().dump(-1));
    EXPECT_EQ(sheet.conditionalFormatting.dump(-1), "[]");
    EXPECT_EQ(sheet.dataValidations.dump(-1), "[]");
    EXPECT_EQ(sheet.tables.dump(-1), "[]");
    // Page setup and autofilter are null until set, unlike the lists and maps around them, which
    // start empty.
    EXPECT_EQ(sheet.pageSetup.kind(), Json::Kind::Null);
    EXPECT_EQ(sheet.autofilter.kind(), Json::Kind::Null);
    EXPECT_EQ(sheet.comments.dump(-1), "{}");
    EXPECT_EQ(sheet.definedNames.dump(-1), "{}");
    EXPECT_EQ(sheet.extra.dump(-1), "{}");
    EXPECT_EQ(sheet.cellCount(), 0u);
    EXPECT_EQ(sheet.bus, nullptr);
  }
  const Sheet named("s7", "Datos");
  EXPECT_EQ(named.id, "s7");
  EXPECT_EQ(named.name, "Datos");
}

TEST(Sheet, BoundsOfCellPositions) {
  Sheet sheet("s1", "Hoja1");
  struct Case {
    std::int32_t row, col;
    const char* message;
  };
  const Case cases[] = {
      {0, 1, "Sheet: cell (0, 1) is outside the sheet"},
      {1, 16385, "Sheet: cell (1, 16385) is outside the sheet"},
      {0, 3, "Sheet: cell (0, 3) is outside the sheet"},
      {-2, -7, "Sheet: cell (-2, -7) is outside the sheet"},
      {1048577, 1, "Sheet: cell (1048577, 1) is outside the sheet"},
  };
  for (const auto& c : cases) {
    // Caught by hand instead of with EXPECT_THROW, because the message is compared too.
    try {
      sheet.setCell(c.row, c.col, Cell::number(1));
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_THROW(sheet.patchCell(c.row, c.col, CellPatch{}), std::out_of_range);
    // Writes and makeKey reject the position, while the two calls below accept it and report that
    // no cell is there. The cast discards a result the test does not need.
    EXPECT_THROW((void)Sheet::makeKey(c.row, c.col), std::out_of_range);
    EXPECT_EQ(sheet.findCell(c.row, c.col), nullptr);
    EXPECT_FALSE(sheet.eraseCell(c.row, c.col));
  }
  // A rejected write must leave no cell behind.
  EXPECT_EQ(sheet.cellCount(), 0u);
  // The last row and the last column are themselves inside the sheet.
  sheet.setCell(1048576, 16384, Cell::number(1));
  EXPECT_EQ(sheet.cellCount(), 1u);
}

TEST(Sheet, SetPatchAndErase) {
  Sheet sheet("s1", "Hoja1");
  Cell formula = Cell::number(3, 2);
  formula.formula = "1+2";
  sheet.setCell(2, 2, std::move(formula));
  sheet.setCell(2, 2, Cell::text("x"));  // replaces all four fields
  const Cell* cell = sheet.findCell(2, 2);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->type, CellType::Text);
  EXPECT_FALSE(cell->formula.has_value());
  EXPECT_EQ(cell->styleIndex, 0);
  EXPECT_EQ(std::get<std::string>(sheet.valueAt(2, 2)), "x");
  // A missing cell gives the variant's first alternative, the same one an empty cell holds.
  EXPECT_EQ(sheet.valueAt(9, 9).index(), 0u);

  // A patch creates the cell if there is none and sets only the fields it names, so the new cell
  // stays empty apart from its style.
  sheet.patchCell(4, 1, CellPatch{.styleIndex = 5});
  const Cell* styled = sheet.findCell(4, 1);
  ASSERT_NE(styled, nullptr);
  EXPECT_EQ(styled->type, CellType::Empty);
  EXPECT_EQ(styled->value.index(), 0u);
  EXPECT_EQ(styled->styleIndex, 5);

  sheet.patchCell(4, 1, CellPatch{.type = CellType::Number, .value = CellValue(8.0), .formula = std::optional<std::string>("4*2")});
  // Reads through the pointer obtained before the patch, so patching an existing cell has to
  // change it in place and not move it.
  EXPECT_EQ(styled->type, CellType::Number);
  EXPECT_EQ(styled->formula, "4*2");
  EXPECT_EQ(styled->styleIndex, 5);
  // Naming the formula with an empty optional clears it; the value 8 stays.
  sheet.patchCell(4, 1, CellPatch{.formula = std::optional<std::string>()});
  EXPECT_FALSE(styled->formula.has_value());
  EXPECT_EQ(std::get<double>(styled->value), 8.0);

  // Even a patch that names no field creates a cell.
  sheet.patchCell(7, 7, CellPatch{});
  EXPECT_NE(sheet.findCell(7, 7), nullptr);

  EXPECT_TRUE(sheet.eraseCell(7, 7));
  // The result tells whether there was a cell to remove, so a second erase gives false.
  EXPECT_FALSE(sheet.eraseCell(7, 7));
  EXPECT_EQ(sheet.cellCount(), 2u);
}

TEST(Sheet, KeysUsedRangeAndWalks) {
  Sheet sheet("s1", "Hoja1");
  EXPECT_FALSE(sheet.usedRange());
  sheet.setCell(2, 2, Cell::number(1));
  sheet.setCell(10, 1, Cell::number(2));
  sheet.setCell(1, 3, Cell::number(3));
  const auto keys = sheet.cellKeys();
  // Row comes before column in the order: (1, 3) precedes (2, 2) although its column is higher.
  EXPECT_EQ(keys, (std::vector<CellKey>{{1, 3}, {2, 2}, {10, 1}}));

  Sheet other("s2", "Hoja2");
  // An empty cell that has only a style still counts towards the used range. With the other cell
  // at (2, 4) the range is rows 2 to 5 and columns 2 to 4, though none of its corners but that one
  // holds a cell.
  other.setCell(5, 2, Cell::empty(1));
  other.setCell(2, 4, Cell::text("a"));
  EXPECT_EQ(other.usedRange(), (core::Range{2, 2, 5, 4}));

  std::vector<CellKey> seen;
  // Only stored cells are visited, so a range over all rows is no problem; (1, 3) is left out by
  // its column.
  sheet.forEachCellIn(core::Range{1, 1, 1048576, 2}, [&](std::int32_t r, std::int32_t c, const Cell&) { seen.push_back({r, c}); });
  EXPECT_EQ(seen, (std::vector<CellKey>{{2, 2}, {10, 1}}));
  std::size_t all = 0;
  sheet.forEachCell([&](std::int32_t, std::int32_t, const Cell&) { ++all; });
  EXPECT_EQ(all, 3u);
}

TEST(Sheet, StylesLayoutAndMerges) {
  Sheet sheet("s1", "Hoja1");
  const auto bold = sheet.styles.intern(Json{{"font", Json{{"bold", true}}}});
  sheet.setCell(1, 1, Cell::number(1, static_cast<std::int32_t>(bold)));
  // Neither -1 nor 99 is an index in the table, and both are stored as given; the style is
  // resolved only when it is read, and then falls back to entry 0.
  sheet.setCell(1, 2, Cell::number(1, -1));
  sheet.setCell(1, 3, Cell::number(1, 99));
  EXPECT_TRUE(sheet.styleAt(1, 1)["font"]["bold"].asBool(false));
  // The argument of asBool is the opposite of the expected result, so the check fails if the style
  // lacks the value.
  EXPECT_FALSE(sheet.styleAt(1, 2)["font"]["bold"].asBool(true));
  EXPECT_FALSE(sheet.styleAt(1, 3)["font"]["bold"].asBool(true));
  EXPECT_FALSE(sheet.styleAt(5, 5)["font"]["bold"].asBool(true));

  // Widths are keyed by column letters, heights by the row number as text.
  sheet.colWidths["C"] = 120.0;
  sheet.colWidths["XFD"] = 5.0;
  sheet.rowHeights["20"] = 31.5;
  EXPECT_EQ(sheet.columnWidth(3), 120.0);
  EXPECT_EQ(sheet.columnWidth(16384), 5.0);
  EXPECT_EQ(sheet.columnWidth(4), 64.0);
  // Positions outside the sheet give the default size and do not throw.
  EXPECT_EQ(sheet.columnWidth(0), 64.0);
  EXPECT_EQ(sheet.columnWidth(20000), 64.0);
  EXPECT_EQ(sheet.rowHeight(20), 31.5);
  EXPECT_EQ(sheet.rowHeight(0), 20.0);
  EXPECT_EQ(sheet.rowHeight(1048577), 20.0);

  // Text that is no range is skipped. (3, 3) lies in both of the others, and the one listed first
  // wins; (4, 4) lies only in the larger.
  sheet.merged = {"oops", "B2:C3", "A1:D4"};
  EXPECT_EQ(sheet.mergedRangeAt(3, 3), (core::Range{2, 2, 3, 3}));
  EXPECT_EQ(sheet.mergedRangeAt(4, 4), (core::Range{1, 1, 4, 4}));
  EXPECT_FALSE(sheet.mergedRangeAt(5, 1));
  EXPECT_EQ(sheet.mergedRanges().size(), 2u);

  StyleTable replacement(std::vector<Json>{Json{{"numFmt", "0%"}}});
  sheet.setStyles(std::move(replacement));
  EXPECT_EQ(sheet.styles.size(), 1u);
  EXPECT_EQ(sheet.styleAt(1, 1)["numFmt"].stringValue(), "0%");  // index 1 is gone: style 0
}

// Comparing length first gives the natural order of both kinds of key: "Z" before "AA" and "9"
// before "10", where plain text order would do the reverse.
TEST(Sheet, SizeMapsOrderByLengthThenBytes) {
  AxisSizes widths;
  for (const char* key : {"AA", "B", "A", "XFD", "Z", "AB"}) widths[key] = 1.0;
  std::vector<std::string> order;
  for (const auto& [key, value] : widths) order.push_back(key);
  EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "Z", "AA", "AB", "XFD"}));
  AxisSizes heights{{"10", 1.0}, {"9", 2.0}, {"100", 3.0}, {"11", 4.0}};
  // Assigning to an existing key changes its size and adds no second entry.
  heights["9"] = 5.0;
  std::vector<std::string> rows;
  for (const auto& [key, value] : heights) rows.push_back(key);
  EXPECT_EQ(rows, (std::vector<std::string>{"9", "10", "11", "100"}));
  EXPECT_EQ(heights["9"], 5.0);
}

TEST(Sheet, StateNames) {
  EXPECT_EQ(sheetStateName(SheetState::Visible), "visible");
  EXPECT_EQ(sheetStateName(SheetState::Hidden), "hidden");
  EXPECT_EQ(sheetStateName(SheetState::VeryHidden), "veryHidden");
  // A value outside the enum is written as visible, whereas reading an unknown name gives nothing.
  EXPECT_EQ(sheetStateName(static_cast<SheetState>(7)), "visible");
  EXPECT_EQ(parseSheetState("hidden"), SheetState::Hidden);
  EXPECT_EQ(parseSheetState("veryHidden"), SheetState::VeryHidden);
  EXPECT_FALSE(parseSheetState("Hidden"));
  EXPECT_FALSE(parseSheetState(""));
}

TEST(Sheet, AnnouncesCellChangesOnlyWhenAttached) {
  auto loose = std::make_unique<Sheet>("s1", "Hoja1");
  EventBus bus;
  std::vector<Event> events;
  bus.subscribe("cell:changed", [&](const Event& e) { events.push_back(e); });
  // The cell is stored even though nothing is announced; the erase further down relies on it.
  loose->setCell(3, 28, Cell::number(1));  // no bus yet
  EXPECT_TRUE(events.empty());

  Workbook workbook("libro");
  std::vector<bool> present;  // handlers see the new state
  workbook.bus->subscribe("cell:changed", [&](const Event& e) {
    present.push_back(workbook.sheetAt(0)->findCell(3, 28) != nullptr);
    events.push_back(e);
  });
  // The workbook takes ownership, so the test goes on with the returned pointer. Adopting the
  // sheet sends no cell change of its own.
  Sheet* sheet = workbook.adoptSheet(std::move(loose));
  sheet->eraseCell(3, 28);
  sheet->setCell(3, 28, Cell::number(2));
  // The erase is announced after the cell is gone and the write after it is stored, so a handler
  // may read the sheet directly.
  EXPECT_EQ(present, (std::vector<bool>{false, true}));
  events.clear();
  // Writing the same content again is still announced. Column 28 is 26 + 2, hence "AB3".
  sheet->setCell(3, 28, Cell::number(2));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, "cell:changed");
  EXPECT_EQ(events[0].sheetId, "s1");
  EXPECT_EQ(events[0].ranges, std::vector<std::string>{"AB3"});

  sheet->patchCell(1, 1, CellPatch{});
  EXPECT_FALSE(sheet->eraseCell(2, 2));
  EXPECT_THROW(sheet->setCell(0, 1, Cell::number(1)), std::out_of_range);
  // Only the patch added an event: erasing a missing cell and a rejected write announce nothing.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].ranges, std::vector<std::string>{"A1"});
}

}  // namespace
}  // namespace brivane::model
