// Workbooks written to .xlsx and read back by our own reader: what the file form can hold comes back
// as it was, and formulas that name sheets saved under other names still reach them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "formula/engine.h"
#include "io/file_fixture.h"
#include "io/xlsx/read/workbook.h"
#include "io/xlsx/write/package.h"
#include "io/xlsx/write/workbook.h"
#include "io/xlsx/xlsx_fixture.h"

namespace brivane::io {
namespace {

using core::Json;

ImportedWorkbook roundTrip(const model::Workbook& workbook, std::vector<std::string>& warnings) {
  fixture::TempDir dir;
  XlsxExportOptions options;
  options.timestamp = "2024-01-01T00:00:00Z";
  auto bytes = exportXlsx(workbook, &warnings, options);
  EXPECT_TRUE(bytes.ok()) << bytes.message();
  fixture::writeBytes(dir / "libro.xlsx", bytes.ok() ? bytes.value() : std::string());
  auto imported = importXlsx(dir / "libro.xlsx", {});
  if (!imported.ok()) throw std::runtime_error(imported.message());
  return std::move(imported).value();
}

const model::Sheet& sheetNamed(const model::Workbook& workbook, std::string_view name) {
  const model::Sheet* sheet = workbook.findSheetByName(name);
  if (sheet == nullptr) throw std::runtime_error("no sheet " + std::string(name));
  return *sheet;
}

std::string formulaAt(const model::Sheet& sheet, std::int32_t row, std::int32_t col) {
  const model::Cell* cell = sheet.findCell(row, col);
  return cell != nullptr && cell->formula ? std::string(*cell->formula) : std::string();
}

// What a Python script prints (standard error too) about a file.
std::string pythonOutput(const std::filesystem::path& script, const std::filesystem::path& file) {
  const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + file.string() + "' 2>&1";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    pclose(pipe);
  }
  return output;
}

// The values of the first six cells of column A of "Resumen" after a recalculation.
std::vector<model::CellValue> summaryValues(model::Workbook& workbook) {
  formula::Engine engine(workbook);
  engine.recalculateAll();
  const model::Sheet& sheet = sheetNamed(workbook, "Resumen");
  std::vector<model::CellValue> values;
  for (std::int32_t row = 1; row <= 6; ++row) {
    const model::Cell* cell = sheet.findCell(row, 1);
    values.push_back(cell != nullptr ? cell->value : model::CellValue());
  }
  return values;
}

TEST(XlsxRoundTrip, FormulasFollowRenamedSheets) {
  // The second sheet's name is longer than the file's 31 characters.
  model::Workbook workbook = fixture::bookFrom(R"j({"definedNames":{"Total":"='Ventas 1/2'!$A$2","ViaLoc":"='Ventas 1/2'!Loc"},"sheets":[
    {"id":"s1","name":"Ventas 1/2","definedNames":{"Loc":"=$A$1"},"cells":{"A1":{"t":"n","v":10},"A2":{"t":"n","v":20}}},
    {"id":"s2","name":"InformeTrimestralDeVentasPorRegionDelSur","cells":{"B2":{"t":"n","v":5}}},
    {"id":"s3","name":"Resumen","definedNames":{"Local":"=InformeTrimestralDeVentasPorRegionDelSur!$B$2"},"cells":{
      "A1":{"f":"=SUMA('Ventas 1/2'!A1:A2)"},
      "A2":{"f":"=InformeTrimestralDeVentasPorRegionDelSur!B2*2"},
      "A3":{"f":"=\"'Ventas 1/2'!A1\""},
      "A4":{"f":"=Total+1"},
      "A5":{"f":"=SUMA('ventas 1/2'!A:A)"},
      "A6":{"f":"=Local"},
      "A7":{"f":"='Ventas 1/2'!Loc+0"}},
     "conditionalFormatting":[{"ranges":["A1:A6"],"type":"formula","formula":"=A1>'Ventas 1/2'!$A$1","format":{"bold":true}}],
     "dataValidations":[{"ranges":["B1"],"rule":{"type":"list","list":"='Ventas 1/2'!$A$1:$A$2"}}]}]})j");
  const std::vector<model::CellValue> before = summaryValues(workbook);
  ASSERT_EQ(before, (std::vector<model::CellValue>{30.0, 10.0, std::string("'Ventas 1/2'!A1"), 21.0, 30.0, 5.0}));

  std::vector<std::string> warnings;
  ImportedWorkbook back = roundTrip(workbook, warnings);
  EXPECT_NE(std::find(warnings.begin(), warnings.end(), sheetRenamedWarning("Ventas 1/2", "Ventas 1_2")), warnings.end());
  EXPECT_EQ(summaryValues(back.workbook), before);
  const model::Sheet& summary = sheetNamed(back.workbook, "Resumen");
  EXPECT_EQ(formulaAt(summary, 1, 1), "=SUMA('Ventas 1_2'!A1:A2)");
  EXPECT_EQ(formulaAt(summary, 3, 1), "=\"'Ventas 1/2'!A1\"");  // a text, not a reference
  // The sheet's own name through its quoted name, in a cell and in a workbook name.
  EXPECT_EQ(formulaAt(summary, 7, 1), "='Ventas 1_2'!Loc+0");
  EXPECT_EQ(back.workbook.definedNames["ViaLoc"].asString(""), "'Ventas 1_2'!Loc");
  EXPECT_EQ(sheetNamed(back.workbook, "Ventas 1_2").definedNames["Loc"].asString(""), "$A$1");
  EXPECT_EQ(summary.conditionalFormatting.at(0)["formula"].asString(""), "=A1>'Ventas 1_2'!$A$1");
  EXPECT_EQ(summary.dataValidations.at(0)["rule"]["list"].asString(""), "='Ventas 1_2'!$A$1:$A$2");
}

