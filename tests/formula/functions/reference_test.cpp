// The reference functions through real formulas: positions of references (also those OFFSET and INDIRECT
// build), OFFSET's bounds, ADDRESS texts, INDIRECT's A1 and R1C1 readings with sheets and names,
// HYPERLINK, FORMULATEXT and TRANSPOSE; plus the registration rows of both groups.
#include "formula/functions/reference.h"

#include <gtest/gtest.h>

#include <string>

#include "formula_cases.h"

namespace brivane::formula {
namespace {

using testing::FormulaCase;

// Hoja1 gets scattered cells whose values mostly hint at their position (22 in B2, "c7" in C7), so
// a wrong shift shows up as a wrong value. A9 holds an error and B5 a formula with its stored
// result. B1 and Z1 are not written, and cases use them as blanks.
class ReferenceFunctions : public testing::FormulaTable {
 protected:
  ReferenceFunctions() {
    // These two names cannot be written bare in a reference: one contains a space, the other an
    // apostrophe that has to be doubled inside quotes. The sheets must exist before the set()
    // calls below write to them.
    mySheet = workbook.addSheet("Mi hoja").value();
    quoted = workbook.addSheet("It's").value();
    set(sheet1, 1, 1, model::Cell::number(1));
    set(sheet1, 2, 2, model::Cell::number(22));
    set(sheet1, 2, 3, model::Cell::text("c2"));
    set(sheet1, 3, 3, model::Cell::number(33));
    set(sheet1, 4, 4, model::Cell::number(44));
    set(sheet1, 7, 3, model::Cell::text("c7"));
    set(sheet1, 9, 1, model::Cell{model::CellType::Error, std::string("#DIV/0!"), {}, 0});
    set(sheet1, 5, 2, model::Cell{model::CellType::Number, 3.0, std::string("=1+2"), 0});
    set(sheet2, 3, 3, model::Cell::number(222));
    set(mySheet, 1, 1, model::Cell::text("mía"));
    set(quoted, 1, 1, model::Cell::text("apóstrofo"));
    // A defined name holding a plain number, not a range, so INDIRECTO("Tasa") gives 5 itself.
    workbook.definedNames.set("Tasa", 5.0);
  }

  // Checks the size and the top-left position, not the sheet or the cell values. The ASSERT leaves
  // only this helper when it fails, so the calling test goes on with its next line.
  void expectRange(const char* formula, std::uint64_t rows, std::uint64_t cols, std::int32_t row, std::int32_t col) {
    const Value actual = eval(formula);
    ASSERT_TRUE(actual.isRange()) << formula;
    EXPECT_EQ(actual.range().rows(), rows) << formula;
    EXPECT_EQ(actual.range().cols(), cols) << formula;
    EXPECT_EQ(actual.range().sourceRow(), row) << formula;
    EXPECT_EQ(actual.range().sourceCol(), col) << formula;
  }

