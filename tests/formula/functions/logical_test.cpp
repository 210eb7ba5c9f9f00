// The logical functions through real formulas.
#include "formula_cases.h"

namespace brivane::formula {
namespace {

using testing::FormulaCase;

// Checks conditions, boolean aggregates, error replacement and multi-way choice by evaluating
// Spanish formulas at Hoja1!Z100. Each test sets the cells its formulas refer to and then passes a
// table to check, which compares exactly because no row gives a tolerance. Cells a test leaves
// unset serve as the blank operands.
class LogicalFunctions : public testing::FormulaTable {};

// An omitted branch differs from an empty one: SI(FALSO;1) gives FALSE, but SI(FALSO;1;) gives 0.
// Text conditions must read as a boolean, with outer spaces ignored.
TEST_F(LogicalFunctions, If) {
  setNumber(1, 1, 7);
  const FormulaCase cases[] = {
      {"=SI(1;\"a\";\"b\")", "a"},
      {"=SI(0;\"a\";\"b\")", "b"},
      {"=SI(\"x\";1;2)", ErrorCode::Value},
      {"=SI(\" falso \";1;2)", 2.0},
      {"=SI(FALSO;1)", false},
      {"=SI(VERDADERO)", true},
      {"=SI(VERDADERO;;2)", 0.0},
      {"=SI(FALSO;1;)", 0.0},
      {"=SI(VERDADERO;1;1/0)", 1.0},  // the branch not taken does not matter
      {"=SI(#N/A;1;2)", ErrorCode::NA},
      {"=SI(A1:A2;1;2)", ErrorCode::Value},
      {"=SI(A1;A1;2)", 7.0},
      {"=SI(A2;1;2)", 2.0},  // a blank condition is FALSE
  };
  check(cases);
}

// Text written directly must read as a boolean or the result is #¡VALOR!, while text reached
// through a reference is skipped. XOR is true for an odd count: A1:A3 with 1 holds two true
// values, so it gives FALSE.
TEST_F(LogicalFunctions, AndOrXor) {
  setBoolean(1, 1, true);  // A1:A2 = TRUE, "x"
  setText(2, 1, "x");
  setBoolean(3, 1, false);  // A3
  // Only A1:A4 reaches this error; the shorter ranges end above it.
  setError(4, 1, "#DIV/0!");  // A4
  const FormulaCase cases[] = {
      {"=Y(VERDADERO;1;\"verdadero\")", true},
      {"=Y(VERDADERO;)", false},
      {"=Y(A2)", ErrorCode::Value},  // its text is skipped: nothing left to judge
      {"=Y(A1:A2)", true},
      {"=Y(\"x\")", ErrorCode::Value},
      {"=Y(FALSO;#N/A)", ErrorCode::NA},  // every argument is visited
      {"=Y(A1:A4)", ErrorCode::DivZero},
      {"=Y(A20:A21)", ErrorCode::Value},
      {"=Y({1;0})", false},
      {"=O(FALSO;0)", false},
      {"=O(;FALSO)", false},
      {"=O(;)", false},
      {"=O(A3;2)", true},
      {"=O(A2)", ErrorCode::Value},
      {"=O(VERDADERO;\"no\")", ErrorCode::Value},
      {"=XOR(VERDADERO;VERDADERO;VERDADERO)", true},
      {"=XOR(VERDADERO;VERDADERO)", false},
      {"=XOR(A1:A3;1)", false},
      {"=XOR(;VERDADERO)", true},
  };
  check(cases);
}

TEST_F(LogicalFunctions, Not) {
  const FormulaCase cases[] = {
      {"=NO(0)", true},
      {"=NO(\"falso\")", true},
      {"=NO(\"x\")", ErrorCode::Value},
      {"=NO()", true},
      {"=NO(2)", false},
      {"=NO(1/0)", ErrorCode::DivZero},
      {"=VERDADERO()", true},
      {"=FALSO()", false},
  };
  check(cases);
}

// SI.ERROR replaces any error, SI.ND only #N/A, so 1/0 passes through the latter. Leaving out the
// replacement gives empty text, whereas an empty argument after the separator gives 0.
TEST_F(LogicalFunctions, ErrorReplacement) {
  setNumber(1, 1, 5);  // A1:B2, one value
  setError(3, 1, "#N/A");
  const FormulaCase cases[] = {
      {"=SI.ERROR(1/0;\"e\")", "e"},
      {"=SI.ERROR(1/0)", ""},
      {"=SI.ERROR(5;\"e\")", 5.0},
      {"=SI.ERROR(A1:B2;\"e\")", "e"},  // a range larger than one cell counts as an error
      {"=SI.ERROR(A1;\"e\")", 5.0},
      {"=SI.ERROR(A3;\"e\")", "e"},
      {"=SI.ERROR(#N/A;)", 0.0},
      {"=SI.ERROR(;1)", 0.0},
      {"=SI.ND(#N/A;\"x\")", "x"},
      {"=SI.ND(A3;\"x\")", "x"},
      {"=SI.ND(1/0;\"x\")", ErrorCode::DivZero},
      {"=SI.ND(A1:B2;\"x\")", ErrorCode::Value},
      {"=SI.ND(\"t\";\"x\")", "t"},
      {"=SI.ND(#N/A)", ""},
  };
  check(cases);
}

// SI.CONJUNTO needs complete pairs, so a dangling condition fails even after a true one. CAMBIAR
// takes a lone last argument as the default: with 3 against 1, "z" is returned. Its candidates are
// tried in order, so an #N/A before the match is the result.
TEST_F(LogicalFunctions, IfsAndSwitch) {
  const FormulaCase cases[] = {
      {"=SI.CONJUNTO(FALSO;1;VERDADERO;2)", 2.0},
      {"=SI.CONJUNTO(FALSO;1)", ErrorCode::NA},
      {"=SI.CONJUNTO(VERDADERO)", ErrorCode::Value},
      {"=SI.CONJUNTO(VERDADERO;1;FALSO)", ErrorCode::Value},
      {"=SI.CONJUNTO(\"x\";1)", ErrorCode::Value},
      {"=SI.CONJUNTO(FALSO;1/0;1/0;2)", ErrorCode::DivZero},
      {"=SI.CONJUNTO(VERDADERO;)", 0.0},
      {"=CAMBIAR(2;1;\"a\";2;\"b\")", "b"},
      {"=CAMBIAR(3;1;\"a\";\"z\")", "z"},
      {"=CAMBIAR(3;1;\"a\")", ErrorCode::NA},
      {"=CAMBIAR(\"A\";\"a\";1)", 1.0},
      {"=CAMBIAR(1;\"1\";\"t\")", ErrorCode::NA},
      {"=CAMBIAR(A1;0;\"cero\")", "cero"},  // a blank expression equals 0
      {"=CAMBIAR(A1;\"\";\"vacío\")", "vacío"},
      {"=CAMBIAR(1;#N/A;2;1;3)", ErrorCode::NA},
      {"=CAMBIAR(1;2)", ErrorCode::Value},
      {"=CAMBIAR(1/0;1;2)", ErrorCode::DivZero},
      {"=CAMBIAR(A1:A2;1;2)", ErrorCode::Value},
      {"=CAMBIAR(1;A1:A2;2)", ErrorCode::Value},
      {"=CAMBIAR(1;1;)", 0.0},
      {"=CAMBIA(VERDADERO;1;\"n\";VERDADERO;\"b\")", "b"},
  };
  check(cases);
}

}  // namespace
}  // namespace brivane::formula
