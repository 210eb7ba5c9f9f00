// Every command opens .xlsx files: the cells, formulas, sizes, print settings, tables and notes of a
// package arrive in the workbook, warnings reach the report once each, and files that are no usable
// workbook give a clean error with nothing written.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cli_runner.h"
#include "io/xlsx/xlsx_fixture.h"
#include "io/xlsx/zip64_oracle.h"
#include "render/pdf/pdf_oracle.h"
#include "render/png_oracle.h"

namespace brivane::cli::testing {
namespace {

using io::fixture::sheetDataXml;
using io::fixture::worksheetXml;
using io::fixture::XlsxFixture;

// Three tests read this package: the cell test, the view and print test and the ZIP64 one. A
// changed value, size or address here shifts the expectations in them. The stored results agree
// with the formulas: B2 is 1*2 = 2, B3 is 3*2 = 6, E3 is 1+3-1 = 3 and H3 is 2*2 = 4.
io::fixture::XlsxFixture cellsWorkbook() {
  XlsxFixture book;
  // The odd spots are deliberate. B3 has an empty shared formula, so its text must come from B2
  // moved one row down. Rows 2 and 3 have the same height, but row 3 lacks customHeight. Row 5
  // holds a cell that calls itself B7, then one with no address, then a text index with no shared
  // strings behind it. The three sheets differ in their margins: one set matches a preset, one
  // matches none and one is the default.
  book.sheets = {
      {"Hoja1",
       worksheetXml(
           "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>"
           "<sheetViews><sheetView zoomScale=\"400\"><pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" "
           "state=\"frozen\"/></sheetView></sheetViews>"
           "<cols><col min=\"2\" max=\"3\" width=\"20\"/></cols>"
           "<sheetData>"
           "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
           "<row r=\"2\" ht=\"30\" customHeight=\"1\"><c r=\"A2\"><v>3</v></c>"
           "<c r=\"B2\"><f t=\"shared\" si=\"0\" ref=\"B2:B3\">A1*2</f><v>2</v></c></row>"
           "<row r=\"3\" ht=\"30\"><c r=\"A3\"><v>-1</v></c><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>6</v></c>"
           "<c r=\"E3\"><f>SUM(A1:A3)</f><v>3</v></c><c r=\"H3\"><f>B2*2</f><v>4</v></c></row>"
           "<row r=\"5\"><c r=\"B7\" t=\"d\"><v>2024-03-01T12:00:00Z</v></c><c t=\"d\"><v>ayer</v></c>"
           "<c r=\"D5\" t=\"s\"><v>7</v></c></row>"
           "</sheetData>"
           "<pageMargins left=\"0.25\" right=\"0.25\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
           "<pageSetup paperSize=\"1\" scale=\"84.5\"/>"
           "<headerFooter><oddHeader>&amp;C&amp;P</oddHeader></headerFooter>"
           "<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>")},
      {"Otra", worksheetXml("<sheetData/><pageMargins left=\"0.5\" right=\"0.5\" top=\"1\" bottom=\"1\" header=\"0.3\" "
                            "footer=\"0.3\"/>")},
      {"Lisa", worksheetXml("<sheetData/><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                            "header=\"0.3\" footer=\"0.3\"/>")}};
  // The sheet names rId1 in its tablePart, but nothing in the sheet names rId2, so the notes can
  // be found through this relationship alone. Both types share just their last segment with the
  // standard ones, and the table and the note are still expected to arrive.
  book.parts["xl/worksheets/_rels/sheet1.xml.rels"] =
      std::string(io::fixture::kXmlHead) +
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://x/table\" Target=\"../tables/table1.xml\"/>"
      "<Relationship Id=\"rId2\" Type=\"http://x/comments\" Target=\"../comments1.xml\"/></Relationships>";
  // The range J1:K3 has no cells in the sheet data and the table has no style element. The view
  // test relies on both: it expects an empty style and no cells made up for the table.
  book.parts["xl/tables/table1.xml"] =
      "<table xmlns=\"" + std::string(io::fixture::kMainNs) +
      "\" id=\"1\" name=\"Ventas\" displayName=\"Ventas\" ref=\"J1:K3\"><tableColumns count=\"2\">"
      "<tableColumn id=\"1\" name=\"Mes\"/><tableColumn id=\"2\" name=\"Total\"/></tableColumns></table>";
  // The note's text opens with its author's name and a colon, the way spreadsheet programs write
  // notes. The import is expected to take that line off and keep "hola".
  book.parts["xl/comments1.xml"] =
      "<comments><authors><author>Ana</author></authors><commentList><comment ref=\"A1\" authorId=\"0\">"
      "<text><r><t>Ana:\nhola</t></r></text></comment></commentList></comments>";
  return book;
}

// Each test gets its own TempDir, and run hands that folder to the program, so a bare file name in
// the arguments and dir / name in the checks mean the same file.
class CliXlsx : public ::testing::Test {
 protected:
  RunResult run(std::vector<std::string> args) { return runCli(args, dir.path()); }
  // Every call writes the same out.json, so a second call in one test replaces the first document.
  // The check is an EXPECT because GoogleTest's ASSERT macros need a function that returns void;
  // after a failed conversion the read below still runs.
  core::Json convertToJson(const std::string& name) {
    const RunResult r = run({"convert", name, "out.json"});
    EXPECT_EQ(r.code, 0) << r.err;
    return parseJson(readBytes(dir / "out.json"));
  }
  TempDir dir;
};

TEST_F(CliXlsx, CellsAndFormulasThroughEveryCommand) {
  writeBytes(dir / "libro.xlsx", cellsWorkbook().zip());
  const core::Json doc = convertToJson("libro.xlsx");
  EXPECT_EQ(doc["name"].asString(""), "libro.xlsx");
  const core::Json& cells = doc["sheets"].at(0)["cells"];
  // B2 and B3 come from one shared formula. B2 keeps the text as written, while B3 is one row
  // lower, so its relative A1 becomes A2.
  EXPECT_EQ(cells["B2"]["f"].asString(""), "=A1*2");
  EXPECT_EQ(cells["B3"]["f"].asString(""), "=A2*2");
  // The file stores the English function name; the document holds the Spanish one.
  EXPECT_EQ(cells["E3"]["f"].asString(""), "=SUMA(A1:A3)");
  // A dated cell of the General format shows its date and time.
  EXPECT_EQ(cells["B7"].dump(-1), R"({"t":"d","v":45352.5,"f":null,"s":1})");
  EXPECT_EQ(doc["sheets"].at(0)["styles"].at(1)["numFmt"].asString(""), "dd/mm/aaaa hh:mm:ss");
  // This cell has no address of its own. It takes the column after the previous cell's B and the
  // row of its row element, which gives C5 and not C7. Its type says date, but "ayer" does not
  // parse as one, so it stays as text.
  EXPECT_EQ(cells["C5"].dump(-1), R"({"t":"s","v":"ayer","f":null,"s":0})");
  // Index 7 points into a shared string table the package does not have, so the cell arrives as
  // empty text and not as the number 7.
  EXPECT_EQ(cells["D5"].dump(-1), R"({"t":"s","v":"","f":null,"s":0})");

  const RunResult recalc = run({"recalc", "libro.xlsx", "--out", "r.json"});
  EXPECT_EQ(recalc.code, 0) << recalc.err;
  // The four are B2, B3, E3 and H3; the shared formula counts once for each cell that uses it.
  EXPECT_NE(recalc.out.find("recalculated 4 formulas: 0 with errors, 0 circular"), std::string::npos) << recalc.out;
  for (const auto& [cell, value] : std::vector<std::pair<std::string, std::string>>{{"B3", "6\n"}, {"E3", "3\n"}, {"H3", "4\n"}}) {
    const RunResult r = run({"eval", "libro.xlsx", cell});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, value) << cell;
  }
}

TEST_F(CliXlsx, ViewsSizesPrintSettingsTablesAndNotes) {
  writeBytes(dir / "libro.xlsx", cellsWorkbook().zip());
  const core::Json doc = convertToJson("libro.xlsx");
  const core::Json& sheet = doc["sheets"].at(0);
  // The width 20 is in characters: at 7 pixels each plus 5 of padding that is 20*7+5 = 145. One
  // col element spans columns 2 to 3, hence both B and C.
  EXPECT_EQ(sheet["colWidths"].dump(-1), R"({"B":145,"C":145})");
  // Heights go from points to pixels, 30*96/72 = 40. Row 3 has the same ht but no customHeight, so
  // it counts as automatic and is not recorded.
  EXPECT_EQ(sheet["rowHeights"].dump(-1), R"({"2":40})");
  EXPECT_EQ(sheet["zoom"].dump(-1), "4");
  EXPECT_EQ(sheet["freeze"].dump(-1), R"({"rows":1,"cols":0})");
  const core::Json& setup = sheet["pageSetup"];
  // Side margins of 0.25 and 0.75 above and below match a preset, which is stored by name. The
  // second sheet, further down, matches none and is stored in centimetres.
  EXPECT_EQ(setup["margins"].asString(""), "narrow");
  EXPECT_EQ(setup["paperSize"].asString(""), "letter");
  // The file's 84.5 becomes a whole percentage, with the half rounded up.
  EXPECT_EQ(setup["scale"].dump(-1), "85");
  // The sheet properties ask for fit to page while pageSetup gives no page counts, and that is
  // enough to turn on fitting to the width.
  EXPECT_EQ(setup["fitToWidth"].dump(-1), "true");
  EXPECT_EQ(setup["headerFooter"].dump(-1), R"({"header":"page","footer":"none"})");
  // Inches become centimetres: 1*2.54 = 2.54 above and below, 0.5*2.54 = 1.27 at the sides.
  EXPECT_EQ(doc["sheets"].at(1)["pageSetup"]["margins"].dump(-1),
            R"({"top":2.54,"right":1.27,"bottom":2.54,"left":1.27})");
  // Margins of 0.7 and 0.75 inches count as the defaults, so the sheet carries no page setup at
  // all.
  EXPECT_EQ(doc["sheets"].at(2)["pageSetup"].kind(), core::Json::Kind::Null);
  EXPECT_EQ(sheet["comments"]["A1"].dump(-1), R"({"author":"Ana","text":"hola","resolved":false,"kind":"note"})");
  EXPECT_EQ(sheet["tables"].at(0)["id"].asString(""), "t1");
  // The file names no style for the table: none is laid over its cells, which stay as the file had them.
  EXPECT_EQ(sheet["tables"].at(0)["style"].asString("-"), "");
  for (const char* address : {"J1", "K1", "J2", "K2", "J3", "K3"}) EXPECT_EQ(sheet["cells"].find(address), nullptr) << address;
}

// A column of width 0 and a row of height 0 are hidden, as the programs that write them mean it: neither
// prints nor draws (B1's text does not show between A1 and C1), and saving keeps both hidden, as openpyxl
// reads the file written.
TEST_F(CliXlsx, ColumnsAndRowsOfNoSizeStayHidden) {
  // The texts are their own addresses, so the output shows which cells were drawn. B and row 3
  // have no size; E7 stretches the used area past row 3, so there are visible rows on both sides
  // of it.
  XlsxFixture book;
  book.sheets = {{"Hoja1", worksheetXml("<cols><col min=\"2\" max=\"2\" width=\"0\" customWidth=\"1\"/></cols>"
                                        "<sheetData><row r=\"1\">"
                                        "<c r=\"A1\" t=\"inlineStr\"><is><t>A1</t></is></c>"
                                        "<c r=\"B1\" t=\"inlineStr\"><is><t>B1</t></is></c>"
                                        "<c r=\"C1\" t=\"inlineStr\"><is><t>C1</t></is></c>"
                                        "<c r=\"D1\" t=\"inlineStr\"><is><t>D1</t></is></c>"
                                        "<c r=\"E1\" t=\"inlineStr\"><is><t>E1</t></is></c></row>"
                                        "<row r=\"3\" ht=\"0\" customHeight=\"1\">"
                                        "<c r=\"A3\" t=\"inlineStr\"><is><t>A3</t></is></c></row>"
                                        "<row r=\"7\"><c r=\"E7\" t=\"inlineStr\"><is><t>E7</t></is></c></row>"
                                        "</sheetData>")}};
  writeBytes(dir / "ceros.xlsx", book.zip());

  // Four columns of 64 pixels and six rows of 20.
  const RunResult png = run({"render", "ceros.xlsx", "ceros.png", "--range", "A1:E7"});
  ASSERT_EQ(png.code, 0) << png.err;
  const core::Json image = render::testing::checkPng(dir / "ceros.png");
  // A hidden column or row must take no space: A, C, D and E give 4*64 = 256, and rows 1 to 7
  // without row 3 give 6*20 = 120. If B or row 3 fell back to the default size, the image would be
  // 320 wide or 140 high.
  EXPECT_EQ(image["width"].asNumber(0), 256);
  EXPECT_EQ(image["height"].asNumber(0), 120);

  const RunResult pdf = run({"render", "ceros.xlsx", "ceros.pdf"});
  ASSERT_EQ(pdf.code, 0) << pdf.err;
  render::testing::checkPdf(dir / "ceros.pdf");
  const std::string text = render::testing::pdfText(dir / "ceros.pdf");
  // B1 has to be missing between A1 and C1 here, which shows that its text neither prints nor
  // spills over from the column without width.
  EXPECT_EQ(text.substr(0, text.find('\n')), "A1 C1 D1 E1") << text;
  EXPECT_EQ(text.find("A3"), std::string::npos) << text;

  ASSERT_EQ(run({"convert", "ceros.xlsx", "guardado.xlsx"}).code, 0);
  // Column C and row 2 are the controls: they sit next to the hidden ones and must come back
  // visible, so a save that hid too much would fail too.
  writeBytes(dir / "read.py",
             "import sys, openpyxl\n"
             "sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
             "print(sheet.column_dimensions['B'].hidden, sheet.row_dimensions[3].hidden,\n"
             "      sheet.column_dimensions['C'].hidden, sheet.row_dimensions[2].hidden)\n");
  // The system interpreter is preferred over whichever python3 the PATH finds first; the one
  // picked has to have openpyxl.
  const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const render::testing::CommandOutput read = render::testing::runCommand(
      python + " " + render::testing::quoted(dir / "read.py") + " " + render::testing::quoted(dir / "guardado.xlsx"));
  EXPECT_EQ(read.code, 0) << read.text;
  EXPECT_EQ(read.text, "True True False False\n");
}

TEST_F(CliXlsx, WarningsReachTheReportOnceEach) {
  XlsxFixture book;
  // Two cells call the same unknown function with different arguments, yet one warning is
  // expected: it is given per function name and not per cell.
  book.sheets = {{"Hoja1", sheetDataXml("<row><c t=\"s\"><v>0</v></c><c><f>NOEXISTE(1)</f></c><c><f>NOEXISTE(2)</f></c></row>")}};
  // The root element is never closed, so the whole part is unreadable and the text cell that
  // points to index 0 is left empty.
  book.parts["xl/sharedStrings.xml"] = "<sst><si><t>roto</t></si>";
  writeBytes(dir / "w.xlsx", book.zip());
  const RunResult r = run({"info", "w.xlsx", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(parseJson(r.out)["warnings"].dump(-1),
            R"(["Parte xl/sharedStrings.xml ilegible: descartada; las celdas de texto del libro quedan vacías",)"
            R"("Función desconocida \"NOEXISTE\": la fórmula se conserva pero dará #NAME? al recalcular"])");
}

TEST_F(CliXlsx, FilesThatAreNoUsableWorkbookFailCleanly) {
  XlsxFixture tooManyCells;
  // One cell over the limit of 3,000,000. The cells are empty and have no address, so it is the
  // number of elements that counts, not what they hold.
  std::string row = "<row>";
  for (int i = 0; i < 3'000'001; ++i) row += "<c/>";
  tooManyCells.sheets = {{"Hoja1", sheetDataXml(row + "</row>")}};
  const std::string prefix = "error: No se pudo importar el .xlsx: ";
  const std::string limit = "La hoja \"Hoja1\" supera el límite de 3.000.000 celdas; importación abortada\n";
  const struct {
    const char* name;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"vacio.xlsx", "", "El archivo no es un ZIP válido (.xlsx)\n"},
      {"texto.xlsx", "esto no es un zip", "El archivo no es un ZIP válido (.xlsx)\n"},
      {"celdas.xlsx", tooManyCells.zip(), limit},
  };
  for (const auto& c : cases) {
    writeBytes(dir / c.name, c.bytes);
    // Both commands that name an output are in the list, so the checks after the loop can tell
    // that a failed import leaves no file behind. All four commands must give the same message and
    // print nothing to standard output.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"info", c.name}, {"convert", c.name, "salida.json"}, {"eval", c.name, "A1"}, {"recalc", c.name, "--out", "r.csv"}}) {
      const RunResult r = run(args);
      EXPECT_EQ(r.code, 1) << c.name << " " << args[0];
      EXPECT_EQ(r.err, prefix + c.message) << c.name << " " << args[0];
      EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "salida.json")) << c.name;
    EXPECT_FALSE(std::filesystem::exists(dir / "r.csv")) << c.name;
  }
}

