// The recalc command's helpers: sheet-qualified addresses that read back, and which load warnings mean
// the workbook in memory is not the whole file.
#include <gtest/gtest.h>

#include "cli/recalc_command.h"
#include "cli/workbook_files.h"

namespace brivane::cli {
namespace {

TEST(QualifiedCellRef, QuotesNamesThatCannotStandBare) {
  struct Case {
    const char* sheet;
    const char* expected;
  };
  const Case cases[] = {
      {"Hoja1", "Hoja1!A1"},       {"_datos.2024", "_datos.2024!A1"}, {"Año", "Año!A1"},
      {"Mi hoja", "'Mi hoja'!A1"}, {"2024", "'2024'!A1"},             {"O'Brien", "'O''Brien'!A1"},
      {"''", "''''''!A1"},         {"", "''!A1"},                     {"a\xFF", "'a\xFF'!A1"},
  };
  for (const Case& c : cases) EXPECT_EQ(qualifiedCellRef(c.sheet, "A1"), c.expected) << c.sheet;
}

TEST(ImportLimitWarning, LimitTextsOfTheImporters) {
  EXPECT_TRUE(isImportLimitWarning("El archivo supera el límite de la hoja: se han importado las primeras 1.048.576 filas"));
  EXPECT_TRUE(isImportLimitWarning("El archivo tiene más de 1024 columnas: las sobrantes se han descartado"));
  EXPECT_TRUE(isImportLimitWarning("El XML contiene más de 50 tablas: solo se importan las primeras"));
  EXPECT_TRUE(isImportLimitWarning("Alguna tabla supera las 1024 columnas: las sobrantes se han descartado"));
  EXPECT_TRUE(isImportLimitWarning(
      "La tabla «fila» supera el límite de la hoja: se han importado las primeras 1.048.575 filas"));
  EXPECT_FALSE(isImportLimitWarning("Algunos campos no eran texto UTF-8 válido y se han leído como Windows-1252"));
  EXPECT_FALSE(isImportLimitWarning(""));
}

}  // namespace
}  // namespace brivane::cli