// A sheet whose name the file cannot hold takes a name no sheet holds: the sheet that has the name it
// would be cleaned into keeps it, so a text that INDIRECTO reads still finds that sheet.
TEST(XlsxRoundTrip, RenamedSheetsTakeNoNameInUse) {
  model::Workbook workbook = fixture::bookFrom(R"j({"definedNames":{"Total":"='A/B'!$A$2","Otro":"='A_B'!$A$2"},"sheets":[
    {"id":"s1","name":"A/B","cells":{"A2":{"t":"n","v":602}}},
    {"id":"s2","name":"A_B","cells":{"A2":{"t":"n","v":702}}},
    {"id":"s3","name":"Resumen","cells":{
      "A1":{"f":"=INDIRECTO(\"'A_B'!A2\")"},
      "A2":{"f":"='A/B'!A2"},
      "A3":{"f":"=A_B!A2"},
      "A4":{"f":"=Total"},
      "A5":{"f":"=SUMA('A/B:A_B'!A2)"},
      "A6":{"f":"=Otro"}}}]})j");
  std::vector<std::string> warnings;
  ImportedWorkbook back = roundTrip(workbook, warnings);
  EXPECT_NE(std::find(warnings.begin(), warnings.end(), sheetRenamedWarning("A/B", "A_B_2")), warnings.end());
  std::vector<model::CellValue> values = summaryValues(back.workbook);
  values.erase(values.begin() + 4);  // a range of sheets is not evaluated
  EXPECT_EQ(values, (std::vector<model::CellValue>{702.0, 602.0, 702.0, 602.0, 702.0}));
  ASSERT_EQ(back.workbook.sheetAt(1)->name, "A_B");
  EXPECT_EQ(back.workbook.sheetAt(0)->name, "A_B_2");
  const model::Sheet& summary = sheetNamed(back.workbook, "Resumen");
  EXPECT_EQ(formulaAt(summary, 2, 1), "='A_B_2'!A2");
  EXPECT_EQ(formulaAt(summary, 5, 1), "=SUMA('A_B_2:A_B'!A2)");
}