// The package layers seen through the program: the zip's signature window, per-entry cap, lying and
// corrupt entries and name index; text escapes and loose indexes; number formats; colours; title rows.
TEST_F(CliXlsx, PackageLayersThroughTheProgram) {
  XlsxFixture book;
  // The text index is 1.9 on purpose: it has to be cut to 1, the second string, since rounding
  // would give 2, past the end of the table. All four sheets share this content, so what becomes
  // of each depends on its zip entry alone.
  const std::string sheet = sheetDataXml("<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"s\"><v>1.9</v></c>"
                                         "<c r=\"B1\" s=\"2\"><v>45352</v></c></row>");
  book.sheets = {{"Estilo", sheet}, {"Mentira", sheet}, {"Grande", sheet}, {"Rota", sheet}};
  // The title rows run from 3 to 40, which is more than the import keeps. It keeps the first ten,
  // 3 to 12, and says so in a warning.
  book.workbookExtra =
      "<definedNames><definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">Estilo!$3:$40</definedName></definedNames>";
  book.parts["xl/sharedStrings.xml"] = "<sst><si><t>cero</t></si><si><t>a_x000D__x000A_b_x0001_</t></si></sst>";
  // Style 1 joins a custom number format with a plain ARGB colour, whose alpha byte is dropped on
  // import. Style 2 joins built-in format 14, a date, with a theme colour lightened by a tint. It
  // is the format that makes 45352 in B1 a date.
  book.parts["xl/styles.xml"] =
      "<styleSheet xmlns=\"" + std::string(io::fixture::kMainNs) +
      "\"><numFmts><numFmt numFmtId=\"164\" formatCode=\"#,##0.00\"/></numFmts><fonts count=\"3\"><font/>"
      "<font><color rgb=\"FF00B050\"/></font><font><color theme=\"4\" tint=\"0.4\"/></font></fonts>"
      "<cellXfs><xf/><xf numFmtId=\"164\" fontId=\"1\"/><xf numFmtId=\"14\" fontId=\"2\"/></cellXfs></styleSheet>";
  std::vector<io::fixture::FixtureEntry> entries = book.entries();
  for (io::fixture::FixtureEntry& entry : entries) {
    // The relationships still use the lower-case name, so the workbook is found only if part names
    // are compared without regard to case.
    if (entry.name == "xl/workbook.xml") entry.name = "XL/WORKBOOK.XML";
    // The largest size a 32-bit field can give. The real content is a few hundred bytes, so the
    // sheet is refused for what its entry declares.
    if (entry.name == "xl/worksheets/sheet2.xml") entry.declaredSize = 0xFFFFFFFFu;
    // 256 MiB is 268,435,456 bytes, so this declares one byte more than the cap for a part.
    if (entry.name == "xl/worksheets/sheet3.xml") entry.declaredSize = 268'435'457u;
    // This entry declares nothing odd, but its compressed data breaks off partway. It is reported
    // as unreadable, not as too large.
    if (entry.name == "xl/worksheets/sheet4.xml") entry.rawData = io::fixture::deflateFailingAfter(entry.content, 120);
  }
  // A zip comment can have at most 65,535 bytes. With the 22 bytes of the end record, its
  // signature then lies 65,557 bytes from the end, the farthest a valid file allows. The extra "x"
  // in lejos.xlsx pushes it one byte further, where it is no longer looked for.
  const std::string zip = io::fixture::buildZipArchive({entries, std::string(65'535, 'c'), {}, {}});
  writeBytes(dir / "capas.xlsx", zip);
  writeBytes(dir / "lejos.xlsx", zip + "x");

  const RunResult far = run({"info", "lejos.xlsx"});
  EXPECT_EQ(far.code, 1);
  EXPECT_EQ(far.err, "error: No se pudo importar el .xlsx: El archivo no es un ZIP válido (.xlsx)\n");

  const RunResult r = run({"convert", "capas.xlsx", "out.json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err,
            "warning: La hoja \"Mentira\" es demasiado grande para abrirla: su parte xl/worksheets/sheet2.xml se "
            "descomprime en más de lo que se lee de un .xlsx (256 MiB por parte, 1 GiB en total y no más de 1000 veces "
            "el tamaño del archivo)\n"
            "warning: La hoja \"Grande\" es demasiado grande para abrirla: su parte xl/worksheets/sheet3.xml se "
            "descomprime en más de lo que se lee de un .xlsx (256 MiB por parte, 1 GiB en total y no más de 1000 veces "
            "el tamaño del archivo)\n"
            "warning: Hoja \"Rota\": parte xl/worksheets/sheet4.xml ilegible, descartada\n"
            "warning: Hoja \"Estilo\": ajustes de impresión no conservados: filas repetidas 3:40 (se repiten 3:12)\n");
  const core::Json doc = parseJson(readBytes(dir / "out.json"));
  ASSERT_EQ(doc["sheets"].size(), 1u);
  const core::Json& estilo = doc["sheets"].at(0);
  EXPECT_EQ(estilo["cells"]["A1"]["v"].asString(""), "a\r\nb\x01");  // control characters are kept
  const core::Json& styles = estilo["styles"];
  // Styles are looked up through each cell's own index, because the document's numbering need not
  // follow the file's cellXfs.
  const core::Json& text = styles.at(static_cast<std::size_t>(estilo["cells"]["A1"]["s"].asInt(0)));
  const core::Json& date = styles.at(static_cast<std::size_t>(estilo["cells"]["B1"]["s"].asInt(0)));
  // The separators change places: the file's English "#,##0.00" is held in Spanish notation.
  EXPECT_EQ(text["numFmt"].asString(""), "#.##0,00");
  EXPECT_EQ(text["font"]["color"].asString(""), "#00B050");
  EXPECT_EQ(date["numFmt"].asString(""), "dd/mm/aaaa");
  EXPECT_EQ(date["font"]["color"].asString(""), "#8EAADC");
  EXPECT_EQ(estilo["cells"]["B1"]["t"].asString(""), "d");
  EXPECT_EQ(estilo["pageSetup"]["titleRows"].asString(""), "$3:$12");
}

// A package as a streaming writer leaves it, with every ZIP64 record (Python's zipfile, see
// zip64_oracle.h), opens like any other.
TEST_F(CliXlsx, Zip64PackagesOpen) {
  const std::optional<std::string> zip64 = io::fixture::rewrittenAsZip64(cellsWorkbook().zip());
  if (!zip64) GTEST_SKIP() << "python3 not available";
  writeBytes(dir / "zip64.xlsx", *zip64);
  // The third address is an empty cell on a sheet with a quoted name; it prints an empty line,
  // which is the last "\n" in the expected output.
  const RunResult r = run({"eval", "zip64.xlsx", "A1", "B3", "'Otra'!A1"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "1\n6\n\n");
}

// One changed byte in a stored worksheet: the part's CRC-32 does not match, so the sheet is left out
// with a warning that names it and its unreadable part, not read with a wrong value; and a recalc that would save the
// workbook over that file, losing the sheet, refuses with one line that names it.
TEST_F(CliXlsx, ASheetWhoseCrcDoesNotMatchIsLeftOutAndNotSavedOver) {
  XlsxFixture book;
  book.sheets = {{"Buena", sheetDataXml("<row r=\"1\"><c r=\"A1\"><f>2*3</f><v>6</v></c></row>")},
                 {"Dañada", sheetDataXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")}};
  std::vector<io::fixture::FixtureEntry> entries = book.entries();
  for (io::fixture::FixtureEntry& entry : entries) {
    if (entry.name != "xl/worksheets/sheet2.xml") continue;
    // The part is stored uncompressed so that the changed byte reads without any inflate error and
    // the checksum alone can tell. The content field keeps the original text while rawData carries
    // the change: "<v>1</v>" becomes "<v>7</v>", the +3 stepping over "<v>".
    entry.deflate = false;
    std::string changed = entry.content;
    changed[changed.find("<v>1</v>") + 3] = '7';
    entry.rawData = changed;
  }
  const std::string zip = io::fixture::buildZip(entries);
  writeBytes(dir / "libro.xlsx", zip);

  const core::Json doc = convertToJson("libro.xlsx");
  ASSERT_EQ(doc["sheets"].size(), 1u);
  EXPECT_EQ(doc["sheets"].at(0)["name"].asString(""), "Buena");

  const RunResult r = run({"recalc", "libro.xlsx"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "warning: Hoja \"Dañada\": parte xl/worksheets/sheet2.xml ilegible, descartada\n"
            "error: 'libro.xlsx' was not loaded whole: its sheet 'Dañada' was left out; use --out to save the "
            "result elsewhere\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(readBytes(dir / "libro.xlsx"), zip);
  // The same file under another spelling: --out must be matched by the file it leads to and not by
  // its text, or this would save over the input.
  EXPECT_EQ(run({"recalc", "libro.xlsx", "--out", "./libro.xlsx"}).code, 1);
  EXPECT_EQ(readBytes(dir / "libro.xlsx"), zip);
  // Saved elsewhere, the sheet that was read is saved.
  const RunResult elsewhere = run({"recalc", "libro.xlsx", "--out", "otro.xlsx"});
  EXPECT_EQ(elsewhere.code, 0) << elsewhere.err;
  EXPECT_EQ(run({"eval", "otro.xlsx", "'Buena'!A1"}).out, "6\n");
}

// What an import leaves out of a sheet's settings past their limit, and a sheet whose part another sheet
// took, keep recalc from saving over the file; saved elsewhere, the rest is there.
TEST_F(CliXlsx, RecalcNeverSavesOverSettingsOrSheetsLeftOut) {
  std::string breaks;
  for (int id = 1; id <= 100'001; ++id) breaks += "<brk id=\"" + std::to_string(id) + "\" man=\"1\"/>";
  XlsxFixture book;
  book.sheets = {{"Saltos", worksheetXml("<sheetData><row r=\"1\"><c r=\"A1\"><v>4</v></c></row></sheetData><rowBreaks>" +
                                         breaks + "</rowBreaks>")},
                 {"Otra", sheetDataXml("")}};
  // This replaces the fixture's own relationships. Both sheets now lead to sheet1.xml; "Saltos"
  // comes first and takes it, so "Otra" is left without a part.
  book.parts["xl/_rels/workbook.xml.rels"] =
      io::fixture::relationshipsXml({{"rId1", "worksheets/sheet1.xml"}, {"rId2", "worksheets/sheet1.xml"}});
  const std::string zip = book.zip();
  writeBytes(dir / "libro.xlsx", zip);
  const RunResult r = run({"recalc", "libro.xlsx"});
  EXPECT_EQ(r.code, 1);
  // The comparison is on the ending, as warnings come before the error. Two kinds of loss share
  // one message: the sheet first, then the settings with the sheet they belong to.
  EXPECT_TRUE(r.err.ends_with("error: 'libro.xlsx' was not loaded whole: its sheet 'Otra' and its sheet elements past "
                              "the limit in sheet 'Saltos' were left out; use --out to save the result elsewhere\n"))
      << r.err;
  EXPECT_EQ(readBytes(dir / "libro.xlsx"), zip);
  const RunResult elsewhere = run({"recalc", "libro.xlsx", "--out", "otro.xlsx"});
  EXPECT_EQ(elsewhere.code, 0) << elsewhere.err;
  EXPECT_EQ(run({"eval", "otro.xlsx", "'Saltos'!A1"}).out, "4\n");
}

// Every kind of sheet an import leaves out whole keeps recalc from saving over the file, and the
// refusal names them all.
TEST_F(CliXlsx, RecalcNeverSavesOverAFileThatLostSheets) {
  XlsxFixture book;
  const std::string good = sheetDataXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
  // "Rota" has XML that is never closed. "Falta" is well formed here, but its part is removed
  // below, after the entries are built, so the workbook still lists a sheet with nothing behind
  // it.
  book.sheets = {{"Buena", good}, {"Rota", "<worksheet><sheetData>"}, {"Falta", good}};
  std::vector<io::fixture::FixtureEntry> entries = book.entries();
  std::erase_if(entries, [](const io::fixture::FixtureEntry& e) { return e.name == "xl/worksheets/sheet3.xml"; });
  const std::string zip = io::fixture::buildZip(entries);
  writeBytes(dir / "libro.xlsx", zip);
  const RunResult r = run({"recalc", "libro.xlsx"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.ends_with("error: 'libro.xlsx' was not loaded whole: its sheets 'Rota', 'Falta' were left out; "
                              "use --out to save the result elsewhere\n"))
      << r.err;
  EXPECT_EQ(readBytes(dir / "libro.xlsx"), zip);
  // Convert is held to the same rule when its output is its input. The advice at the end differs
  // because convert names its output as an argument and has no --out to suggest.
  const RunResult convert = run({"convert", "libro.xlsx", "libro.xlsx"});
  EXPECT_EQ(convert.code, 1);
  EXPECT_TRUE(convert.err.ends_with("were left out; choose another output file\n")) << convert.err;
  EXPECT_EQ(readBytes(dir / "libro.xlsx"), zip);
}

// Sheets with hundreds of thousands of elements besides their cells (a rule per cell, as many as a
// sheet keeps, and a merge per row) are read whole and saved back whole: openpyxl counts every rule in
// the recalculated file and Python's zipfile every merge. One rule more is left out with a warning, and
// the file is not saved over; what is saved elsewhere holds the rest (counted by zipfile: openpyxl takes
// tens of seconds on each of these files).
TEST_F(CliXlsx, SheetsOfManyRulesAndMergesAreReadAndSavedWhole) {
  // The same interpreter path is used for the count at the end, so this check speaks for the one
  // that will run.
  if (std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") != 0) GTEST_SKIP() << "openpyxl missing";
  constexpr int kRules = 100'000;  // what a sheet keeps
  constexpr int kMerges = 510'000;
  // Neighbours differ, and each rule has its own priority: none is a copy of another.
  std::string rules;
  for (int i = 1; i <= kRules; ++i) {
    rules += "<conditionalFormatting sqref=\"A" + std::to_string(i) + "\"><cfRule type=\"cellIs\" dxfId=\"0\" priority=\"" +
             std::to_string(i) + "\" operator=\"greaterThan\"><formula>" + std::to_string(i % 97) +
             "</formula></cfRule></conditionalFormatting>";
  }
  std::string merges = "<mergeCells count=\"" + std::to_string(kMerges) + "\">";
  // Each merge covers B and C of its own row, so none overlaps another and the formula in A1 stays
  // outside them all.
  for (int i = 1; i <= kMerges; ++i) merges += "<mergeCell ref=\"B" + std::to_string(i) + ":C" + std::to_string(i) + "\"/>";
  merges += "</mergeCells>";
  // The stored 0 is stale on purpose: eval must give 6 for the saved files.
  const std::string cells = "<sheetData><row r=\"1\"><c r=\"A1\"><f>2*3</f><v>0</v></c></row></sheetData>";
  // The rules refer to dxfId 0, so the workbook needs this one differential style for them to
  // point at.
  const std::string styles = "<styleSheet xmlns=\"" + std::string(io::fixture::kMainNs) +
                             "\"><dxfs count=\"1\"><dxf><font><b/></font></dxf></dxfs></styleSheet>";
  XlsxFixture rulesBook;
  rulesBook.sheets = {{"Reglas", worksheetXml(cells + rules)}, {"Otra", worksheetXml(cells)}};
  rulesBook.parts["xl/styles.xml"] = styles;
  XlsxFixture mergesBook;
  mergesBook.sheets = {{"Combinadas", worksheetXml(cells + merges)}, {"Otra", worksheetXml(cells)}};
  XlsxFixture tooManyBook;
  // This rule comes last in the sheet, so it is the one that passes the limit, even though its
  // priority of 0 would rank it before the others.
  const std::string oneMore = "<conditionalFormatting sqref=\"B1\"><cfRule type=\"cellIs\" dxfId=\"0\" priority=\"0\" "
                              "operator=\"lessThan\"><formula>1</formula></cfRule></conditionalFormatting>";
  tooManyBook.sheets = {{"Reglas", worksheetXml(cells + rules + oneMore)}, {"Otra", worksheetXml(cells)}};
  tooManyBook.parts["xl/styles.xml"] = styles;
  writeBytes(dir / "reglas.xlsx", rulesBook.zip());
  writeBytes(dir / "combinadas.xlsx", mergesBook.zip());
  const std::string tooMany = tooManyBook.zip();
  writeBytes(dir / "demasiadas.xlsx", tooMany);

  // Saving over the input is allowed here because nothing was left out, and the empty error output
  // confirms it. The two formulas are the A1 of each sheet.
  for (const char* name : {"reglas.xlsx", "combinadas.xlsx"}) {
    const RunResult r = run({"recalc", name});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "") << name;
    EXPECT_EQ(r.out, "recalculated 2 formulas: 0 with errors, 0 circular\nsaved " + std::string(name) + "\n");
    EXPECT_EQ(run({"eval", name, "A1"}).out, "6\n") << name;
  }
  const std::string warning =
      "warning: Hoja \"Reglas\": 1 regla de formato condicional pasa el l\xC3\xADmite de una hoja (100.000 reglas, "
      "2.000.000 rangos): descartada\n";
  const RunResult refused = run({"recalc", "demasiadas.xlsx"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.err,
            warning + "error: 'demasiadas.xlsx' was not loaded whole: its conditional formats in sheet 'Reglas' were "
                      "left out; use --out to save the result elsewhere\n");
  EXPECT_EQ(readBytes(dir / "demasiadas.xlsx"), tooMany);
  const RunResult elsewhere = run({"recalc", "demasiadas.xlsx", "--out", "guardadas.xlsx"});
  EXPECT_EQ(elsewhere.code, 0) << elsewhere.err;
  EXPECT_EQ(elsewhere.err, warning);

  // The arguments are the rules file, the merges file and the trimmed file, but they are counted
  // in the order first, third, second, and the expected output follows that. The space after each
  // tag name matters: without it "<mergeCell" would also count the enclosing "<mergeCells".
  const std::string script =
      "import sys, zipfile, openpyxl\n"
      "book = openpyxl.load_workbook(sys.argv[1])\n"
      "print(sum(len(cf.rules) for cf in book['Reglas'].conditional_formatting))\n"
      "sheet = zipfile.ZipFile(sys.argv[3]).read('xl/worksheets/sheet1.xml')\n"
      "print(sheet.count(b'<cfRule '))\n"
      "sheet = zipfile.ZipFile(sys.argv[2]).read('xl/worksheets/sheet1.xml')\n"
      "print(sheet.count(b'<mergeCell '))\n";
  writeBytes(dir / "contar.py", script);
  // Errors go to the same file as the counts, so a failing script shows its traceback in the
  // test's message.
  const std::string command = "/usr/bin/python3 '" + (dir / "contar.py").string() + "' '" +
                              (dir / "reglas.xlsx").string() + "' '" + (dir / "combinadas.xlsx").string() + "' '" +
                              (dir / "guardadas.xlsx").string() + "' > '" + (dir / "cuenta.txt").string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << readBytes(dir / "cuenta.txt");
  // The second count is kRules and not kRules + 1: the file saved elsewhere has lost the extra
  // rule and nothing else.
  EXPECT_EQ(readBytes(dir / "cuenta.txt"),
            std::to_string(kRules) + "\n" + std::to_string(kRules) + "\n" + std::to_string(kMerges) + "\n");
}

}  // namespace
}  // namespace brivane::cli::testing
