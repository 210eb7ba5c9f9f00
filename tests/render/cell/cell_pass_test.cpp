// The cell pass on small hand-made grids of 64 x 20 pixel cells: what it asks the canvas to draw for
// grounds, borders and texts. The rules are those of the screen: a conditional format's fill over the
// look's, a merged range without a fill over the grid lines, the heavier of two shared sides (ties to
// the upper or left cell), a merged range's sides on its own edges only (from the cells along them, else
// its top-left cell), text spilling into free cells.
#include "render/cell/cell_pass.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "edit/cf_visual.h"
#include "render/recording_canvas.h"

namespace brivane::render {
namespace {

using testing::RecordingCanvas;

model::CellLook look(const char* style) { return model::readCellLook(core::Json::parse(style).value()); }

class TestGrid final : public CellGrid {
 public:
  TestGrid(std::size_t rowCount, std::size_t columnCount) {
    for (std::size_t j = 0; j <= columnCount; ++j) columnLines.push_back(64.0 * static_cast<double>(j));
    for (std::size_t i = 0; i <= rowCount; ++i) rowLines.push_back(20.0 * static_cast<double>(i));
    shownRight = columnLines.back();
  }

  // The cell at 1-based row and column, over `rows` x `columns` grid cells; merged when more than one.
  PlacedCell& place(std::int32_t row, std::int32_t col, const model::CellLook& cellLook, std::uint32_t rowSpan = 1,
                    std::uint32_t columnSpan = 1) {
    PlacedCell cell;
    cell.row = row;
    cell.col = col;
    cell.look = &cellLook;
    if (const CellBorders sides = cellBordersOf(cellLook); !sides.empty()) cell.borders = &borders.emplace_back(sides);
    cell.gridRow = static_cast<std::uint32_t>(row - 1);
    cell.gridColumn = static_cast<std::uint32_t>(col - 1);
    cell.rowCount = rowSpan;
    cell.columnCount = columnSpan;
    cell.merged = rowSpan > 1 || columnSpan > 1;
    const double x = columnLines[cell.gridColumn];
    const double y = rowLines[cell.gridRow];
    cell.box = {static_cast<float>(x), static_cast<float>(y), 64.0f * static_cast<float>(columnSpan),
                20.0f * static_cast<float>(rowSpan)};
    cell.clip = cell.box;
    cell.left = cell.box.getX();
    cell.right = cell.box.getRight();
    cells.push_back(cell);
    return cells.back();
  }

  std::deque<CellBorders> borders;
  std::map<std::size_t, CellText> texts;               // by placed position
  std::set<std::pair<std::int32_t, std::int32_t>> taken;  // (row, column) holding something
  std::set<std::pair<std::int32_t, std::int32_t>> centred;  // (row, column) centred across a selection

