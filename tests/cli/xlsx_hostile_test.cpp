// Packages built to hurt the import, through the program: a table over the whole sheet, a sheet formatted
// out to its last cell, and cells that copy one long shared string many times. Each opens with what it
// holds, or fails with one "error:" line, whatever the command.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "io/xlsx/xlsx_fixture.h"

namespace brivane::cli::testing {
namespace {

using io::fixture::sheetDataXml;
using io::fixture::worksheetXml;
using io::fixture::XlsxFixture;

class CliXlsxHostile : public ::testing::Test {
 protected:
  RunResult run(std::vector<std::string> args) { return runCli(args, dir.path()); }
  TempDir dir;
};

TEST_F(CliXlsxHostile, AWholeSheetTableOpensAsItsCells) {
  XlsxFixture book;
  book.sheets = {{"Hoja1", worksheetXml("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\">"
                                        "<c r=\"A2\"><v>2</v></c></row></sheetData>"
                                        "<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>")}};
  book.parts["xl/worksheets/_rels/sheet1.xml.rels"] = io::fixture::relationshipsXml({{"rId1", "../tables/t.xml"}}, "table");
  book.parts["xl/tables/t.xml"] = "<table name=\"Todo\" ref=\"A1:XFD1048576\"/>";
  writeBytes(dir / "tabla.xlsx", book.zip());
  const std::string warning =
      "warning: Tabla \"Todo\" (parte xl/tables/t.xml) importada como rango plano en la hoja \"Hoja1\": sus celdas "
      "pasarían el límite de 3.000.000 celdas de una hoja\n";
  for (const char* target : {"t.json", "t.xlsx", "t.pdf", "t.png", "t.csv"}) {
    const RunResult r = run({"convert", "tabla.xlsx", target});
    EXPECT_EQ(r.code, 0) << target << ": " << r.err;
    EXPECT_NE(r.err.find(warning), std::string::npos) << target << ": " << r.err;
    EXPECT_EQ(r.err.find("error:"), std::string::npos) << target << ": " << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir / target)) << target;
  }
  for (const char* reopened : {"t.json", "t.xlsx"}) {
    const RunResult r = run({"eval", reopened, "A2"});
    EXPECT_EQ(r.code, 0) << reopened << ": " << r.err;
    EXPECT_EQ(r.out, "2\n") << reopened;
  }
  EXPECT_EQ(readBytes(dir / "t.csv"), "\xEF\xBB\xBF" "1\r\n2\r\n");
}

// A1 = 1, B1 = A1*2 and one bold empty cell in the sheet's last position: the delimited files end where
// the values end, as gnumeric's ssconvert writes them.
TEST_F(CliXlsxHostile, DelimitedFilesEndWithTheValues) {
  XlsxFixture book;
  book.sheets = {{"Hoja1", sheetDataXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f>A1*2</f><v>2</v></c></row>"
                                        "<row r=\"1048576\"><c r=\"XFD1048576\" s=\"1\"/></row>")}};
  book.parts["xl/styles.xml"] =
      "<styleSheet><fonts><font/><font><b/></font></fonts><cellXfs><xf/><xf fontId=\"1\"/></cellXfs></styleSheet>";
  writeBytes(dir / "lejos.xlsx", book.zip());
  const RunResult recalc = run({"recalc", "lejos.xlsx", "--out", "r.csv"});
  ASSERT_EQ(recalc.code, 0) << recalc.err;
  EXPECT_EQ(readBytes(dir / "r.csv"), "\xEF\xBB\xBF" "1;2\r\n");
  const RunResult convert = run({"convert", "lejos.xlsx", "c.tsv"});
  ASSERT_EQ(convert.code, 0) << convert.err;
  EXPECT_EQ(readBytes(dir / "c.tsv"), "\xEF\xBB\xBF" "1\t2\r\n");
}

// 12,000 cells copying one shared string of a mebibyte would ask for 12 GB; the import stops at its
// budget of copied text with one clean error, and nothing is written.
TEST_F(CliXlsxHostile, CellsCopyingOneLongSharedStringStopTheImport) {
  XlsxFixture book;
  std::string rows;
  for (int r = 1; r <= 12'000; ++r) {
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" t=\"s\"><v>0</v></c></row>";
  }
  book.sheets = {{"Hoja1", sheetDataXml(rows)}};
  book.parts["xl/sharedStrings.xml"] = "<sst><si><t>" + std::string(1 << 20, 'a') + "</t></si></sst>";
  writeBytes(dir / "copias.xlsx", book.zip());
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"info", "copias.xlsx"}, {"convert", "copias.xlsx", "c.json"}}) {
    const RunResult r = run(args);
    EXPECT_EQ(r.code, 1) << args[0];
    EXPECT_EQ(r.err,
              "error: No se pudo importar el .xlsx: Las celdas del libro repiten más de 256 MiB de textos y fórmulas "
              "compartidos (límite alcanzado en la hoja \"Hoja1\"); importación abortada\n")
        << args[0];
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "c.json"));
}

}  // namespace
}  // namespace brivane::cli::testing
