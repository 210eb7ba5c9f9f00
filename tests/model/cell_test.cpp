/*
 * Pins how a cell is written to JSON and read back, the hash of a cell position, and the sharing
 * behaviour of formula text. The writing tests compare compact dumps byte for byte, the reading
 * tests parse small literals, and the round trip joins both directions. Reading is lenient: unfit
 * members fall back to defaults instead of failing, so the tables spell out each fallback.
 */
#include "model/cell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/json_fixture.h"

namespace brivane::model {
namespace {

using core::Json;

TEST(CellJson, WritesAllFourMembersInOrder) {
  EXPECT_EQ(cellToJson(Cell::empty(0)).dump(-1), R"({"t":null,"v":null,"f":null,"s":0})");
  EXPECT_EQ(cellToJson(Cell::date(45000, 3)).dump(-1), R"({"t":"d","v":45000,"f":null,"s":3})");
  EXPECT_EQ(cellToJson(Cell::text("hola", 0)).dump(-1), R"({"t":"s","v":"hola","f":null,"s":0})");
  EXPECT_EQ(cellToJson(Cell::boolean(true, 2)).dump(-1), R"({"t":"b","v":true,"f":null,"s":2})");

  Cell error{CellType::Error, std::string("#DIV/0!"), std::string("1/0"), 0};
  EXPECT_EQ(cellToJson(error).dump(-1), R"({"t":"e","v":"#DIV/0!","f":"1/0","s":0})");

  // A type outside the known codes is written as an empty string, while null is kept for the empty
  // type. The value and the negative style go out unchanged.
  Cell odd{static_cast<CellType>(9), 1.5, {}, -4};
  EXPECT_EQ(cellToJson(odd).dump(-1), R"({"t":"","v":1.5,"f":null,"s":-4})");
}

TEST(CellJson, ReadsTypeValueFormulaAndStyle) {
  struct Case {
    const char* json;
    CellType type;
    // Position in the value variant: 0 nothing, 1 boolean, 2 number, 3 text.
    std::size_t valueIndex;
    std::int32_t style;
  };
  // An unknown or non-string "t" takes its type from the value, so "x" with 5 gives Number, while
  // a null or absent "t" gives Empty whatever the value. Styles round halves up (2.5 gives 3),
  // negatives and non-numbers become 0, and large ones stop at 2147483647.
  const Case cases[] = {
      {"5", CellType::Empty, 0, 0},
      {"\"x\"", CellType::Empty, 0, 0},
      {"null", CellType::Empty, 0, 0},
      {R"({"v":5})", CellType::Empty, 2, 0},  // no "t": the value stays but the type is empty
      {R"({"t":null,"v":"a"})", CellType::Empty, 3, 0},
      {R"({"t":"x","v":5})", CellType::Number, 2, 0},
      {R"({"t":7,"v":5})", CellType::Number, 2, 0},
      {R"({"t":"ss","v":"a"})", CellType::Text, 3, 0},
      {R"({"t":[],"v":true})", CellType::Boolean, 1, 0},
      {R"({"t":"q"})", CellType::Empty, 0, 0},
      {R"({"t":"e","v":"#N/A"})", CellType::Error, 3, 0},
      {R"({"t":"d","v":45000})", CellType::Date, 2, 0},
      {R"({"t":"n","v":[1]})", CellType::Number, 0, 0},  // a coded type without a value
      {R"({"s":0.4})", CellType::Empty, 0, 0},
      {R"({"s":-3})", CellType::Empty, 0, 0},
      {R"({"s":"2"})", CellType::Empty, 0, 0},
      {R"({"s":0.5})", CellType::Empty, 0, 1},
      {R"({"s":2.5})", CellType::Empty, 0, 3},
      {R"({"s":1e12})", CellType::Empty, 0, 2147483647},
      {R"({"s":2147483646.6})", CellType::Empty, 0, 2147483647},
  };
  for (const auto& c : cases) {
    const Cell cell = cellFromJson(parse(c.json));
    EXPECT_EQ(cell.type, c.type) << c.json;
    EXPECT_EQ(cell.value.index(), c.valueIndex) << c.json;
    EXPECT_EQ(cell.styleIndex, c.style) << c.json;
  }
  // JSON text has no NaN, so the object is built by hand to reach this case.
  Json nanStyle = Json::object();
  nanStyle.set("s", std::nan(""));
  EXPECT_EQ(cellFromJson(nanStyle).styleIndex, 0);
}

// A non-string "f" means no formula, but an empty string is a formula with empty text; the two
// must stay distinct.
TEST(CellJson, Formulas) {
  EXPECT_FALSE(cellFromJson(parse(R"({"f":3})")).formula.has_value());
  const Cell empty = cellFromJson(parse(R"({"f":""})"));
  ASSERT_TRUE(empty.formula.has_value());
  EXPECT_EQ(*empty.formula, "");
  const Cell sum = cellFromJson(parse(R"j({"t":"n","v":3,"f":"SUMA(A1:A2)"})j"));
  EXPECT_EQ(sum.formula, "SUMA(A1:A2)");
  EXPECT_EQ(std::get<double>(sum.value), 3.0);
}

TEST(CellJson, RoundTrip) {
  Cell formula = Cell::number(7, 4);
  formula.formula = "A1+1";
  // The styles here are zero or above because reading turns a negative one into 0, which would
  // break the comparison.
  const Cell cells[] = {Cell::empty(2), Cell::text("ñ\"x", 1), Cell::number(-0.25), Cell::boolean(false),
                        Cell::date(1.5, 9), Cell{CellType::Error, std::string("#REF!"), {}, 0}, formula};
  for (const Cell& cell : cells) {
    const Cell back = cellFromJson(parse(cellToJson(cell).dump(-1)));
    EXPECT_EQ(back.type, cell.type);
    EXPECT_EQ(back.value, cell.value);
    EXPECT_EQ(back.formula, cell.formula);
    EXPECT_EQ(back.styleIndex, cell.styleIndex);
  }
}

// The exact results are pinned, so a change in the mixing shows here. Swapping row and column must
// give another hash.
TEST(CellKeyHash, SplitMixValues) {
  const CellKeyHash hash;
  EXPECT_EQ(hash({1, 1}), 0x204391A6FD59956FULL);
  EXPECT_EQ(hash({1, 2}), 0xB3703AD894507022ULL);
  EXPECT_EQ(hash({2, 1}), 0xC4858308E5949C49ULL);
}

TEST(FormulaText, BehavesLikeAnOptionalString) {
  FormulaText f;
  EXPECT_FALSE(f.has_value());
  EXPECT_TRUE(f == std::nullopt);
  EXPECT_EQ(f.value_or("none"), "none");
  EXPECT_THROW((void)f.value(), std::bad_optional_access);

  f = "SUMA(1;2)";
  ASSERT_TRUE(f);
  EXPECT_EQ(*f, "SUMA(1;2)");
  EXPECT_EQ(f->size(), 9u);

  FormulaText copy = f;
  // Copying shares one text; the non-const dereference that follows gives the copy its own before
  // appending, so f keeps the old text.
  EXPECT_TRUE(copy.sharesTextWith(f));
  *copy += "+1";
  EXPECT_EQ(*f, "SUMA(1;2)");  // copies behave as deep ones
  EXPECT_EQ(copy, "SUMA(1;2)+1");
  // Assigning new text to a sharing copy must detach it, not overwrite the shared text.
  FormulaText other = f;
  other = "B1";
  other->append("0");
  EXPECT_EQ(*f, "SUMA(1;2)");
  EXPECT_EQ(other, "B10");
  other = f;
  f.reset();  // the last owner but one lets go
  EXPECT_EQ(other, "SUMA(1;2)");
  f = other;

  // Conversion works both ways with std::optional, and assigning an empty optional clears the
  // text.
  std::optional<std::string> none;
  copy = none;
  EXPECT_FALSE(copy.has_value());
  copy = std::optional<std::string>("x");
  EXPECT_EQ(copy.value(), "x");
  std::optional<std::string> back = copy;
  EXPECT_EQ(back, "x");

  FormulaText moved = std::move(f);
  EXPECT_EQ(*moved, "SUMA(1;2)");
  moved.reset();
  EXPECT_FALSE(moved.has_value());
}

// A null pointer reads as the empty value, so a failed lookup can be passed straight in.
TEST(Cell, ValueOfNullIsEmpty) {
  EXPECT_EQ(cellValueOf(nullptr).index(), 0u);
  const Cell cell = Cell::number(2.5);
  EXPECT_EQ(std::get<double>(cellValueOf(&cell)), 2.5);
}

}  // namespace
}  // namespace brivane::model