// Tables whose names the file form forbids (T1 reads as a cell, TRUE as a logical value, R2C2 as a
// cell in the other notation) or a defined name holds (Ventas) are saved under other names, and every
// reference to them follows: in cells, a defined name, a calculated column, a rule and a validation, in
// any letter case, structured or the table's name alone (R2C2). A name alone that is also something else
// is left to it (T1, a cell; Ventas, a defined name), and so are texts. Openpyxl finds each table a
// formula names.
TEST(XlsxRoundTrip, FormulasFollowRenamedTables) {
  const model::Workbook workbook = fixture::bookFrom(R"j({"definedNames":{"Total":"=SUMA(T1[Cant])+SUMA(TRUE[Cant])",
    "Ventas":"=Datos!$A$2"},"sheets":[{"id":"s1","name":"Datos","cells":{
      "A1":{"t":"s","v":"Cant"},"A2":{"t":"n","v":1},"A3":{"t":"n","v":2},"A4":{"t":"n","v":3},"B1":{"t":"s","v":"Doble"},
      "D1":{"t":"s","v":"Cant"},"D2":{"t":"n","v":10},"D3":{"t":"n","v":20},"D4":{"t":"n","v":30},
      "F1":{"t":"s","v":"Cant"},"F2":{"t":"n","v":100},"F3":{"t":"n","v":200},"F4":{"t":"n","v":300},
      "H1":{"t":"s","v":"Cant"},"H2":{"t":"n","v":1000},"H3":{"t":"n","v":2000},
      "J1":{"f":"=SUMA(T1[Cant])"},
      "J2":{"f":"=SUMA(TRUE[Cant])+T1"},
      "J3":{"f":"=CONTAR(r2c2[Cant])"},
      "J4":{"f":"=Total"},
      "J5":{"f":"=SUMA(Ventas[Cant])+Ventas"},
      "J6":{"f":"=\"T1[Cant]\"&'T1'!A1"},
      "J7":{"f":"=FILAS(R2C2)+SUMA(r2c2)"}},
    "tables":[{"id":"t1","name":"T1","range":"A1:B4","colFormulas":[null,{"xlsxFormula":"T1[[#This Row],[Cant]]*2+ROWS(R2C2)"}]},
      {"id":"t2","name":"TRUE","range":"D1:D4"},{"id":"t3","name":"R2C2","range":"F1:F4"},
      {"id":"t4","name":"Ventas","range":"H1:H3"}],
    "conditionalFormatting":[{"ranges":["J1"],"type":"formula","formula":"=J1>SUMA(true[Cant])+FILAS(R2C2)","format":{"bold":true}}],
    "dataValidations":[{"ranges":["K1"],"rule":{"type":"whole","operator":"lessOrEqual","v1":"=SUMA(R2C2[Cant])+FILAS(R2C2)"}}]},
    {"id":"s2","name":"T1","cells":{}}]})j");
  std::vector<std::string> warnings;
  ImportedWorkbook back = roundTrip(workbook, warnings);
  const std::string reference = "su nombre se lee como una referencia de celda o un valor lógico";
  for (const auto& [from, to, why] : {std::tuple{"T1", "_T1", reference}, {"TRUE", "_TRUE", reference},
                                      {"R2C2", "_R2C2", reference},
                                      {"Ventas", "Ventas_2", std::string("el nombre ya lo lleva un nombre definido")}}) {
    const std::string warning = std::string("La tabla \"") + from + "\" se exporta como \"" + to + "\" (" + why +
                                "): las fórmulas la siguen";
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), warning), warnings.end()) << warning;
  }
  // The names written are the file form's own: reading the file renames nothing.
  for (const std::string& warning : back.warnings) EXPECT_EQ(warning.find("renombrada"), std::string::npos) << warning;

  const model::Sheet& data = sheetNamed(back.workbook, "Datos");
  std::vector<std::string> tables;
  for (const Json& table : data.tables.elements()) tables.push_back(table["name"].asString(""));
  EXPECT_EQ(tables, (std::vector<std::string>{"_T1", "_TRUE", "_R2C2", "Ventas_2"}));
  const std::vector<std::string> formulas = {formulaAt(data, 1, 10), formulaAt(data, 2, 10), formulaAt(data, 3, 10),
                                             formulaAt(data, 4, 10), formulaAt(data, 5, 10), formulaAt(data, 6, 10),
                                             formulaAt(data, 7, 10)};
  EXPECT_EQ(formulas, (std::vector<std::string>{"=SUMA(_T1[Cant])", "=SUMA(_TRUE[Cant])+T1", "=CONTAR(_R2C2[Cant])",
                                                "=Total", "=SUMA(Ventas_2[Cant])+Ventas", "=\"T1[Cant]\"&'T1'!A1",
                                                "=FILAS(_R2C2)+SUMA(_R2C2)"}));
  EXPECT_EQ(back.workbook.definedNames["Total"].asString(""), "SUMA(_T1[Cant])+SUMA(_TRUE[Cant])");
  EXPECT_EQ(back.workbook.definedNames["Ventas"].asString(""), "Datos!$A$2");
  EXPECT_EQ(data.tables.at(0)["colFormulas"].at(1)["xlsxFormula"].asString(""), "_T1[[#This Row],[Cant]]*2+ROWS(_R2C2)");
  EXPECT_EQ(data.conditionalFormatting.at(0)["formula"].asString(""), "=J1>SUMA(_TRUE[Cant])+FILAS(_R2C2)");
  EXPECT_EQ(data.dataValidations.at(0)["rule"]["v1"].asString(""), "=SUMA(_R2C2[Cant])+FILAS(_R2C2)");

  if (std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openpyxl";
  fixture::TempDir dir;
  XlsxExportOptions options;
  options.timestamp = "2024-01-01T00:00:00Z";
  const auto bytes = exportXlsx(workbook, nullptr, options);
  ASSERT_TRUE(bytes.ok()) << bytes.message();
  fixture::writeBytes(dir / "libro.xlsx", bytes.value());
  // Every name before "[" outside texts, in every formula the file holds, and the tables it holds.
  fixture::writeBytes(dir / "read.py", R"py(
import re, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book["Datos"]
formulas = [c.value for row in sheet.iter_rows() for c in row if isinstance(c.value, str) and c.value.startswith("=")]
formulas += [d.attr_text for d in book.defined_names.definedName]
formulas += [c.calculatedColumnFormula.attr_text for t in sheet.tables.values() for c in t.tableColumns
             if c.calculatedColumnFormula is not None]
formulas += [f for cf in sheet.conditional_formatting for r in cf.rules for f in r.formula]
formulas += [v.formula1 for v in sheet.data_validations.dataValidation]
named = sorted({n for f in formulas for n in re.findall(r"([A-Za-z_][\w.]*)\[", re.sub(r'"[^"]*"', "", f))})
print(" ".join(sorted(sheet.tables.keys())), "|", " ".join(named))
)py");
  EXPECT_EQ(pythonOutput(dir / "read.py", dir / "libro.xlsx"), "Ventas_2 _R2C2 _T1 _TRUE | Ventas_2 _R2C2 _T1 _TRUE\n");
}

