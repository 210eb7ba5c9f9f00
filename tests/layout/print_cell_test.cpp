/*
 * Checks how a printed cell gets its text, alignment, colour and look. The first test runs one row
 * of differing values through printCellDisplay with a display function that is absent, throws or
 * returns nothing, then with one that answers. The second builds cells through a single
 * PrintCellContext, whose list of looks grows with the distinct styles met, so the final count
 * depends on the cells made before it.
 */
#include "layout/print_cell.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "model/json_fixture.h"
#include "model/sheet.h"

namespace brivane::layout {
namespace {

using model::Cell;
using model::parse;

// Without a display function, or when it fails, the cell shows what it shows everywhere else.
TEST(PrintCellDisplay, TheCellsOwnDisplayWhenTheFunctionFailsOrIsMissing) {
  model::Sheet sheet("s1", "Hoja1");
  Cell formula = Cell::number(3);
  formula.formula = "=1+2";
  sheet.setCell(1, 1, std::move(formula));
  sheet.setCell(1, 2, Cell::boolean(true));
  sheet.setCell(1, 3, Cell::date(45721));
  sheet.setCell(1, 4, Cell::text("#DIV/0!"));
  sheet.setCell(1, 5, Cell::empty());

  struct Case {
    std::int32_t col;
    const char* text;
    const char* align;
  };
  // Column 5 stores an empty cell and column 6 stores none; both must give empty text aligned
  // left. The date shows its bare serial, 45721.
  const Case cases[] = {{1, "3", "right"}, {2, "VERDADERO", "center"}, {3, "45721", "right"},
                        {4, "#DIV/0!", "left"}, {5, "", "left"}, {6, "", "left"}};
  const CellDisplayFunction throwing = [](const model::Sheet&, std::int32_t, std::int32_t)
      -> std::optional<formula::CellDisplay> { throw std::runtime_error("no"); };
  const CellDisplayFunction nothing = [](const model::Sheet&, std::int32_t, std::int32_t) {
    return std::optional<formula::CellDisplay>();
  };
  // The default-constructed entry stands for having no display function.
  for (const CellDisplayFunction& display : {CellDisplayFunction(), throwing, nothing}) {
    for (const auto& c : cases) {
      const formula::CellDisplay d = printCellDisplay(display, sheet, 1, c.col);
      EXPECT_EQ(d.text, c.text) << c.col;
      EXPECT_EQ(d.align, c.align) << c.col;
      EXPECT_FALSE(d.color) << c.col;
    }
  }

  const CellDisplayFunction engineLike = [](const model::Sheet&, std::int32_t row, std::int32_t col) {
    formula::CellDisplay d;
    // Echoing row and column shows the order of the arguments: "1,2" can't come from the stored
    // cell, which shows VERDADERO.
    d.text = std::to_string(row) + "," + std::to_string(col);
    d.color = 0x0000FF;
    return std::optional<formula::CellDisplay>(d);
  };
  const formula::CellDisplay d = printCellDisplay(engineLike, sheet, 1, 2);
  EXPECT_EQ(d.text, "1,2");
  EXPECT_EQ(d.color, 0x0000FFu);
}

TEST(PrintCellContext, MakesCellsThatShareTheirLook) {
  model::Sheet sheet("s1", "Hoja1");
  const std::size_t bold = sheet.styles.intern(parse(R"({"font":{"bold":true}})"));
  sheet.setCell(3, 2, Cell::text("a", static_cast<std::int32_t>(bold)));
  sheet.setCell(4, 2, Cell::text("b", static_cast<std::int32_t>(bold)));
  sheet.setCell(5, 2, Cell::number(7));
  // The second section of the format applies to negatives, so -7 prints as "-7" in red.
  const std::size_t red = sheet.styles.intern(parse(R"({"numFmt":"0;[Rojo]-0"})"));
  sheet.setCell(6, 2, Cell::number(-7, static_cast<std::int32_t>(red)));

  PrintCellContext context(sheet, {});
  const PrintCell a = context.makePrintCell(3, 2, 1, 2, 3);
  const PrintCell b = context.makePrintCell(4, 2, 1, 1, 1);
  // Nothing is stored at column 28, hence the empty text and plain look; its letters are AB, as 26
  // + 2 = 28.
  const PrintCell n = context.makePrintCell(5, 28, 0, 1, 1);
  EXPECT_EQ(a.address, "B3");
  EXPECT_EQ(n.address, "AB5");
  EXPECT_EQ(a.row, 3);
  EXPECT_EQ(a.col, 2);
  EXPECT_EQ(a.position, 1u);
  EXPECT_EQ(a.colSpan, 2);
  EXPECT_EQ(a.rowSpan, 3);
  EXPECT_EQ(a.text, "a");
  EXPECT_TRUE(a.look->look.font.bold);
  EXPECT_EQ(a.look, b.look);
  EXPECT_FALSE(n.look->look.font.bold);
  EXPECT_EQ(n.text, "");
  EXPECT_FALSE(a.isNumber);
  // A number keeps its format's colour and its right alignment with the look.
  const PrintCell m = context.makePrintCell(6, 2, 1, 1, 1);
  EXPECT_EQ(m.text, "-7");
  EXPECT_TRUE(m.isNumber);
  EXPECT_EQ(m.look->textColour, 0xFF0000u);
  EXPECT_EQ(m.look->valueAlign, 2);
  // Three looks for four cells: bold shared by a and b, plain for n, red for m.
  EXPECT_EQ(context.looks()->size(), 3u);
}

}  // namespace
}  // namespace brivane::layout
