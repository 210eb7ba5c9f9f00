// The hostile and malformed files of tests/data/hostile/ (written by tools/hostile_files.py), run
// through the program: each one opens with its warnings or fails with one "error:" line naming the
// real cause.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_runner.h"

namespace brivane::cli::testing {
namespace {

// Feeds damaged or extreme files to the info, convert, recalc and eval commands and compares what
// they report, with file paths built from the test data directory set at build time. Files that
// cannot be opened must give code 1 and no output. Files that open with losses must give code 0
// and list each loss on standard error, with the same text whichever command read them. The last
// test is about the cost of evaluation as much as its result.
std::string hostile(std::string_view name) {
  return (std::filesystem::path(BRIVANE_TEST_DATA_DIR) / "hostile" / name).string();
}

TEST(CliHostileFiles, FilesThatDoNotOpenSayWhy) {
  struct Case {
    const char* file;
    const char* error;
  };
  // The words after the last colon in the two .xml cases are libxml2's own, so another release of
  // that library may need other text here. The value 55296 is 0xD800, the first UTF-16 surrogate,
  // which XML does not allow as a character.
  const Case cases[] = {
      // A trailer that claims more than 1 GiB over a member of a few bytes: the trailer is what is wrong.
      {"declared_too_large.brivane", "El archivo está dañado: los datos comprimidos no son válidos"},
      {"nul.csv",
       "No se pudo importar el .csv: El archivo no es un texto delimitado: contiene datos binarios. Si es un libro "
       "de Excel, ábrelo como .xlsx."},
      {"nul.xml", "No se pudo importar el .xml: El archivo no es XML bien formado: Char 0x0 out of allowed range"},
      {"surrogate_reference.xml",
       "No se pudo importar el .xml: El archivo no es XML bien formado: xmlParseCharRef: invalid xmlChar value 55296"},
  };
  for (const Case& c : cases) {
    const RunResult r = runCli({"info", hostile(c.file)});
    EXPECT_EQ(r.code, 1) << c.file;
    EXPECT_EQ(r.out, "") << c.file;
    EXPECT_EQ(r.err, "error: " + std::string(c.error) + "\n") << c.file;
  }
}

TEST(CliHostileFiles, WhatIsNotKeptIsAWarning) {
  const std::string replaced = "warning: Se ha cambiado por U+FFFD 1 carácter que no era UTF-16 válido\n";
  struct Case {
    const char* file;
    std::string warnings;
  };
  // Standard error is compared whole, so the order of the warnings matters as well as their
  // wording. Repeated losses of one kind share a line with a count, and the Spanish verb and noun
  // follow that count: "Se ha descartado 1 elemento" but "Se han descartado 2 elementos".
  const Case cases[] = {
      {"unbalanced_quote.csv",
       "warning: Las comillas que abren un campo en la línea 12 no se cierran: el resto del archivo se ha leído "
       "como ese único campo\n"},
      {"utf16_lone_surrogate.csv", replaced},
      {"utf16_lone_surrogate.xml", replaced},
      {"lone_surrogate.json", replaced},
      {"dropped_members.json",
       "warning: Se ha ignorado \"charts\" del libro porque no es un array\n"
       "warning: Se ha ignorado \"merged\" en 1 hoja porque no es un array\n"
       "warning: Se ha ignorado \"styles\" en 1 hoja porque no es un array\n"
       "warning: Se ha ignorado \"tables\" en 1 hoja porque no es un array\n"
       "warning: Se ha ignorado \"comments\" en 1 hoja porque no es un objeto\n"
       "warning: Se ha ajustado \"freeze.rows\" a su rango válido en 1 hoja\n"
       "warning: Se ha ajustado \"freeze.cols\" a su rango válido en 1 hoja\n"
       "warning: Se ha ajustado \"zoom\" a su rango válido en 1 hoja\n"
       "warning: Se ha descartado 1 elemento no válido de \"colWidths\"\n"
       "warning: Se han descartado 2 elementos no válidos de \"rowHeights\"\n"
       "warning: Se han descartado 2 elementos no válidos de \"hiddenRows\"\n"
       "warning: Se han descartado 4 celdas cuya dirección no es una celda de la hoja (de A1 a XFD1048576)\n"
       "warning: Se ha leído vacía 1 celda que no era un objeto de celda\n"
       "warning: Se ha ignorado \"v\" en 1 celda porque no es un número, un texto ni un valor lógico\n"
       "warning: Se ha aplicado el estilo predeterminado a 1 celda cuyo índice de estilo no nombraba ningún estilo "
       "de su hoja\n"
       "warning: 1 celda guarda un número más allá de ±1,8E+308, que se muestra como #¡NUM!\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    // Both output names are reused by every case, so from the second case on the commands must
    // also replace an existing file.
    const RunResult converted = runCli({"convert", hostile(c.file), (dir / "copia.json").string()});
    EXPECT_EQ(converted.code, 0) << c.file;
    EXPECT_EQ(converted.err, c.warnings) << c.file;
    const RunResult recalculated = runCli({"recalc", hostile(c.file), "--out", (dir / "calculado.json").string()});
    EXPECT_EQ(recalculated.code, 0) << c.file;
    EXPECT_EQ(recalculated.err, c.warnings) << c.file;
  }
}

// 61 names, each the one before added to itself, used by 1,000 cells: 2^60 in every cell, in a workbook
// document and in an XLSX package alike.
TEST(CliHostileFiles, NamesThatDoubleAtEveryLevel) {
  // The first name is worth 1 and 60 doublings follow, giving 1152921504606846976, shown as
  // 1,15292E+18. Working out both operands afresh at each level would read the first name 2^60
  // times for a single cell and never finish in practice, so this test can only pass if that
  // repetition is avoided.
  for (const char* file : {"doubling_names.json", "doubling_names.xlsx"}) {
    const RunResult r = runCli({"eval", hostile(file), "A1", "A1000"});
    EXPECT_EQ(r.code, 0) << file;
    EXPECT_EQ(r.err, "") << file;
    EXPECT_EQ(r.out, "1,15292E+18\n1,15292E+18\n") << file;
  }
}

}  // namespace
}  // namespace brivane::cli::testing