TEST(XlsxRoundTrip, LineBreaksListsAndComparedTextsComeBack) {
  model::Workbook workbook = fixture::bookFrom(R"j({"sheets":[{"id":"s1","name":"Hoja1","cells":{
      "A1":{"t":"s","v":"uno\r\ndos\rtres"},
      "A3":{"t":"s","v":"Nombre\ncompleto"},"B3":{"t":"s","v":"Edad\tactual"},"A4":{"t":"s","v":"x"}},
    "tables":[{"id":"t1","name":"Personas","range":"A3:B4"}],
    "conditionalFormatting":[{"ranges":["C:C"],"type":"cellIs","operator":"eq","values":[" "],"format":{"bold":true}}],
    "dataValidations":[
      {"ranges":["D1"],"rule":{"type":"list","list":[" a","","b"]}},
      {"ranges":["D2"],"rule":{"type":"list","list":"0,5;1;1,5"}},
      {"ranges":["5:6"],"rule":{"type":"whole","operator":"greaterThan","v1":0,
        "inputTitle":"Uno\ndos","inputMessage":"a\r\nb\tc","errorTitle":"Mal","errorMessage":"x\ny"}}]}]})j");
  std::vector<std::string> warnings;
  const ImportedWorkbook back = roundTrip(workbook, warnings);
  const model::Sheet& sheet = sheetNamed(back.workbook, "Hoja1");

  const model::Cell* text = sheet.findCell(1, 1);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::get<std::string>(text->value), "uno\r\ndos\rtres");
  // The table's column names are its header cells' texts, line break and tab included.
  const Json& cols = sheet.tables.at(0)["cols"];
  EXPECT_EQ(cols.at(0).asString(""), "Nombre\ncompleto");
  EXPECT_EQ(cols.at(1).asString(""), "Edad\tactual");

  const Json& rule = sheet.conditionalFormatting.at(0);
  EXPECT_EQ(rule["values"].at(0).asString(""), " ");
  EXPECT_EQ(core::tryParseRange(rule["ranges"].at(0).asString("")), (core::Range{1, 3, core::kMaxRows, 3}));

  const Json& validations = sheet.dataValidations;
  ASSERT_EQ(validations.size(), 3u);
  EXPECT_EQ(validations.at(0)["rule"]["list"].dump(-1), R"j([" a","","b"])j");
  EXPECT_EQ(validations.at(1)["rule"]["list"].asString(""), "0.5;1;1.5");
  const Json& messages = validations.at(2)["rule"];
  EXPECT_EQ(core::tryParseRange(validations.at(2)["ranges"].at(0).asString("")),
            (core::Range{5, 1, 6, core::kMaxColumns}));
  EXPECT_EQ(messages["inputTitle"].asString(""), "Uno\ndos");
  EXPECT_EQ(messages["inputMessage"].asString(""), "a\r\nb\tc");
  EXPECT_EQ(messages["errorMessage"].asString(""), "x\ny");
}

