// A save over the input keeps everything or refuses: what the import left out of a file (drawings,
// images, charts, hyperlinks, macros, cells past the grid, data past a limit...) keeps recalc and convert
// from writing the file they read, before anything is written, with an error that names it; a copy
// saved elsewhere is written with the warnings. Looks and settings the import names do not stop it. What
// the writer would cut or leave out stops it as well, before the file is replaced.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "io/xlsx/xlsx_fixture.h"

namespace brivane::cli::testing {
namespace {

using io::fixture::sheetDataXml;
using io::fixture::worksheetXml;
using io::fixture::XlsxFixture;

bool haveOpenpyxl() { return std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") == 0; }

// Workbooks as openpyxl writes them: r.xlsx, a report with a picture (a PNG of one pixel, given as
// bytes so that no imaging library is needed), four hyperlinks and a table with a totals row;
// c.xlsx, one embedded bar chart; s.xlsx, only looks and settings beside its cells (a named cell style,
// grouped rows, frozen panes and a zoom).
constexpr const char* kMakeWorkbooks = R"py(
import struct, sys, zlib
import openpyxl
from openpyxl.chart import BarChart, Reference
from openpyxl.drawing.image import Image
from openpyxl.styles import Font, NamedStyle
from openpyxl.worksheet.table import Table

def png():
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"\x00\xff\x00\x00")) + chunk(b"IEND", b""))

class Picture(Image):
    def __init__(self, data):
        self.ref = data
        self.width, self.height = 1, 1
        self.format = "png"
    def _data(self):
        return self.ref

book = openpyxl.Workbook()
sheet = book.active
sheet.title = "Informe"
sheet.append(["Mes", "Importe", "Doble"])
for row, month in enumerate(["ene", "feb", "mar"], start=2):
    sheet.append([month, row * 10, "=B%d*2" % row])
sheet.append(["Total", "=SUBTOTAL(109,B2:B4)", None])
table = Table(displayName="Ventas", ref="A1:C5", totalsRowCount=1)
table._initialise_columns()
for column, name in zip(table.tableColumns, ["Mes", "Importe", "Doble"]):
    column.name = name
table.tableColumns[0].totalsRowLabel = "Total"
table.tableColumns[1].totalsRowFunction = "sum"
sheet.add_table(table)
for row in range(2, 6):
    sheet.cell(row=row, column=5, value="enlace %d" % row).hyperlink = "https://example.com/%d" % row
sheet.add_image(Picture(png()), "G2")
book.save("r.xlsx")

book = openpyxl.Workbook()
sheet = book.active
sheet.title = "Datos"
for i in range(1, 5):
    sheet.append([i, i * i])
bars = BarChart()
bars.add_data(Reference(sheet, min_col=2, min_row=1, max_row=4))
sheet.add_chart(bars, "D2")
book.save("c.xlsx")

book = openpyxl.Workbook()
sheet = book.active
sheet.title = "Ajustes"
book.add_named_style(NamedStyle(name="Destacado", font=Font(bold=True)))
for i in range(1, 6):
    sheet.append([i, "=A%d*3" % i])
sheet["A1"].style = "Destacado"
sheet.row_dimensions.group(2, 4, outline_level=1)
sheet.freeze_panes = "B2"
sheet.sheet_view.zoomScale = 120
book.save("s.xlsx")
)py";

class CliSaveOverInput : public ::testing::Test {
 protected:
  RunResult run(std::vector<std::string> args) { return runCli(args, dir.path()); }
  std::string python(const std::string& script, const std::vector<std::string>& args = {}) {
    return runPython(dir.path(), script, args);
  }
  // The run refused with `error`, wrote nothing and left the file as it was, byte for byte.
  void expectRefused(const std::vector<std::string>& args, const std::string& file, const std::string& error) {
    const std::string before = readBytes(dir / file);
    const RunResult r = run(args);
    EXPECT_EQ(r.code, 1) << args[0] << " " << file;
    EXPECT_EQ(r.out, "") << file;
    EXPECT_TRUE(r.err.ends_with("error: " + error + "\n")) << r.err;
    EXPECT_EQ(readBytes(dir / file), before) << file;
    EXPECT_TRUE(io::fixture::temporaryFilesIn(dir.path()).empty()) << file;
  }
  // A workbook of one sheet, Hoja1, with the worksheet's content.
  void writeXlsx(const std::string& name, const std::string& worksheet) {
    XlsxFixture book;
    book.sheets = {{"Hoja1", worksheetXml(worksheet)}};
    writeBytes(dir / name, book.zip());
  }
  TempDir dir;
};