  CellText textOf(std::size_t index) override {
    const auto found = texts.find(index);
    return found != texts.end() ? found->second : CellText{};
  }
  SpillColumns spillColumns(std::size_t index) const override {
    return {cells[index].col, 1, static_cast<std::int32_t>(columns())};
  }
  bool spillFree(std::size_t index, std::int32_t n) const override { return !taken.contains({cells[index].row, n}); }
  double spillWidth(std::int32_t) const override { return 64; }
  bool centreContinues(std::size_t index, std::int32_t n) const override {
    return spillFree(index, n) && centred.contains({cells[index].row, n});
  }
};

CellText textValue(const std::string& text) {
  CellText value;
  value.text = text;
  value.isText = true;
  return value;
}

TEST(CellPass, GroundsFromLooksAndConditionalFormats) {
  const model::CellLook red = look(R"({"fill":{"type":"solid","color":"#FF0000"}})");
  const model::CellLook plain = look("{}");
  edit::CfResult cf;
  cf.format.fill = "#00FF00";
  cf.dataBar.emplace();
  cf.dataBar->value = 0.5;
  for (const bool decorations : {true, false}) {
    TestGrid grid(3, 3);
    grid.place(1, 1, red);
    grid.place(2, 1, red).cf = &cf;
    grid.place(3, 1, plain);
    grid.place(1, 2, plain, 2, 2);  // B1:C2, no fill
    grid.place(3, 2, red, 1, 2);    // B3:C3, filled
    grid.place(1, 4, red).box.setWidth(0);  // shows nothing
    RecordingCanvas canvas(grid, decorations);
    const CellPassCounts counts = paintCellPass(grid, canvas);
    std::vector<std::string> expected = {
        "begin 0,0 64x20",   "fill 0,0 64x20 ff0000",   "lines 0,0 64x20",   "end",
        "begin 0,20 64x20",  "fill 0,20 64x20 00ff00",  "lines 0,20 64x20",  "decoration 0,20 64x20 bar", "end",
        "begin 0,40 64x20",  "lines 0,40 64x20",        "end",
        "begin 64,0 128x40", "hide 64,0 128x40",        "lines 64,0 128x40", "end",
        "begin 64,40 128x20", "fill 64,40 128x20 ff0000", "lines 64,40 128x20", "end",
        "borders done",
    };
    if (!decorations) expected.erase(expected.begin() + 7);
    EXPECT_EQ(canvas.calls, expected);
    EXPECT_EQ(counts.merges, 2);
    EXPECT_EQ(counts.texts, 0);
  }
}

TEST(CellPass, SharedSidesAreDecidedOnceForTheCellThatWins) {
  const model::CellLook thickRed = look(R"({"border":{"bottom":{"style":"thick","color":"#FF0000"}}})");
  const model::CellLook thinRed = look(R"({"border":{"bottom":{"style":"thin","color":"#FF0000"}}})");
  const model::CellLook thinBlue = look(R"({"border":{"top":{"style":"thin","color":"#0000FF"}}})");
  const model::CellLook mediumBlue = look(R"({"border":{"top":{"style":"medium","color":"#0000FF"}}})");
  TestGrid grid(2, 3);
  grid.place(1, 1, thickRed);
  grid.place(2, 1, thinBlue);
  grid.place(1, 2, thinRed);
  grid.place(2, 2, thinBlue);
  grid.place(1, 3, thinRed);
  grid.place(2, 3, mediumBlue);
  RecordingCanvas canvas(grid);
  paintCellPass(grid, canvas);
  EXPECT_EQ(canvas.only("border "), (std::vector<std::string>{
                                       "border h 1 0 style 4 ff0000 A1",  // the heavier bottom above
                                       "border h 1 1 style 2 ff0000 B1",  // a tie goes to the upper cell
                                       "border h 1 2 style 3 0000ff C2",  // the heavier top below
                                   }));
}

TEST(CellPass, MergedRangesHaveSidesOnTheirOwnEdgesOnly) {
  const model::CellLook boxed =
      look(R"({"border":{"top":{"style":"thin"},"bottom":{"style":"thin"},"left":{"style":"thin"},)"
           R"("right":{"style":"thin"}}})");
  const model::CellLook under = look(R"({"border":{"bottom":{"style":"hair"}}})");
  struct Case {
    const char* name;
    bool topEdge;
    bool leftEdge;
    std::vector<std::string> borders;
  };
  const Case cases[] = {
      {"whole", true, true,
       {"border h 1 1 style 2 000000 B2", "border h 1 2 style 2 000000 B2", "border h 3 1 style 2 000000 B2",
        "border h 3 2 style 2 000000 B2", "border v 1 1 style 2 000000 B2", "border v 1 2 style 2 000000 B2",
        "border v 3 1 style 2 000000 B2", "border v 3 2 style 2 000000 B2"}},
      // Its first row hidden, or above the grid: the cell above keeps the line.
      {"no top", false, true,
       {"border h 1 1 style 1 000000 B1", "border h 3 1 style 2 000000 B2", "border h 3 2 style 2 000000 B2",
        "border v 1 1 style 2 000000 B2", "border v 1 2 style 2 000000 B2", "border v 3 1 style 2 000000 B2",
        "border v 3 2 style 2 000000 B2"}},
      {"no left", true, false,
       {"border h 1 1 style 2 000000 B2", "border h 1 2 style 2 000000 B2", "border h 3 1 style 2 000000 B2",
        "border h 3 2 style 2 000000 B2", "border v 3 1 style 2 000000 B2", "border v 3 2 style 2 000000 B2"}},
  };
  for (const Case& c : cases) {
    TestGrid grid(3, 4);
    grid.place(1, 2, under);
    PlacedCell& merged = grid.place(2, 2, boxed, 2, 2);  // B2:C3
    merged.topEdge = c.topEdge;
    merged.leftEdge = c.leftEdge;
    RecordingCanvas canvas(grid);
    paintCellPass(grid, canvas);
    EXPECT_EQ(canvas.only("border "), c.borders) << c.name;
  }
}

TEST(CellPass, WhereRangesOverlapTheFirstPlacedKeepsTheGridCell) {
  const model::CellLook boxed =
      look(R"({"border":{"top":{"style":"thin"},"bottom":{"style":"thin"},"left":{"style":"thin"},)"
           R"("right":{"style":"thin"}}})");
  const model::CellLook plain = look("{}");
  struct Case {
    const char* name;
    bool plainFirst;  // a cell without borders placed at C3 before the boxed range B2:C3
    std::vector<std::string> borders;
  };
  const Case cases[] = {
      // The range keeps C3: its box is whole.
      {"range first", false,
       {"border h 1 1 style 2 000000 B2", "border h 1 2 style 2 000000 B2", "border h 3 1 style 2 000000 B2",
        "border h 3 2 style 2 000000 B2", "border v 1 1 style 2 000000 B2", "border v 1 2 style 2 000000 B2",
        "border v 3 1 style 2 000000 B2", "border v 3 2 style 2 000000 B2"}},
      // C3 is the plain cell's: the range has no sides along it.
      {"plain first", true,
       {"border h 1 1 style 2 000000 B2", "border h 1 2 style 2 000000 B2", "border h 3 1 style 2 000000 B2",
        "border v 1 1 style 2 000000 B2", "border v 1 2 style 2 000000 B2", "border v 3 1 style 2 000000 B2"}},
  };
  for (const Case& c : cases) {
    TestGrid grid(4, 4);
    if (c.plainFirst) grid.place(3, 3, plain);
    grid.place(2, 2, boxed, 2, 2);  // B2:C3
    if (!c.plainFirst) grid.place(3, 3, boxed);
    RecordingCanvas canvas(grid);
    paintCellPass(grid, canvas);
    EXPECT_EQ(canvas.only("border "), c.borders) << c.name;
  }
}

// Files of other programs keep a merged range's frame cell by cell: its right side on the last column's
// cells, its bottom on the last row's. Each stretch of a side comes from the cell along it where that cell
// holds a side there, else from the top-left cell's look; sides the covered cells hold inside the range
// do not show, and the heavier side still wins a shared line.
TEST(CellPass, MergedRangeSidesComeFromTheCellsAlongThem) {
  struct Held {
    std::size_t row;  // grid row and column, from 0
    std::size_t column;
    const char* style;
  };
  struct Case {
    const char* name;
    const char* anchor;     // B2's look
    std::vector<Held> held;  // the sides the cells B2:D3 covers hold
    const char* neighbour;  // E2's look
    std::vector<std::string> borders;
  };
  const char* thin = R"({"style":"thin","color":"#FF0000"})";
  const auto sides = [](std::initializer_list<std::pair<const char*, const char*>> list) {
    std::string out = R"({"border":{)";
    for (const auto& [name, side] : list) out += std::string(out.back() == '{' ? "" : ",") + "\"" + name + "\":" + side;
    return out + "}}";
  };
  const std::string topLeft = sides({{"top", thin}, {"left", thin}});
  const std::string top = sides({{"top", thin}});
  const std::string topRight = sides({{"top", thin}, {"right", thin}});
  const std::string bottomRight = sides({{"bottom", thin}, {"right", thin}});
  const std::string bottom = sides({{"bottom", thin}});
  const std::string bottomLeft = sides({{"bottom", thin}, {"left", thin}});
  const std::string thickRight = sides({{"right", R"({"style":"thick","color":"#FF0000"})"}});
  const std::string thinRight = sides({{"right", thin}});
  const std::string inside = sides({{"left", thin}, {"bottom", thin}});
  const std::vector<std::string> frame = {
      "border h 1 1 style 2 ff0000 B2", "border h 1 2 style 2 ff0000 B2", "border h 1 3 style 2 ff0000 B2",
      "border h 3 1 style 2 ff0000 B2", "border h 3 2 style 2 ff0000 B2", "border h 3 3 style 2 ff0000 B2",
      "border v 1 1 style 2 ff0000 B2", "border v 1 2 style 2 ff0000 B2", "border v 4 1 style 2 ff0000 B2",
      "border v 4 2 style 2 ff0000 B2"};
  const Case cases[] = {
      {"a frame kept cell by cell",
       topLeft.c_str(),
       {{1, 2, top.c_str()}, {1, 3, topRight.c_str()}, {2, 3, bottomRight.c_str()}, {2, 2, bottom.c_str()},
        {2, 1, bottomLeft.c_str()}},
       "{}",
       frame},
      {"a side that changes along its length", "{}", {{1, 3, thickRight.c_str()}}, "{}",
       {"border v 4 1 style 4 ff0000 B2"}},
      {"the top-left cell's side where a cell holds none", thinRight.c_str(), {{1, 3, thickRight.c_str()}}, "{}",
       {"border v 4 1 style 4 ff0000 B2", "border v 4 2 style 2 ff0000 B2"}},
      {"sides inside the range", "{}", {{1, 2, inside.c_str()}}, "{}", {}},
      {"a heavier neighbour keeps the line", "{}", {{1, 3, thinRight.c_str()}, {2, 3, thinRight.c_str()}},
       R"({"border":{"left":{"style":"thick"}}})", {"border v 4 1 style 4 000000 E2", "border v 4 2 style 2 ff0000 B2"}},
  };
  for (const Case& c : cases) {
    const model::CellLook anchor = look(c.anchor);
    const model::CellLook neighbour = look(c.neighbour);
    TestGrid grid(4, 5);
    grid.place(2, 2, anchor, 2, 3);  // B2:D3
    grid.place(2, 5, neighbour);
    for (const Held& held : c.held) grid.edgeSides.push_back({held.row, held.column, cellBordersOf(look(held.style))});
    RecordingCanvas canvas(grid);
    paintCellPass(grid, canvas);
    EXPECT_EQ(canvas.only("border "), c.borders) << c.name;
  }
}

TEST(CellPass, TextsSpillIntoFreeNeighboursUpToWhatShows) {
  struct Case {
    const char* style;
    CellText text;
    std::set<std::int32_t> taken;  // columns of row 1 holding something
    double shownRight;
    bool merged;
    const char* expected;
  };
  CellText number;
  number.text = "123456789012";
  number.isNumber = true;
  number.align = 2;
  // C1 (x 128..192) in a row of six columns; free neighbours add 64 pixels each.
  const Case cases[] = {
      {"{}", textValue("largo"), {}, 384, false, "left 0 right 192 turned 0 align 0 123456 shows 128,0 256x20"},
      {R"({"align":{"h":"right"}})", textValue("largo"), {}, 384, false,
       "left 128 right 0 turned 0 align 2 123456 shows 0,0 192x20"},
      {R"({"align":{"h":"center"}})", textValue("largo"), {}, 384, false,
       "left 128 right 192 turned 0 align 1 123456 shows 0,0 384x20"},
      {"{}", textValue("largo"), {5}, 384, false, "left 0 right 64 turned 0 align 0 123456 shows 128,0 128x20"},
      {R"({"align":{"h":"right"}})", textValue("largo"), {2}, 384, false,
       "left 0 right 0 turned 0 align 2 123456 shows 128,0 64x20"},
      // Cut at the edge of what shows.
      {"{}", textValue("largo"), {}, 300, false, "left 0 right 108 turned 0 align 0 123456 shows 128,0 172x20"},
      {R"({"align":{"wrap":true}})", textValue("largo"), {}, 384, false,
       "left 0 right 0 turned 0 align 0 123456 shows 128,0 64x20"},
      {"{}", number, {}, 384, false, "left 0 right 0 turned 0 align 2 123456 shows 128,0 64x20"},
      {R"({"align":{"rotate":45}})", textValue("largo"), {}, 384, false,
       "left 0 right 0 turned 45 align 0 123456 shows 128,0 64x20"},
      {"{}", textValue("largo"), {}, 384, true, "left 0 right 0 turned 0 align 0 123456 shows 128,0 64x20"},
      {R"({"font":{"color":"#00FF00"}})", textValue("largo"), {4}, 384, false,
       "left 0 right 0 turned 0 align 0 00ff00 shows 128,0 64x20"},
      // A text shrunk to fit stays in its cell.
      {R"({"align":{"shrink":true}})", textValue("largo"), {}, 384, false,
       "left 0 right 0 turned 0 align 0 123456 shows 128,0 64x20 shrink"},
  };
  for (const Case& c : cases) {
    const model::CellLook cellLook = look(c.style);
    TestGrid grid(1, 6);
    grid.shownRight = c.shownRight;
    grid.place(1, 3, cellLook).merged = c.merged;
    grid.texts[0] = c.text;
    for (const std::int32_t column : c.taken) grid.taken.insert({1, column});
    RecordingCanvas canvas(grid);
    EXPECT_EQ(paintCellPass(grid, canvas).texts, 1);
    const std::vector<std::string> texts = canvas.only("text");
    ASSERT_EQ(texts.size(), 1u) << c.style;
    EXPECT_EQ(texts[0], "text " + c.text.text.str() + " in 128,0 64x20 " + c.expected) << c.style;
  }
}

// A text centred across a selection is centred over its own cell and the empty cells to its right in the
// same alignment; past that run it spills as a centred text does.
TEST(CellPass, TextsCentredAcrossASelectionTakeTheirRun) {
  const char* across = R"({"align":{"h":"centerContinuous"}})";
  CellText number;
  number.text = "1234567890123";
  number.isNumber = true;
  number.align = 2;
  struct Case {
    const char* name;
    CellText text;
    std::set<std::int32_t> centred;  // empty columns of row 1 in the alignment
    std::set<std::int32_t> taken;    // columns of row 1 holding something
    double shownRight;
    bool merged;
    const char* expected;
  };
  // B1 (x 64..128) in a row of six columns of 64 pixels.
  const Case cases[] = {
      {"a run of C1:D1", textValue("titulo"), {3, 4}, {}, 384, false,
       "in 64,0 192x20 left 64 right 128 turned 0 align 1 123456 shows 0,0 384x20"},
      {"the run ends at a cell holding something", textValue("titulo"), {3, 4}, {4}, 384, false,
       "in 64,0 128x20 left 64 right 0 turned 0 align 1 123456 shows 0,0 192x20"},
      {"a cell out of the alignment ends it", textValue("titulo"), {4}, {}, 384, false,
       "in 64,0 64x20 left 64 right 256 turned 0 align 1 123456 shows 0,0 384x20"},
      {"only to the right", textValue("titulo"), {1, 3}, {}, 384, false,
       "in 64,0 128x20 left 64 right 192 turned 0 align 1 123456 shows 0,0 384x20"},
      // The run keeps its box past the edge of what shows, where the text is cut.
      {"cut at the edge", textValue("titulo"), {3, 4, 5, 6}, {}, 200, false,
       "in 64,0 320x20 left 64 right 0 turned 0 align 1 123456 shows 0,0 200x20"},
      {"a number takes the run and never spills", number, {3, 4}, {}, 384, false,
       "in 64,0 192x20 left 0 right 0 turned 0 align 1 123456 shows 64,0 192x20"},
      {"a merged range is centred in its own box", textValue("titulo"), {3, 4}, {}, 384, true,
       "in 64,0 64x20 left 0 right 0 turned 0 align 1 123456 shows 64,0 64x20"},
  };
  for (const Case& c : cases) {
    const model::CellLook cellLook = look(across);
    TestGrid grid(1, 6);
    grid.shownRight = c.shownRight;
    grid.place(1, 2, cellLook).merged = c.merged;
    grid.texts[0] = c.text;
    for (const std::int32_t column : c.centred) grid.centred.insert({1, column});
    for (const std::int32_t column : c.taken) grid.taken.insert({1, column});
    RecordingCanvas canvas(grid);
    paintCellPass(grid, canvas);
    EXPECT_EQ(canvas.only("text"), (std::vector<std::string>{"text " + c.text.text.str() + " " + c.expected}))
        << c.name;
  }
}

TEST(CellPass, TurnedTextKeepsItsTurnAndNeverSpills) {
  for (const char* style : {R"({"align":{"rotate":90}})", R"({"align":{"rotate":255}})"}) {
    const model::CellLook turned = look(style);
    TestGrid grid(1, 3);
    grid.place(1, 1, turned);
    grid.texts[0] = textValue("vertical");
    RecordingCanvas canvas(grid);
    paintCellPass(grid, canvas);
    EXPECT_EQ(canvas.only("text"), (std::vector<std::string>{"text vertical in 0,0 64x20 left 0 right 0 turned " +
                                                             std::to_string(turned.rotation) +
                                                             " align 0 123456 shows 0,0 64x20"}))
        << style;
  }
}

}  // namespace
}  // namespace brivane::render