// What openpyxl, a strict reader, makes of a written workbook: it refuses a whole workbook over one
// sqref it cannot read, reads attribute values as XML gives them and cell texts as they stand.
TEST(XlsxRoundTrip, OpenpyxlReadsWhatWasWritten) {
  if (std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openpyxl";
  const model::Workbook workbook = fixture::bookFrom(R"j({"definedNames":{"Total":"='Ventas 1/2'!$A$2","A1":"=1","a b":"=2"},
   "sheets":[{"id":"s1","name":"Ventas 1/2","cells":{"A1":{"t":"n","v":10},"A2":{"t":"n","v":20}},
      "pageSetup":{"printArea":"A1:B9","titleRows":"1:2"}},
    {"id":"s2","name":"Resumen","cells":{
      "A1":{"t":"n","v":30,"f":"=SUMA('Ventas 1/2'!A1:A2)"},"A2":{"t":"s","v":"uno\r\ndos"},
      "A3":{"t":"s","v":"Nombre\ncompleto"},"B3":{"t":"s","v":"Edad"},"A4":{"t":"s","v":"x"}},
    "tables":[{"id":"t1","name":"Personas","range":"A3:B4"}],
    "conditionalFormatting":[{"ranges":["C:C"],"type":"cellIs","operator":"eq","values":[" "],"format":{"bold":true}}],
    "dataValidations":[
      {"ranges":["D:D"],"rule":{"type":"list","list":[" a","","b"]}},
      {"ranges":["5:6"],"rule":{"type":"list","list":"0,5;1;1,5","inputTitle":"Uno\ndos","inputMessage":"a\r\nb\tc"}}]}]})j");
  fixture::TempDir dir;
  std::vector<std::string> warnings;
  XlsxExportOptions options;
  options.timestamp = "2024-01-01T00:00:00Z";
  const auto bytes = exportXlsx(workbook, &warnings, options);
  ASSERT_TRUE(bytes.ok()) << bytes.message();
  fixture::writeBytes(dir / "libro.xlsx", bytes.value());
  fixture::writeBytes(dir / "read.py", R"py(
import json, sys, zipfile, openpyxl
from xml.etree import ElementTree
book = openpyxl.load_workbook(sys.argv[1])
sheet = book["Resumen"]
print(json.dumps({
    "sheets": book.sheetnames,
    "formula": sheet["A1"].value,
    "text": sheet["A2"].value,
    "columns": [c.name for t in sheet.tables.values() for c in t.tableColumns],
    "rules": [[str(f.sqref), r.formula] for f in sheet.conditional_formatting for r in f.rules],
    "validations": [[str(v.sqref), v.formula1, v.promptTitle, v.prompt] for v in sheet.data_validations.dataValidation],
    "names": {n.name: n.attr_text for n in book.defined_names.definedName},
    # openpyxl hands print settings to their sheet without the sheet's name: the part's own text.
    "print": [n.text for n in ElementTree.fromstring(zipfile.ZipFile(sys.argv[1]).read("xl/workbook.xml")).iter()
              if n.get("name", "").startswith("_xlnm.Print")],
}, sort_keys=True))
)py");
  const std::string output = pythonOutput(dir / "read.py", dir / "libro.xlsx");
  const auto read = Json::parse(output);
  ASSERT_TRUE(read.ok()) << output;
  EXPECT_EQ(read.value().dump(-1),
            R"j({"columns":["Nombre\ncompleto","Edad"],"formula":"=SUM('Ventas 1_2'!A1:A2)",)j"
            R"j("names":{"Total":"'Ventas 1_2'!$A$2"},"print":["'Ventas 1_2'!$A$1:$B$9","'Ventas 1_2'!$1:$2"],"rules":[["C1:C1048576",["\" \""]]],)j"
            R"j("sheets":["Ventas 1_2","Resumen"],"text":"uno\r\ndos",)j"
            R"j("validations":[["D1:D1048576","\" a,,b\"",null,null],["A5:XFD6","\"0.5,1,1.5\"","Uno\ndos","a\r\nb\tc"]]})j");
}

