// The date and time functions through real formulas: the 1900 serial system around its fictitious
// February 29, date texts, the clock, shifts by months and the bounds of every argument.
#include <gtest/gtest.h>

#include <string>

#include "formula/functions/formula_cases.h"

namespace brivane::formula {
namespace {

using testing::expectValue;
using testing::FormulaCase;

// Serials of dates from 1900-03-01 on come from tests/data/numfmt/date_serials.tsv
// (tools/date_serial_oracle.py).
class DateTimeFunctions : public testing::FormulaTable {
 protected:
  // A1:A2 serves as a two-cell range, which arguments wanting a single value refuse with #VALUE!.
  // B1 separates two readings of a blank: AÑO takes it as serial 0, FECHANUMERO refuses it because
  // it is not a text.
  DateTimeFunctions() {
    setNumber(1, 1, 45366);  // A1: 2024-03-15
    setNumber(2, 1, 45367);  // A2; B1 stays blank
  }
};

// The expected values hold only while the clock is fixed. 10:30 is 10.5 / 24 = 0.4375 of a day,
// and a date text without a year, such as "15/03", borrows the year from the same clock.
TEST_F(DateTimeFunctions, ClockFunctionsReadTheInjectedClock) {
  // The fixed clock says 2024-06-15 10:30:00.
  const FormulaCase cases[] = {
      {"=AHORA()", 45458.4375},
      {"=HOY()", 45458.0},
      {"=AÑO(HOY())", 2024.0},
      {"=AÑO(\"15/03\")", 2024.0},
  };
  check(cases);
}

TEST_F(DateTimeFunctions, Date) {
  // Months and days outside their usual range roll over: month 14 of 2024 is February 2025, day 0
  // is the last day of the month before. Years below 1900 get 1900 added, so 99 means 1999 and
  // 1899 means 3799. Fractions are cut before the date is built. The result must lie between
  // serials 0 and 2958465, and of several errors the first argument's is returned.
  const FormulaCase cases[] = {
      {"=FECHA(2024;14;1)", 45689.0},
      {"=FECHA(2024;1;0)", 45291.0},
      {"=FECHA(2024;3;-1)", 45350.0},
      {"=FECHA(99;1;1)", 36161.0},
      {"=FECHA(1899;1;1)", 693598.0},
      {"=FECHA(2024,9;2,9;3,9)", 45325.0},
      {"=FECHA(9999;12;31)", 2958465.0},
      {"=FECHA(9999;12;32)", ErrorCode::Num},
      {"=FECHA(10000;1;1)", ErrorCode::Num},
      {"=FECHA(-1;1;1)", ErrorCode::Num},
      {"=FECHA(1900;1;0)", 0.0},
      {"=FECHA(1900;1;1)", 1.0},
      {"=FECHA(1900;2;28)", 59.0},
      {"=FECHA(1900;2;29)", 60.0},
      {"=FECHA(1900;3;0)", 60.0},
      {"=FECHA(1900;3;1)", 61.0},
      {"=FECHA(1900;1;-1)", ErrorCode::Num},
      {"=FECHA(2024;1000001;1)", ErrorCode::Num},
      {"=FECHA(2024;-1000000;1)", ErrorCode::Num},
      {"=FECHA(2024;1;100000001)", ErrorCode::Num},
      {"=FECHA(2024;1;-100000000)", ErrorCode::Num},
      {"=FECHA(1E300;1;1)", ErrorCode::Num},
      {"=FECHA(\"2024\";\"3\";\"15\")", 45366.0},
      {"=FECHA(2024;\"x\";1)", ErrorCode::Value},
      {"=FECHA(#N/A;#DIV/0!;1)", ErrorCode::NA},
      {"=FECHA(A1:A2;1;1)", ErrorCode::Value},
  };
  check(cases);
}

TEST_F(DateTimeFunctions, PartsOfASerial) {
  // Serial 0 reads as day 0 of January 1900, and serial 60 as February 29. Times round to the
  // second before they are split: 0,99999999 is under a millisecond short of midnight, so hour and
  // second become 0 and the day moves on to 1. A fraction of 0,9 does not carry, which keeps
  // 2958465,9 inside year 9999. Two-digit years split between 24, read as 2024, and 30, read as
  // 1930.
  const FormulaCase cases[] = {
      {"=AÑO(0)", 1900.0},
      {"=MES(0)", 1.0},
      {"=DIA(0)", 0.0},
      {"=DIA(0,5)", 0.0},
      {"=DIA(60)", 29.0},
      {"=MES(60)", 2.0},
      {"=DIA(61)", 1.0},
      {"=AÑO(-1)", ErrorCode::Num},
      {"=AÑO(2958466)", ErrorCode::Num},
      {"=AÑO(2958465,9)", 9999.0},
      {"=AÑO(B1)", 1900.0},
      {"=AÑO(A1)", 2024.0},
      {"=HORA(0,5)", 12.0},
      {"=SEGUNDO(0,99999999)", 0.0},
      {"=HORA(0,99999999)", 0.0},
      {"=DIA(0,99999999)", 1.0},
      {"=MINUTO(\"10:30\")", 30.0},
      {"=SEGUNDO(\"2024-03-15 10:30:45\")", 45.0},
      {"=HORA(\"15.03.2024\t18:05\")", 18.0},
      {"=AÑO(\"15/03/24\")", 2024.0},
      {"=AÑO(\"15/03/30\")", 1930.0},
      {"=AÑO(\"15.03.2024\")", 2024.0},
      {"=AÑO(\"15-03.2024\")", 2024.0},
      {"=AÑO(\"2024-03-15T10:30\")", 2024.0},
      {"=AÑO(\"45366\")", 2024.0},
      {"=AÑO(\"31/02/2024\")", ErrorCode::Value},
      {"=AÑO(\"15/03/1899\")", ErrorCode::Value},
      {"=AÑO(\"15/03/2024 24:00\")", ErrorCode::Value},
      {"=AÑO(\"15.03.2024 10:30:\")", ErrorCode::Value},
      {"=AÑO(\"15.03.2024 100:30\")", ErrorCode::Value},
      {"=AÑO(\"15.03.2024\n10:30\")", ErrorCode::Value},
      {"=AÑO(\"2024-03-15  10:30\")", ErrorCode::Value},
      {"=AÑO(\"29.02.1900\")", 1900.0},
      {"=DIA(\"29.02.1900\")", 29.0},
      {"=AÑO(VERDADERO)", ErrorCode::Value},
      {"=AÑO(\"abc\")", ErrorCode::Value},
      {"=AÑO(#N/A)", ErrorCode::NA},
      {"=AÑO(A1:A2)", ErrorCode::Value},
      {"=MES(A1)", 3.0},
      {"=DIA(A1)", 15.0},
  };
  check(cases);
}

TEST_F(DateTimeFunctions, TimeAndTextValues) {
  // NSHORA adds up its parts and keeps the fraction of a day: 25 hours wrap to 1/24, and 1 hour
  // with -30 minutes is 30 minutes. Only a negative total is #NUM!, not a negative part. Each part
  // is cut toward zero first; rounding -0,5 down would give -1 and an error instead of 0.
  // FECHANUMERO and HORANUMERO each keep one half of a text and refuse plain numbers.
  const FormulaCase cases[] = {
      {"=NSHORA(25;0;0)", 0.0416666666666667},
      {"=NSHORA(0;-1;0)", ErrorCode::Num},
      {"=NSHORA(1;-30;0)", 0.0208333333333333},
      {"=NSHORA(32768;0;0)", ErrorCode::Num},
      {"=NSHORA(0;0;32768)", ErrorCode::Num},
      {"=NSHORA(12;0;0)", 0.5},
      {"=NSHORA(24;0;0)", 0.0},
      {"=NSHORA(-0,5;-0,5;-0,5)", 0.0},
      {"=NSHORA(\"x\";0;0)", ErrorCode::Value},
      {"=TIME(6;0;0)", 0.25},
      {"=FECHANUMERO(\"15/03/2024 10:30\")", 45366.0},
      {"=FECHANUMERO(\"2024-03-15T10:30\")", 45366.0},
      {"=DATEVALUE(\"15.03.2024\")", 45366.0},
      {"=FECHANUMERO(45366)", ErrorCode::Value},
      {"=FECHANUMERO(B1)", ErrorCode::Value},
      {"=FECHANUMERO(\"x\")", ErrorCode::Value},
      {"=FECHANUMERO(#N/A)", ErrorCode::NA},
      {"=HORANUMERO(\"15/03/2024\")", 0.0},
      {"=HORANUMERO(\"15/03/2024 18:00\")", 0.75},
      {"=HORANUMERO(\"10:30:30\")", 0.437847222222222},
      {"=TIMEVALUE(\"10:30\")", 0.4375},
      {"=HORANUMERO(1)", ErrorCode::Value},
  };
  check(cases);
}

TEST_F(DateTimeFunctions, ShiftsAndDifferences) {
  // A shift keeps the day unless the target month is shorter: January 31, 2024 (45322) plus one
  // month is February 29 (45351). Month ends use the real calendar, so February 1900 ends at 59
  // even when starting from serial 60, whereas FECHA(1900;3;0) gives 60. Serial 0 acts as December
  // 31, 1899 here, hence 31 after one month. DIAS cuts both serials before subtracting, and a
  // difference that overflows a double is #NUM!.
  const FormulaCase cases[] = {
      {"=FECHA.MES(45322;1)", 45351.0},
      {"=FIN.MES(45306;1)", 45351.0},
      {"=FECHA.MES(45382;-1)", 45351.0},
      {"=FIN.MES(41;0)", 59.0},
      {"=FIN.MES(60;0)", 59.0},
      {"=FECHA.MES(0;1)", 31.0},
      {"=FECHA.MES(\"15/03/2024\";1,9)", 45397.0},
      {"=FECHA.MES(45366,75;0)", 45366.0},
      {"=FECHA.MES(45322;1000001)", ErrorCode::Num},
      {"=FECHA.MES(45322;-1000001)", ErrorCode::Num},
      {"=FECHA.MES(-1;1)", ErrorCode::Num},
      {"=FECHA.MES(2958466;0)", ErrorCode::Num},
      {"=FECHA.MES(36161;-1188)", 1.0},
      {"=FECHA.MES(36161;-1189)", ErrorCode::Num},
      {"=FECHA.MES(45322;\"x\")", ErrorCode::Value},
      {"=FIN.MES(VERDADERO;1)", ErrorCode::Value},
      {"=DIAS(45352;45323)", 29.0},
      {"=DIAS(45323;45352)", -29.0},
      {"=DIAS(45352,9;45323,1)", 29.0},
      {"=DIAS(A1;A1)", 0.0},
      {"=DIAS(B1;B1)", 0.0},
      {"=DIAS(\"15/03/2024\";\"14/03/2024\")", 1.0},
      {"=DIAS(1E308;-1E308)", ErrorCode::Num},
      {"=DIAS(\"x\";#N/A)", ErrorCode::Value},
  };
  check(cases);
}

// The all-digit forms are read in one pass: a cell text far longer than any date is refused or read
// without deep recursion.
TEST_F(DateTimeFunctions, LongTextsAreSafe) {
  setText(3, 1, std::string(100000, ' '));                           // A3
  // A long run of spaces is accepted between a dotted date and its time, unlike the two spaces
  // after a year-first date that PartsOfASerial expects to be refused.
  setText(4, 1, "15.03.2024" + std::string(100000, ' ') + "18:00");  // A4
  setText(5, 1, std::string(100000, '1'));                           // A5
  // The hour would still be worth 1 after its leading zeros, so the expected refusal depends on
  // how many digits it has, not on its value.
  setText(6, 1, "15.03.2024 " + std::string(100000, '0') + "1:00");  // A6
  const FormulaCase cases[] = {
      {"=AÑO(A3)", ErrorCode::Value},
      {"=HORA(A4)", 18.0},
      {"=AÑO(A5)", ErrorCode::Value},
      {"=AÑO(A6)", ErrorCode::Value},
      {"=FECHANUMERO(A3)", ErrorCode::Value},
      {"=VALOR(A3)", ErrorCode::Value},
      {"=DIASEM(A3)", ErrorCode::Value},
      {"=DIASEM(A4)", 6.0},
      {"=DIASEM(A5)", ErrorCode::Value},
      {"=ISO.NUM.DE.SEMANA(A3)", ErrorCode::Value},
  };
  check(cases);
}

TEST_F(DateTimeFunctions, AliasesReachTheirFunctions) {
  const FunctionRegistry& registry = FunctionRegistry::instance();
  // The lower-case "xo" also checks that lookup ignores case.
  const std::pair<const char*, const char*> aliases[] = {
      {"NSHORA", "TIME"}, {"FECHANUMERO", "DATEVALUE"}, {"HORANUMERO", "TIMEVALUE"}, {"xo", "XOR"}};
  for (const auto& [alias, target] : aliases) {
    const FunctionEntry* entry = registry.find(alias);
    // Has to be an ASSERT: the next line dereferences the entry, and a null one must end the test
    // first.
    ASSERT_NE(entry, nullptr) << alias;
    EXPECT_EQ(entry->name, target);
    // Comparing pointers proves that alias and target share a single entry, not two with the same
    // name.
    EXPECT_EQ(entry, registry.find(target));
  }
  // These two results change with the clock while no cell changes, so the registry has to mark
  // them; FECHA depends on its arguments alone.
  EXPECT_TRUE(registry.find("AHORA")->isVolatile);
  EXPECT_TRUE(registry.find("HOY")->isVolatile);
  EXPECT_FALSE(registry.find("FECHA")->isVolatile);
  expectValue(evaluate("=XO(VERDADERO;FALSO)"), true, "XO");
}

}  // namespace
}  // namespace brivane::formula
