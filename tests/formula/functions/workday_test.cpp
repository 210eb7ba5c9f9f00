// The calendar arithmetic functions through real formulas: weekday and week numbering types, working
// days with weekends and holidays, DATEDIF units and YEARFRAC bases, and the compatibility rows.
#include <gtest/gtest.h>

#include "formula/engine.h"
#include "formula/functions/formula_cases.h"

namespace brivane::formula {
namespace {

using testing::expectValue;
using testing::FormulaCase;

// Serials from tests/data/numfmt/date_serials.tsv (tools/date_serial_oracle.py): 2024-03-01 45352 (a
// Friday), 2024-03-04 45355, 2024-03-09 45360, 2024-03-10 45361, 2024-03-11 45362, 2024-03-17 45368 (a
// Sunday).
class WorkdayFunctions : public testing::FormulaTable {
 protected:
  // Column A is a holiday list that grows with the range taken from it: A1:A2 adds a duplicate,
  // A1:A5 adds text and a boolean, and A1:A7 reaches the error. Reordering the rows would change
  // what those ranges test.
  WorkdayFunctions() {
    setNumber(1, 1, 45355);       // A1: holiday 2024-03-04
    setNumber(2, 1, 45355);       // A2: the same holiday again
    setText(3, 1, "04/03/2024");  // A3: the same as text
    setText(4, 1, "no date");     // A4
    setBoolean(5, 1, true);       // A5; B1 stays blank
    setError(6, 1, "#N/D");       // A6
    setNumber(7, 1, 45360);       // A7: a Saturday
  }
};

TEST_F(WorkdayFunctions, WeekdaysAndWeekNumbers) {
  // Serial 45368 is a Sunday, so the numbering types show directly: 1 when the week starts on
  // Sunday, 7 when it starts on Monday, and 6 for type 3, which counts Monday as 0. A blank is
  // serial 0, a Saturday. Serial 45298 is Sunday 2024-01-07, already week 2 for Sunday weeks but
  // still week 1 for Monday weeks. 44199 is Sunday 2021-01-03, which ISO puts in week 53 of 2020.
  // 2958466 is one day past 9999-12-31.
  const FormulaCase cases[] = {
      {"=DIASEM(45368)", 1.0},
      {"=DIASEM(45368;1)", 1.0},
      {"=DIASEM(45368;2)", 7.0},
      {"=DIASEM(45368;3)", 6.0},
      {"=DIASEM(45368;11)", 7.0},
      {"=DIASEM(45368;17)", 1.0},
      {"=DIASEM(45368;4)", ErrorCode::Num},
      {"=DIASEM(45368;1E10)", ErrorCode::Num},
      {"=DIASEM(45368;)", 1.0},
      {"=DIASEM(-1)", ErrorCode::Num},
      {"=DIASEM(1)", 1.0},
      {"=DIASEM(B1)", 7.0},
      {"=DIASEM(45368,99)", 1.0},
      {"=DIASEM(\"17/03/2024\")", 1.0},
      {"=DIASEM(\"17.03.2024\n10:30\")", 1.0},
      {"=DIASEM(\"15/03/999\")", ErrorCode::Num},
      {"=DIASEM(\"31/02/2024\")", ErrorCode::Value},
      {"=DIASEM(VERDADERO)", ErrorCode::Value},
      {"=DIASEM(#N/A)", ErrorCode::NA},
      {"=NUM.DE.SEMANA(45297;1)", 1.0},
      {"=NUM.DE.SEMANA(45298;1)", 2.0},
      {"=NUM.DE.SEMANA(45298)", 2.0},
      {"=NUM.DE.SEMANA(45298;2)", 1.0},
      {"=NUM.DE.SEMANA(44199;21)", 53.0},
      {"=NUM.DE.SEMANA(44200;21)", 1.0},
      {"=NUM.DE.SEMANA(45298;3)", ErrorCode::Num},
      {"=NUM.DE.SEMANA(45298;2E9)", ErrorCode::Num},
      {"=NUM.DE.SEMANA(-1)", ErrorCode::Num},
      {"=NUM.DE.SEMANA(2958466)", ErrorCode::Num},
      {"=NUM.DE.SEMANA(0)", 0.0},
      {"=ISO.NUM.DE.SEMANA(44199)", 53.0},
      {"=ISO.NUM.DE.SEMANA(44200)", 1.0},
      {"=ISO.NUM.DE.SEMANA(\"03/01/2021\")", 53.0},
      {"=ISO.NUM.DE.SEMANA(\"44199\")", 53.0},
      {"=ISO.NUM.DE.SEMANA(\"x\")", ErrorCode::Value},
      {"=ISO.NUM.DE.SEMANA(-1)", ErrorCode::Num},
      {"=ISO.NUM.DE.SEMANA(2958466)", ErrorCode::Num},
      {"=ISO.NUM.DE.SEMANA(VERDADERO)", ErrorCode::Value},
      {"=ISO.NUM.DE.SEMANA(#N/A)", ErrorCode::NA},
  };
  check(cases);
}

TEST_F(WorkdayFunctions, WorkingDays) {
  // Friday 1 to Monday 11 March has 1 + 5 + 1 = 7 working days, both ends included; swapped ends
  // negate the count. A repeated holiday is subtracted once, and one on a Saturday not at all. The
  // widest range has 1999999999999999 days, or 285714285714285 weeks and 4 working days, giving
  // 1428571428571429, so the count must come from arithmetic rather than a loop over days. Weekend
  // strings start on Monday with 1 for a day off, and seven ones are refused.
  const FormulaCase cases[] = {
      {"=DIAS.LAB(45352;45362)", 7.0},
      {"=DIAS.LAB(45362;45352)", -7.0},
      {"=DIAS.LAB(45352;45362;A1)", 6.0},
      {"=DIAS.LAB(45352;45362;A1:A2)", 6.0},
      {"=DIAS.LAB(45352;45362;A1:A5)", 6.0},
      {"=DIAS.LAB(45352;45362;A3)", 6.0},
      {"=DIAS.LAB(45352;45362;A7)", 7.0},
      {"=DIAS.LAB(45352;45362;A1:A7)", ErrorCode::NA},
      {"=DIAS.LAB(45360;45361)", 0.0},
      {"=DIAS.LAB(45361;45360)", 0.0},
      {"=DIAS.LAB(45352,9;45352,1)", 1.0},
      {"=DIAS.LAB(\"01/03/2024\";\"11/03/2024\")", 7.0},
      {"=DIAS.LAB(1E15;1)", ErrorCode::Num},
      {"=DIAS.LAB(-999999999999999;999999999999999)", 1428571428571429.0},
      {"=DIAS.LAB(VERDADERO;1)", ErrorCode::Value},
      {"=DIAS.LAB.INTL(45355;45361;11)", 6.0},
      {"=DIAS.LAB.INTL(45355;45361;\"0000011\")", 5.0},
      {"=DIAS.LAB.INTL(45355;45361;1)", 5.0},
      {"=DIAS.LAB.INTL(45355;45361)", 5.0},
      {"=DIAS.LAB.INTL(45355;45361;B1)", 5.0},
      {"=DIAS.LAB.INTL(45355;45361;2)", 5.0},
      {"=DIAS.LAB.INTL(45355;45361;7)", 5.0},
      {"=DIAS.LAB.INTL(45355;45361;\"1000000\")", 6.0},
      {"=DIAS.LAB.INTL(45355;45361;\"0000000\")", 7.0},
      {"=DIAS.LAB.INTL(45355;45361;\"1111111\")", ErrorCode::Value},
      {"=DIAS.LAB.INTL(45355;45361;\"000001\")", ErrorCode::Value},
      {"=DIAS.LAB.INTL(45355;45361;\"000002x\")", ErrorCode::Value},
      {"=DIAS.LAB.INTL(45355;45361;8)", ErrorCode::Num},
      {"=DIAS.LAB.INTL(45355;45361;5E9)", ErrorCode::Num},
      {"=DIAS.LAB.INTL(45355;45361;VERDADERO)", 5.0},
      {"=DIAS.LAB.INTL(45355;45361;11;A1)", 5.0},
      {"=DIAS.LAB.INTL(45355;45361;#N/A;A1)", ErrorCode::NA},
      // The weekend is judged after the holidays have been read.
      {"=DIAS.LAB.INTL(45355;45361;8;A6)", ErrorCode::NA},
  };
  check(cases);
}

// The "md" result of -1 comes from borrowing February: 1 - 31 + 29. Reversed dates are rejected
// before the unit is looked at, so even #N/A as unit gives #NUM!. From January to July 2024 there
// are 182 days, which the bases turn into 180/360, 182/366, 182/360 and 182/365. From 29 February
// to 31 March, basis 0 treats the end of February as day 30 and gets 30/360, while basis 4 gets
// 31/360.
TEST_F(WorkdayFunctions, DatedifAndYearfrac) {
  // 2024-01-31 45322, 2020-02-29 43890, 2021-03-01 44256, 2024-01-01 45292, 2024-07-01 45474,
  // 2024-02-29 45351, 2024-03-31 45382.
  const FormulaCase cases[] = {
      {"=SIFECHA(45322;45352;\"m\")", 1.0},
      {"=SIFECHA(45322;45352;\"d\")", 30.0},
      {"=SIFECHA(45322;45352;\"y\")", 0.0},
      {"=SIFECHA(45322;45352;\"md\")", -1.0},
      {"=SIFECHA(45322;45352;\"YD\")", 30.0},
      {"=SIFECHA(45322;45352;\"ym\")", 1.0},
      {"=SIFECHA(45322;45352;\"x\")", ErrorCode::Num},
      {"=SIFECHA(45352;45322;\"d\")", ErrorCode::Num},
      {"=SIFECHA(45352;45322;#N/A)", ErrorCode::Num},
      {"=SIFECHA(45322;45352;#N/A)", ErrorCode::NA},
      {"=SIFECHA(43890;44256;\"yd\")", 1.0},
      {"=SIFECHA(43890;44256;\"y\")", 1.0},
      {"=SIFECHA(0;31;\"md\")", 31.0},
      {"=SIFECHA(-1;31;\"d\")", ErrorCode::Num},
      {"=SIFECHA(1;2958466;\"d\")", ErrorCode::Num},
      {"=SIFECHA(\"31/01/2024\";\"01/03/2024\";\"d\")", 30.0},
      {"=FRAC.AÑO(45292;45474;0)", 0.5},
      {"=FRAC.AÑO(45292;45474)", 0.5},
      {"=FRAC.AÑO(45292;45474;1)", 0.497267759562842},
      {"=FRAC.AÑO(45474;45292;1)", 0.497267759562842},
      {"=FRAC.AÑO(45292;45474;2)", 0.505555555555556},
      {"=FRAC.AÑO(45292;45474;3)", 0.498630136986301},
      {"=FRAC.AÑO(45351;45382;0)", 0.0833333333333333},
      {"=FRAC.AÑO(45351;45382;4)", 0.0861111111111111},
      {"=FRAC.AÑO(45292;45474;5)", ErrorCode::Num},
      {"=FRAC.AÑO(45292;45474;-1E10)", ErrorCode::Num},
      {"=FRAC.AÑO(-1;45474)", ErrorCode::Num},
      {"=FRAC.AÑO(45292;45292;1)", 0.0},
      {"=FRAC.AÑO(\"x\";45292)", ErrorCode::Value},
  };
  check(cases);
}

TEST_F(WorkdayFunctions, Areas) {
  // The argument is taken as a reference and its cells are not read: A6 holds an error and still
  // counts as one area, while a literal #N/A comes through as the error.
  const FormulaCase cases[] = {
      {"=AREAS(A1:B2)", 1.0},
      {"=AREAS(A1)", 1.0},
      {"=AREAS(Hoja2!C3:D4)", 1.0},
      {"=AREAS({1;2})", ErrorCode::Value},
      {"=AREAS(5)", ErrorCode::Value},
      {"=AREAS(#N/A)", ErrorCode::NA},
      {"=AREAS(A6)", 1.0},
  };
  check(cases);
}

// Registering either name makes its lookup non-null and fails here.
TEST_F(WorkdayFunctions, WorkdayIsNotAFunction) {
  EXPECT_EQ(FunctionRegistry::instance().find("WORKDAY"), nullptr);
  EXPECT_EQ(FunctionRegistry::instance().find("WORKDAY.INTL"), nullptr);
}

TEST_F(WorkdayFunctions, TypedTimeThroughAnAliasGetsATimeFormat) {
  Engine engine(workbook);
  // Index 3 is the string alternative of the variant; the formula arrives as typed text.
  const model::CellValue input(std::in_place_index<3>, std::string("=NSHORA(8;0;0)"));
  engine.setCellInput(*sheet1, 9, 1, &input);
  const model::Cell* cell = sheet1->findCell(9, 1);
  ASSERT_NE(cell, nullptr);
  // The comparison is exact, so 8 / 24 has to be stored rounded to 15 significant digits; the
  // unrounded third is a different double.
  EXPECT_EQ(cell->value, model::CellValue(0.333333333333333));
  EXPECT_EQ(engine.cellDisplay(*sheet1, 9, 1).text, "08:00");
  // The format must be written into the cell's style, not merely used for the display text.
  const core::Json* format = sheet1->styleAt(9, 1).find("numFmt");
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->stringValue(), "hh:mm");
}

}  // namespace
}  // namespace brivane::formula