// Values at the edge of the file form, ISO dates and formats named by id, as openpyxl reads them from
// our file: the number openpyxl writes for the lowest double is that double, the ISO dates are the
// days, times and texts they were (openpyxl reads the original's alike, but for 10000-01-01, which it
// refuses), and each built-in id is written again, so that openpyxl (like any reader) shows it as it
// showed the original's.
TEST(XlsxRoundTrip, OpenpyxlReadsEdgeValuesIsoDatesAndBuiltinFormats) {
  if (std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openpyxl";
  const std::vector<int> ids = {14, 22, 5, 6, 7, 8, 41, 42, 43, 44};
  std::string xfs = "<xf numFmtId=\"0\"/>";
  std::string formatted;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    xfs += "<xf numFmtId=\"" + std::to_string(ids[i]) + "\" applyNumberFormat=\"1\"/>";
    formatted += "<c r=\"C" + std::to_string(i + 1) + "\" s=\"" + std::to_string(i + 1) + "\"><v>1234.5</v></c>";
  }
  fixture::XlsxFixture book;
  book.sheets = {{"Hoja1", fixture::sheetDataXml(
                               "<row r=\"1\"><c r=\"A1\"><v>-1.797693134862316e+308</v></c><c r=\"A2\"><v>1e309</v></c>"
                               "<c r=\"B1\" t=\"d\"><v>1850-07-14</v></c><c r=\"B2\" t=\"d\"><v>10:10:10</v></c>"
                               "<c r=\"B3\" t=\"d\"><v>10000-01-01</v></c><c r=\"B4\" t=\"d\"><v>12:00:00.750</v></c>" +
                               formatted + "</row>")}};
  book.workbookRels = {{"rId9", "styles", "styles.xml"}};
  book.parts["xl/styles.xml"] = "<styleSheet xmlns=\"" + std::string(fixture::kMainNs) + "\"><cellXfs>" + xfs +
                                "</cellXfs></styleSheet>";
  fixture::TempDir dir;
  fixture::writeBytes(dir / "original.xlsx", book.zip());
  auto imported = importXlsx(dir / "original.xlsx", {});
  ASSERT_TRUE(imported.ok()) << imported.message();
  std::vector<std::string> warnings;
  XlsxExportOptions options;
  options.timestamp = "2024-01-01T00:00:00Z";
  const auto bytes = exportXlsx(imported.value().workbook, &warnings, options);
  ASSERT_TRUE(bytes.ok()) << bytes.message();
  fixture::writeBytes(dir / "libro.xlsx", bytes.value());
  fixture::writeBytes(dir / "read.py", R"py(
import json, re, sys, warnings, zipfile
warnings.simplefilter("ignore")
import openpyxl
sheet = openpyxl.load_workbook(sys.argv[1])["Hoja1"]
package = zipfile.ZipFile(sys.argv[1])
xfs = re.findall(r'<xf numFmtId="(\d+)"', package.read("xl/styles.xml").decode().split("<cellXfs")[1])
part = package.read("xl/worksheets/sheet1.xml").decode()
print(json.dumps({
    "values": [repr(sheet[a].value) for a in ("A1", "A2", "B1", "B2", "B3", "B4")],
    "ids": [int(xfs[int(re.search(r'<c r="C%d" s="(\d+)"' % (i + 1), part).group(1))]) for i in range(10)],
}))
)py");
  const std::string output = pythonOutput(dir / "read.py", dir / "libro.xlsx");
  const auto read = Json::parse(output);
  ASSERT_TRUE(read.ok()) << output;
  EXPECT_EQ(read.value()["values"].dump(-1),
            R"j(["-1.7976931348623157e+308","1.7976931348623157e+308","datetime.datetime(1850, 7, 14, 0, 0)",)j"
            R"j("datetime.time(10, 10, 10)","'10000-01-01'","datetime.time(12, 0, 0, 750000)"])j");
  EXPECT_EQ(read.value()["ids"].dump(-1), "[14,22,5,6,7,8,41,42,43,44]");
}

}  // namespace
}  // namespace brivane::io
