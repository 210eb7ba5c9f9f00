// Values that must survive recalc and convert of .xlsx files: array formulas keep the values the file
// computed, empty texts stay texts, and functions the engine lacks are named in the warnings.
#include <gtest/gtest.h>

#include "cli_runner.h"
#include "io/xlsx/xlsx_fixture.h"

namespace brivane::cli::testing {
namespace {

using io::fixture::sheetDataXml;
using io::fixture::XlsxFixture;

class CliXlsxValues : public ::testing::Test {
 protected:
  RunResult run(std::vector<std::string> args) { return runCli(args, dir.path()); }
  std::string eval(const std::string& file, const std::string& item) {
    const RunResult r = run({"eval", file, item});
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out;
  }
  TempDir dir;
};

// SUM(A2:A5*B2:B5) over 1..4 and 11 is 110 as an array; the engine would evaluate it cell by cell.
TEST_F(CliXlsxValues, ArrayFormulasKeepTheValuesTheFileComputed) {
  std::string rows;
  for (int row = 2; row <= 5; ++row) {
    const std::string r = std::to_string(row);
    rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + std::to_string(row - 1) + "</v></c><c r=\"B" + r +
            "\"><v>11</v></c>";
    if (row == 2) {
      rows += "<c r=\"D2\"><f t=\"array\" ref=\"D2\">SUM(A2:A5*B2:B5)</f><v>110</v></c>"
              "<c r=\"E2\"><f>D2*2</f><v>220</v></c>";
    }
    rows += "</row>";
  }
  XlsxFixture book;
  book.sheets = {{"Hoja1", sheetDataXml(rows)}};
  writeBytes(dir / "a.xlsx", book.zip());

  EXPECT_EQ(eval("a.xlsx", "D2"), "110\n");
  EXPECT_EQ(eval("a.xlsx", "E2"), "220\n");
  const RunResult info = run({"info", "a.xlsx", "--json"});
  ASSERT_EQ(info.code, 0) << info.err;
  EXPECT_EQ(parseJson(info.out)["warnings"].dump(-1),
            R"(["Fórmulas de matriz conservadas con el valor que tenían en el archivo, sin recalcular"])");

  for (const char* command : {"recalc", "convert"}) {
    const std::vector<std::string> args = std::string(command) == "recalc"
                                              ? std::vector<std::string>{"recalc", "a.xlsx", "--out", "b.xlsx"}
                                              : std::vector<std::string>{"convert", "a.xlsx", "b.xlsx"};
    const RunResult saved = run(args);
    ASSERT_EQ(saved.code, 0) << saved.err;
    EXPECT_EQ(eval("b.xlsx", "D2"), "110\n") << command;
    EXPECT_EQ(eval("b.xlsx", "E2"), "220\n") << command;
    ASSERT_EQ(run({"convert", "b.xlsx", "b.json"}).code, 0);
    const core::Json doc = parseJson(readBytes(dir / "b.json"));
    EXPECT_EQ(doc["sheets"].at(0)["arrayFormulas"].dump(-1), R"({"D2":"D2"})") << command;
    EXPECT_EQ(doc["sheets"].at(0)["cells"]["D2"]["f"].asString(""), "=SUMA(A2:A5*B2:B5)") << command;
  }
}

// An empty text is no blank: ESBLANCO is FALSO and CONTARA counts it, before and after a save.
TEST_F(CliXlsxValues, EmptyTextsStayTexts) {
  XlsxFixture book;
  book.sheets = {{"Hoja1", sheetDataXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                                        "<c r=\"B1\"><f>ISBLANK(A1)</f><v>0</v></c>"
                                        "<c r=\"C1\"><f>COUNTA(A1:A2)</f><v>1</v></c>"
                                        "<c r=\"D1\"><f>ISTEXT(A1)</f><v>1</v></c></row>")}};
  book.parts["xl/sharedStrings.xml"] = "<sst><si><t></t></si></sst>";
  writeBytes(dir / "e.xlsx", book.zip());
  ASSERT_EQ(run({"recalc", "e.xlsx", "--out", "f.xlsx"}).code, 0);
  ASSERT_EQ(run({"convert", "f.xlsx", "g.xlsx"}).code, 0);
  for (const char* file : {"e.xlsx", "f.xlsx", "g.xlsx"}) {
    EXPECT_EQ(eval(file, "B1"), "FALSO\n") << file;
    EXPECT_EQ(eval(file, "C1"), "1\n") << file;
    EXPECT_EQ(eval(file, "D1"), "VERDADERO\n") << file;
  }
  ASSERT_EQ(run({"convert", "g.xlsx", "g.json"}).code, 0);
  EXPECT_EQ(parseJson(readBytes(dir / "g.json"))["sheets"].at(0)["cells"]["A1"]["v"].dump(-1), R"("")");
}

TEST_F(CliXlsxValues, FunctionsTheEngineLacksAreNamedOnce) {
  XlsxFixture book;
  book.sheets = {{"Hoja1", sheetDataXml("<row r=\"1\"><c r=\"A1\"><v>3</v></c>"
                                        "<c r=\"B1\"><f>_xlfn._xlws.SORT(A1:A3)</f><v>1</v></c>"
                                        "<c r=\"C1\"><f>_xlfn.UNIQUE(A1:A3)</f><v>3</v></c>"
                                        "<c r=\"D1\"><f>ROWS(_xlfn.UNIQUE(A1:A3))+_xlfn._xlws.SORT(A1)</f><v>1</v></c>"
                                        "</row>")}};
  writeBytes(dir / "s.xlsx", book.zip());
  const RunResult info = run({"info", "s.xlsx", "--json"});
  ASSERT_EQ(info.code, 0) << info.err;
  EXPECT_EQ(parseJson(info.out)["warnings"].dump(-1),
            R"(["Función desconocida \"SORT\": la fórmula se conserva pero dará #NAME? al recalcular",)"
            R"("Función desconocida \"UNIQUE\": la fórmula se conserva pero dará #NAME? al recalcular"])");
}

}  // namespace
}  // namespace brivane::cli::testing
