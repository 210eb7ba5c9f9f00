// The information functions and their Spanish aliases through real formulas.
#include "formula_cases.h"

namespace brivane::formula {
namespace {

using testing::FormulaCase;

// Evaluates Spanish information formulas against workbook cells and compares each result with a
// fixed Value. Tests that need data fill Hoja1 first, since check parses and evaluates its table
// at once, placing each formula at Hoja1!Z100. Where the formula's own position or sheet matters,
// a test builds its own WorkbookContext instead. The last test evaluates nothing and looks only at
// how names and argument counts are registered.
class InformationFunctions : public testing::FormulaTable {};

// ESERR and ESNOD split the errors that ESERROR accepts: #N/A belongs to ESNOD alone, the rest to
// ESERR. An error stored in A3 counts like a literal one.
TEST_F(InformationFunctions, KindTests) {
  setText(1, 1, "a");  // A1
  setNumber(2, 1, 5);   // A2
  setError(3, 1, "#N/A");  // A3
  const FormulaCase cases[] = {
      {"=ESERROR(#N/A)", true},
      {"=ESERROR(#¡CIRCULAR!)", true},
      {"=ESERROR(A3)", true},
      {"=ESERROR(1)", false},
      {"=ESERR(#N/A)", false},
      {"=ESERR(#¡CIRCULAR!)", true},
      {"=ESERR(1/0)", true},
      {"=ESNOD(#N/A)", true},
      {"=ESNOD(#¡VALOR!)", false},
      {"=ESBLANCO()", true},
      {"=ESBLANCO(B1)", true},
      {"=ESBLANCO(B1:C2)", false},
      {"=ESBLANCO(\"\")", false},
      {"=ESNUMERO(A2)", true},
      {"=ESNUMERO(\"5\")", false},
      {"=ESNUMERO(A1:A2)", false},  // a larger range is none of the kinds
      {"=ESTEXTO(A1)", true},
      {"=ESTEXTO(5)", false},
      {"=ESLOGICO(FALSO)", true},
      {"=ESLÓGICO(0)", false},
  };
  check(cases);
}

// Fractions are cut toward zero before parity is judged: -3,9 becomes -3 and is odd, where
// rounding down would give -4, an even number. Numeric text such as "6" is converted, but booleans
// are rejected.
TEST_F(InformationFunctions, EvenAndOdd) {
  setText(1, 1, "x");
  const FormulaCase cases[] = {
      {"=ES.PAR(2,9)", true},
      {"=ES.PAR(-3)", false},
      {"=ES.PAR(4)", true},
      {"=ES.PAR()", true},  // a blank counts as 0
      {"=ES.PAR(VERDADERO)", ErrorCode::Value},
      {"=ES.PAR(\"x\")", ErrorCode::Value},
      {"=ES.PAR(\"6\")", true},
      {"=ES.PAR(#¡DIV/0!)", ErrorCode::DivZero},
      {"=ES.PAR(A1)", ErrorCode::Value},
      {"=ES.IMPAR(-3)", true},
      {"=ES.IMPAR(-3,9)", true},
      {"=ES.IMPAR(2)", false},
      {"=ES.IMPAR(FALSO)", ErrorCode::Value},
  };
  check(cases);
}

// TIPO looks through a single-cell reference to its content, so A1 gives 2 and blank B1 counts as
// a number, while A1:B2 gives 64. N turns text into 0 even when it reads as a number, but passes
// errors on.
TEST_F(InformationFunctions, TypeNAndErrorType) {
  setText(1, 1, "t");
  const FormulaCase cases[] = {
      {"=TIPO(5)", 1.0},
      {"=TIPO(B1)", 1.0},
      {"=TIPO(\"a\")", 2.0},
      {"=TIPO(FALSO)", 4.0},
      {"=TIPO(#¡REF!)", 16.0},
      {"=TIPO(A1:B2)", 64.0},
      {"=TIPO(A1)", 2.0},
      {"=N(VERDADERO)", 1.0},
      {"=N(\"7\")", 0.0},
      {"=N(#N/A)", ErrorCode::NA},
      {"=N(2,5)", 2.5},
      {"=N(A1:B2)", 0.0},
      {"=NOD()", ErrorCode::NA},
      {"=NA()", ErrorCode::NA},
      {"=TIPO.DE.ERROR(#¡NULO!)", 1.0},
      {"=TIPO.DE.ERROR(#¡DIV/0!)", 2.0},
      {"=TIPO.DE.ERROR(#N/A)", 7.0},
      {"=TIPO.DE.ERROR(#¡CIRCULAR!)", ErrorCode::NA},
      {"=TIPO.DE.ERROR(5)", ErrorCode::NA},
      {"=ERROR.TYPE(#¿NOMBRE?)", 5.0},
  };
  check(cases);
}

// Property names work in Spanish or English, in either case, with or without the accent. An error
// as the property is returned, whereas #¡REF! as the second argument falls back to the formula's
// own cell.
TEST_F(InformationFunctions, Cell) {
  setNumber(7, 3, 42);  // C7
  const FormulaCase cases[] = {
      {"=CELDA(\"ROW\";C7)", 7.0},
      {"=CELDA(\"columna\";C7)", 3.0},
      {"=CELDA(\"dirección\";C7)", "$C$7"},
      {"=CELDA(\"DIRECCIÓN\";C7)", "$C$7"},
      {"=CELDA(\"address\";C7:D9)", "$C$7"},
      {"=CELDA(\"direccion\";Hoja2!AB12)", "$AB$12"},
      {"=CELDA(\"contents\";C7)", 42.0},
      {"=CELDA(\"contenido\";C8)", 0.0},
      {"=CELDA(\"color\";C7)", ""},
      {"=CELDA(\"fila\")", 100.0},  // the formula's own cell, Z100
      {"=CELDA(\"col\")", 26.0},
      {"=CELDA(\"address\";5)", "$Z$100"},
      {"=CELDA(\"contents\";\"x\")", "x"},
      {"=CELDA(\"row\";{1;2})", ErrorCode::Value},  // a computed array has no position
      {"=CELDA(\"contents\";{1;2})", 1.0},
      {"=CELDA(#N/A;C7)", ErrorCode::NA},
      {"=CELDA(\"fila\";#¡REF!)", 100.0},
  };
  check(cases);
}

// Cell coordinates start at 1, so row 0 and column 0 mean there is no current cell. Even "color",
// which needs no coordinates in its answer, then fails, while "contenido" still returns a plain
// value it is given.
TEST_F(InformationFunctions, CellWithoutCurrentCell) {
  WorkbookContext context(workbook, sheet1, 0, 0);
  EXPECT_EQ(evaluateToScalar(testing::parseOrFail("=CELDA(\"fila\")"), context), Value(ErrorCode::Value));
  EXPECT_EQ(evaluateToScalar(testing::parseOrFail("=CELDA(\"color\")"), context), Value(ErrorCode::Value));
  EXPECT_EQ(evaluateToScalar(testing::parseOrFail("=CELDA(\"fila\";\"x\")"), context), Value(ErrorCode::Value));
  EXPECT_EQ(evaluateToScalar(testing::parseOrFail("=CELDA(\"contenido\";\"x\")"), context), Value("x"));
}

TEST_F(InformationFunctions, FormulasAndSheets) {
  // No engine recalculates here, so the result 2 is supplied by hand beside the formula text.
  setFormula(1, 1, "=1+1", 2);
  setNumber(2, 1, 3);
  setText(1, 2, "Hoja2");  // B1
  // Must come before the table runs: HOJAS() expects 3, and references to Tercera expect sheet
  // number 3.
  workbook.addSheet("Tercera");
  const FormulaCase cases[] = {
      {"=ESFORMULA(A1)", true},
      {"=ESFORMULA(A2)", false},
      {"=ESFORMULA(A1:A2)", true},  // only the top-left cell
      {"=ESFORMULA(5)", ErrorCode::Value},
      {"=ESFORMULA(#N/A)", ErrorCode::NA},
      {"=ESFORMULA({1;2})", ErrorCode::Value},
      {"=HOJA()", 1.0},
      {"=HOJA(\"hoja2\")", 2.0},
      {"=HOJA(\" Hoja2\")", ErrorCode::NA},
      {"=HOJA(\"Otra\")", ErrorCode::NA},
      {"=HOJA(5)", ErrorCode::Value},
      // A reference names its sheet, whatever its cells hold (B1 the text "Hoja2", A2 a number).
      {"=HOJA(B1)", 1.0},
      {"=HOJA(A2)", 1.0},
      {"=HOJA(D1)", 1.0},
      {"=HOJA(Tercera!D1)", 3.0},
      {"=HOJA(Tercera!A1:B2)", 3.0},
      {"=HOJA({1;2})", 1.0},
      {"=HOJA(#N/A)", ErrorCode::NA},
      {"=HOJAS()", 3.0},
      {"=HOJAS(A1:B2)", 1.0},
      {"=HOJAS(B1)", 1.0},
      {"=HOJAS(D1)", 1.0},
      {"=HOJAS(5)", ErrorCode::Value},
      {"=HOJAS(1/0)", ErrorCode::DivZero},
  };
  check(cases);
  // The table is evaluated from Hoja1, so only a context on the second sheet shows that HOJA()
  // follows the formula's sheet.
  WorkbookContext second(workbook, sheet2, 1, 1);
  EXPECT_EQ(evaluateToScalar(testing::parseOrFail("=HOJA()"), second), Value(2.0));
}

TEST_F(InformationFunctions, Registration) {
  const FunctionRegistry& registry = FunctionRegistry::instance();
  const struct {
    const char* written;
    const char* canonical;
  } aliases[] = {{"ESFORMULA", "ISFORMULA"}, {"hoja", "SHEET"},      {"HOJAS", "SHEETS"},
                 {"eserr", "ISERR"},         {"ES.PAR", "ISEVEN"},   {"ES.IMPAR", "ISODD"},
                 {"NOD", "NA"},              {"TIPO.DE.ERROR", "ERROR.TYPE"}};
  for (const auto& alias : aliases) {
    const FunctionEntry* entry = registry.find(alias.written);
    // Stops the test before a null entry is dereferenced below.
    ASSERT_NE(entry, nullptr) << alias.written;
    EXPECT_EQ(entry->name, alias.canonical);
  }
  // Zero to one argument is what lets both HOJA() and HOJA(B1) be called.
  for (const char* name : {"SHEET", "SHEETS"}) {
    const FunctionEntry* entry = registry.find(name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->minArgs, 0);
    EXPECT_EQ(entry->maxArgs, 1);
  }
  EXPECT_EQ(registry.find("NA")->maxArgs, 0);
}

}  // namespace
}  // namespace brivane::formula
