// A table written by openpyxl with a totals row (a label, functions, a custom formula), calculated
// columns, its column options, a comment and a filter (tools/xlsx_table_fixture.py) comes back from
// `convert`, straight and through a workbook JSON document, as openpyxl read it in the original.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli_runner.h"

namespace brivane::cli::testing {
namespace {

// Runs /usr/bin/python3 with the script (a path) and its arguments in the folder: the exit code and what
// it printed.
std::pair<int, std::string> runPython(const TempDir& dir, const std::string& script, const std::string& args) {
  const std::string command =
      "cd '" + dir.path().string() + "' && /usr/bin/python3 '" + script + "' " + args + " > salida.txt 2>&1";
  const int code = std::system(command.c_str());
  return std::make_pair(code, readBytes(dir / "salida.txt"));
}

std::string toolScript(std::string_view name) {
  return std::string(BRIVANE_SOURCE_DIR) + "/tools/" + std::string(name);
}

TEST(CliXlsxTables, TotalsFormulasAndOptionsComeBackAsOpenpyxlReadThem) {
  if (std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") != 0) GTEST_SKIP() << "openpyxl missing";
  TempDir dir;
  const auto python = [&](const std::string& args) {
    return runPython(dir, toolScript("xlsx_table_fixture.py"), args);
  };
  const auto made = python("make original.xlsx");
  ASSERT_EQ(made.first, 0) << made.second;

  for (const auto& [from, to] : {std::pair{"original.xlsx", "directo.xlsx"}, {"original.xlsx", "libro.json"},
                                 {"libro.json", "por_json.xlsx"}}) {
    const RunResult converted = runCli({"convert", from, to}, dir.path());
    EXPECT_EQ(converted.code, 0) << from << " -> " << to << ": " << converted.err;
  }
  const auto read = python("read original.xlsx directo.xlsx por_json.xlsx");
  ASSERT_EQ(read.first, 0) << read.second;
  const core::Json tables = parseJson(read.second);
  ASSERT_EQ(tables.size(), 3u) << read.second;
  const core::Json& original = tables.at(0);
  // What openpyxl reads in its own file, so that the comparisons below compare something.
  EXPECT_EQ(original["columns"].at(3).dump(-1),
            R"(["Importe",null,"custom",["SUBTOTAL(109,Ventas[Importe])/2",false],)"
            R"(["Ventas[[#This Row],[Cantidad]]*Ventas[[#This Row],[Precio]]",false]])");
  EXPECT_EQ(original["style"].dump(-1), R"(["TableStyleMedium7",true,true,false,true])");
  EXPECT_EQ(tables.at(1).dump(-1), original.dump(-1));
  EXPECT_EQ(tables.at(2).dump(-1), original.dump(-1));
}

// Tables whose names other programs write: Umsätze and \_Prime.1, which the file form allows, keep
// them; T1, which reads as a cell, is saved as _T1. Every formula that names them, in cells, a defined
// name and calculated columns, names a table the saved file holds, as openpyxl reads it.
constexpr const char* kNamedTables = R"py(
import re, sys
import openpyxl
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.worksheet.table import Table, TableFormula

if sys.argv[1] == "make":
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Datos"
    for i, name in enumerate(["Umsätze", "T1", "\\_Prime.1"]):
        col = 1 + i * 3
        letter = openpyxl.utils.get_column_letter
        sheet.cell(row=1, column=col, value="Betrag")
        sheet.cell(row=1, column=col + 1, value="Doppelt")
        for r in range(2, 5):
            sheet.cell(row=r, column=col, value=r * 10)
            sheet.cell(row=r, column=col + 1, value="=%s[[#This Row],[Betrag]]*2" % name)
        table = Table(displayName=name, name=name, ref="%s1:%s4" % (letter(col), letter(col + 1)))
        table._initialise_columns()
        table.tableColumns[0].name = "Betrag"
        table.tableColumns[1].name = "Doppelt"
        table.tableColumns[1].calculatedColumnFormula = TableFormula(attr_text="%s[[#This Row],[Betrag]]*2" % name)
        sheet.add_table(table)
        sheet.cell(row=7, column=col, value="=SUM(%s[Betrag])" % name)
    book.defined_names.append(DefinedName("Gesamt", attr_text="SUM(T1[Betrag])+SUM(\\_Prime.1[Betrag])"))
    sheet["A9"] = "=Gesamt"
    book.save(sys.argv[2])
else:
    book = openpyxl.load_workbook(sys.argv[2])
    sheet = book["Datos"]
    tables = sorted(sheet.tables.keys())
    formulas = [c.value for row in sheet.iter_rows() for c in row if isinstance(c.value, str) and c.value.startswith("=")]
    formulas += [d.attr_text for d in book.defined_names.values()] if hasattr(book.defined_names, "values") else \
                [d.attr_text for d in book.defined_names.definedName]
    formulas += [c.calculatedColumnFormula.attr_text for t in sheet.tables.values() for c in t.tableColumns
                 if c.calculatedColumnFormula is not None]
    named = set()
    for formula in formulas:
        named.update(re.findall(r"([^\W\d][\w.\\]*|\\[\w.\\]*)\[", re.sub(r'"[^"]*"', "", formula)))
    lower = {t.lower() for t in tables}
    print(" ".join(tables), "|", len(formulas), "|", " ".join(sorted(n for n in named if n.lower() not in lower)))
)py";

TEST(CliXlsxTables, RenamedTablesAreFollowedByEveryFormula) {
  if (std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") != 0) GTEST_SKIP() << "openpyxl missing";
  TempDir dir;
  writeBytes(dir / "tablas.py", kNamedTables);
  const auto python = [&](const std::string& args) { return runPython(dir, "tablas.py", args); };
  const auto made = python("make tablas.xlsx");
  ASSERT_EQ(made.first, 0) << made.second;
  // In the original, T1 names no table the file form allows; nothing else is missing.
  EXPECT_EQ(python("read tablas.xlsx").second, "T1 Umsätze \\_Prime.1 | 17 | \n");

  const RunResult saved = runCli({"recalc", "tablas.xlsx", "--out", "salida.xlsx"}, dir.path());
  EXPECT_EQ(saved.code, 0) << saved.err;
  EXPECT_NE(saved.err.find("Tabla \"T1\" renombrada a \"_T1\""), std::string::npos) << saved.err;
  EXPECT_EQ(python("read salida.xlsx").second, "Umsätze \\_Prime.1 _T1 | 17 | \n");
  // Nothing is lost, so the file saves over itself too.
  const RunResult over = runCli({"recalc", "tablas.xlsx"}, dir.path());
  EXPECT_EQ(over.code, 0) << over.err;
  EXPECT_EQ(python("read tablas.xlsx").second, "Umsätze \\_Prime.1 _T1 | 17 | \n");
}

// Tables whose names a save must change or keep (tools/xlsx_table_names_fixture.py): T1, which reads as
// a cell, beside the defined names _T1 (the workbook's) and _T1_2 (a sheet's) is saved as _T1_3, and
// the names stay; Verdadero and FALSO keep their names and every formula naming them; TRUE, a logical
// value in the file form, is saved as _TRUE beside VERDADERO, its references following it. As openpyxl
// reads the files `recalc --out` saves.
TEST(CliXlsxTables, TableNamesAvoidDefinedNamesAndLogicalValues) {
  if (std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") != 0) GTEST_SKIP() << "openpyxl missing";
  TempDir dir;
  const auto python = [&](const std::string& args) {
    return runPython(dir, toolScript("xlsx_table_names_fixture.py"), args);
  };
  const auto made = python("make .");
  ASSERT_EQ(made.first, 0) << made.second;
  const struct {
    const char* file;
    const char* saved;  // tables, defined names (name, sheet, formula) and formulas, as openpyxl reads them
  } cases[] = {
      {"nombre",
       R"j({"tables":[["Datos","_T1_3"]],"names":[["_T1",null,"Datos!$C$1"],["_T1_2","Otra","Datos!$C$2"]],)j"
       R"j("formulas":[["Datos!E1","=SUM(_T1_3[Cant])"],["Datos!E2","=_T1*2"],["Datos!E3","=SUM(_T1_3[Cant])+_T1"],)j"
       R"j(["Otra!A1","=_T1_2+1"]]})j"},
      {"espanol",
       R"j({"tables":[["Datos","FALSO"],["Datos","Verdadero"]],"names":[],)j"
       R"j("formulas":[["Datos!E1","=SUM(Verdadero[Cant])"],["Datos!E2","=SUM(FALSO[Cant])"],)j"
       R"j(["Datos!E3","=IF(TRUE,SUM(verdadero[Cant]),0)+FALSE"]]})j"},
      {"ingles",
       R"j({"tables":[["Datos","VERDADERO"],["Datos","_TRUE"]],"names":[],)j"
       R"j("formulas":[["Datos!E1","=SUM(_TRUE[Cant])"],["Datos!E2","=SUM(VERDADERO[Cant])"],)j"
       R"j(["Datos!E3","=SUM(_TRUE[Cant])*TRUE"]]})j"},
  };
  for (const auto& c : cases) {
    const std::string original = std::string(c.file) + ".xlsx";
    const std::string saved = std::string(c.file) + ".guardado.xlsx";
    const RunResult recalc = runCli({"recalc", original, "--out", saved}, dir.path());
    EXPECT_EQ(recalc.code, 0) << c.file << ": " << recalc.err;
    const auto read = python("read " + saved);
    ASSERT_EQ(read.first, 0) << read.second;
    EXPECT_EQ(parseJson(read.second).at(0).dump(-1), parseJson(c.saved).dump(-1)) << c.file;
  }
}

// A table's name alone is a reference to its data rows. The fixture: a table Ventas (A1:B4, Producto and
// Cant, three rows) and in D1:D6 formulas that read it whole, one that reads a column, and one that reads
// the first, each with the value given in the file ("make FILE V1,...,V6"); "read FILE" prints the values
// openpyxl reads in D1:D6.
constexpr const char* kBareTable = R"py(
import json, re, sys, zipfile
import openpyxl
from openpyxl.worksheet.table import Table

if sys.argv[1] == "make":
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Hoja1"
    for row in [("Producto", "Cant"), ("manzana", 2), ("uva", 5), ("pera", 3)]:
        sheet.append(row)
    table = Table(displayName="Ventas", name="Ventas", ref="A1:B4")
    table._initialise_columns()
    table.tableColumns[0].name, table.tableColumns[1].name = "Producto", "Cant"
    sheet.add_table(table)
    formulas = ["ROWS(Ventas)", 'VLOOKUP("uva",Ventas,2,FALSE)', "SUM(Ventas)", "SUM(Ventas[Cant])",
                "COUNTA(Ventas)", "D1*2"]
    for row, formula in enumerate(formulas, start=1):
        sheet.cell(row=row, column=4, value="=" + formula)
    book.save(sys.argv[2])
    # openpyxl writes no value for a formula: each is given the one the file is to hold.
    with zipfile.ZipFile(sys.argv[2]) as package:
        parts = {name: package.read(name) for name in package.namelist()}
    xml = parts["xl/worksheets/sheet1.xml"].decode()
    for row, value in enumerate(sys.argv[3].split(","), start=1):
        xml = re.sub(r'(<c r="D%d"[^>]*><f>[^<]*</f>)<v>[^<]*</v>' % row, lambda m: m.group(1) + "<v>%s</v>" % value, xml)
    parts["xl/worksheets/sheet1.xml"] = xml.encode()
    with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as package:
        for name, data in parts.items():
            package.writestr(name, data)
else:
    sheet = openpyxl.load_workbook(sys.argv[2], data_only=True)["Hoja1"]
    print(json.dumps([sheet.cell(row=row, column=4).value for row in range(1, 7)], separators=(",", ":")))
)py";

// The values of D1:D6 as the program wrote them: a CSV file's fourth field, a JSON document's cells.
std::string csvColumnD(const std::string& csv) {
  std::string values;
  std::size_t start = csv.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;  // after the byte order mark
  while (start < csv.size()) {
    std::size_t end = csv.find('\n', start);
    if (end == std::string::npos) end = csv.size();
    std::string line = csv.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields(1);
    for (char c : line) {
      if (c == ';') {
        fields.emplace_back();
      } else {
        fields.back().push_back(c);
      }
    }
    values += (values.empty() ? "" : ",") + (fields.size() > 3 ? fields[3] : std::string());
    start = end + 1;
  }
  return values;
}

std::string jsonColumnD(const core::Json& document) {
  std::string values;
  const core::Json& cells = document["sheets"].at(0)["cells"];
  for (int row = 1; row <= 6; ++row) {
    const core::Json& value = cells["D" + std::to_string(row)]["v"];
    values += (row > 1 ? "," : "") + value.dump(-1);
  }
  return values;
}

TEST(CliXlsxTables, FormulasReadingATableByItsNameKeepTheFileValues) {
  if (std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") != 0) GTEST_SKIP() << "openpyxl missing";
  TempDir dir;
  writeBytes(dir / "tabla.py", kBareTable);
  const auto python = [&](const std::string& args) { return runPython(dir, "tabla.py", args); };
  const std::string kept =
      "Fórmulas que el motor no puede calcular (referencias de tabla) conservadas con el valor que tenían en el "
      "archivo, sin recalcular: 5 celdas (Hoja1!D1, Hoja1!D2, Hoja1!D3, Hoja1!D4, Hoja1!D5)";
  const struct {
    const char* stored;    // the values the file holds for D1:D6
    const char* expected;  // D1:D6 once read: D6 computed from D1
  } cases[] = {
      {"3,5,10,10,6,6", "3,5,10,10,6,6"},
      {"999,999,999,999,999,999", "999,999,999,999,999,1998"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const auto made = python("make x.xlsx " + std::string(c.stored));
    ASSERT_EQ(made.first, 0) << made.second;

    const RunResult csv = runCli({"convert", "x.xlsx", "x.csv"}, dir.path());
    EXPECT_EQ(csv.code, 0) << csv.err;
    EXPECT_NE(csv.err.find(kept), std::string::npos) << csv.err;
    EXPECT_EQ(csvColumnD(readBytes(dir / "x.csv")), c.expected);

    const RunResult json = runCli({"convert", "x.xlsx", "x.json"}, dir.path());
    EXPECT_EQ(json.code, 0) << json.err;
    EXPECT_NE(json.err.find(kept), std::string::npos) << json.err;
    EXPECT_EQ(jsonColumnD(parseJson(readBytes(dir / "x.json"))), c.expected);

    const RunResult recalc = runCli({"recalc", "x.xlsx"}, dir.path());
    EXPECT_EQ(recalc.code, 0) << recalc.err;
    EXPECT_NE(recalc.err.find(kept), std::string::npos) << recalc.err;
    const auto read = python("read x.xlsx");
    ASSERT_EQ(read.first, 0) << read.second;
    EXPECT_EQ(read.second, "[" + std::string(c.expected) + "]\n");
  }
}

// A table's name alone follows its table wherever a save or a read renames it, as its structured
// references do; a cell such as T1 and a name a defined name that the formula sees holds stay
// (tools/xlsx_table_alone_fixture.py). Saved from workbook JSON: R2C2 becomes _R2C2 and a name of 300
// letters its first 255; T1 becomes _T1, which pushes the table _T1 on to _T1_2; the table Precio
// becomes Precio_2 beside the defined name Precio, which keeps the word alone. Read and saved in place:
// the table Stock of Hoja2 becomes Stock_2 beside Hoja1's own name Stock, which Hoja2 does not see.
// Each formula keeps the value the workbook had, in the file saved and once the program reads it again.
TEST(CliXlsxTables, TableNamesAloneFollowTheirTables) {
  if (std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") != 0) GTEST_SKIP() << "openpyxl missing";
  TempDir dir;
  const auto python = [&](const std::string& args) {
    return runPython(dir, toolScript("xlsx_table_alone_fixture.py"), args);
  };
  const auto made = python("make .");
  ASSERT_EQ(made.first, 0) << made.second;
  const std::string cut = "Tabla" + std::string(250, 'x');  // 255 letters
  const std::string whole = "Tabla" + std::string(295, 'x');
  const struct {
    std::vector<std::string> save;  // the command that saves `saved`
    std::string saved;
    std::string read;  // tables, defined names, formulas (cell, formula, value) and validations, as openpyxl reads them
    std::vector<std::string> warnings;
  } cases[] = {
      {{"convert", "r2c2.json", "r2c2.xlsx"},
       "r2c2.xlsx",
       R"j({"tables":[["Hoja1",")j" + cut + R"j("],["Hoja1","_R2C2"]],"names":[],)j"
       R"j("formulas":[["Hoja1!C1","=ROWS(_R2C2)",2],["Hoja1!C2","=SUM(_R2C2)",300],)j"
       R"j(["Hoja1!C3","=SUM(_R2C2[Cant])",300],["Hoja1!C4","=ROWS()j" + cut + R"j()",2],)j"
       R"j(["Hoja1!C5","=SUM()j" + cut + R"j([Cant])",3]],"validations":[]})j",
       {"La tabla \"R2C2\" se exporta como \"_R2C2\"", "La tabla \"" + whole + "\" se exporta como \"" + cut + "\""}},
      {{"convert", "t1.json", "t1.xlsx"},
       "t1.xlsx",
       R"j({"tables":[["Hoja1","Precio_2"],["Hoja1","_T1"],["Hoja1","_T1_2"]],)j"
       R"j("names":[["Filas",null,"ROWS(_T1_2)"],["Precio",null,"7"]],)j"
       R"j("formulas":[["Hoja1!E1","=ROWS(_T1_2)",4],["Hoja1!E2","=SUM(_T1_2)",100],)j"
       R"j(["Hoja1!E3","=SUM(_T1[Cant])",6],["Hoja1!E4","=T1*2",10],["Hoja1!E5","=Filas",4],)j"
       R"j(["Hoja1!E6","=Precio*2",14],["Hoja1!E7","=SUM(Precio_2[Cant])",17]],"validations":["ROWS(_T1_2)"]})j",
       {"La tabla \"T1\" se exporta como \"_T1\"", "La tabla \"_T1\" se exporta como \"_T1_2\"",
        "La tabla \"Precio\" se exporta como \"Precio_2\""}},
      {{"recalc", "stock.xlsx"},
       "stock.xlsx",
       R"j({"tables":[["Hoja2","Stock_2"],["Hoja2","_T1"],["Hoja2","_T1_2"]],)j"
       R"j("names":[["Stock","Hoja1","Hoja1!$A$1:$A$3"]],)j"
       R"j("formulas":[["Hoja1!C1","=SUM(Stock)",7],["Hoja1!C2","=ROWS(Stock)",3],)j"
       R"j(["Hoja2!D1","=ROWS(Stock_2)",2],["Hoja2!D2","=SUM(Stock_2)",350],)j"
       R"j(["Hoja2!D3","=VLOOKUP(\"y\",Stock_2,2,FALSE())",250],["Hoja2!D4","=ROWS(_T1_2)",3],)j"
       R"j(["Hoja2!D5","=T1*2",10],["Hoja2!D6","=SUM(_T1[Cant])",3]],"validations":[]})j",
       {"Tabla \"Stock\" renombrada a \"Stock_2\"", "Tabla \"T1\" renombrada a \"_T1\"",
        "Tabla \"_T1\" renombrada a \"_T1_2\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    const RunResult saved = runCli(c.save, dir.path());
    EXPECT_EQ(saved.code, 0) << saved.err;
    for (const std::string& warning : c.warnings) EXPECT_NE(saved.err.find(warning), std::string::npos) << saved.err;
    const auto read = python("read " + c.saved);
    ASSERT_EQ(read.first, 0) << read.second;
    EXPECT_EQ(parseJson(read.second).at(0).dump(-1), parseJson(c.read).dump(-1));
    // Read by the program again, each formula names a table the file holds and keeps its value.
    const RunResult again = runCli({"recalc", c.saved, "--out", "otra_vez.xlsx"}, dir.path());
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.err.find("renombrada"), std::string::npos) << again.err;
    EXPECT_EQ(again.err.find("se exporta como"), std::string::npos) << again.err;
    const auto reread = python("read otra_vez.xlsx");
    ASSERT_EQ(reread.first, 0) << reread.second;
    EXPECT_EQ(parseJson(reread.second).at(0).dump(-1), parseJson(c.read).dump(-1));
  }
}

}  // namespace
}  // namespace brivane::cli::testing
