/*
 * Checks how the references in a formula's text change when the formula moves by some rows and
 * columns, and when a sheet's name needs quotes. The tables give inputs with the exact text
 * expected back, so blanks, case and quotes count too.
 */
#include "formula/translate.h"

#include <gtest/gtest.h>

#include <limits>

namespace brivane::formula {
namespace {

TEST(TranslateFormula, MovesRelativeReferences) {
  struct Case {
    const char* text;
    std::int64_t dRow;
    std::int64_t dCol;
    const char* expected;
  };
  // A $ pins its part: moved by (1, 1), B$2 becomes C$2 and $C3 becomes $C4. A reference pushed
  // off the sheet becomes #REF! but keeps its sheet prefix, and a range does so whole even if one
  // end would still fit. Text without a leading "=" is not a formula and stays. The largest shift
  // added to row 1 does not fit std::int64_t, yet must still give #REF!.
  const Case cases[] = {
      {"=A1+$B$1+B$2+$C3", 1, 1, "=B2+$B$1+C$2+$C4"},
      {"=SUMA(A1:B2)", 1, 0, "=SUMA(A2:B3)"},
      {"=SUMA(A:A)", 0, 1, "=SUMA(B:B)"},
      {"=SUMA(A:A)", 1, 0, "=SUMA(A:A)"},
      {"=SUMA(1:3)", 2, 5, "=SUMA(3:5)"},
      {"=SUMA($1:$3)", 2, 0, "=SUMA($1:$3)"},
      {"=SUMA($A:$C)", 0, 2, "=SUMA($A:$C)"},
      {"=A1", -1, 0, "=#REF!"},
      {"=Hoja2!A1", -1, 0, "=Hoja2!#REF!"},
      {"='Mi hoja'!B2+1", 0, -1, "='Mi hoja'!A2+1"},
      {"='It''s'!A1:B1", 0, -1, "='It''s'!#REF!"},
      {"=XFD1+A1048576", 0, 1, "=#REF!+B1048576"},
      {"=A1048576", 1, 0, "=#REF!"},
      {"=\"A1\"&A1", 1, 0, "=\"A1\"&A2"},
      {"=SI( A1 ;  B1 )", 2, 0, "=SI( A3 ;  B3 )"},
      {"=LOG10(A1)+Nombre1", 1, 1, "=LOG10(B2)+Nombre1"},
      {"=1,5*A1", 1, 0, "=1,5*A2"},
      {"=A1", 0, 0, "=A1"},
      {"=a1", 1, 0, "=A2"},
      {"A1", 1, 1, "A1"},
      {"", 1, 1, ""},
      {"=\"sin cerrar+A1", 1, 0, "=\"sin cerrar+A1"},
      {"=A1+B2+@", 1, 0, "=A1+B2+@"},  // a text that does not scan is left whole, its references too
      {"=A1", std::numeric_limits<std::int64_t>::max(), 0, "=#REF!"},
      {"=A1", std::numeric_limits<std::int64_t>::min(), 0, "=#REF!"},
  };
  for (const auto& c : cases) EXPECT_EQ(translateFormula(c.text, c.dRow, c.dCol), c.expected) << c.text;
  // In English the comma separates arguments and 1.5 is one number; both stay while A1 moves.
  EXPECT_EQ(translateFormula("=SUM(A1,1.5)", 1, 0, FormulaLocale::English), "=SUM(A2,1.5)");
}

TEST(QuoteSheetName, QuotesOnlyWhenNeeded) {
  struct Case {
    const char* name;
    const char* expected;
  };
  // A leading digit or point forces quotes, and a quote inside the name is doubled.
  const Case cases[] = {
      {"Hoja1", "Hoja1"},   {"Año2024", "Año2024"}, {"_x.y", "_x.y"},       {"Ñandú", "Ñandú"},
      {"Mi hoja", "'Mi hoja'"}, {"2024", "'2024'"},   {"", "''"},             {"It's", "'It''s'"},
      {"Hoja-1", "'Hoja-1'"},   {".a", "'.a'"},       {"Straße", "'Straße'"}, {"\xFF", "'\xFF'"},
  };
  for (const auto& c : cases) EXPECT_EQ(quoteSheetName(c.name), c.expected) << c.name;
}

}  // namespace
}  // namespace brivane::formula
