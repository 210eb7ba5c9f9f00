// Values that must survive recalc and convert of .xlsx files: array formulas and formulas the engine
// cannot compute keep the values the file computed, empty texts stay texts, functions the engine lacks
// are named in the warnings, and long sums are computed.
#include <gtest/gtest.h>

#include "cli_runner.h"
#include "core/number_text.h"
#include "io/xlsx/package/zip_reader.h"
#include "io/xlsx/xlsx_fixture.h"

namespace brivane::cli::testing {
namespace {

using io::fixture::sheetDataXml;
using io::fixture::XlsxFixture;

class CliXlsxValues : public CliFolderTest {
 protected:
  // a.xlsx saved as b.xlsx by "recalc" or "convert", both of which recalculate on open.
  RunResult saveAsB(std::string_view command) {
    return command == "recalc" ? run({"recalc", "a.xlsx", "--out", "b.xlsx"}) : run({"convert", "a.xlsx", "b.xlsx"});
  }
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
    const RunResult saved = saveAsB(command);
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

// Named where the file holds no value for the cell: such a formula gives #NAME?.
TEST_F(CliXlsxValues, FunctionsTheEngineLacksAreNamedOnce) {
  XlsxFixture book;
  book.sheets = {{"Hoja1", sheetDataXml("<row r=\"1\"><c r=\"A1\"><v>3</v></c>"
                                        "<c r=\"B1\"><f>_xlfn._xlws.SORT(A1:A3)</f></c>"
                                        "<c r=\"C1\"><f>_xlfn.UNIQUE(A1:A3)</f></c>"
                                        "<c r=\"D1\"><f>ROWS(_xlfn.UNIQUE(A1:A3))+_xlfn._xlws.SORT(A1)</f></c>"
                                        "</row>")}};
  writeBytes(dir / "s.xlsx", book.zip());
  const RunResult info = run({"info", "s.xlsx", "--json"});
  ASSERT_EQ(info.code, 0) << info.err;
  EXPECT_EQ(parseJson(info.out)["warnings"].dump(-1),
            R"(["Función desconocida \"SORT\": la fórmula se conserva pero dará #NAME? al recalcular",)"
            R"("Función desconocida \"UNIQUE\": la fórmula se conserva pero dará #NAME? al recalcular"])");
}

std::string rowXml(int row, const std::string& cells) {
  return "<row r=\"" + std::to_string(row) + "\">" + cells + "</row>";
}
std::string numberCell(const std::string& ref, double value) {
  return "<c r=\"" + ref + "\"><v>" + core::numberToString(value) + "</v></c>";
}
std::string textCell(const std::string& ref, const std::string& text) {
  return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}
std::string formulaCell(const std::string& ref, const std::string& formula, const std::string& value) {
  return "<c r=\"" + ref + "\"><f>" + formula + "</f>" + (value.empty() ? "" : "<v>" + value + "</v>") + "</c>";
}

// Formulas the engine cannot compute keep the values their file computed, in the workbook and in what
// recalc and convert save, and one warning counts them and names the first; cells that read them
// compute from those values. The values are the ones the fixture's formulas give on its data.
TEST_F(CliXlsxValues, FormulasTheEngineCannotComputeKeepTheFileValues) {
  const struct {
    const char* region;
    double quantity, price, a, flag;
    const char* b;
  } data[] = {{"Norte", 10, 20, 10, 0, "x"}, {"Sur", 3, 7, 20, 0, "y"},   {"Norte", 5, 30, 30, 0, "x"},
              {"Este", 2, 9, 5, 0, "z"},     {"Norte", 15, 20, 0, 0, "apple"}, {"Sur", 1, 1, 0, 0, "pear"}};
  std::string rows;
  for (int i = 0; i < 6; ++i) {
    const std::string r = std::to_string(i + 2);
    std::string cells = textCell("A" + r, data[i].region) + numberCell("C" + r, data[i].quantity) +
                        numberCell("D" + r, data[i].price);
    if (i == 0) {
      cells += formulaCell("G2", "SUMPRODUCT((A2:A7=\"Norte\")*C2:C7*D2:D7)", "650") +
               formulaCell("H2", "G2+1", "651") + formulaCell("I2", "total", "19") + formulaCell("J2", "Arr", "1") +
               formulaCell("K2", "_xlfn.AGGREGATE(9,6,C2:C7)", "36");
    }
    if (i == 1) cells += "<c r=\"G3\"><f t=\"array\" ref=\"G3\">C3+1</f></c>";
    rows += rowXml(i + 2, cells);
  }
  std::string other;
  for (int i = 0; i < 4; ++i) {
    const std::string r = std::to_string(i + 1);
    other += rowXml(i + 1, numberCell("A" + r, data[i].a) + textCell("B" + r, data[i].b) +
                               (i == 0 ? formulaCell("C1", "SUMPRODUCT(--(B1:B4=\"x\"),A1:A4)", "40") +
                                             formulaCell("D1", "LOOKUP(2,1/(B1:B4=\"x\"),A1:A4)", "30") +
                                             formulaCell("E1", "SUM(A1:A3*2)", "120")
                                       : ""));
  }
  XlsxFixture book;
  book.sheets = {{"Ventas", sheetDataXml(rows)}, {"Otra hoja", sheetDataXml(other)}};
  book.workbookExtra =
      "<definedNames><definedName name=\"total\">SUM(Tabla1[Importe])</definedName>"
      "<definedName name=\"Arr\">{1,2,3;4,5,6}</definedName></definedNames>";
  writeBytes(dir / "a.xlsx", book.zip());

  const std::string warning =
      "Fórmulas que el motor no puede calcular (operaciones sobre rangos de varias celdas, referencias de tabla, "
      "nombres con constantes de matriz, funciones desconocidas) conservadas con el valor que tenían en el archivo, "
      "sin recalcular: 7 celdas (Ventas!G2, Ventas!I2, Ventas!J2, Ventas!K2, 'Otra hoja'!C1 y 2 más)";
  const RunResult info = run({"info", "a.xlsx", "--json"});
  ASSERT_EQ(info.code, 0) << info.err;
  const core::Json warnings = parseJson(info.out)["warnings"];
  ASSERT_EQ(warnings.size(), 1u) << info.out;
  EXPECT_EQ(warnings.at(0).asString(""), warning);

  const struct {
    const char* cell;
    const char* value;
  } expected[] = {{"Ventas!G2", "650"}, {"Ventas!H2", "651"}, {"Ventas!I2", "19"}, {"Ventas!J2", "1"},
                  {"Ventas!K2", "36"},  {"Ventas!G3", "4"},   {"'Otra hoja'!C1", "40"}, {"'Otra hoja'!D1", "30"},
                  {"'Otra hoja'!E1", "120"}};
  for (const char* command : {"recalc", "convert"}) {
    const RunResult saved = saveAsB(command);
    ASSERT_EQ(saved.code, 0) << saved.err;
    EXPECT_NE(saved.err.find(warning), std::string::npos) << command << ": " << saved.err;
    for (const auto& e : expected) {
      EXPECT_EQ(eval("b.xlsx", e.cell), std::string(e.value) + "\n") << command << " " << e.cell;
    }
    // The formulas go back as the file wrote them.
    const auto package = io::ZipPackage::open(readBytes(dir / "b.xlsx"), io::kXlsxImportZipLimits);
    ASSERT_NE(package, nullptr);
    const std::string sheet = package->read("xl/worksheets/sheet1.xml").value_or("");
    const std::string workbook = package->read("xl/workbook.xml").value_or("");
    for (const char* text : {"<f>SUMPRODUCT((A2:A7=&quot;Norte&quot;)*C2:C7*D2:D7)</f><v>650</v>", "<f>total</f><v>19</v>",
                             "<f>Arr</f><v>1</v>", "<f>_xlfn.AGGREGATE(9,6,C2:C7)</f><v>36</v>"}) {
      EXPECT_NE(sheet.find(text), std::string::npos) << command << ": " << text;
    }
    EXPECT_NE(workbook.find(">SUM(Tabla1[Importe])</definedName>"), std::string::npos) << command;
    EXPECT_NE(workbook.find(">{1,2,3;4,5,6}</definedName>"), std::string::npos) << command;
  }
  // Kept values are not lost content: recalc saves over its input.
  const RunResult inPlace = run({"recalc", "b.xlsx"});
  ASSERT_EQ(inPlace.code, 0) << inPlace.err;
  EXPECT_NE(inPlace.err.find(warning), std::string::npos) << inPlace.err;
  for (const auto& e : expected) EXPECT_EQ(eval("b.xlsx", e.cell), std::string(e.value) + "\n") << e.cell;
}

// A sum of 4,000 terms is a legal formula of 8,000 characters, computed wherever it stands: in a cell,
// in a shared formula filled down (whose cells share one parse), after a save, and in eval.
TEST_F(CliXlsxValues, LongSumsAreComputed) {
  std::string sum = "1";
  std::string cells = "B1";
  for (int i = 1; i < 4000; ++i) {
    sum += "+1";
    cells += "+B1";
  }
  XlsxFixture book;
  book.sheets = {{"Hoja1", sheetDataXml(
      rowXml(1, formulaCell("A1", sum, "") + numberCell("B1", 1) +
                    "<c r=\"C1\"><f t=\"shared\" si=\"0\" ref=\"C1:C3\">" + cells + "</f></c>") +
      rowXml(2, formulaCell("A2", "A1*2", "") + numberCell("B2", 2) + "<c r=\"C2\"><f t=\"shared\" si=\"0\"/></c>") +
      rowXml(3, numberCell("B3", 3000) + "<c r=\"C3\"><f t=\"shared\" si=\"0\"/></c>"))}};
  writeBytes(dir / "l.xlsx", book.zip());
  const RunResult recalc = run({"recalc", "l.xlsx", "--out", "m.xlsx"});
  ASSERT_EQ(recalc.code, 0) << recalc.err;
  EXPECT_EQ(recalc.out, "recalculated 5 formulas: 0 with errors, 0 circular\nsaved m.xlsx\n");
  for (const char* file : {"l.xlsx", "m.xlsx"}) {
    EXPECT_EQ(eval(file, "A1"), "4000\n") << file;
    EXPECT_EQ(eval(file, "A2"), "8000\n") << file;
    EXPECT_EQ(eval(file, "C2"), "8000\n") << file;
    EXPECT_EQ(eval(file, "C3"), "12000000\n") << file;
  }
  EXPECT_EQ(eval("m.xlsx", "=" + sum), "4000\n");
  const RunResult english = run({"eval", "m.xlsx", "=" + sum + "+0.5", "--en"});
  EXPECT_EQ(english.out, "4000,5\n") << english.err;
}

}  // namespace
}  // namespace brivane::cli::testing
