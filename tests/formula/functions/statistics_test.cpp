// The descriptive statistics through real formulas: direct values against the same values in ranges
// (a single cell being a range of one), empty lists, error propagation and the 15-digit rounding.
#include "formula_cases.h"

namespace brivane::formula::testing {
namespace {

// Hoja1: A1:A3 the number 1, the text "2" and TRUE; B1:B4 the numbers 1-4; C1:C2 texts only; D1 the text
// "5", D2 the text "x"; E1:E3 two blanks and #N/A; F1:F3 a blank, the empty text and 0; G1:G2 1 and
// #DIV/0!.
class Statistics : public FormulaTable {
 protected:
  Statistics() {
    setNumber(1, 1, 1);
    setText(2, 1, "2");
    setBoolean(3, 1, true);
    for (int i = 1; i <= 4; ++i) setNumber(i, 2, i);
    setText(1, 3, "a");
    setText(2, 3, "b");
    setText(1, 4, "5");
    setText(2, 4, "x");
    setError(3, 5, "#N/A");
    setText(2, 6, "");
    setNumber(3, 6, 0);
    setNumber(1, 7, 1);
    setError(2, 7, "#DIV/0!");
  }
};

TEST_F(Statistics, Averages) {
  const FormulaCase cases[] = {
      {"=PROMEDIO(A1:A3)", 1.0},
      {"=PROMEDIO(1;\"2\";VERDADERO)", 1.33333333333333},
      {"=PROMEDIO(D1)", ErrorCode::DivZero},  // a single cell is a 1x1 range: its text is passed over
      {"=PROMEDIO(D2)", ErrorCode::DivZero},
      {"=PROMEDIO(A3)", ErrorCode::DivZero},  // and so is its boolean
      {"=PROMEDIO(\"x\";1)", ErrorCode::Value},
      {"=PROMEDIO(C1:C2)", ErrorCode::DivZero},
      {"=PROMEDIO()", ErrorCode::DivZero},
      {"=PROMEDIO(B1:B4;G1:G2)", ErrorCode::DivZero},
      {"=PROMEDIO(B1:B4;#N/D;G1:G2)", ErrorCode::NA},
      {"=PROMEDIO(0,1;0,2)", 0.15},
      {"=PROMEDIO({1;2\\3;4};\"1.234,5\")", 248.9},
      {"=PROMEDIO(A4)", ErrorCode::DivZero},  // a blank cell adds nothing
  };
  check(cases);
}

TEST_F(Statistics, Counts) {
  const FormulaCase cases[] = {
      {"=CONTAR(A1:A3)", 1.0},
      {"=CONTAR(1;\"2\";VERDADERO;\"x\";#N/D)", 3.0},
      {"=CONTAR(D1)", 0.0},
      {"=CONTAR(E1:E3;G1:G2)", 1.0},
      {"=CONTARA(1;;2)", 3.0},
      {"=CONTARA(E1:E3)", 1.0},
      {"=CONTARA(F1:F3;#N/D;\"\")", 4.0},
      {"=CONTARA(A4)", 0.0},
      {"=CONTAR.BLANCO(F1:F3)", 2.0},
      {"=CONTAR.BLANCO(E1:E3;\"\";0;A4)", 4.0},
      {"=CONTAR.BLANCO(G1:G2)", 0.0},
  };
  check(cases);
}

TEST_F(Statistics, Extremes) {
  const FormulaCase cases[] = {
      {"=MAX(C1:C2)", 0.0},
      {"=MAX(-5;E1:E2)", -5.0},
      {"=MIN(VERDADERO;3)", 1.0},
      {"=MAX(A1:A3)", 1.0},
      {"=MAX(\"7\";B1:B4)", 7.0},
      {"=MIN(B1:B4;\"x\")", ErrorCode::Value},
      {"=MAX(B1:B4;G1:G2)", ErrorCode::DivZero},
      {"=MIN()", 0.0},
      {"=MIN(-1;;4)", -1.0},
      {"=MAX(-3;-2)", -2.0},
  };
  check(cases);
}

TEST_F(Statistics, MedianAndMode) {
  const FormulaCase cases[] = {
      {"=MEDIANA(1;2;3;4)", 2.5},
      {"=MEDIANA(3;1;2)", 2.0},
      {"=MEDIANA(C1:C2)", ErrorCode::Num},
      {"=MEDIANA(B1:B4;10)", 3.0},
      {"=MEDIANA(0,1;0,2)", 0.15},
      {"=MEDIANA(B1:B4;G1:G2)", ErrorCode::DivZero},
      {"=MODA(1;2;2;1)", 1.0},
      {"=MODA(1;2;3)", ErrorCode::NA},
      {"=MODA(3;1;1;3;3)", 3.0},
      {"=MODA({5;4;4;5};\"4\")", 4.0},
      {"=MODA(C1:C2)", ErrorCode::NA},
      {"=MODA(1;1;\"x\")", ErrorCode::Value},
  };
  check(cases);
}

TEST_F(Statistics, Dispersion) {
  const FormulaCase cases[] = {
      {"=VAR(1;2;3;4)", 1.66666666666667},
      {"=VAR.P(1;2;3;4)", 1.25},
      {"=DESVEST(1;2;3;4)", 1.29099444873581},  // sqrt(5/3), 15 digits
      {"=DESVEST.P(1;2;3;4)", 1.11803398874989},
      {"=DESVEST(5)", ErrorCode::DivZero},
      {"=DESVEST.P(5)", 0.0},
      {"=VAR(5)", ErrorCode::DivZero},
      {"=VAR.P()", ErrorCode::DivZero},
      {"=VAR(B1:B4)", 1.66666666666667},
      {"=VAR(1000000001;1000000002;1000000003)", 1.0},  // two passes keep the spread of large values
      {"=VAR(A1:A3;3)", 2.0},
      {"=DESVEST(B1:B4;\"x\")", ErrorCode::Value},
      {"=VAR.P(G1:G2)", ErrorCode::DivZero},
  };
  check(cases);
}

}  // namespace
}  // namespace brivane::formula::testing
