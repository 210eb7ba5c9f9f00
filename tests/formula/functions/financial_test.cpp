// The time-value-of-money functions through real formulas. Expected figures come from the closed forms
// evaluated in python3; tests/data/formula/gnumeric_oracle.tsv (tools/gnumeric_oracle.py) holds the
// cross-check against gnumeric.
#include "formula_cases.h"

namespace brivane::formula::testing {
namespace {

// Hoja1: A1:A3 the number 100, the text "5" and TRUE; A9 blank.
class Financial : public FormulaTable {
 protected:
  Financial() {
    setNumber(1, 1, 100);
    setText(2, 1, "5");
    setBoolean(3, 1, true);
  }
};

TEST_F(Financial, Annuities) {
  const FormulaCase cases[] = {
      {"=PAGO(0,05/12;360;200000)", -1073.64324602428, 1e-9},
      {"=PAGO(0,05/12;360;200000;0;1)", -1069.18829479596, 1e-9},
      {"=PAGO(0;360;200000)", -555.555555555556},
      {"=PAGO(0,1;0;1000)", ErrorCode::DivZero},
      {"=PAGO(0,1;2;0;-210)", 100.0},
      {"=PAGO(\"x\";1;1)", ErrorCode::Value},
      {"=PAGO(#N/A;1;1)", ErrorCode::NA},
      {"=PAGO(0,1;1;1;#DIV/0!)", ErrorCode::DivZero},
      {"=PAGO(1E-300;10;1000)", -100.0},  // tiny rates keep their precision
      {"=VF(0;10;-100)", 1000.0},
      {"=VF(0,1;2;-100)", 210.0},
      {"=VF(0,1;2;-100;0;1)", 231.0},
      {"=VF(0,1;2;0;-100)", 121.0},
      {"=VF(0,1;2;-100;0;\"2\")", 231.0},  // any non-zero type is 1
      {"=VA(0,1;1;0;-110)", 100.0},
      {"=VA(0;10;-100)", 1000.0},
      {"=VA(0,1;2;-100)", 173.553719008264},
      {"=VA(-1;5;100)", ErrorCode::Num},
      {"=VF(1E+300;1E+300;1)", ErrorCode::Num},
  };
  check(cases);
}

TEST_F(Financial, PeriodsAndRates) {
  const FormulaCase cases[] = {
      {"=NPER(0,01;-100;1000)", 10.5886444594232, 1e-12},
      {"=NPER(0,01;-5;1000)", ErrorCode::Num},
      {"=NPER(0;0;1000)", ErrorCode::DivZero},
      {"=NPER(0;-100;1000)", 10.0},
      {"=NPER(-1;-100;1000)", ErrorCode::Num},
      {"=NPER(0,1;0;-100;121)", 2.0, 1e-12},
      {"=TASA(10;-100;800)", 0.0427749780351113, 1e-12},
      {"=TASA(10;-100;1000)", 0.0},  // below 1e-9 in magnitude
      {"=TASA(0;0;100)", ErrorCode::Num},
      {"=TASA(2;0;-100;121)", 0.1, 1e-12},
      {"=TASA(10;-100;800;;;0,5)", 0.0427749780351113, 1e-12},
      {"=TASA(10;-100;800;;;-2)", ErrorCode::Num},  // stepped toward -1, never back to the root
      {"=TASA(\"x\";-100;800)", ErrorCode::Value},
      {"=TASA(10;-100;800;;;\"x\")", ErrorCode::Value},
      {"=TASA(10;100;800)", ErrorCode::Num},
  };
  check(cases);
}

TEST_F(Financial, PresentValueOfFlows) {
  const FormulaCase cases[] = {
      {"=VNA(0,1;100;100)", 173.553719008264},
      {"=VNA(0,1;100;;100)", 166.040570999249},
      {"=VNA(0,1;\"5\")", 4.54545454545454},
      {"=VNA(0,1;A1:A3)", 90.9090909090909},  // text and boolean inside a range are skipped
      {"=VNA(0,1;A9;100)", 90.9090909090909},  // a blank cell uses no period
      {"=VNA(0,1;VERDADERO)", 0.909090909090909},
      {"=VNA(0,1;\"x\")", ErrorCode::Value},
      {"=VNA(0,1;1;#N/A)", ErrorCode::NA},
      {"=VNA(-1;1)", ErrorCode::DivZero},
      {"=VNA(0,1)", 0.0},
      {"=VNA(-2;1;1)", 0.0},
  };
  check(cases);
}

TEST_F(Financial, InternalRate) {
  const FormulaCase cases[] = {
      {"=TIR({-100;110})", 0.1},
      {"=TIR({100;110})", ErrorCode::Num},
      {"=TIR({-100;-110})", ErrorCode::Num},
      {"=TIR({-100})", ErrorCode::Num},
      {"=TIR({-100;100})", 0.0, 1e-12},
      {"=TIR({-100;60;60})", 0.130662386291807, 1e-12},
      {"=TIR({-100;\"x\";110})", 0.1},
      {"=TIR({-100;110};5)", 0.1, 1e-12},
      {"=TIR({-100;110};-0,99)", 0.1, 1e-12},
      {"=TIR({-100;110};\"x\")", ErrorCode::Value},
      {"=TIR({-100;#N/A;110})", ErrorCode::NA},
      {"=TIR(-100)", ErrorCode::Num},
      // Two sign changes: the rate nearest the guess that Newton's method reaches.
      {"=TIR({-100;230;-132})", 0.1, 1e-9},
  };
  check(cases);
}

}  // namespace
}  // namespace brivane::formula::testing