const std::string kDrawingsWarning = "warning: Dibujos/im\xC3\xA1genes descartados (no soportados en la importaci\xC3\xB3n v1)\n";
const std::string kImagesWarning = "warning: Im\xC3\xA1genes incrustadas descartadas\n";
const std::string kLinksWarning = "warning: Hiperv\xC3\xADnculos de celda descartados\n";

// The report: recalc over it and convert onto it refuse and name the picture's drawing and image and the
// hyperlinks; recalc to another file writes the result with the same warnings, which openpyxl reads.
TEST_F(CliSaveOverInput, AReportWithAPictureAndLinksIsNotSavedOver) {
  if (!haveOpenpyxl()) GTEST_SKIP() << "openpyxl missing";
  ASSERT_EQ(python(kMakeWorkbooks), "");
  const std::string lost = "its drawings in sheet 'Informe' (xl/drawings/drawing1.xml), its images in sheet "
                           "'Informe' (xl/media/image1.png) and its hyperlinks in sheet 'Informe' were left out; ";
  expectRefused({"recalc", "r.xlsx"}, "r.xlsx",
                "'r.xlsx' was not loaded whole: " + lost + "use --out to save the result elsewhere");
  expectRefused({"recalc", "r.xlsx", "--json", "--strict"}, "r.xlsx",
                "'r.xlsx' was not loaded whole: " + lost + "use --out to save the result elsewhere");
  expectRefused({"convert", "r.xlsx", "./r.xlsx"}, "r.xlsx",
                "'r.xlsx' was not loaded whole: " + lost + "choose another output file");

  const RunResult elsewhere = run({"recalc", "r.xlsx", "--out", "o.xlsx"});
  ASSERT_EQ(elsewhere.code, 0) << elsewhere.err;
  EXPECT_EQ(elsewhere.out, "recalculated 4 formulas: 0 with errors, 0 circular\nsaved o.xlsx\n");
  for (const std::string& warning : {kDrawingsWarning, kImagesWarning, kLinksWarning}) {
    EXPECT_NE(elsewhere.err.find(warning), std::string::npos) << warning;
  }
  EXPECT_EQ(elsewhere.err.find("error"), std::string::npos) << elsewhere.err;
  EXPECT_EQ(python("import openpyxl\n"
                   "sheet = openpyxl.load_workbook('o.xlsx')['Informe']\n"
                   "print(sheet['A4'].value, sheet['B4'].value, sheet['C4'].value, sheet['E5'].value)\n"),
            "mar 40 =B4*2 enlace 5\n");
}

// A workbook with one embedded chart: convert onto itself refuses and keeps the file; onto another
// file it converts.
TEST_F(CliSaveOverInput, AnEmbeddedChartIsNotConvertedOverItsFile) {
  if (!haveOpenpyxl()) GTEST_SKIP() << "openpyxl missing";
  ASSERT_EQ(python(kMakeWorkbooks), "");
  expectRefused({"convert", "c.xlsx", "c.xlsx"}, "c.xlsx",
                "'c.xlsx' was not loaded whole: its drawings in sheet 'Datos' (xl/drawings/drawing1.xml) and its "
                "charts in sheet 'Datos' (xl/charts/chart1.xml) were left out; choose another output file");
  const RunResult copy = run({"convert", "c.xlsx", "copia.xlsx"});
  EXPECT_EQ(copy.code, 0) << copy.err;
  EXPECT_EQ(copy.out, "c.xlsx -> copia.xlsx\n");
}

