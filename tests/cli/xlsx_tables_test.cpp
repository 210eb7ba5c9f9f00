// A table written by openpyxl with a totals row (a label, functions, a custom formula), a calculated
// column, its column options, a comment and a filter comes back from `convert`, straight and through a
// workbook JSON document, as openpyxl read it in the original.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cli_runner.h"

namespace brivane::cli::testing {
namespace {

constexpr std::string_view kScript = R"py(
import json, sys, warnings
warnings.simplefilter("error")
import openpyxl
from openpyxl.worksheet.filters import AutoFilter, FilterColumn, Filters
from openpyxl.worksheet.table import Table, TableColumn, TableFormula, TableStyleInfo

def make(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Ventas"
    ws.append(["Producto", "Cantidad", "Precio", "Importe"])
    for row, (name, quantity, price) in enumerate([("a", 2, 1.5), ("b", 3, 2.0), ("c", 1, 4.25)], start=2):
        ws.append([name, quantity, price, f"=B{row}*C{row}"])
    ws.append(["Total", "=SUBTOTAL(109,B2:B4)", "=SUBTOTAL(101,C2:C4)", "=SUBTOTAL(109,D2:D4)/2"])
    columns = [TableColumn(id=i + 1, name=ws.cell(1, i + 1).value) for i in range(4)]
    columns[0].totalsRowLabel = "Total"
    columns[1].totalsRowFunction = "sum"
    columns[2].totalsRowFunction = "average"
    columns[2].calculatedColumnFormula = TableFormula(attr_text="Ventas[[#This Row],[Cantidad]]>1", array=True)
    columns[3].totalsRowFunction = "custom"
    columns[3].totalsRowFormula = TableFormula(attr_text="SUBTOTAL(109,Ventas[Importe])/2")
    columns[3].calculatedColumnFormula = TableFormula(
        attr_text="Ventas[[#This Row],[Cantidad]]*Ventas[[#This Row],[Precio]]")
    table = Table(displayName="Ventas", ref="A1:D5", totalsRowCount=1, comment="del año", tableColumns=columns)
    table.tableStyleInfo = TableStyleInfo(name="TableStyleMedium7", showFirstColumn=True, showLastColumn=True,
                                          showRowStripes=False, showColumnStripes=True)
    table.autoFilter = AutoFilter(ref="A1:D4", filterColumn=[FilterColumn(colId=1, filters=Filters(filter=["3"]))])
    ws.add_table(table)
    wb.save(path)

def formula(f):
    return None if f is None else [f.attr_text, bool(f.array)]

def table(path):
    t = openpyxl.load_workbook(path)["Ventas"].tables["Ventas"]
    s = t.tableStyleInfo
    return {"ref": t.ref, "totalsRowCount": t.totalsRowCount, "comment": t.comment,
            "style": [s.name, s.showFirstColumn, s.showLastColumn, s.showRowStripes, s.showColumnStripes],
            "columns": [[c.name, c.totalsRowLabel, c.totalsRowFunction, formula(c.totalsRowFormula),
                         formula(c.calculatedColumnFormula)] for c in t.tableColumns],
            "filter": [[c.colId, list(c.filters.filter)] for c in t.autoFilter.filterColumn]}

if sys.argv[1] == "make":
    make(sys.argv[2])
else:
    print(json.dumps([table(path) for path in sys.argv[2:]]))
)py";

TEST(CliXlsxTables, TotalsFormulasAndOptionsComeBackAsOpenpyxlReadThem) {
  if (std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") != 0) GTEST_SKIP() << "openpyxl missing";
  TempDir dir;
  writeBytes(dir / "tabla.py", std::string(kScript));
  const auto python = [&](const std::string& args) {
    const std::string command = "cd '" + dir.path().string() + "' && /usr/bin/python3 tabla.py " + args + " > salida.txt 2>&1";
    const int code = std::system(command.c_str());
    return std::make_pair(code, readBytes(dir / "salida.txt"));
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

}  // namespace
}  // namespace brivane::cli::testing
