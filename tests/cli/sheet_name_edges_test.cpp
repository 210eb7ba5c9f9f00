// Sheet names with blanks at their ends, through whole runs: a sheet saved to .xlsx under a close name
// (its own is too long) is found again by every formula and name that read it, and a file whose sheets
// are named with blanks at their ends (as openpyxl writes them) computes from those sheets, after convert
// and after recalc in place. The expected figures are worked out from each fixture's own data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "cli_runner.h"
#include "render/png_oracle.h"

namespace brivane::cli::testing {
namespace {

bool haveOpenpyxl() { return std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") == 0; }

class CliSheetNameEdges : public ::testing::Test {
 protected:
  RunResult run(std::vector<std::string> args) { return runCli(args, dir.path()); }
  std::string python(const std::string& script, const std::vector<std::string>& args = {}) {
    return runPython(dir.path(), script, args);
  }
  TempDir dir;
};

// The long name's first 31 UTF-16 units end in a blank; the close name is without it.
constexpr std::string_view kLongName = "Otra hoja muy larga con m\xC3\xA1s de treinta y un caracteres";
constexpr std::string_view kCloseName = "Otra hoja muy larga con m\xC3\xA1s de";
constexpr int kLongValue = 5;

std::string longNameWorkbook() {
  const std::string name(kLongName);
  return "{\"version\":1,\"activeSheetId\":\"s1\",\"definedNames\":{\"Base\":\"='" + name + "'!$A$1\"},"
         "\"sheets\":[{\"id\":\"s1\",\"name\":\"Datos\",\"cells\":{"
         "\"A1\":{\"t\":\"n\",\"v\":0,\"f\":\"='" + name + "'!A1*2\"},"
         "\"A2\":{\"t\":\"n\",\"v\":0,\"f\":\"=Base+1\"}}},"
         "{\"id\":\"s2\",\"name\":\"" + name + "\",\"cells\":{\"A1\":{\"t\":\"n\",\"v\":" +
         std::to_string(kLongValue) + "}}}]}";
}

TEST_F(CliSheetNameEdges, ACloseNameHasNoBlankAtItsEndsAndReferencesFollowIt) {
  writeBytes(dir / "largo.json", longNameWorkbook());
  const std::string expected = std::to_string(kLongValue * 2) + "\n" + std::to_string(kLongValue + 1) + "\n";
  // Before saving, as a check of the fixture.
  EXPECT_EQ(run({"eval", "largo.json", "Datos!A1", "Datos!A2"}).out, expected);

  const RunResult convert = run({"convert", "largo.json", "largo.xlsx"});
  ASSERT_EQ(convert.code, 0) << convert.err;
  EXPECT_EQ(convert.err, "warning: La hoja \"" + std::string(kLongName) + "\" se guarda como \"" +
                             std::string(kCloseName) +
                             "\" (su nombre no es válido en .xlsx): las fórmulas la siguen, pero no los textos que "
                             "lee INDIRECTO\n");

  const RunResult read = run({"eval", "largo.xlsx", "Datos!A1", "Datos!A2", "'" + std::string(kCloseName) + "'!A1"});
  EXPECT_EQ(read.out, expected + std::to_string(kLongValue) + "\n") << read.err;
  EXPECT_EQ(read.code, 0) << read.err;
  const RunResult recalc = run({"recalc", "largo.xlsx", "--dry-run", "--json"});
  EXPECT_EQ(recalc.code, 0) << recalc.out << recalc.err;
  EXPECT_EQ(parseJson(recalc.out)["errors"].dump(-1), "0") << recalc.out;

  // What other readers see: the sheet's name as written, and the references and the name with it.
  if (!haveOpenpyxl()) GTEST_SKIP() << "openpyxl missing";
  const std::string listed = python(
      "import openpyxl\n"
      "book = openpyxl.load_workbook('largo.xlsx')\n"
      "print(repr(book.sheetnames[1]))\n"
      "print(book['Datos']['A1'].value)\n"
      "print(book.defined_names['Base'].attr_text)\n");
  const std::string quoted = "'" + std::string(kCloseName) + "'";
  EXPECT_EQ(listed, quoted + "\n=" + quoted + "!A1*2\n" + quoted + "!$A$1\n");
}

// A workbook as openpyxl writes it, with sheets named "Datos " and " Otra": formulas, a defined name, a
// rule's formula and a print area over them. The script prints the figures the formulas must give,
// computed from the data it writes.
constexpr const char* kMakeEdgeBook = R"py(
import openpyxl
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.formatting.rule import FormulaRule
from openpyxl.styles import PatternFill

datos_a1, otra_a1 = 5, 3
book = openpyxl.Workbook()
datos = book.active
datos.title = "Datos "
datos["A1"] = datos_a1
otra = book.create_sheet(" Otra")
otra["A1"] = otra_a1
resumen = book.create_sheet("Resumen")
resumen["A1"] = "='Datos '!A1*2"
resumen["A2"] = "=' Otra'!A1*2"
resumen["A3"] = "=Base"
resumen["B1"] = 1
book.defined_names.append(DefinedName("Base", attr_text="'Datos '!$A$1"))
red = PatternFill(start_color="FF0000", end_color="FF0000", fill_type="solid")
resumen.conditional_formatting.add("B1", FormulaRule(formula=["'Datos '!$A$1>4"], fill=red))
datos.print_area = "A1:A2"
book.save("bordes.xlsx")
print(datos_a1 * 2, otra_a1 * 2, datos_a1)
)py";

constexpr const char* kReadValues = R"py(
import sys, zipfile, openpyxl, xml.etree.ElementTree as ET
values = openpyxl.load_workbook(sys.argv[1], data_only=True)
formulas = openpyxl.load_workbook(sys.argv[1])
print(*[values["Resumen"]["A%d" % row].value for row in (1, 2, 3)])
main = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read("xl/workbook.xml"))
print([sheet.get("name") for sheet in root.iter(main + "sheet")])
print(sorted((name.get("name"), name.get("localSheetId"), name.text) for name in root.iter(main + "definedName")))
print(formulas["Resumen"]["A1"].value, formulas["Resumen"]["A2"].value)
)py";

