/*
 * Checks how a stored cell becomes what the user sees: its text, alignment and any colour from the
 * number format. One group of tests goes through an engine over a workbook, covering style lookup
 * and whether a text is borrowed from the sheet or copied. The other calls the underlying function
 * with a cell and a look, and also checks the flags saying whether the value counts as a number or
 * a text. Many cases pair a cell type with a value of another kind, because the type decides the
 * alignment while the value takes part in choosing the text.
 */
#include "formula/display.h"
#include "formula/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <variant>

#include "eval_fixture.h"

namespace brivane::formula {
namespace {

class Display : public testing::EvalFixture {
 protected:
  // The engine lasts only for this call and the result outlives it, so a lent text has to point
  // into the sheet's storage, not into the engine.
  CellDisplay show(std::int32_t row, std::int32_t col) { return Engine(workbook).cellDisplay(*sheet1, row, col); }
  // Patches style 0 with the given JSON and returns the index to store in a cell.
  std::int32_t style(std::string_view json) {
    return static_cast<std::int32_t>(sheet1->styles.applyPatch(0, model::parse(json)));
  }
};

// Row 6 is an Empty cell holding 5: it shows the number but aligns left. For booleans, 2 reads as
// true and NaN as false, although NaN compares unequal to zero. An explicit "general" alignment
// falls back to the one of the cell's type. Row 99 is never written and stands for a missing cell.
TEST_F(Display, ByKindFormatAndAlignment) {
  set(sheet1, 1, 1, model::Cell{model::CellType::Boolean, 0.0, {}, 0});
  set(sheet1, 2, 1, model::Cell::number(1234.5));
  set(sheet1, 3, 1, model::Cell::number(1234.5, style(R"({"align": {"h": "center"}})")));
  set(sheet1, 4, 1, model::Cell::number(1234.5, style(R"({"align": {"h": "general"}})")));
  set(sheet1, 5, 1, model::Cell{model::CellType::Text, {}, {}, 0});
  set(sheet1, 6, 1, model::Cell{model::CellType::Empty, 5.0, {}, 0});
  set(sheet1, 7, 1, model::Cell{model::CellType::Boolean, 2.0, {}, 0});
  set(sheet1, 8, 1, model::Cell{model::CellType::Boolean, std::nan(""), {}, 0});
  set(sheet1, 9, 1, model::Cell::number(-5, style(R"({"numFmt": "0;[Rojo]-0"})")));
  set(sheet1, 10, 1, model::Cell::text("x", style(R"({"numFmt": "[Rojo]@"})")));
  set(sheet1, 11, 1, model::Cell{model::CellType::Error, std::string("#N/A"), {}, 0});
  set(sheet1, 12, 1, model::Cell::date(45356, style(R"({"numFmt": "dd/mm/aaaa"})")));
  const struct {
    std::int32_t row;
    const char* text;
    const char* align;
    // Unset when the format gives no colour. Row 9 takes red from the negative section of its
    // format, while row 10 expects none although its text section names [Rojo].
    std::optional<std::uint32_t> color;
  } cases[] = {
      {1, "FALSO", "center", {}},      {2, "1234,5", "right", {}},    {3, "1234,5", "center", {}},
      {4, "1234,5", "right", {}},      {5, "", "left", {}},           {6, "5", "left", {}},
      {7, "VERDADERO", "center", {}},  {8, "FALSO", "center", {}},    {9, "-5", "right", 0xFF0000u},
      {10, "x", "left", {}},           {11, "#N/A", "center", {}},    {12, "05/03/2024", "right", {}},
      {99, "", "left", {}},
  };
  for (const auto& c : cases) {
    const CellDisplay display = show(c.row, 1);
    EXPECT_EQ(display.text, c.text) << c.row;
    EXPECT_EQ(display.align, c.align) << c.row;
    EXPECT_EQ(display.color, c.color) << c.row;
  }
}

// A long text is shown where the sheet keeps it, not copied for each output that asks; a short one,
// read into a temporary cell, is shown from a copy that outlives the temporary.
TEST_F(Display, LongTextsAreLentShortOnesCopied) {
  // Long enough to be lent; "corto" below is the short counterpart that must be copied.
  const std::string long_(100000, 'x');
  set(sheet1, 1, 1, model::Cell::text(long_));
  set(sheet1, 2, 1, model::Cell::text("corto"));
  const CellDisplay lent = show(1, 1);
  const model::Cell* stored = std::as_const(*sheet1).findCell(1, 1);
  ASSERT_NE(stored, nullptr);
  EXPECT_TRUE(lent.text.isLent());
  // Compares addresses, since a copy with the same characters would pass a comparison of contents.
  EXPECT_EQ(lent.text.view().data(), std::get<std::string>(stored->value).data());
  EXPECT_EQ(lent.text, long_);
  const CellDisplay own = show(2, 1);
  EXPECT_FALSE(own.text.isLent());
  EXPECT_EQ(own.text, "corto");
}

// The one shown value: the text every output shows, with the inputs of the "#" decision. A boolean value
// shows the locale's word in any kind of cell; a number outside number and date cells its General form.
TEST(ShownValue, TextAlignmentAndFlagsByKind) {
  const model::CellLook plain;
  model::CellLook percent;
  percent.numFmt = "0%";
  struct Case {
    model::Cell cell;
    // Points at one of the two looks above, which must outlive the table.
    const model::CellLook* look;
    const char* text;
    // 0 is left, 1 centre and 2 right, matching the words expected for the same types in the
    // engine tests above.
    std::int32_t align;
    // True here only for a number held by a Number cell; a number in a Boolean, Text or Error cell
    // leaves it false. The text flag follows the held value instead, so a string sets it even in a
    // Number cell.
    bool isNumber;
    bool isText;
  };
  // The percent look applies to 0.25 in a Number cell, giving 25%, but not to 1.5 in a Text cell,
  // which shows 1,5. An empty string in a Boolean cell shows FALSO and still counts as text. A
  // Number cell without a value aligns left, not right.
  const Case cases[] = {
      {model::Cell{model::CellType::Boolean, 1.0, {}, 0}, &plain, "VERDADERO", 1, false, false},
      {model::Cell{model::CellType::Boolean, std::string(), {}, 0}, &plain, "FALSO", 1, false, true},
      {model::Cell{model::CellType::Error, std::string("#N/A"), {}, 0}, &plain, "#N/A", 1, false, true},
      {model::Cell::number(1234.5), &plain, "1234,5", 2, true, false},
      {model::Cell::number(0.25), &percent, "25%", 2, true, false},
      {model::Cell{model::CellType::Number, std::string("n/d"), {}, 0}, &percent, "n/d", 2, false, true},
      {model::Cell{model::CellType::Number, true, {}, 0}, &plain, "VERDADERO", 2, false, false},
      {model::Cell{model::CellType::Text, false, {}, 0}, &plain, "FALSO", 0, false, false},
      {model::Cell{model::CellType::Text, 1.5, {}, 0}, &percent, "1,5", 0, false, false},
      {model::Cell{model::CellType::Error, 2.0, {}, 0}, &plain, "2", 1, false, false},
      {model::Cell::text("abc"), &percent, "abc", 0, false, true},
      {model::Cell{model::CellType::Number, {}, {}, 0}, &plain, "", 0, false, false},
  };
  for (const Case& c : cases) {
    const ShownValue shown = shownValue(&c.cell, *c.look);
    EXPECT_EQ(shown.text, c.text) << c.text;
    EXPECT_EQ(shown.align, c.align) << c.text;
    EXPECT_EQ(shown.isNumber, c.isNumber) << c.text;
    EXPECT_EQ(shown.isText, c.isText) << c.text;
    EXPECT_FALSE(shown.colour) << c.text;
  }
  // A null cell is valid input and shows as empty text.
  EXPECT_EQ(shownValue(nullptr, plain).text, "");
}

}  // namespace
}  // namespace brivane::formula