  // Set by the constructor from what addSheet returns; the fixture does not delete them.
  model::Sheet* mySheet = nullptr;
  model::Sheet* quoted = nullptr;
};

// FILA and COLUMNA need something with a position, so a plain 3 or a text is #VALUE!, while a
// computed array counts as starting at row 1, column 1. FILAS and COLUMNAS need only a size, and a
// single value is 1 by 1. In array literals ";" separates columns and "\" rows, so {1;2\3;4\5;6}
// is 3 by 2.
TEST_F(ReferenceFunctions, RowColumnRowsColumns) {
  // Formulas are evaluated in Hoja1!Z100.
  const FormulaCase cases[] = {
      {"=FILA()", 100.0},
      {"=COLUMNA()", 26.0},
      {"=FILA(C5)", 5.0},
      {"=COLUMNA(C5)", 3.0},
      {"=FILA(B2:D9)", 2.0},
      {"=COLUMNA(B2:D9)", 2.0},
      {"=FILA(Hoja2!B7)", 7.0},
      {"=COLUMNA({1;2})", 1.0},
      {"=FILA(3)", ErrorCode::Value},
      {"=FILA(\"A1\")", ErrorCode::Value},
      {"=FILA(#N/A)", ErrorCode::NA},
      {"=FILA(INDICE(Hoja2!B2:D4;2))", 3.0},  // a row cut from a reference still denotes its cells
      {"=FILAS(B2:D9)", 8.0},
      {"=COLUMNAS(B2:D9)", 3.0},
      {"=FILAS(A1)", 1.0},
      {"=FILAS(A9)", 1.0},  // a reference gives its size, whatever its cell holds (here #DIV/0!), as in LibreOffice
      {"=FILAS(1/0)", ErrorCode::DivZero},
      {"=FILAS(5)", 1.0},
      {"=FILAS()", 1.0},
      {"=COLUMNAS({1;2\\3;4\\5;6})", 2.0},
      {"=FILAS({1;2\\3;4\\5;6})", 3.0},
  };
  check(cases);
  // A context with no cell position, built by hand because eval() works at a fixed cell. FILA()
  // without an argument then has no row to report.
  WorkbookContext nowhere(workbook, sheet1, 0, 0);
  EXPECT_EQ(evaluateToScalar(testing::parseOrFail("=FILA()"), nowhere), Value(ErrorCode::Value));
}

TEST_F(ReferenceFunctions, Offset) {
  // The sheet ends at row 1048576 and column 16384. From A1 an offset of 1048575 therefore still
  // lands on the last row, and one more is #REF!. Offsets are truncated, so 1.9 moves by 1. Huge
  // values such as 1E300 must reach the same bounds error and not overflow in the conversion to an
  // integer.
  const FormulaCase cases[] = {
      {"=DESREF(A1;1;1)", 22.0},
      {"=FILA(DESREF(A1;1;1))", 2.0},
      {"=COLUMNA(DESREF(A1;1;1))", 2.0},
      {"=DESREF(B2;-2;0)", ErrorCode::Ref},
      {"=DESREF(B2;0;-2)", ErrorCode::Ref},
      {"=DESREF(B2;0;0;0)", ErrorCode::Ref},
      {"=DESREF(B2;0;0;1;-1)", ErrorCode::Ref},
      {"=DESREF(B2;-5;0;0)", ErrorCode::Ref},  // the height is checked first; both give #REF!
      {"=DESREF(A1;1048575;0)", Value()},
      {"=DESREF(A1;1048576;0)", ErrorCode::Ref},
      {"=DESREF(A1;0;16384)", ErrorCode::Ref},
      {"=DESREF(A1;0;0;1048577)", ErrorCode::Ref},
      {"=DESREF(A1;0;0;1;16385)", ErrorCode::Ref},
      {"=DESREF(A1;1E300;0)", ErrorCode::Ref},
      {"=DESREF(A1;-1E300;0)", ErrorCode::Ref},
      {"=DESREF(A1;0;0;1E300)", ErrorCode::Ref},
      {"=DESREF(A1;1,9;1,9)", 22.0},
      {"=DESREF(A1;;1)", Value()},  // B1 is empty: a missing offset reads 0
      {"=DESREF(A1;\"x\";0)", ErrorCode::Value},
      {"=DESREF(5;0;0)", ErrorCode::Value},
      {"=DESREF(Hoja2!B2;1;1)", 222.0},
      {"=DESREF({1};1;1)", 22.0},  // a computed array measures from A1 of the current sheet
  };
  check(cases);
  // B2 moved up one row starts at B1; the height becomes 2 and the omitted width stays 1, giving
  // B1:B2.
  expectRange("=DESREF(B2;-1;0;2)", 2, 1, 1, 2);
  expectRange("=DESREF(C3:D4;0;0)", 2, 2, 3, 3);
  // A blank cell as height keeps the reference's own 2 rows, unlike a written 0, which is #REF!.
  expectRange("=DESREF(C3:D4;0;0;Z1)", 2, 2, 3, 3);
  // C3 moved down one and left one is B4, and the size given replaces the original 2 by 2: the
  // result is B4:D4.
  expectRange("=DESREF(C3:D4;1;-1;1;3)", 1, 3, 4, 2);
  expectRange("=DESREF(A1;0;0;2;2)", 2, 2, 1, 1);
  expectRange("=DESREF({1;2};1;1)", 1, 2, 2, 2);
}

TEST_F(ReferenceFunctions, Address) {
  // Kind 1 fixes row and column, 2 the row, 3 the column, 4 neither. In R1C1 style the brackets go
  // around the part that is not fixed, with the number as given and no subtraction of the
  // formula's own position. An omitted style means A1, not FALSO. For the sheet, an empty text
  // still writes the "!", while a blank cell writes no prefix at all.
  const FormulaCase cases[] = {
      {"=DIRECCION(2;3)", Value("$C$2")},
      {"=DIRECCION(2;3;2)", Value("C$2")},
      {"=DIRECCION(2;3;3)", Value("$C2")},
      {"=DIRECCION(2;3;4)", Value("C2")},
      {"=DIRECCION(2;3;1;FALSO)", Value("R2C3")},
      {"=DIRECCION(2;3;2;FALSO)", Value("R2C[3]")},
      {"=DIRECCION(2;3;3;FALSO)", Value("R[2]C3")},
      {"=DIRECCION(2;3;4;FALSO)", Value("R[2]C[3]")},
      {"=DIRECCION(2;3;;FALSO)", Value("R2C3")},
      {"=DIRECCION(2,7;3,2)", Value("$C$2")},
      {"=DIRECCION(1048576;16384;4)", Value("XFD1048576")},
      {"=DIRECCION(2;3;1;VERDADERO;\"Mi hoja\")", Value("'Mi hoja'!$C$2")},
      {"=DIRECCION(2;3;1;;\"Hoja2\")", Value("Hoja2!$C$2")},
      {"=DIRECCION(2;3;4;FALSO;\"It's\")", Value("'It''s'!R[2]C[3]")},
      {"=DIRECCION(2;3;1;1;\"\")", Value("!$C$2")},
      {"=DIRECCION(2;3;1;1;Z1)", Value("$C$2")},
      {"=DIRECCION(2;16385)", ErrorCode::Value},
      {"=DIRECCION(1048577;1)", ErrorCode::Value},
      {"=DIRECCION(0;1)", ErrorCode::Value},
      {"=DIRECCION(2;3;5)", ErrorCode::Value},
      {"=DIRECCION(2;3;0)", ErrorCode::Value},
      {"=DIRECCION(1E300;3)", ErrorCode::Value},
      {"=DIRECCION(\"x\";3)", ErrorCode::Value},
      {"=DIRECCION(2;3;1;\"x\")", ErrorCode::Value},
      {"=DIRECCION(2;#N/A)", ErrorCode::NA},
  };
  check(cases);
}

TEST_F(ReferenceFunctions, IndirectA1) {
  // Spaces, Unicode ones included, are trimmed around the whole text but refused after the "!". A
  // sheet name with a space or an apostrophe needs quotes, with the apostrophe doubled. Text that
  // is no reference is tried as a defined name, and #REF! follows if that fails too. A number or
  // boolean argument ends in #REF!, while a two-cell argument is #VALUE!. XFE is one column past
  // the last, XFD.
  const FormulaCase cases[] = {
      {"=INDIRECTO(\"B2\")", 22.0},
      {"=INDIRECTO(\"b2\")", 22.0},
      {"=INDIRECTO(\"$C$2\")", Value("c2")},
      {"=INDIRECTO(\"\xC2\xA0 B2\xE3\x80\x80\")", 22.0},
      {"=FILA(INDIRECTO(\"C7\"))", 7.0},
      {"=COLUMNA(INDIRECTO(\"Hoja2!D1\"))", 4.0},
      {"=INDIRECTO(\"Hoja2!C3\")", 222.0},
      {"=INDIRECTO(\"'Mi hoja'!A1\")", Value("mía")},
      {"=INDIRECTO(\"Mi hoja!A1\")", ErrorCode::Ref},
      {"=INDIRECTO(\"'It''s'!A1\")", Value("apóstrofo")},
      {"=INDIRECTO(\"'It's'!A1\")", ErrorCode::Ref},
      {"=INDIRECTO(\"'Mi hoja'A1\")", ErrorCode::Ref},
      {"=INDIRECTO(\"'Mi hoja\")", ErrorCode::Ref},
      {"=INDIRECTO(\"''!A1\")", ErrorCode::Ref},
      {"=INDIRECTO(\"!A1\")", ErrorCode::Ref},
      {"=INDIRECTO(\"Hoja2! A1\")", ErrorCode::Ref},
      {"=INDIRECTO(\"Ho\"\"ja!A1\")", ErrorCode::Ref},
      {"=INDIRECTO(\"Nada!A1\")", ErrorCode::Ref},  // the context's answer for a sheet that is not there
      {"=INDIRECTO(\"Tasa\")", 5.0},
      {"=INDIRECTO(\" Tasa \")", 5.0},
      {"=INDIRECTO(\"Nada\")", ErrorCode::Ref},
      {"=INDIRECTO(\"\")", ErrorCode::Ref},
      {"=INDIRECTO(\"   \")", ErrorCode::Ref},
      {"=INDIRECTO(5)", ErrorCode::Ref},
      {"=INDIRECTO(VERDADERO)", ErrorCode::Ref},
      {"=INDIRECTO(#N/A)", ErrorCode::NA},
      {"=INDIRECTO(A1:A2)", ErrorCode::Value},
      {"=INDIRECTO(\"B2\";\"x\")", ErrorCode::Value},
      {"=INDIRECTO(\"A1:B2:C3\")", ErrorCode::Ref},
      {"=INDIRECTO(\"XFE1\")", ErrorCode::Ref},
  };
  check(cases);
  expectRange("=INDIRECTO(\"$B$2:C3\")", 2, 2, 2, 2);
  expectRange("=INDIRECTO(\"Hoja2!B2:C3\")", 2, 2, 2, 2);
  // Whole columns and rows have their full size, whatever the sheet holds.
  expectRange("=INDIRECTO(\"A:A\")", 1048576, 1, 1, 1);
  // Two whole rows: they start at column 1 and span all 16384 columns.
  expectRange("=INDIRECTO(\"2:3\")", 2, 16384, 2, 1);
}

TEST_F(ReferenceFunctions, IndirectR1C1) {
  // Only one absolute cell is accepted in this style: no brackets, no omitted numbers, no ranges
  // and no sheet prefix. Leading zeros are fine, as R002C0003 shows. The row with 22 digits makes
  // sure an oversized number is rejected and does not wrap round to a valid one.
  const FormulaCase cases[] = {
      {"=INDIRECTO(\"R2C3\";FALSO)", Value("c2")},
      {"=INDIRECTO(\"r2c3\";FALSO)", Value("c2")},
      {"=INDIRECTO(\" R002C0003 \";0)", Value("c2")},
      {"=FILA(INDIRECTO(\"R7C3\";FALSO))", 7.0},
      {"=INDIRECTO(\"R[1]C[1]\";FALSO)", ErrorCode::Ref},
      {"=INDIRECTO(\"RC3\";FALSO)", ErrorCode::Ref},
      {"=INDIRECTO(\"R2C\";FALSO)", ErrorCode::Ref},
      {"=INDIRECTO(\"R0C1\";FALSO)", ErrorCode::Ref},
      {"=INDIRECTO(\"R2C16385\";FALSO)", ErrorCode::Ref},
      {"=INDIRECTO(\"R1048577C1\";FALSO)", ErrorCode::Ref},
      {"=INDIRECTO(\"R99999999999999999999999C1\";FALSO)", ErrorCode::Ref},
      {"=INDIRECTO(\"R2C3:R3C3\";FALSO)", ErrorCode::Ref},
      {"=INDIRECTO(\"Hoja2!R2C3\";FALSO)", ErrorCode::Ref},
      {"=INDIRECTO(\"B2\";FALSO)", ErrorCode::Ref},
      {"=INDIRECTO(\"Tasa\";FALSO)", ErrorCode::Ref},  // no names in R1C1 style
  };
  check(cases);
}

TEST_F(ReferenceFunctions, HyperlinkFormulaTextTranspose) {
  // An omitted second argument of HIPERVINCULO falls back to the link, but a blank cell there
  // gives an empty text. An error in the link wins even when a display text is present.
  // FORMULATEXTO reads the first cell of a range, B5 in B5:C6, and gives #N/A for cells without a
  // formula and for values that are not references.
  const FormulaCase cases[] = {
      {"=HIPERVINCULO(\"http://x.es\")", Value("http://x.es")},
      {"=HIPERVINCULO(\"http://x.es\";5)", 5.0},
      {"=HIPERVINCULO(\"http://x.es\";Z1)", Value("")},
      {"=HIPERVINCULO(\"http://x.es\";)", Value("http://x.es")},
      {"=HIPERVINCULO(1,5)", Value("1,5")},
      {"=HIPERVINCULO(#N/A;\"a\")", ErrorCode::NA},
      {"=HIPERVINCULO(\"u\";#DIV/0!)", ErrorCode::DivZero},
      {"=HIPERVINCULO(\"u\";A1:A2)", ErrorCode::Value},
      {"=FORMULATEXTO(B5)", Value("=1+2")},
      {"=FORMULATEXT(B5)", Value("=1+2")},
      {"=FORMULATEXTO(B2)", ErrorCode::NA},
      {"=FORMULATEXTO(Z1)", ErrorCode::NA},
      {"=FORMULATEXTO(5)", ErrorCode::NA},
      {"=FORMULATEXTO({1;2})", ErrorCode::NA},
      {"=FORMULATEXTO(#NULL!)", ErrorCode::Null},
      {"=FORMULATEXTO(B5:C6)", Value("=1+2")},
      {"=FORMULATEXTO(Hoja2!B5)", ErrorCode::NA},
      {"=TRANSPONER(\"x\")", Value("x")},
      {"=TRANSPONER(#N/A)", ErrorCode::NA},
  };
  check(cases);
  // Positions in at() count from 0. The source has rows 1, 2, 3 and 4, 5, 6, so the 4 at (1, 0)
  // moves to (0, 1) and the 3 at (0, 2) to (2, 0).
  const Value transposed = eval("=TRANSPONER({1;2;3\\4;5;6})");
  ASSERT_TRUE(transposed.isRange());
  EXPECT_EQ(transposed.range().rows(), 3u);
  EXPECT_EQ(transposed.range().cols(), 2u);
  EXPECT_EQ(transposed.range().at(0, 1), Value(4.0));
  EXPECT_EQ(transposed.range().at(2, 0), Value(3.0));
  const Value fromSheet = eval("=TRANSPONER(B2:C2)");
  ASSERT_TRUE(fromSheet.isRange());
  EXPECT_EQ(fromSheet.range().rows(), 2u);
  // The turned cells no longer match any rectangle of the sheet, so the result must not claim to
  // denote one.
  EXPECT_FALSE(fromSheet.range().sourceSheet().has_value());
  EXPECT_EQ(fromSheet.range().at(1, 0), Value("c2"));
}

TEST(ReferencePieces, IndirectReferenceText) {
  // Turns the parsed reference into a pair, which the expectations can compare in one step with
  // both sheet and range. The parser is called without a workbook, so the sheets named here need
  // not exist.
  const auto sheetAndRange = [](std::string_view text) -> std::optional<std::pair<std::string, core::Range>> {
    const auto parsed = parseIndirectReference(text);
    if (!parsed) return std::nullopt;
    return std::make_pair(parsed->sheet, parsed->range);
  };
  EXPECT_EQ(sheetAndRange("B2"), std::make_pair(std::string(), core::Range{2, 2, 2, 2}));
  // Range fields run first row, first column, last row, last column. The corners are put in order,
  // C3:B2 becoming B2:C3, and the doubled apostrophe in the sheet name is reduced to one.
  EXPECT_EQ(sheetAndRange("'a''b'!C3:B2"), std::make_pair(std::string("a'b"), core::Range{2, 2, 3, 3}));
  EXPECT_EQ(sheetAndRange("A:B"), std::make_pair(std::string(), core::Range{1, 1, core::kMaxRows, 2}));
  // The byte order mark in front and the tab behind are trimmed like spaces, and the dollar signs
  // leave no trace in the result.
  EXPECT_EQ(sheetAndRange("\xEF\xBB\xBFHoja2!$A$1\t"), std::make_pair(std::string("Hoja2"), core::Range{1, 1, 1, 1}));
  EXPECT_EQ(sheetAndRange("Ho ja!A1"), std::nullopt);
  EXPECT_EQ(sheetAndRange("Ho\xE2\x80\x8Aja!A1"), std::nullopt);  // U+200A is a space
  EXPECT_TRUE(sheetAndRange("Ho\xC2\x85ja!A1").has_value());      // U+0085 is not
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, the A1
  // would become part of the escape.
  EXPECT_EQ(sheetAndRange("'x'!\xC2\xA0" "A1"), std::nullopt);
  // The result is the number of bytes the space at the start of the text takes up, or 0 if there
  // is none, so a caller can step over it.
  EXPECT_EQ(unicodeSpaceLength("\xE2\x80\xAF!"), 3u);
  EXPECT_EQ(unicodeSpaceLength("\xE2\x80\x8B"), 0u);  // U+200B, zero width space, is no space here
  EXPECT_EQ(unicodeSpaceLength("\r"), 1u);
  EXPECT_EQ(trimUnicodeSpaces("\xE3\x80\x80 x \xE2\x81\x9F"), "x");
}

TEST(LookupReferenceRegistration, Rows) {
  const FunctionRegistry& registry = FunctionRegistry::instance();
  // Expected registration of one function; a maxArgs of -1, as for CHOOSE, means there is no upper
  // limit.
  struct Row {
    const char* name;
    std::int32_t minArgs;
    std::int32_t maxArgs;
    bool isVolatile;
  };
  // OFFSET and INDIRECT are the volatile ones here: the cells they read depend on computed values,
  // so they cannot be told from the formula's text.
  const Row rows[] = {
      {"VLOOKUP", 3, 4, false}, {"HLOOKUP", 3, 4, false},  {"INDEX", 1, 3, false},     {"MATCH", 2, 3, false},
      {"XLOOKUP", 3, 6, false}, {"LOOKUP", 2, 3, false},   {"CHOOSE", 2, -1, false},   {"OFFSET", 3, 5, true},
      {"ROW", 0, 1, false},     {"COLUMN", 0, 1, false},   {"ROWS", 1, 1, false},      {"COLUMNS", 1, 1, false},
      {"TRANSPOSE", 1, 1, false}, {"ADDRESS", 2, 5, false}, {"INDIRECT", 1, 2, true}, {"HYPERLINK", 1, 2, false},
      {"FORMULATEXT", 1, 1, false},
  };
  for (const Row& row : rows) {
    const FunctionEntry* entry = registry.find(row.name);
    ASSERT_NE(entry, nullptr) << row.name;
    EXPECT_EQ(entry->name, row.name);
    EXPECT_EQ(entry->minArgs, row.minArgs) << row.name;
    EXPECT_EQ(entry->maxArgs, row.maxArgs) << row.name;
    EXPECT_EQ(entry->isVolatile, row.isVolatile) << row.name;
  }
  // The Spanish name leads to the same kind of entry, whose name field stays the English one. Code
  // that reads entry->name therefore never sees the alias.
  const FunctionEntry* alias = registry.find("formulatexto");
  ASSERT_NE(alias, nullptr);
  EXPECT_EQ(alias->name, "FORMULATEXT");
}

}  // namespace
}  // namespace brivane::formula