// Cell style names, outline groups and view settings change nothing a reader reads: recalc saves over
// the file.
TEST_F(CliSaveOverInput, LooksAndSettingsDoNotStopTheSave) {
  if (!haveOpenpyxl()) GTEST_SKIP() << "openpyxl missing";
  ASSERT_EQ(python(kMakeWorkbooks), "");
  const RunResult r = run({"recalc", "s.xlsx"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "recalculated 5 formulas: 0 with errors, 0 circular\nsaved s.xlsx\n");
  EXPECT_EQ(python("import openpyxl\nprint(openpyxl.load_workbook('s.xlsx', data_only=True)['Ajustes']['B5'].value)\n"),
            "15\n");
}

// Cells whose address lies past the grid (XFE5, a row past 1,048,576) never take another cell's place:
// B5 holds what the file put there. One warning counts them, and being content they keep recalc off
// the file.
TEST_F(CliSaveOverInput, CellsPastTheGridStayOutAndKeepTheSaveOff) {
  XlsxFixture book;
  book.sheets = {{"Hoja1", sheetDataXml("<row r=\"5\"><c r=\"A5\"><v>1</v></c><c r=\"XFE5\"><v>2</v></c>"
                                        "<c r=\"B5\"><v>3</v></c></row>"
                                        "<row r=\"1048577\"><c r=\"A1048577\"><v>4</v></c></row>")}};
  writeBytes(dir / "rejilla.xlsx", book.zip());
  const std::string warning =
      "warning: Hoja \"Hoja1\": 2 celdas cuyas direcciones quedan fuera de la hoja (m\xC3\xA1s all\xC3\xA1 de la columna "
      "XFD o de la fila 1.048.576) o no son v\xC3\xA1lidas: descartadas\n";
  expectRefused({"recalc", "rejilla.xlsx"}, "rejilla.xlsx",
                "'rejilla.xlsx' was not loaded whole: its cells past the grid in sheet 'Hoja1' were left out; use "
                "--out to save the result elsewhere");
  const RunResult elsewhere = run({"recalc", "rejilla.xlsx", "--out", "otra.xlsx"});
  EXPECT_EQ(elsewhere.code, 0);
  EXPECT_EQ(elsewhere.err, warning);
  EXPECT_EQ(run({"eval", "otra.xlsx", "A5", "B5", "C5"}).out, "1\n3\n\n");
}

// Every kind of content an import leaves out, from a small file of its format, keeps convert from
// writing over that file, and the refusal names it.
TEST_F(CliSaveOverInput, EachKindLeftOutKeepsConvertOffItsInput) {
  const auto xlsx = [](const std::string& rows, const std::map<std::string, std::string>& parts,
                       const std::string& inner = {}, const std::vector<std::vector<std::string>>& workbookRels = {}) {
    XlsxFixture book;
    book.sheets = {{"Hoja1", worksheetXml("<sheetData>" + rows + "</sheetData>" + inner)}};
    book.parts = parts;
    book.workbookRels = workbookRels;
    return book.zip();
  };
  const auto sheetRels = [](const std::vector<io::fixture::FixtureRel>& rels) {
    return std::pair<const std::string, std::string>("xl/worksheets/_rels/sheet1.xml.rels",
                                                     io::fixture::typedRelationshipsXml(rels));
  };
  const std::string cell = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
  std::string tables = "<r>";
  for (int i = 0; i < 51; ++i) {
    const std::string name = "l" + std::to_string(i);
    tables += "<" + name + "><x>1</x></" + name + "><" + name + "><x>2</x></" + name + ">";
  }
  tables += "</r>";
  std::string repeats = "<r><i>";
  for (int i = 0; i < 101; ++i) repeats += "<v>" + std::to_string(i) + "</v>";
  repeats += "</i><i><v>1</v></i></r>";
  std::string columns = "<r><i>";
  for (int i = 0; i < 1025; ++i) columns += "<c" + std::to_string(i) + ">1</c" + std::to_string(i) + ">";
  columns += "</i><i><c0>2</c0></i></r>";
  // Past 4 MiB an XML file is streamed; the padding is a comment, which no pass looks into.
  const std::string padding = "<!--" + std::string(4'300'000, ' ') + "-->";
  std::string side = "<pedidos><pedido id=\"1\"><notas>";
  for (int i = 0; i < 65; ++i) side += "<n/>";
  side += "</notas><linea><a>1</a></linea><linea><a>2</a></linea></pedido><pedido id=\"2\"><linea><a>3</a></linea>"
          "<linea><a>4</a></linea></pedido>" + padding + "</pedidos>";
  const std::string late = "<r><a><t>" + std::string(4'300'000, 'x') +
                           "</t></a><a><t>y</t></a><b><u>1</u></b><b><u>2</u></b></r>";
  // Past the attributes an element keeps, which are past the columns a sheet keeps too.
  std::string attributes = "<r><v";
  for (int i = 0; i < 16'390; ++i) attributes += " a" + std::to_string(i) + "=\"1\"";
  attributes += "/><v a0=\"2\"/></r>";
  const std::string header = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Mes</t></is></c>"
                             "<c r=\"B1\" t=\"inlineStr\"><is><t>Total</t></is></c></row>";
  const std::string mappedTable =
      "<table xmlns=\"" + std::string(io::fixture::kMainNs) + "\" id=\"1\" name=\"T\" displayName=\"T\" "
      "ref=\"A1:B3\"><tableColumns count=\"2\"><tableColumn id=\"1\" name=\"Mes\"/><tableColumn id=\"2\" "
      "name=\"Total\"><xmlColumnPr mapId=\"1\" xpath=\"/a/b\" xmlDataType=\"string\"/></tableColumn>"
      "</tableColumns></table>";
  const struct {
    const char* file;
    std::string bytes;
    const char* named;
  } cases[] = {
      {"tablas.xml", tables, "its tables past the limit were"},
      {"repetidos.xml", repeats, "its repeated elements past the limit were"},
      {"columnas.xml", columns, "its columns past the limit in sheet 'i' were"},
      {"rama.xml", side, "its large branches beside the tables were"},
      {"tarde.xml", late, "its lists past the sampled start were"},
      {"atributos.xml", attributes, "its columns past the limit in sheet 'v' and its attributes past the limit were"},
      {"mapa.xlsx",
       xlsx(header,
            {{"xl/worksheets/_rels/sheet1.xml.rels",
              io::fixture::relationshipsXml({{"rId1", "../tables/table1.xml"}}, "table")},
             {"xl/tables/table1.xml", mappedTable}},
            "<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>"),
       "its table links to queries or XML maps in sheet 'Hoja1' (xl/tables/table1.xml) were"},
      {"macros.xlsx", xlsx(cell, {{"xl/vbaProject.bin", "vba"}}, {}, {{"rId9", "vbaProject", "vbaProject.bin"}}),
       "its macros (xl/vbaProject.bin) were"},
      {"dinamica.xlsx",
       xlsx(cell,
            {{"xl/pivotCache/pivotCacheDefinition1.xml", "<pivotCacheDefinition/>"},
             {"xl/pivotTables/pivotTable1.xml", "<pivotTableDefinition/>"},
             sheetRels({{"rId1", "pivotTable", "../pivotTables/pivotTable1.xml"}})},
            {}, {{"rId9", "pivotCacheDefinition", "pivotCache/pivotCacheDefinition1.xml"}}),
       "its pivot tables in sheet 'Hoja1' (xl/pivotCache/pivotCacheDefinition1.xml, xl/pivotTables/pivotTable1.xml) "
       "were"},
      {"hilos.xlsx",
       xlsx(cell, {{"xl/threadedComments/threadedComment1.xml", "<ThreadedComments/>"},
                   sheetRels({{"rId1", "threadedComment", "../threadedComments/threadedComment1.xml"}})}),
       "its threaded comments in sheet 'Hoja1' (xl/threadedComments/threadedComment1.xml) were"},
      {"vinculos.xlsx",
       xlsx("<row r=\"1\"><c r=\"A1\"><f>[1]Hoja1!A1*2</f><v>4</v></c></row>",
            {{"xl/externalLinks/externalLink1.xml", "<externalLink/>"}}, {},
            {{"rId9", "externalLink", "externalLinks/externalLink1.xml"}}),
       "its links to other workbooks (xl/externalLinks/externalLink1.xml) were"},
      {"validacion.xlsx", xlsx(cell, {}, "<dataValidations><dataValidation type=\"any\" sqref=\"A1\"/></dataValidations>"),
       "its data validations in sheet 'Hoja1' were"},
      {"reglas.xlsx",
       xlsx(cell, {}, "<conditionalFormatting sqref=\"A1\"><cfRule type=\"bogus\" priority=\"1\"/></conditionalFormatting>"),
       "its conditional formats in sheet 'Hoja1' were"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    writeBytes(dir / c.file, c.bytes);
    expectRefused({"convert", c.file, c.file}, c.file,
                  "'" + std::string(c.file) + "' was not loaded whole: " + c.named +
                      " left out; choose another output file");
  }
}

// What the writer would cut or leave out keeps the save off its input as the import's losses do:
// nothing written, no temporary file left, and a copy elsewhere written with the warnings. A workbook
// JSON document's cells keyed past the grid are left out by its reader, and keep the save off it too.
TEST_F(CliSaveOverInput, ATextPastTheCellLimitAndALongListKeepTheSaveOffTheInput) {
  const std::string text = std::string(40'000, 'x');
  writeXlsx("largo.xlsx", "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + text +
                          "</t></is></c><c r=\"B1\"><f>LEN(A1)</f><v>40000</v></c></row></sheetData>");
  // 80 items of four characters and their commas: 399 characters between the quotes.
  std::string items;
  for (int i = 0; i < 80; ++i) items += (i > 0 ? "," : "") + std::string("i") + std::to_string(100 + i);
  ASSERT_EQ(items.size(), 399u);
  writeXlsx("lista.xlsx", "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData><dataValidations count=\"1\">"
                      "<dataValidation type=\"list\" allowBlank=\"1\" sqref=\"A1\"><formula1>\"" + items +
                          "\"</formula1></dataValidation></dataValidations>");
  const struct {
    const char* file;
    const char* named;
    const char* warning;
  } cases[] = {
      {"largo.xlsx", "its text ends past 32,767 characters in sheet 'Hoja1'",
       "El texto de 1 celda pasaba de 32.767 caracteres, el m\xC3\xA1ximo de .xlsx, y se ha recortado"},
      {"lista.xlsx", "its data validations in sheet 'Hoja1'",
       "Lista de validaci\xC3\xB3n de m\xC3\xA1s de 255 caracteres: no se exporta (use un rango)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string lost = "'" + std::string(c.file) + "' would not be saved whole: " + c.named + " would be left out; ";
    expectRefused({"recalc", c.file}, c.file, lost + "use --out to save the result elsewhere");
    expectRefused({"convert", c.file, std::string("./") + c.file}, c.file, lost + "choose another output file");
    const RunResult elsewhere = run({"recalc", c.file, "--out", "copia.xlsx"});
    EXPECT_EQ(elsewhere.code, 0) << elsewhere.err;
    EXPECT_NE(elsewhere.err.find("warning: " + std::string(c.warning) + "\n"), std::string::npos) << elsewhere.err;
  }
}

TEST_F(CliSaveOverInput, ACellKeyedPastTheGridKeepsTheSaveOffAJsonDocument) {
  writeBytes(dir / "off.json", R"({"sheets":[{"id":"s1","name":"Hoja1","cells":{"A1":{"t":"n","v":1},)"
                               R"("XFE1":{"t":"n","v":2},"B1":{"f":"=A1*2"}}}]})");
  expectRefused({"recalc", "off.json"}, "off.json",
                "'off.json' was not loaded whole: its cells past the grid were left out; use --out to save the result "
                "elsewhere");
  const RunResult elsewhere = run({"recalc", "off.json", "--out", "otro.json"});
  EXPECT_EQ(elsewhere.code, 0) << elsewhere.err;
  EXPECT_NE(elsewhere.err.find("descartado 1 celda"), std::string::npos) << elsewhere.err;
  // A document this program wrote reads back whole and saves over itself.
  const RunResult again = run({"recalc", "otro.json"});
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.err, "");
}

}  // namespace
}  // namespace brivane::cli::testing
