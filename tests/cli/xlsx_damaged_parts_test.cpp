// Packages with a damaged part that is not a sheet, or a directory that lies, through the program: the
// warning names the part and what was lost, recalc and convert never save over such a file, and a
// file that cannot be opened at all says why on one error line.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cli_runner.h"
#include "io/native/native_file.h"
#include "io/xlsx/xlsx_fixture.h"

namespace brivane::cli::testing {
namespace {

using io::fixture::FixtureEntry;
using io::fixture::sheetDataXml;
using io::fixture::typedRelationshipsXml;
using io::fixture::worksheetXml;
using io::fixture::XlsxFixture;

// Two sheets; the first has texts from the shared strings (C1 outside the table), a formula, a note on
// B2 and a table Ventas over A1:B2 (a name no reader renames).
XlsxFixture notesAndTableBook() {
  XlsxFixture book;
  book.sheets = {{"Ventas", worksheetXml("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                                         "<c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>4</v></c>"
                                         "<c r=\"B2\"><f>A2*2</f><v>8</v></c></row></sheetData>"
                                         "<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>")},
                 {"Otra", sheetDataXml("<row r=\"1\"><c r=\"A1\"><v>5</v></c></row>")}};
  book.workbookRels = {{"rId9", "sharedStrings", "sharedStrings.xml"}};
  book.parts["xl/sharedStrings.xml"] = "<sst xmlns=\"" + std::string(io::fixture::kMainNs) +
                                       "\"><si><t>Mes</t></si><si><t>Total</t></si></sst>";
  book.parts["xl/worksheets/_rels/sheet1.xml.rels"] = typedRelationshipsXml(
      {{"rId1", "table", "../tables/table1.xml"}, {"rId2", "comments", "../comments1.xml"}});
  book.parts["xl/tables/table1.xml"] =
      "<table xmlns=\"" + std::string(io::fixture::kMainNs) +
      "\" id=\"1\" name=\"Ventas\" displayName=\"Ventas\" ref=\"A1:B2\"><tableColumns count=\"2\">"
      "<tableColumn id=\"1\" name=\"Mes\"/><tableColumn id=\"2\" name=\"Total\"/></tableColumns></table>";
  book.parts["xl/comments1.xml"] =
      "<comments><authors><author>Ana</author></authors><commentList><comment ref=\"B2\" authorId=\"0\">"
      "<text><t>revisar</t></text></comment></commentList></comments>";
  return book;
}

class CliXlsxDamagedParts : public ::testing::Test {
 protected:
  RunResult run(std::vector<std::string> args) { return runCli(args, dir.path()); }
  TempDir dir;
};

// The checks of a shared-strings part and of a sheet's relationships that fail their CRC: what was
// lost is said, the file is never saved over (byte for byte the same), and saved elsewhere the rest is.
TEST_F(CliXlsxDamagedParts, APartThatIsNoSheetIsNamedAndNotSavedOver) {
  const struct {
    const char* part;
    std::string warning;
    const char* c1;  // what the saved copy holds in Ventas!C1
    bool notesAndTable;
  } cases[] = {
      {"xl/sharedStrings.xml",
       "warning: Parte xl/sharedStrings.xml ilegible: descartada; las celdas de texto del libro quedan vacías\n", "",
       true},
      {"xl/worksheets/_rels/sheet1.xml.rels",
       "warning: Parte xl/worksheets/_rels/sheet1.xml.rels ilegible: descartada; las tablas y notas de la hoja "
       "\"Ventas\" no se importan\n",
       "Total", false},
  };
  for (const auto& c : cases) {
    const std::string zip = notesAndTableBook().zipWithDamagedPart(c.part);
    writeBytes(dir / "libro.xlsx", zip);

    const RunResult recalc = run({"recalc", "libro.xlsx"});
    EXPECT_EQ(recalc.code, 1) << c.part;
    EXPECT_EQ(recalc.out, "") << c.part;
    EXPECT_EQ(recalc.err, c.warning + "error: 'libro.xlsx' was not loaded whole: its part " + c.part +
                              " was left out; use --out to save the result elsewhere\n")
        << c.part;
    EXPECT_EQ(readBytes(dir / "libro.xlsx"), zip) << c.part;

    const RunResult convert = run({"convert", "libro.xlsx", "./libro.xlsx"});
    EXPECT_EQ(convert.code, 1) << c.part;
    EXPECT_TRUE(convert.err.ends_with("was left out; choose another output file\n")) << convert.err;
    EXPECT_EQ(readBytes(dir / "libro.xlsx"), zip) << c.part;

    const RunResult elsewhere = run({"recalc", "libro.xlsx", "--out", "resto.xlsx"});
    ASSERT_EQ(elsewhere.code, 0) << elsewhere.err;
    EXPECT_TRUE(elsewhere.err.starts_with(c.warning)) << elsewhere.err;
    EXPECT_EQ(run({"eval", "resto.xlsx", "Ventas!C1", "Ventas!B2", "Otra!A1"}).out, std::string(c.c1) + "\n8\n5\n");
    const RunResult info = run({"info", "resto.xlsx", "--json"});
    const core::Json doc = parseJson(info.out);
    EXPECT_EQ(doc["tables"].size(), c.notesAndTable ? 1u : 0u) << c.part;
    EXPECT_EQ(doc["sheets"].at(0)["comments"].asInt(-1), c.notesAndTable ? 1 : 0) << c.part;
  }
}

// Parts left out are named together with sheets left out, grouped by kind.
TEST_F(CliXlsxDamagedParts, EverythingLeftOutIsNamedOnOneLine) {
  XlsxFixture book = notesAndTableBook();
  book.sheets.push_back({"Rota", "<worksheet><sheetData>"});
  book.parts["xl/styles.xml"] = "<styleSheet xmlns=\"" + std::string(io::fixture::kMainNs) + "\"><cellXfs>";
  writeBytes(dir / "libro.xlsx", book.zipWithDamagedPart("xl/comments1.xml"));
  const RunResult r = run({"recalc", "libro.xlsx"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.ends_with("error: 'libro.xlsx' was not loaded whole: its sheet 'Rota' and its parts xl/styles.xml, "
                              "xl/comments1.xml were left out; use --out to save the result elsewhere\n"))
      << r.err;
  EXPECT_NE(r.err.find("warning: Parte xl/comments1.xml ilegible: descartada; las notas de la hoja \"Ventas\" se "
                       "descartan\n"),
            std::string::npos)
      << r.err;
}

// Files that cannot be opened at all say what happened: a cut .brivane is damaged (not too large), a
// workbook whose only sheet holds a DOCTYPE gives the reason, and a package whose directory points
// several sheets at the bytes of one is refused by name.
TEST_F(CliXlsxDamagedParts, FilesThatDoNotOpenSayWhy) {
  io::NativeWriteOptions compress;
  compress.compress = true;
  std::string text = R"({"version":1,"sheets":[{"id":"s1","name":"Hoja1","cells":{"A1":{"t":"s","v":")";
  for (const char c : io::fixture::pseudoText(200'000)) text += c == '"' ? '\'' : c;
  text += R"("}}}]})";
  const std::string native = io::gzipIfRequested(text, compress);
  writeBytes(dir / "cortado.brivane", native.substr(0, native.size() * 2 / 3));

  XlsxFixture doctype;
  doctype.sheets = {{"Hoja1", "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY e \"x\">]><worksheet/>"}};
  writeBytes(dir / "doctype.xlsx", doctype.zip());

  XlsxFixture many;
  for (int i = 1; i <= 24; ++i) {
    many.sheets.push_back({"Hoja" + std::to_string(i), sheetDataXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")});
  }
  writeBytes(dir / "solapado.xlsx", many.zipWithSheetsAtTheFirst());

  const struct {
    const char* file;
    const char* error;
  } cases[] = {
      {"cortado.brivane", "El archivo está dañado: los datos comprimidos no son válidos"},
      {"doctype.xlsx",
       "No se pudo importar el .xlsx: El libro no contiene ninguna hoja de cálculo utilizable: Hoja \"Hoja1\": parte "
       "xl/worksheets/sheet1.xml con DOCTYPE (posible XXE), descartada"},
      {"solapado.xlsx",
       "No se pudo importar el .xlsx: El archivo .xlsx no es un ZIP válido: la parte xl/worksheets/sheet2.xml lleva "
       "otro nombre en su cabecera local"},
  };
  for (const auto& c : cases) {
    const RunResult r = run({"recalc", c.file});
    EXPECT_EQ(r.code, 1) << c.file;
    EXPECT_EQ(r.out, "") << c.file;
    EXPECT_EQ(r.err, "error: " + std::string(c.error) + "\n") << c.file;
  }
}

// A workbook part that the package's root relationships place elsewhere opens, its sheets, shared
// strings and notes found beside it, with the values openpyxl reads from the same file.
TEST_F(CliXlsxDamagedParts, AWorkbookPartElsewhereOpens) {
  const std::vector<FixtureEntry> entries = {
      {"[Content_Types].xml",
       std::string(io::fixture::kXmlHead) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/libro/principal.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
           "<Override PartName=\"/libro/hojas/h1.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
           "<Override PartName=\"/libro/textos.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/></Types>"},
      {"_rels/.rels", typedRelationshipsXml({{"rId1", "officeDocument", "libro/principal.xml"}})},
      {"libro/principal.xml", std::string(io::fixture::kXmlHead) + "<workbook xmlns=\"" +
                                  std::string(io::fixture::kMainNs) + "\" xmlns:r=\"" + std::string(io::fixture::kRelNs) +
                                  "\"><sheets><sheet name=\"Datos\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"libro/_rels/principal.xml.rels",
       typedRelationshipsXml({{"rId1", "worksheet", "hojas/h1.xml"}, {"rId2", "sharedStrings", "textos.xml"}})},
      {"libro/textos.xml", "<sst xmlns=\"" + std::string(io::fixture::kMainNs) + "\"><si><t>hola</t></si></sst>"},
      {"libro/hojas/h1.xml",
       worksheetXml("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><f>2*3</f><v>6</v></c>"
                    "</row></sheetData>")},
  };
  writeBytes(dir / "otro.xlsx", io::fixture::buildZip(entries));
  const RunResult r = run({"eval", "otro.xlsx", "A1", "B1"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "hola\n6\n");
  if (std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") != 0) GTEST_SKIP() << "openpyxl missing";
  writeBytes(dir / "leer.py",
             "import sys, openpyxl\n"
             "sheet = openpyxl.load_workbook(sys.argv[1], data_only=True)['Datos']\n"
             "print(sheet['A1'].value); print(sheet['B1'].value)\n");
  const std::string command = "/usr/bin/python3 '" + (dir / "leer.py").string() + "' '" + (dir / "otro.xlsx").string() +
                              "' > '" + (dir / "oraculo.txt").string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << readBytes(dir / "oraculo.txt");
  EXPECT_EQ(readBytes(dir / "oraculo.txt"), r.out);
}

}  // namespace
}  // namespace brivane::cli::testing