TEST_F(CliSheetNameEdges, SheetsNamedWithBlanksAtTheirEndsAreFoundAsTheFileNamesThem) {
  if (!haveOpenpyxl()) GTEST_SKIP() << "openpyxl missing";
  std::string figures = python(kMakeEdgeBook);
  ASSERT_EQ(std::count(figures.begin(), figures.end(), '\n'), 1) << figures;
  std::string lines = figures;
  for (char& c : lines) c = c == ' ' ? '\n' : c;

  const RunResult eval = run({"eval", "bordes.xlsx", "Resumen!A1", "Resumen!A2", "Resumen!A3"});
  EXPECT_EQ(eval.out, lines) << eval.err;
  EXPECT_EQ(eval.code, 0) << eval.err;
  const RunResult cells = run({"eval", "bordes.xlsx", "'Datos '!A1", "' Otra'!A1", "='DATOS '!A1+' otra'!A1"});
  EXPECT_EQ(cells.out, "5\n3\n8\n") << cells.err;

  // The rule's formula reads 'Datos '!$A$1 (5 > 4): B1 shows its fill.
  const RunResult png = run({"render", "bordes.xlsx", "regla.png", "--sheet", "Resumen", "--range", "B1"});
  ASSERT_EQ(png.code, 0) << png.err;
  EXPECT_EQ(render::testing::checkPng(dir / "regla.png", {"p:2,5"})["p:2,5"].stringValue(), "ff0000");

  const RunResult convert = run({"convert", "bordes.xlsx", "convertido.xlsx"});
  ASSERT_EQ(convert.code, 0) << convert.err;
  EXPECT_EQ(convert.err.find("se guarda como"), std::string::npos) << convert.err;  // no sheet takes a new name
  const std::string kept =
      "['Datos ', ' Otra', 'Resumen']\n"
      "[('Base', None, \"'Datos '!$A$1\"), ('_xlnm.Print_Area', '0', \"'Datos '!$A$1:$A$2\")]\n"
      "='Datos '!A1*2 =' Otra'!A1*2\n";
  EXPECT_EQ(python(kReadValues, {"convertido.xlsx"}), figures + kept);

  const RunResult recalc = run({"recalc", "bordes.xlsx"});
  ASSERT_EQ(recalc.code, 0) << recalc.out << recalc.err;
  EXPECT_EQ(python(kReadValues, {"bordes.xlsx"}), figures + kept);
  EXPECT_EQ(run({"eval", "bordes.xlsx", "Resumen!A1", "Resumen!A2", "Resumen!A3"}).out, lines);
}

// A name asked with blanks around it that no sheet holds as asked finds the sheet named without them:
// in formulas, defined names, eval and --sheet.
TEST_F(CliSheetNameEdges, ANameAskedWithBlanksFindsTheSheetWithoutThem) {
  writeBytes(dir / "libro.json", R"j({"version":1,"activeSheetId":"s1",
    "definedNames":{"Tope":"=' Resumen '!$A$1"},
    "sheets":[
      {"id":"s1","name":"Datos","cells":{
        "A1":{"t":"n","v":0,"f":"=' Resumen '!A1+1"},
        "A2":{"t":"n","v":0,"f":"=Tope*3"}}},
      {"id":"s2","name":"Resumen","cells":{"A1":{"t":"n","v":7}}}]})j");
  const RunResult eval = run({"eval", "libro.json", "A1", "A2", "'  Resumen'!A1", "=SUMA('Resumen '!A1:A2)"});
  EXPECT_EQ(eval.out, "8\n21\n7\n7\n") << eval.err;
  const RunResult csv = run({"convert", "libro.json", "resumen.csv", "--sheet", " Resumen "});
  ASSERT_EQ(csv.code, 0) << csv.err;
  EXPECT_TRUE(readBytes(dir / "resumen.csv").ends_with("7\r\n")) << readBytes(dir / "resumen.csv");
  const RunResult missing = run({"convert", "libro.json", "otra.csv", "--sheet", " Otra "});
  EXPECT_EQ(missing.code, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "otra.csv"));
}

}  // namespace
}  // namespace brivane::cli::testing
