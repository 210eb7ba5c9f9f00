/*
 * Checks how typed text becomes a cell's content and number format. Interpretation sorts input
 * into empty, formula or literal and gives literals a type, a value and sometimes a format. For
 * formulas the format is inferred from the parsed expression instead, and applying it to a cell
 * goes through the sheet's shared style table, where a format already chosen wins.
 */
#include "formula/input.h"

#include <gtest/gtest.h>

#include "eval_fixture.h"

namespace brivane::formula {
namespace {

// A fixed clock, because "5/3" takes its year from it: 2024 makes it serial 45356.
const ClockFunction kClock = [] { return core::LocalTime{2024, 6, 1, 6, 12, 0, 0}; };

// The kind is 0 for empty input, 1 for a formula and 2 for a literal. An empty format means that
// the input implies none.
struct Case {
  const char* input;
  std::int32_t kind;
  model::CellType type;
  model::CellValue value;
  std::optional<std::string> format;
};

model::CellValue text(const char* s) { return model::CellValue(std::in_place_index<3>, std::string(s)); }

TEST(Input, Interpretation) {
  using T = model::CellType;
  // A leading apostrophe forces text and is dropped, and a blank before = makes text instead of a
  // formula. "1.5" stays text because the dot groups thousands here, as in 1.234,5. Decimals in a
  // percentage select "0,00%" over "0%". An impossible date such as 31/02/2024 is kept as text
  // rather than rejected.
  const Case cases[] = {
      {"", 0, T::Empty, {}, {}},
      {"=", 2, T::Text, text("="), {}},
      {" =1+2", 2, T::Text, text(" =1+2"), {}},
      {"'=1+2", 2, T::Text, text("=1+2"), {}},
      {"'", 2, T::Text, text(""), {}},
      {"'007", 2, T::Text, text("007"), {}},
      {" VERDADERO ", 2, T::Boolean, true, {}},
      {"Falso", 2, T::Boolean, false, {}},
      {"TRUE", 2, T::Boolean, true, {}},
      {"sí", 2, T::Text, text("sí"), {}},
      {"1.234,5", 2, T::Number, 1234.5, {}},
      {"007", 2, T::Number, 7.0, {}},
      {"1.5", 2, T::Text, text("1.5"), {}},
      {"12,5%", 2, T::Number, 0.125, "0,00%"},
      {"50%", 2, T::Number, 0.5, "0%"},
      {"-5%", 2, T::Number, -0.05, "0%"},
      {"5/3", 2, T::Date, 45356.0, "dd/mm/aaaa"},
      {"05/03/2024 10:30", 2, T::Date, 45356.4375, "dd/mm/aaaa hh:mm"},
      // Python: (datetime(2024, 3, 5, 10, 30, 45) - datetime(1899, 12, 30)) / timedelta(days=1)
      {"05/03/2024 10:30:45", 2, T::Date, 45356.43802083333, "dd/mm/aaaa hh:mm:ss"},
      {"05-03-2024", 2, T::Date, 45356.0, "dd/mm/aaaa"},
      {"10:30", 2, T::Date, 0.4375, "hh:mm"},
      {"10:30:15", 2, T::Date, (10 * 3600 + 30 * 60 + 15) / 86400.0, "hh:mm:ss"},
      {"2024-03-05", 2, T::Text, text("2024-03-05"), {}},
      {"31/02/2024", 2, T::Text, text("31/02/2024"), {}},
      {"10:3", 2, T::Text, text("10:3"), {}},
      {"   ", 2, T::Text, text("   "), {}},
      {" hola ", 2, T::Text, text(" hola "), {}},
  };
  for (const Case& c : cases) {
    const InputInterpretation got = interpretInput(c.input, kClock);
    EXPECT_EQ(got.kind, c.kind) << c.input;
    // Type, value and format are compared for literals alone.
    if (c.kind != 2) continue;
    EXPECT_EQ(got.type, c.type) << c.input;
    if (const auto* number = std::get_if<double>(&c.value)) {
      ASSERT_TRUE(std::holds_alternative<double>(got.value)) << c.input;
      // One second is about 1.2e-5 of a day, so this tolerance still catches a time that is off by
      // a second.
      EXPECT_NEAR(std::get<double>(got.value), *number, 1e-9) << c.input;
    } else {
      EXPECT_EQ(got.value, c.value) << c.input;
    }
    EXPECT_EQ(got.numberFormat, c.format) << c.input;
  }
  const InputInterpretation formula = interpretInput("=1+2", kClock);
  EXPECT_EQ(formula.kind, 1);
  EXPECT_EQ(formula.formula, "=1+2");

  const model::CellValue number = 2.5;
  EXPECT_EQ(interpretCellValue(&number, kClock).type, model::CellType::Number);
  const model::CellValue flag = true;
  EXPECT_EQ(interpretCellValue(&flag, kClock).type, model::CellType::Boolean);
  // A null pointer and an empty value both mean that the cell is cleared of content.
  EXPECT_EQ(interpretCellValue(nullptr, kClock).kind, 0);
  const model::CellValue none;
  EXPECT_EQ(interpretCellValue(&none, kClock).kind, 0);
}

TEST(Input, TimeText) {
  // The second argument is the offset where the time starts, and the time must run to the end of
  // the text: a trailing blank fails. Hours may have one digit, seconds need two.
  EXPECT_TRUE(isTimeText("8:05", 0));
  EXPECT_TRUE(isTimeText("x 23:59:59", 2));
  EXPECT_FALSE(isTimeText("123:00", 0));
  EXPECT_FALSE(isTimeText("8:05:1", 0));
  EXPECT_FALSE(isTimeText("8:05 ", 0));
}

TEST(Input, ImpliedFormats) {
  // NSHORA is no Spanish name of the name table but an alias the library registers.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"=HOY()", "dd/mm/aaaa"},        {"=AHORA()-1", "dd/mm/aaaa hh:mm"}, {"=NSHORA(8;0;0)", "hh:mm"},
      {"=nshora(8;0;0)+1", "hh:mm"},   {"=FECHA(2024;1;1)+7", "dd/mm/aaaa"}, {"=SUMA(A1)", std::nullopt},
      {"=7+HOY()", std::nullopt},      {"=-HOY()", std::nullopt},           {"=HOY()*1", std::nullopt},
      {"=1", std::nullopt},
  };
  for (const auto& [formula, expected] : cases) {
    // The leading call decides. Adding or subtracting afterwards keeps its format, but a product,
    // a minus sign in front or a number before the call gives none.
    EXPECT_EQ(inferNumberFormat(testing::parseOrFail(formula)), expected) << formula;
  }
}

class ApplyFormat : public testing::EvalFixture {};

TEST_F(ApplyFormat, KeepsAChosenFormat) {
  // Interning the default style first pins it to index 0, so a later nonzero index proves that a
  // new style was made.
  const std::size_t dated = sheet1->styles.intern(model::defaultCellStyle());
  EXPECT_EQ(dated, 0u);
  set(sheet1, 1, 1, model::Cell::number(1));
  const auto applied = applyNumberFormat(*sheet1, 1, 1, "0%");
  ASSERT_TRUE(applied.has_value());
  EXPECT_NE(*applied, 0u);
  EXPECT_EQ(sheet1->findCell(1, 1)->styleIndex, static_cast<std::int32_t>(*applied));
  EXPECT_EQ(sheet1->styleAt(1, 1)["numFmt"].stringValue(), "0%");
  // The only difference from the default style is the format.
  core::Json expected = model::defaultCellStyle();
  expected.set("numFmt", "0%");
  // The expected style is interned as well, so both sides are dumps of stored styles.
  EXPECT_EQ(sheet1->styleAt(1, 1).dump(-1), sheet1->styles.at(sheet1->styles.intern(expected)).dump(-1));
  // A format other than General stays.
  EXPECT_EQ(applyNumberFormat(*sheet1, 1, 1, "dd/mm/aaaa"), std::nullopt);
  EXPECT_EQ(sheet1->styleAt(1, 1)["numFmt"].stringValue(), "0%");
  // General lets a format through; the same format reuses the same style.
  set(sheet1, 2, 1, model::Cell::number(2, static_cast<std::int32_t>(sheet1->styles.applyPatch(0, core::Json{{"numFmt", "General"}}))));
  // Equal to the first result, so the second cell shares that style entry instead of adding a
  // duplicate.
  EXPECT_EQ(applyNumberFormat(*sheet1, 2, 1, "0%"), applied);
}

}  // namespace
}  // namespace brivane::formula
