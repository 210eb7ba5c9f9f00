// The conditional aggregates and SUBTOTAL through real formulas on a sheet.
#include "formula_cases.h"

namespace brivane::formula {
namespace {

using testing::FormulaCase;

class ConditionalAggregates : public testing::FormulaTable {
 protected:
  ConditionalAggregates() {
    for (int row = 1; row <= 3; ++row) {
      setNumber(row, 1, row);        // A1:A3 = 1, 2, 3
      setNumber(row, 2, row * 10);   // B1:B3 = 10, 20, 30
    }
    setText(1, 4, "abc");  // D1:D3 = "abc", "x", "a"
    setText(2, 4, "x");
    setText(3, 4, "a");
    setError(1, 5, "#N/A");  // E1:E3 = #N/A, #N/A, 1
    setError(2, 5, "#N/A");
    setNumber(3, 5, 1);
    setNumber(1, 6, 0.1);  // F1:F2 = 0.1, 0.2
    setNumber(2, 6, 0.2);
    setNumber(1, 7, 5);      // G1:G3 = 5, #DIV/0!, 7
    setError(2, 7, "#DIV/0!");
    setNumber(3, 7, 7);
    for (int row = 1; row <= 3; ++row) sheet2->setCell(row, 1, model::Cell::number(row * 100));  // Hoja2!A1:A3
  }
};

TEST_F(ConditionalAggregates, SumIf) {
  const FormulaCase cases[] = {
      {"=SUMAR.SI(A1:A3;\">1\")", 5.0},
      {"=SUMAR.SI(A1:A3;\">1\";B1:B3)", 50.0},
      {"=SUMAR.SI(A1:A3;\">1\";B1)", 50.0},  // the one-cell sum range is stretched over the sheet
      {"=SUMA.SI(A1:A3;\">1\";Hoja2!A1)", 500.0},
      {"=SUMAR.SI(A1:A3;\">1\";B1:C1)", 50.0},  // cropped to one column, stretched down the rows
      {"=SUMAR.SI(A1:A3;A2;B1:B3)", 20.0},     // a one-cell criterion is its value
      {"=SUMAR.SI(A1:A3;A1:A2;B1:B3)", ErrorCode::Value},
      {"=SUMAR.SI(D1:D3;\"a*\";B1:B3)", 40.0},
      {"=SUMAR.SI(F1:F2;\">0\")", 0.3},
      {"=SUMAR.SI(A1:A3;\">0\";B1048576)", ErrorCode::Ref},  // stretched past the last row
      {"=SUMAR.SI(A1:A3;\"<>2\";G1:G3)", 12.0},  // the error sits in a row that does not match
      {"=SUMAR.SI(A1:A3;\">0\";G1:G3)", ErrorCode::DivZero},
      {"=SUMAR.SI(A1:A3;\">1\";5)", ErrorCode::Value},
      {"=SUMAR.SI(A1:A3;1/0)", 0.0},  // an error criterion matches only that error
      {"=SUMAR.SI(G1:G3;#¡DIV/0!)", ErrorCode::DivZero},
      {"=SUMAR.SI(5;\">3\")", 5.0},
      {"=SUMAR.SI(5;\">7\")", 0.0},
      {"=SUMAR.SI(5;\">3\";\"x\")", 0.0},
      {"=SUMAR.SI(\"a\";\"a\";7)", 7.0},
      {"=SUMAR.SI(A1:A3;\"x\")", 0.0},
  };
  check(cases);
}

TEST_F(ConditionalAggregates, SumIfs) {
  const FormulaCase cases[] = {
      {"=SUMAR.SI.CONJUNTO(B1:B3;A1:A3;\">1\";D1:D3;\"a\")", 30.0},
      {"=SUMAR.SI.CONJUNTO(B1:B2;A1:A3;\">0\")", 60.0},  // the third row comes from the sheet
      {"=SUMAR.SI.CONJUNTO(B1:B3;A1:A3;\">0\";D1:D2;\"*\")", ErrorCode::Value},
      {"=SUMAR.SI.CONJUNTO(B1:B3;A1:A3)", ErrorCode::Value},
      {"=SUMAR.SI.CONJUNTO(5;A1:A3;\">1\")", ErrorCode::Value},
      {"=SUMAR.SI.CONJUNTO(B1:B3;5;\">1\")", ErrorCode::Value},
      {"=SUMAR.SI.CONJUNTO(G1:G3;A1:A3;\"<>2\")", 12.0},
      {"=SUMA.SI.CONJUNTO(F1:F2;F1:F2;\">0\")", 0.3},
  };
  check(cases);
}

TEST_F(ConditionalAggregates, CountIf) {
  const FormulaCase cases[] = {
      {"=CONTAR.SI(A1:A3;\">=2\")", 2.0},
      {"=CONTAR.SI(E1:E3;\"#N/A\")", 2.0},  // error cells are tested, never passed on
      {"=CONTAR.SI(E1:E3;\">0\")", 1.0},
      {"=CONTAR.SI(E1:E3;\"<>\")", 3.0},
      {"=CONTAR.SI(D1:D3;\"A\")", 1.0},
      {"=CONTAR.SI(A1:A5;\"\")", 2.0},
      {"=CONTAR.SI(A1;1)", 1.0},  // a single value is tested as itself
      {"=CONTAR.SI(A1:A3;A1:A2)", ErrorCode::Value},
      {"=CONTAR.SI.CONJUNTO(A1:A3;\">1\";B1:B3;\">20\")", 1.0},
      {"=CONTAR.SI.CONJUNTO(A1:A3;1;B1:B4;1)", ErrorCode::Value},
      {"=CONTAR.SI.CONJUNTO(A1:A3;1;B1:B3)", ErrorCode::Value},
      {"=CONTAR.SI.CONJUNTO(A1;1)", 1.0},  // a single cell is a 1x1 range
      {"=CONTAR.SI.CONJUNTO(E1:E3;\"#N/A\")", 2.0},
  };
  check(cases);
}

// Criteria built with "&" from 16-digit identifiers find the cells they came from: "&" writes such a
// number with every digit. The counts are LibreOffice's and gnumeric's.
TEST_F(ConditionalAggregates, CriteriaBuiltFromLongIdentifiers) {
  for (int row = 1; row <= 3; ++row) setNumber(row, 8, 1234567890123455.0 + row);  // H1:H3
  const FormulaCase cases[] = {
      {"=CONTAR.SI(H1:H3;\"<\"&H2)", 1.0},
      {"=CONTAR.SI(H1:H3;\"=\"&H2)", 1.0},
      {"=CONTAR.SI(H1:H3;\">=\"&H3)", 1.0},
      {"=CONTAR.SI(H1:H3;\"<>\"&H1)", 2.0},
      {"=CONTAR.SI(H1:H3;H2)", 1.0},
      {"=CONTAR.SI(H1:H3;CONCATENAR(\"<=\";H2))", 2.0},
      {"=SUMAR.SI(H1:H3;\"=\"&H3;A1:A3)", 3.0},
      {"=EXACTO(H1&\"\";H2&\"\")", false},
      {"=LARGO(H2&\"\")", 16.0},
      {"=H2&\"\"", Value("1234567890123457")},
  };
  check(cases);
}

TEST_F(ConditionalAggregates, AverageIf) {
  const FormulaCase cases[] = {
      {"=PROMEDIO.SI(A1:A3;\">1\")", 2.5},
      {"=PROMEDIO.SI(A1:A3;\">1\";B1:B1)", 25.0},
      {"=PROMEDIO.SI(A1:A3;\">1\";B1)", 25.0},  // a single cell is a 1x1 range, stretched as B1:B1
      {"=PROMEDIO.SI(D1:D3;\"<>\")", ErrorCode::DivZero},  // only texts matched
      {"=PROMEDIO.SI(A1;\">0\")", 1.0},
      {"=PROMEDIO.SI(A1:A3;\">1\";7)", ErrorCode::Value},
      {"=PROMEDIO.SI(A1:A3;\">0\";G1:G3)", ErrorCode::DivZero},
      {"=PROMEDIO.SI.CONJUNTO(B1:B3;A1:A3;\">1\";A1:A3;\"<3\")", 20.0},
      {"=PROMEDIO.SI.CONJUNTO(B1:B2;A1:A3;\">0\")", ErrorCode::Value},  // shapes must agree here
      {"=PROMEDIO.SI.CONJUNTO(B1:B3;A1:A3;\">5\")", ErrorCode::DivZero},
      {"=PROMEDIO.SI.CONJUNTO(B1:B3;A1:A3)", ErrorCode::Value},
      {"=PROMEDIO.SI.CONJUNTO(F1:F2;F1:F2;\">0\")", 0.15},
  };
  check(cases);
}

class Subtotals : public testing::FormulaTable {
 protected:
  Subtotals() {
    for (int row = 1; row <= 4; ++row) setNumber(row, 1, row);  // A1:A4 = 1..4
    setFormula(5, 1, "=subtotales(9;A1:A4)", 10);                 // A5
    setNumber(1, 2, 1);   // B1:B4 = 1, "x", TRUE, blank
    setText(2, 2, "x");
    setBoolean(3, 2, true);
    setText(1, 3, "2");   // C1:C2 = "2", TRUE
    setBoolean(2, 3, true);
    setNumber(1, 7, 1);   // G1:G3 = 1, 2, #DIV/0! (row 3 hidden)
    setNumber(2, 7, 2);
    setError(3, 7, "#DIV/0!");
    sheet1->hiddenRows.insert(3);
  }
};

TEST_F(Subtotals, HiddenRowsAndNestedTotals) {
  setFormula(6, 1, "=SUBTOTAL(9;A1:A4)", 10);
  setFormula(7, 1, "=\"SUBTOTAL(\"&1", 0);   // the letters inside a string: counted
  setFormula(8, 1, "=MISUBTOTAL (1", 100);   // does not parse: the text decides
  setFormula(9, 1, "=SUMA(A1:A4)", 1000);
  setFormula(10, 1, "=SUBTOTALES (9;A1:A4", 10000);
  const FormulaCase cases[] = {
      {"=SUBTOTALES(9;A1:A5)", 10.0},
      {"=SUBTOTALES(109;A1:A5)", 7.0},
      {"=SUBTOTALES(9;A1:A4)", 10.0},
      {"=SUBTOTALES(9;A5:A10)", 1000.0},
      {"=SUBTOTALES(109;G1:G3)", 3.0},  // the hidden error is not read
      {"=SUBTOTALES(9;G1:G3)", ErrorCode::DivZero},
      {"=SUBTOTALES(109;{1;2;3})", 6.0},  // an array constant has no rows to hide
      {"=SUBTOTAL(109;A3;A4)", 4.0},
  };
  check(cases);
}

TEST_F(Subtotals, WhatCounts) {
  const FormulaCase cases[] = {
      {"=SUBTOTALES(3;B1:B4)", 3.0},
      {"=SUBTOTALES(2;B1:B4)", 1.0},
      {"=SUBTOTALES(9;\"2\";VERDADERO)", 3.0},
      {"=SUBTOTALES(9;C1:C2)", 0.0},
      {"=SUBTOTALES(3;\"x\";;C1:C2)", 3.0},
      {"=SUBTOTALES(9;;A1:A2)", 3.0},
      {"=SUBTOTALES(4;D1:D3)", 0.0},
      {"=SUBTOTALES(5;B2)", 0.0},
      {"=SUBTOTALES(7;5)", ErrorCode::DivZero},
      {"=SUBTOTALES(9;1;#N/A)", ErrorCode::NA},
      {"=SUBTOTALES(9)", ErrorCode::Value},
  };
  check(cases);
}

TEST_F(Subtotals, Codes) {
  // Expected dispersions from python3 statistics over 1..4, rounded to 15 significant digits.
  const FormulaCase cases[] = {
      {"=SUBTOTALES(1;A1:A4)", 2.5},
      {"=SUBTOTALES(2;A1:A4)", 4.0},
      {"=SUBTOTALES(3;A1:A4)", 4.0},
      {"=SUBTOTALES(4;A1:A4)", 4.0},
      {"=SUBTOTALES(5;A1:A4)", 1.0},
      {"=SUBTOTALES(6;A1:A4)", 24.0},
      {"=SUBTOTALES(7;A1:A4)", 1.29099444873581},
      {"=SUBTOTALES(8;A1:A4)", 1.11803398874989},
      {"=SUBTOTALES(9;A1:A4)", 10.0},
      {"=SUBTOTALES(10;A1:A4)", 1.66666666666667},
      {"=SUBTOTALES(11;A1:A4)", 1.25},
      {"=SUBTOTALES(101;A1:A4)", 2.33333333333333},  // 1, 2 and 4
      {"=SUBTOTALES(9,7;A1:A4)", 10.0},
      {"=SUBTOTALES(1;B1:B4)", 1.0},
      {"=SUBTOTALES(1;D1:D3)", ErrorCode::DivZero},
      {"=SUBTOTALES(6;D1:D3)", 0.0},
      {"=SUBTOTALES(9;0,1;0,2)", 0.3},
      {"=SUBTOTALES(100;A1:A4)", ErrorCode::Value},
      {"=SUBTOTALES(0;A1:A4)", ErrorCode::Value},
      {"=SUBTOTALES(112;A1:A4)", ErrorCode::Value},
      {"=SUBTOTALES(-9;A1:A4)", ErrorCode::Value},
      {"=SUBTOTALES(1E+300;A1:A4)", ErrorCode::Value},
      {"=SUBTOTALES(\"x\";A1:A4)", ErrorCode::Value},
      {"=SUBTOTALES(#N/A;A1:A4)", ErrorCode::NA},
  };
  check(cases);
}

TEST(Toolkit, UnwrapScalar) {
  EXPECT_EQ(unwrapScalar(toScalar(Value(2.0))), Value(2.0));
  EXPECT_EQ(unwrapScalar(toScalar(Value(makeRange(1, 1, {Value("a")})))), Value("a"));
  try {
    unwrapScalar(toScalar(Value(makeRange(2, 1, {Value(1.0), Value(2.0)}))));
    ADD_FAILURE() << "no signal";
  } catch (const ErrorSignal& signal) {
    EXPECT_EQ(signal.code, ErrorCode::Value);
  }
}

}  // namespace
}  // namespace brivane::formula
