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
      {"Mi hoja", "'Mi hoja'!A1"}, {"2024", "'2024'!A1"},             {"O'Brien", "'O'Brien'!A1"},
      {"''", "''''!A1"},           {"", "''!A1"},                     {"a\xFF", "'a\xFF'!A1"},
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
  EXPECT_TRUE(isImportLimitWarning("Anidamiento de más de 8 niveles: las ramas más profundas se han omitido"));
  EXPECT_TRUE(isImportLimitWarning(
      "El elemento <tel> se repite más de 100 veces dentro de una fila: se han omitido las repeticiones sobrantes"));
  EXPECT_TRUE(isImportLimitWarning("Se ha omitido una rama grande fuera de las tablas detectadas (<anexo>)"));
  EXPECT_TRUE(isImportLimitWarning(
      "El XML es demasiado grande para analizar toda su estructura: las tablas se han detectado en su comienzo y "
      "las listas de elementos que solo aparecen más adelante no se importan"));
  EXPECT_TRUE(isImportLimitWarning("Los elementos que rodean a las filas repiten demasiados campos heredados: las "
                                   "filas siguientes se han importado sin ellos"));
  EXPECT_FALSE(isImportLimitWarning("Algunos campos no eran texto UTF-8 válido y se han leído como Windows-1252"));
  EXPECT_FALSE(isImportLimitWarning(""));
}

}  // namespace
}  // namespace brivane::cli
