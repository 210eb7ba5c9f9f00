// The import driver over whole packages: what makes a file no usable workbook, which sheets come in
// under which ids and names, defined names, the active sheet, and the warnings in first-raised order.
#include <gtest/gtest.h>

#include <map>

#include "io/file_fixture.h"
#include "io/left_out_print.h"
#include "io/xlsx/package/part_names.h"
#include "io/xlsx/read/cells.h"
#include "io/xlsx/read/workbook.h"
#include "io/xlsx/xlsx_fixture.h"
#include "model/numfmt/format_value.h"

namespace brivane::io {
namespace {

using fixture::buildZip;
using fixture::FixtureEntry;
using fixture::sheetDataXml;
using fixture::worksheetXml;
using fixture::XlsxFixture;
using Strings = std::vector<std::string>;

// Opens the bytes in memory, so these tests reach the workbook reader without a file. A null
// package becomes the failure "not a zip", a text made here that the import itself does not use;
// any other message in a test therefore comes from the reader. The default maxCells of 0 is not a
// limit of zero cells, since books with thousands of cells import under it.
core::Result<ImportedWorkbook> importZip(const std::string& zip, std::int64_t maxCells = 0) {
  std::unique_ptr<ZipPackage> package = ZipPackage::open(zip, kXlsxImportZipLimits);
  if (package == nullptr) return core::Result<ImportedWorkbook>::failure("not a zip");
  return readWorkbookPackage(*package, XlsxImportOptions{maxCells, "libro.xlsx"});
}

// The smallest sheet that imports with a cell in it. Tests use it where the content does not
// matter, so that a failure or a warning can be put down to the part under test.
const std::string kOneCell = sheetDataXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");

// The import as a whole fails when the package is no spreadsheet, when its workbook part cannot be
// used, or when no sheet is left after the unusable ones are dropped. The cases tell these apart
// by their message, as a user would.
TEST(XlsxImport, PackagesThatAreNoUsableWorkbookFail) {
  XlsxFixture noWorkbook;
  noWorkbook.sheets = {{"Hoja1", kOneCell}};
  // The fixture writes a workbook part of its own accord, so the way to have none is to filter it
  // out of the finished entries and zip the rest by hand.
  std::vector<FixtureEntry> withoutWorkbook;
  for (FixtureEntry& entry : noWorkbook.entries()) {
    if (entry.name != "xl/workbook.xml") withoutWorkbook.push_back(entry);
  }
  XlsxFixture wordDocument;
  wordDocument.sheets = {{"Hoja1", kOneCell}};
  // A part set by name takes the place of the one the fixture would generate. Here the declared
  // main type is that of a word-processing document, and the message asks for the spreadsheet type
  // although the package still holds a workbook part.
  wordDocument.parts["[Content_Types].xml"] =
      "<Types><Override ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
      "</Types>";
  XlsxFixture doctype;
  doctype.sheets = {{"Hoja1", kOneCell}};
  doctype.parts["xl/workbook.xml"] = "<?xml version=\"1.0\"?><!DOCTYPE workbook><workbook/>";
  XlsxFixture chartOnly;
  // The workbook lists one sheet, and its relationship leads to a chart sheet that the package
  // does not even contain. The message still says that it is no worksheet, so the kind of sheet is
  // decided before the part is looked for.
  chartOnly.parts["xl/workbook.xml"] =
      "<workbook xmlns:r=\"" + std::string(fixture::kRelNs) +
      "\"><sheets><sheet name=\"Graf\" r:id=\"rId1\"/></sheets></workbook>";
  chartOnly.parts["xl/_rels/workbook.xml.rels"] = fixture::relationshipsXml({{"rId1", "chartsheets/sheet1.xml"}}, "chartsheet");
  XlsxFixture tooLarge;
  tooLarge.sheets = {{"Enorme", kOneCell}};
  std::vector<FixtureEntry> tooLargeEntries = tooLarge.entries();
  for (FixtureEntry& entry : tooLargeEntries) {
    // 268,435,457 is 256 × 1024 × 1024 + 1, one byte past the cap. The stored bytes stay small:
    // the declared size alone keeps the part out.
    if (entry.name == "xl/worksheets/sheet1.xml") entry.declaredSize = 268'435'457u;  // over the 256 MiB of a part
  }

  XlsxFixture repeated;
  repeated.sheets = {{"Hoja1", kOneCell}};
  std::vector<FixtureEntry> repeatedEntries = repeated.entries();
  // The second name differs from the generated one in the case of one letter. Part names are
  // compared without regard to case, so the two name one part, and as their contents differ (1 and
  // 2) the package is refused instead of one being picked.
  repeatedEntries.emplace_back("xl/Worksheets/sheet1.xml", sheetDataXml("<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>"));

  // The only sheet dropped: the failure says why.
  XlsxFixture doctypeSheet;
  doctypeSheet.sheets = {{"Hoja1", "<?xml version=\"1.0\"?><!DOCTYPE worksheet><worksheet><sheetData/></worksheet>"}};
  XlsxFixture oneSheet;
  oneSheet.sheets = {{"Hoja1", kOneCell}};
  // Each call takes the same good book and spoils one part of it, so the messages of the four
  // damaged cases differ by the part alone: the workbook and the content types end the import at
  // once, while the sheet and the relationships cost it its one sheet.
  const auto damaged = [&](const std::string& part) { return oneSheet.zipWithDamagedPart(part); };
  XlsxFixture overlapping;
  // Three sheets are needed for the case further down in which the later ones point at the bytes
  // of the first. The first entry then agrees with its local header, and the message names the
  // second, whose header bears another name.
  overlapping.sheets = {{"Hoja1", kOneCell}, {"Hoja2", kOneCell}, {"Hoja3", kOneCell}};

  const std::string notXlsx = "El archivo no es un libro de Excel (.xlsx): ";
  // When no sheet is left, the failure is this text followed by the warning that dropped the
  // sheet. A change to the wording of such a warning therefore changes the failure too.
  const std::string noSheet = "El libro no contiene ninguna hoja de cálculo utilizable: ";
  const struct {
    const char* name;
    std::string zip;
    std::string message;
  } cases[] = {
      {"word-processing package", wordDocument.zip(), notXlsx + "falta [Content_Types].xml de hoja de cálculo"},
      {"no workbook part", buildZip(withoutWorkbook), notXlsx + "falta xl/workbook.xml"},
      {"workbook part with a DOCTYPE", doctype.zip(), "xl/workbook.xml no es XML válido"},
      {"damaged workbook part", damaged("xl/workbook.xml"),
       "El archivo .xlsx está dañado: la parte xl/workbook.xml no se puede leer"},
      {"damaged content types", damaged("[Content_Types].xml"),
       "El archivo .xlsx está dañado: la parte [Content_Types].xml no se puede leer"},
      {"only a chart sheet", chartOnly.zip(),
       noSheet + "Hoja \"Graf\" descartada (no es una hoja de cálculo, p.ej. hoja de gráfico)"},
      {"only a sheet with a DOCTYPE", doctypeSheet.zip(),
       noSheet + "Hoja \"Hoja1\": parte xl/worksheets/sheet1.xml con DOCTYPE (posible XXE), descartada"},
      {"only a damaged sheet", damaged("xl/worksheets/sheet1.xml"),
       noSheet + "Hoja \"Hoja1\": parte xl/worksheets/sheet1.xml ilegible, descartada"},
      {"damaged workbook relationships", damaged("xl/_rels/workbook.xml.rels"),
       noSheet + "Hoja \"Hoja1\" descartada: las relaciones del libro no se pudieron leer"},
      {"a part named twice", buildZip(repeatedEntries),
       "El archivo .xlsx es ambiguo: la parte xl/Worksheets/sheet1.xml aparece dos veces"},
      {"sheets pointing at another sheet's bytes", overlapping.zipWithSheetsAtTheFirst(),
       "El archivo .xlsx no es un ZIP válido: la parte xl/worksheets/sheet2.xml lleva otro nombre en su cabecera local"},
      {"only a sheet too large to inflate", buildZip(tooLargeEntries),
       noSheet + "La hoja \"Enorme\" es demasiado grande para abrirla: su parte xl/worksheets/sheet1.xml se descomprime "
                 "en más de lo que se lee de un .xlsx (256 MiB por parte, 1 GiB en total y no más de 1000 veces el "
                 "tamaño del archivo)"},
  };
  // All of these packages open as ZIP files, or the helper's "not a zip" would be the message.
  // Even the case whose message speaks of an invalid ZIP is found while the reader works on an
  // opened package.
  for (const auto& c : cases) {
    const auto result = importZip(c.zip);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.message(), c.message) << c.name;
  }
}

// importXlsx adds the file layer to the reader: it tells a missing file, named by its last path
// component without the directory, from a file that is there but is no ZIP.
TEST(XlsxImport, FileLevelFailures) {
  fixture::TempDir dir;
  const auto missing = importXlsx(dir / "nada.xlsx", {});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.message(), "Archivo no encontrado: nada.xlsx");
  // An empty file and one that starts with the four signature bytes of a ZIP entry but holds
  // nothing usable after them give the same message: the signature alone does not count as a ZIP.
  for (const std::string& bytes : {std::string(), std::string("PK\x03\x04 not really a zip")}) {
    fixture::writeBytes(dir / "x.xlsx", bytes);
    const auto result = importXlsx(dir / "x.xlsx", {});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.message(), "El archivo no es un ZIP válido (.xlsx)");
  }
}

// With default options the workbook is named after the file, extension included. A name given in
// the options stays as it is, so the caller's choice is not overwritten by the file's.
TEST(XlsxImport, TheDefaultWorkbookNameBecomesTheFileName) {
  fixture::TempDir dir;
  XlsxFixture book;
  book.sheets = {{"Hoja1", kOneCell}};
  fixture::writeBytes(dir / "ventas.xlsx", book.zip());
  auto named = importXlsx(dir / "ventas.xlsx", {});
  ASSERT_TRUE(named.ok()) << named.message();
  EXPECT_EQ(named.value().workbook.name, "ventas.xlsx");
  auto kept = importXlsx(dir / "ventas.xlsx", XlsxImportOptions{0, "Mío"});
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(kept.value().workbook.name, "Mío");
}

// Six sheet elements: a worksheet, a chart sheet, one without a name, one with a DOCTYPE, one reached
// through a backslashed relative target, one whose part is missing.
XlsxFixture sixSheets() {
  XlsxFixture book;
  // A1 belongs to shared formula group 9, for which no cell gives the text, so its value 5 is what
  // remains. B1 is an array formula over a single cell. Both raise a warning about cells, and
  // those come before the warnings about the later sheets.
  const std::string sheet1 = sheetDataXml(
      "<row r=\"1\"><c r=\"A1\"><f t=\"shared\" si=\"9\"/><v>5</v></c>"
      "<c r=\"B1\"><f t=\"array\" ref=\"B1\">A1*2</f><v>10</v></c></row>");
  // activeTab and localSheetId count the sheet elements of the file, from 0, including those that
  // are dropped. So localSheetId 2 is the sheet without a name, which ends up second in the model,
  // and 4 is Raiz, which ends up third. activeTab 1 and the name EnGrafico both point at the chart
  // sheet, which is not imported.
  book.parts["xl/workbook.xml"] =
      std::string(fixture::kXmlHead) + "<workbook xmlns=\"" + std::string(fixture::kMainNs) + "\" xmlns:r=\"" +
      std::string(fixture::kRelNs) +
      "\"><bookViews><workbookView activeTab=\"1\"/></bookViews><sheets>"
      "<sheet name=\"Hoja1\" sheetId=\"1\" r:id=\"rId1\"/>"
      "<sheet name=\"Graf\" sheetId=\"2\" r:id=\"rId2\"/>"
      "<sheet sheetId=\"3\" r:id=\"rId3\" state=\"hidden\"/>"
      "<sheet name=\"Mala\" sheetId=\"4\" r:id=\"rId4\"/>"
      "<sheet name=\"Raiz\" sheetId=\"5\" r:id=\"rId5\" state=\"veryHidden\"/>"
      "<sheet name=\"Falta\" sheetId=\"6\" r:id=\"rId6\"/></sheets><definedNames>"
      "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">Hoja1!$A$1:$D$20</definedName>"
      "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"2\">'Mi hoja'!$1:$2</definedName>"
      "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\">Hoja1!$A$1:$B$2</definedName>"
      "<definedName name=\"Tasa\">=Hoja1!$B$1</definedName>"
      "<definedName name=\"EnGrafico\" localSheetId=\"1\">Hoja1!$A$1</definedName>"
      "<definedName name=\"EnRaiz\" localSheetId=\"4\">SUM(Hoja1!$A$1:$A$3)</definedName>"
      "</definedNames></workbook>";
  // The relationship types are mere letters here, and the worksheets still load. The targets come
  // in the forms peers write: relative to the workbook part, absolute from the package root, and
  // with backslashes. The fifth climbs out of xl, so it means worksheets/sheet1.xml and not
  // xl/worksheets/sheet1.xml; the sixth leads nowhere.
  book.parts["xl/_rels/workbook.xml.rels"] =
      std::string(fixture::kXmlHead) +
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"w\" Target=\"worksheets/sheet1.xml\"/>"
      "<Relationship Id=\"rId2\" Type=\"c\" Target=\"chartsheets/sheet1.xml\"/>"
      "<Relationship Id=\"rId3\" Type=\"w\" Target=\"/xl/worksheets/sheet2.xml\"/>"
      "<Relationship Id=\"rId4\" Type=\"w\" Target=\"worksheets/sheet3.xml\"/>"
      "<Relationship Id=\"rId5\" Type=\"w\" Target=\"..\\worksheets\\sheet1.xml\"/>"
      "<Relationship Id=\"rId6\" Type=\"w\" Target=\"worksheets/sheet9.xml\"/></Relationships>";
  book.parts["xl/worksheets/sheet1.xml"] = sheet1;
  book.parts["xl/worksheets/sheet2.xml"] = sheetDataXml("<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>");
  // The DOCTYPE declares an entity, though nothing uses it. The declaration is enough to have the
  // part dropped.
  book.parts["xl/worksheets/sheet3.xml"] =
      "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY e \"x\">]><worksheet><sheetData/></worksheet>";
  // Same file name as the first sheet's part but outside xl. Its value 3, against 5 in the other,
  // shows in the test which of the two the backslashed target reached.
  book.parts["worksheets/sheet1.xml"] = sheetDataXml("<row r=\"1\"><c r=\"A1\"><v>3</v></c></row>");
  book.parts["xl/chartsheets/sheet1.xml"] = "<chartsheet/>";
  // No relationship leads to the drawings, the VML part or the macros. They are here to show that
  // such parts give neither a warning nor an entry among what was left out.
  book.parts["xl/drawings/drawing1.xml"] = "<wsDr/>";
  book.parts["xl/drawings/drawing2.xml"] = "<wsDr/>";
  book.parts["xl/drawings/vmlDrawing1.vml"] = "<xml/>";
  book.parts["xl/vbaProject.bin"] = "binary";
  return book;
}

TEST(XlsxImport, SheetsNamesAndWarningsOfAMixedWorkbook) {
  auto result = importZip(sixSheets().zip());
  ASSERT_TRUE(result.ok()) << result.message();
  const model::Workbook& workbook = result.value().workbook;
  ASSERT_EQ(workbook.sheetCount(), 3u);
  // Ids are handed out in the order of the imported sheets, not taken from sheetId: the third
  // element is "s2". Without a name it is called after its place in the file, Hoja3, and not after
  // its place in the model. The value in A1 tells which part was read.
  const struct {
    const char* id;
    const char* name;
    model::SheetState state;
    double a1;
  } sheets[] = {{"s1", "Hoja1", model::SheetState::Visible, 5},
                {"s2", "Hoja3", model::SheetState::Hidden, 2},
                {"s3", "Raiz", model::SheetState::VeryHidden, 3}};
  for (std::size_t i = 0; i < 3; ++i) {
    const model::Sheet& sheet = *workbook.sheetAt(i);
    EXPECT_EQ(sheet.id, sheets[i].id);
    EXPECT_EQ(sheet.name, sheets[i].name);
    EXPECT_EQ(sheet.state, sheets[i].state) << sheet.name;
    EXPECT_EQ(std::get<double>(sheet.valueAt(1, 1)), sheets[i].a1) << sheet.name;
  }
  // The file's active tab is the chart sheet at index 1. With that dropped, the next imported
  // sheet takes over, the hidden one with the id "s2".
  EXPECT_EQ(workbook.activeSheetId, "s2");
  // The order is that in which the sheets are met: first the two warnings from the cells of Hoja1,
  // then one for each dropped sheet. The sheet with the DOCTYPE gives two, one for the part and
  // one for the sheet, because the loss is told at both levels.
  EXPECT_EQ(result.value().warnings,
            (Strings{"Fórmula compartida sin maestro: celda importada solo con su valor",
                     std::string(kArrayFormulasKeptWarning),
                     "Hoja \"Graf\" descartada (no es una hoja de cálculo, p.ej. hoja de gráfico)",
                     "Parte xl/worksheets/sheet3.xml con DOCTYPE (posible XXE): descartada",
                     "Hoja \"Mala\": XML inválido, descartada",
                     "Hoja \"Falta\": parte xl/worksheets/sheet9.xml no encontrada en el ZIP"}));

  // The drawings and the macros no relationship reaches are nothing a reader sees; the shared formula
  // without its master keeps only its value.
  EXPECT_EQ(result.value().leftOut,
            (std::vector<LeftOut>{LeftOut::inSheet(LeftOut::Kind::SharedFormulas, "Hoja1"), LeftOut::sheet("Graf"),
                                  LeftOut::sheet("Mala"), LeftOut::sheet("Falta")}));

  // The print area loses its sheet name and dollar signs because it lies on its own sheet. Print
  // titles keep the form "$1:$2", and they are taken even though the name refers to 'Mi hoja',
  // which is not what the sheet is called.
  EXPECT_EQ(workbook.sheetAt(0)->pageSetup["printArea"].asString(""), "A1:D20");
  EXPECT_EQ(workbook.sheetAt(0)->pageSetup["titleRows"].kind(), core::Json::Kind::Null);
  EXPECT_EQ(workbook.sheetAt(1)->pageSetup["titleRows"].asString(""), "$1:$2");
  // The file sets no paper size: a page setup created for the print titles is filled with the
  // defaults, A4 among them.
  EXPECT_EQ(workbook.sheetAt(1)->pageSetup["paperSize"].asString(""), "A4");
  // The leading equals sign written in the file is gone. EnGrafico is absent, not moved to the
  // workbook's scope: its sheet was not imported, and a name local to one sheet would mean
  // something else if the whole workbook saw it.
  EXPECT_EQ(workbook.definedNames.dump(-1), R"({"Tasa":"Hoja1!$B$1"})");
  // A filter's list range on a sheet without an autofilter is an advanced filter's: it stays.
  EXPECT_EQ(workbook.sheetAt(0)->definedNames.dump(-1), R"({"_xlnm._FilterDatabase":"Hoja1!$A$1:$B$2"})");
  EXPECT_EQ(workbook.sheetAt(2)->definedNames.dump(-1), R"j({"EnRaiz":"SUMA(Hoja1!$A$1:$A$3)"})j");
}

// A worksheet part that several sheets name is read once, for the first of them: the others are left
// out, named with the sheet that has the part, before anything of the part is inflated again.
TEST(XlsxImport, APartNamedByManySheetsIsReadOnce) {
  XlsxFixture book;
  book.sheets = {{"Uno", sheetDataXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")},
                 {"Dos", sheetDataXml("<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>")},
                 {"Tres", sheetDataXml("<row r=\"1\"><c r=\"A1\"><v>3</v></c></row>")},
                 {"Cuatro", sheetDataXml("")}};
  // Replaces the generated relationships so that three sheets lead to one part, by a relative
  // target, by an absolute one in other capitals and by a path that leaves xl and comes back. The
  // parts sheet2.xml and sheet4.xml stay in the package, but no sheet uses them.
  book.parts["xl/_rels/workbook.xml.rels"] = fixture::relationshipsXml({{"rId1", "worksheets/sheet1.xml"},
                                                                        {"rId2", "/xl/worksheets/SHEET1.xml"},
                                                                        {"rId3", "worksheets/sheet3.xml"},
                                                                        {"rId4", "../xl/worksheets/sheet1.xml"}});
  const auto result = importZip(book.zip());
  ASSERT_TRUE(result.ok()) << result.message();
  const model::Workbook& workbook = result.value().workbook;
  ASSERT_EQ(workbook.sheetCount(), 2u);
  EXPECT_EQ(workbook.sheetAt(0)->name, "Uno");
  // The value 1 shows that Uno got the shared part. Tres, with a part of its own, is not touched
  // by the sheets dropped around it.
  EXPECT_EQ(workbook.sheetAt(0)->valueAt(1, 1), model::CellValue(1.0));
  EXPECT_EQ(workbook.sheetAt(1)->name, "Tres");
  // Each warning gives the part's path as that sheet's relationship resolved to it, so SHEET1.xml
  // keeps its capitals, although the comparison with the part already taken ignores them.
  EXPECT_EQ(result.value().warnings,
            (Strings{"Hoja \"Dos\": su parte xl/worksheets/SHEET1.xml es la de la hoja \"Uno\"; descartada",
                     "Hoja \"Cuatro\": su parte xl/worksheets/sheet1.xml es la de la hoja \"Uno\"; descartada"}));
  EXPECT_EQ(result.value().leftOut, (std::vector<LeftOut>{LeftOut::sheet("Dos"), LeftOut::sheet("Cuatro")}));
}

TEST(XlsxImport, ActiveSheetFallsBackToTheLastImportedSheet) {
  XlsxFixture book;
  book.sheets = {{"Uno", kOneCell}, {"Dos", kOneCell}};
  // The relationship for the chart sheet that is added to the workbook text below. The fixture
  // itself lists the two worksheets, so the third element, with index 2, has to be put in by hand.
  book.workbookRels = {{"rId3", "chartsheet", "chartsheets/sheet1.xml"}};
  book.workbookHead = "<bookViews><workbookView activeTab=\"2\"/></bookViews>";
  std::string workbook;
  for (const FixtureEntry& entry : book.entries()) {
    if (entry.name == "xl/workbook.xml") workbook = entry.content;
  }
  // This relies on the generated workbook holding "</sheets>" as literal text: if the fixture
  // wrote it otherwise, find would return npos and insert would throw.
  workbook.insert(workbook.find("</sheets>"), "<sheet name=\"Graf\" sheetId=\"3\" r:id=\"rId3\"/>");
  book.parts["xl/workbook.xml"] = workbook;
  auto result = importZip(book.zip());
  ASSERT_TRUE(result.ok()) << result.message();
  // Index 2 is the dropped chart sheet and no imported sheet follows it, so the last one before it
  // becomes active.
  EXPECT_EQ(result.value().workbook.activeSheetId, "s2");

  book.workbookHead = "<bookViews><workbookView activeTab=\"-4\"/></bookViews>";
  // The part set above would otherwise still take the place of the generated one, and the new
  // workbookHead would have no effect. Erasing it also takes the chart sheet out of the book
  // again.
  book.parts.erase("xl/workbook.xml");
  auto first = importZip(book.zip());
  ASSERT_TRUE(first.ok());
  // A negative index means no sheet; the first one becomes active.
  EXPECT_EQ(first.value().workbook.activeSheetId, "s1");
}

TEST(XlsxImport, Date1904IsOnlyTheExactFlag) {
  // Style 1 uses number format 14, a built-in date format, so A1 is a date under either system,
  // and the flag decides its serial alone.
  const std::string styles =
      "<styleSheet xmlns=\"" + std::string(fixture::kMainNs) +
      "\"><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>";
  // The stored serial is 0, so the expected number is the shift itself: 1462 days where the flag
  // holds, 0 where it does not. "True" with a capital does not count, although "true" does.
  for (const auto& [flag, expected] : std::vector<std::pair<std::string, double>>{
           {"1", 1462}, {"true", 1462}, {"True", 0}, {"0", 0}}) {
    XlsxFixture book;
    book.sheets = {{"Hoja1", sheetDataXml("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c></row>")}};
    book.workbookHead = "<workbookPr date1904=\"" + flag + "\"/>";
    book.parts["xl/styles.xml"] = styles;
    auto result = importZip(book.zip());
    ASSERT_TRUE(result.ok()) << result.message();
    const model::Cell* cell = result.value().workbook.sheetAt(0)->findCell(1, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->type, model::CellType::Date) << flag;
    EXPECT_EQ(std::get<double>(cell->value), expected) << flag;
  }
}

// Locale date formats end in a text section ";@"; in a 1904 workbook such a cell must still move by
// the 1462 days between the systems (value 1 is 1904-01-02, as the cached text of peers shows).
TEST(XlsxImport, Date1904WithATextSection) {
  XlsxFixture book;
  book.sheets = {{"Hoja1", sheetDataXml("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c></row>")}};
  book.workbookHead = "<workbookPr date1904=\"1\"/>";
  book.parts["xl/styles.xml"] = "<styleSheet xmlns=\"" + std::string(fixture::kMainNs) +
                                "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd;@\"/>"
                                "</numFmts><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs>"
                                "</styleSheet>";
  auto result = importZip(book.zip());
  ASSERT_TRUE(result.ok()) << result.message();
  const model::Sheet& sheet = *result.value().workbook.sheetAt(0);
  const model::Cell* cell = sheet.findCell(1, 1);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->type, model::CellType::Date);
  const double serial = std::get<double>(cell->value);
  // The stored 1 plus 1462. Were the format with its text section not seen as a date format, the
  // cell would stay at 1 and read as a day in 1900.
  EXPECT_EQ(serial, 1463);
  // The format code is taken from the imported style of the cell, not written out again here, so
  // the displayed text checks the serial and the format together.
  const std::string code = sheet.styles.at(static_cast<std::size_t>(cell->styleIndex))["numFmt"].asString("");
  EXPECT_EQ(model::numfmt::formatNumber(serial, code, model::numfmt::defaultLocale()).text, "1904-01-02");
}

// Only days move between the date systems: times of day and durations keep their fractions, so 30
// hours as [h]:mm still read 30:00 and 18:30 times 24 is 18,5 (as LibreOffice and gnumeric show the
// file). A date validation's bounds are days too. The workbook says once that it used 1904.
TEST(XlsxImport, Date1904MovesOnlyDays) {
  XlsxFixture book;
  // The style numbers select, in order, a date, a date with time, elapsed hours, a time of day,
  // minutes with seconds, and a month with year. G1 is computed from D1: had D1 moved by 1462
  // days, a recalculation would no longer give the 18.5 that the file holds.
  const std::string rows =
      "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c><c r=\"B1\" s=\"2\"><v>1.5</v></c>"
      "<c r=\"C1\" s=\"3\"><v>1.25</v></c><c r=\"D1\" s=\"4\"><v>0.77083333333333337</v></c>"
      "<c r=\"E1\" s=\"5\"><v>0.0125</v></c><c r=\"F1\" s=\"6\"><v>3</v></c>"
      "<c r=\"G1\"><f>D1*24</f><v>18.5</v></c></row>";
  const std::string validation =
      "<dataValidations count=\"1\"><dataValidation type=\"date\" operator=\"greaterThan\" sqref=\"A2\">"
      "<formula1>0</formula1></dataValidation></dataValidations>";
  // The second sheet repeats the date cells, so that the expected single warning proves it is
  // raised once for the workbook and not once per sheet.
  book.sheets = {{"Hoja1", worksheetXml("<sheetData>" + rows + "</sheetData>" + validation)},
                 {"Hoja2", sheetDataXml(rows)}};
  book.workbookHead = "<workbookPr date1904=\"1\"/>";
  book.parts["xl/styles.xml"] =
      "<styleSheet xmlns=\"" + std::string(fixture::kMainNs) + "\"><numFmts count=\"2\">"
      "<numFmt numFmtId=\"164\" formatCode=\"[h]:mm\"/><numFmt numFmtId=\"165\" formatCode=\"mmm yyyy\"/></numFmts>"
      "<cellXfs count=\"7\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"22\"/><xf numFmtId=\"164\"/>"
      "<xf numFmtId=\"20\"/><xf numFmtId=\"45\"/><xf numFmtId=\"165\"/></cellXfs></styleSheet>";
  auto result = importZip(book.zip());
  ASSERT_TRUE(result.ok()) << result.message();
  EXPECT_EQ(result.value().warnings,
            Strings{"El libro usa el sistema de fechas de 1904: las fechas con formato de fecha se pasan al de 1900, y "
                    "una fecha guardada sin ese formato queda 1462 días (4 años) antes"});
  const model::Sheet& sheet = *result.value().workbook.sheetAt(0);
  // Formats with a day move by 1462: 0 becomes 1462, 1.5 becomes 1463.5 and 3 becomes 1465. The
  // others keep their number: 1.25 days are 30 hours, and 0.0125 days are 0.0125 × 1440 = 18
  // minutes, shown as 18:00 by the format with minutes and seconds.
  const struct {
    std::int32_t col;
    double serial;
    const char* shown;
  } cells[] = {
      {1, 1462, "01/01/1904"},  {2, 1463.5, "02/01/1904 12:00"}, {3, 1.25, "30:00"},
      {4, 0.77083333333333337, "18:30"}, {5, 0.0125, "18:00"},  {6, 1465, "ene 1904"},
  };
  for (const auto& c : cells) {
    const model::Cell* cell = sheet.findCell(1, c.col);
    ASSERT_NE(cell, nullptr) << c.col;
    // Times and durations are date cells too, so the cell type alone cannot decide whether a value
    // moves; its format has to.
    EXPECT_EQ(cell->type, model::CellType::Date) << c.col;
    EXPECT_EQ(std::get<double>(cell->value), c.serial) << c.col;
    const std::string code = sheet.styles.at(static_cast<std::size_t>(cell->styleIndex))["numFmt"].asString("");
    EXPECT_EQ(model::numfmt::formatNumber(c.serial, code, model::numfmt::defaultLocale()).text, c.shown) << code;
  }
  // The bound 0 stands for the first day of the 1904 system, and moving it keeps the rule in step
  // with the cells it checks.
  EXPECT_EQ(sheet.dataValidations.at(0)["rule"]["v1"].asNumber(0), 1462);
}

// The links to other workbooks are not kept: a cell whose formula refers to one keeps the value the file
// computed, without the formula, and a name that refers to one is left out, each counted in a warning.
TEST(XlsxImport, ReferencesToOtherWorkbooksBecomeTheirValues) {
  XlsxFixture book;
  // Five cells refer to another workbook: A1, B1, the shared formula in C1, its follower C2, which
  // has no text of its own, and D1, which has no stored value. E1 refers to its own sheet and
  // serves as the contrast.
  book.sheets = {{"Hoja1", sheetDataXml(
      "<row r=\"1\"><c r=\"A1\"><f>[1]Hoja1!A1*2</f><v>10</v></c>"
      "<c r=\"B1\" t=\"str\"><f>'[1]Mi hoja'!B2&amp;\"x\"</f><v>ax</v></c>"
      "<c r=\"C1\"><f t=\"shared\" si=\"0\" ref=\"C1:C2\">[2]Otra!A1+1</f><v>2</v></c>"
      "<c r=\"D1\"><f>SUM([1]Hoja1!A1:A3)</f></c><c r=\"E1\"><f>A1*2</f><v>20</v></c></row>"
      "<row r=\"2\"><c r=\"C2\"><f t=\"shared\" si=\"0\"/><v>3</v></c></row>")}};
  book.workbookExtra = "<definedNames><definedName name=\"Fuera\">[1]Hoja1!$A$1</definedName>"
                       "<definedName name=\"Dentro\">Hoja1!$A$1</definedName></definedNames>";
  book.parts["xl/externalLinks/externalLink1.xml"] = "<externalLink/>";
  book.workbookRels = {{"rId9", "externalLink", "externalLinks/externalLink1.xml"}};
  auto result = importZip(book.zip());
  ASSERT_TRUE(result.ok()) << result.message();
  // The count of 5 includes D1, although no value remains there to keep, and C2, whose reference
  // is known through the shared formula of C1. The example in brackets is the first reference met,
  // from A1.
  EXPECT_EQ(result.value().warnings,
            (Strings{"Vínculos externos descartados",
                     "Nombres definidos con referencias a otros libros descartados: 1",
                     "Referencias a otros libros ([1]Hoja1!A1) no soportadas: 5 celdas conservan el último valor "
                     "calculado en el archivo, sin su fórmula"}));
  using Kind = LeftOut::Kind;
  EXPECT_EQ(result.value().leftOut,
            (std::vector<LeftOut>{LeftOut::inPart(Kind::ExternalLinks, "xl/externalLinks/externalLink1.xml"),
                                  LeftOut::inSheet(Kind::ExternalLinks, {})}));
  const model::Workbook& workbook = result.value().workbook;
  const model::Sheet& sheet = *workbook.sheetAt(0);
  // The cells keep the type the file stored: numbers stay numbers, and the text result of B1 stays
  // a text. C2 keeps its own value 3, not that of the cell whose formula it shared.
  const struct {
    std::int32_t row;
    std::int32_t col;
    model::CellValue value;
  } values[] = {{1, 1, 10.0}, {1, 2, std::string("ax")}, {1, 3, 2.0}, {2, 3, 3.0}};
  for (const auto& v : values) {
    const model::Cell* cell = sheet.findCell(v.row, v.col);
    ASSERT_NE(cell, nullptr) << v.row << "," << v.col;
    EXPECT_FALSE(cell->formula) << v.row << "," << v.col;
    EXPECT_EQ(cell->value, v.value) << v.row << "," << v.col;
  }
  EXPECT_EQ(sheet.findCell(1, 4), nullptr);  // no value to keep
  // Dropping the external formulas does not reach a formula that depends on such a cell: E1 still
  // reads A1, which now holds a plain 10.
  EXPECT_EQ(sheet.findCell(1, 5)->formula, "=A1*2");
  // The name that stayed within the workbook is kept, while Fuera, the one counted in the warning,
  // is gone.
  EXPECT_EQ(workbook.definedNames.dump(-1), R"j({"Dentro":"Hoja1!$A$1"})j");
}

// What the model cannot hold is named once, and what it can is kept: texts of several formats, the
// workbook's default font, number formats of rules, validations that only show a message, rows a sheet
// hides by not listing them, and tables renamed to be valid and unique. A table without a style name
// stays without one, its cells as they were; a colour scale's middle point keeps being a percentile.
TEST(XlsxImport, DropsAreKeptOrNamed) {
  XlsxFixture book;
  const std::string table = "<tableParts count=\"2\"><tablePart r:id=\"rId1\"/><tablePart r:id=\"rId2\"/></tableParts>";
  // One sheet gathers features that lose something or nearly do. zeroHeight hides rows that are
  // not listed, here 3 and 4; row 5 is listed and hidden by itself; rows 1, 2 and 6 are listed and
  // visible. The validation on B1 has no type, so a prompt is all it does.
  book.sheets = {{"Hoja1", worksheetXml(
      "<sheetFormatPr defaultRowHeight=\"15\" zeroHeight=\"1\"/><sheetData>"
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>1</v></c></row>"
      "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row><row r=\"5\" hidden=\"1\"/><row r=\"6\"><c r=\"A6\"><v>6</v></c></row>"
      "</sheetData><conditionalFormatting sqref=\"A1:A6\"><cfRule type=\"cellIs\" operator=\"greaterThan\" "
      "dxfId=\"0\" priority=\"1\"><formula>1</formula></cfRule><cfRule type=\"colorScale\" priority=\"2\"><colorScale>"
      "<cfvo type=\"min\"/><cfvo type=\"percentile\" val=\"50\"/><cfvo type=\"max\"/><color rgb=\"FFF8696B\"/>"
      "<color rgb=\"FFFFEB84\"/><color rgb=\"FF63BE7B\"/></colorScale></cfRule></conditionalFormatting>"
      "<dataValidations count=\"1\"><dataValidation sqref=\"B1\" showInputMessage=\"1\" promptTitle=\"Aviso\" "
      "prompt=\"Solo enteros\"/></dataValidations>" + table)},
                 {"Hoja2", sheetDataXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")}};
  // One shared string of two runs, the first bold. Its texts are joined in order, and the bold is
  // what the first warning is about.
  book.parts["xl/sharedStrings.xml"] =
      "<sst xmlns=\"" + std::string(fixture::kMainNs) + "\"><si><r><rPr><b/></rPr><t>Hola</t></r><r><t> mundo</t></r>"
      "</si></sst>";
  book.parts["xl/styles.xml"] =
      "<styleSheet xmlns=\"" + std::string(fixture::kMainNs) + "\"><fonts count=\"1\"><font><sz val=\"10.5\"/>"
      "<name val=\"Calibri\"/></font></fonts><cellXfs count=\"1\"><xf/></cellXfs><dxfs count=\"1\"><dxf><numFmt "
      "numFmtId=\"164\" formatCode=\"0.0%\"/><fill><patternFill><bgColor rgb=\"FFFFC7CE\"/></patternFill></fill></dxf>"
      "</dxfs></styleSheet>";
  book.parts["xl/worksheets/_rels/sheet1.xml.rels"] =
      fixture::relationshipsXml({{"rId1", "../tables/table1.xml"}, {"rId2", "../tables/table2.xml"}}, "table");
  // Builds a table part from a name, a range and an optional style element, so that the two tables
  // differ in just what the test needs: the first has an invalid name and no style, the second a
  // valid name and a style.
  const auto tablePart = [](std::string_view name, std::string_view ref, std::string_view style) {
    return "<table xmlns=\"" + std::string(fixture::kMainNs) + "\" id=\"1\" name=\"" + std::string(name) +
           "\" displayName=\"" + std::string(name) + "\" ref=\"" + std::string(ref) +
           "\"><tableColumns count=\"1\"><tableColumn id=\"1\" name=\"N\"/></tableColumns>" + std::string(style) +
           "</table>";
  };
  // "1x" starts with a digit and is no valid table name, so the table is given the name Tabla1.
  // The next table already bears that name and has to move on to Tabla1_2: one repair causes the
  // second, and both are named in the warnings.
  book.parts["xl/tables/table1.xml"] = tablePart("1x", "A1:A2", "");
  book.parts["xl/tables/table2.xml"] = tablePart("Tabla1", "C1:C2", "<tableStyleInfo name=\"TableStyleMedium4\"/>");
  // An entry for the directory itself, as some ZIP writers add. It must not be taken for a drawing
  // that was left out.
  book.parts["xl/drawings/"] = "";
  auto result = importZip(book.zip());
  ASSERT_TRUE(result.ok()) << result.message();
  EXPECT_EQ(result.value().warnings,
            (Strings{"Textos con varios formatos en una celda (texto enriquecido) importados sin sus formatos",
                     "La fuente predeterminada del libro (Calibri 10,5) no se conserva: al guardar se usa Aptos 11 "
                     "(cada celda conserva la suya)",
                     "La hoja \"Hoja1\" oculta por defecto las filas que no describe: las de la fila 7 en adelante "
                     "se muestran",
                     "Formatos de número de reglas de formato condicional descartados",
                     "Validaciones de datos que solo muestran un mensaje de entrada descartadas",
                     "Tabla \"1x\" renombrada a \"Tabla1\": su nombre no es válido",
                     "Tabla \"Tabla1\" renombrada a \"Tabla1_2\": el nombre ya lo lleva otra tabla"}));
  // Of all that, only the validation is content the saved file would lack.
  EXPECT_EQ(result.value().leftOut,
            (std::vector<LeftOut>{LeftOut::inSheet(LeftOut::Kind::Validations, "Hoja1")}));
  const model::Sheet& sheet = *result.value().workbook.sheetAt(0);
  EXPECT_EQ(std::get<std::string>(sheet.findCell(1, 1)->value), "Hola mundo");
  // Rows 3 and 4 are hidden because the file does not list them, and row 5 by its own attribute.
  // The hiding stops at row 6, the last row described; the rest would have no end, and a warning
  // tells that those rows are shown.
  EXPECT_EQ(sheet.hiddenRows, (std::set<std::int32_t>{3, 4, 5}));
  // The fallback "-" tells a style stored as an empty text from a missing one. Here the empty text
  // is expected: a default style put in its place would change how the table looks.
  EXPECT_EQ(sheet.tables.at(0)["style"].asString("-"), "");
  // A2 lies in the table and B1 outside it. Sharing one style index means that the table laid no
  // formatting over its cells.
  EXPECT_EQ(sheet.findCell(2, 1)->styleIndex, sheet.findCell(1, 2)->styleIndex);  // no table style laid over it
  EXPECT_EQ(sheet.conditionalFormatting.at(1)["scale"].dump(-1),
            R"({"colors":["#F8696B","#FFEB84","#63BE7B"],"midType":"percentile"})");
}

// Phonetic runs (the reading guides of East Asian texts), in shared strings and inline ones, are named
// like formatted runs; the texts keep their characters, and nothing is listed as left out.
TEST(XlsxImport, PhoneticRunsAreNamedAndTheTextKept) {
  const std::string phonetic = "<rPh sb=\"0\" eb=\"2\"><t>\xE3\x81\x8B\xE3\x82\x93\xE3\x81\x98</t></rPh>"
                               "<phoneticPr fontId=\"0\" type=\"noConversion\"/>";
  XlsxFixture book;
  book.sheets = {{"Hoja1", sheetDataXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is>"
                                        "<t>\xE6\xBC\xA2</t>" + phonetic + "</is></c></row>")}};
  book.parts["xl/sharedStrings.xml"] = "<sst xmlns=\"" + std::string(fixture::kMainNs) +
                                       "\"><si><t>\xE6\xBC\xA2\xE5\xAD\x97</t>" + phonetic + "</si></sst>";
  auto result = importZip(book.zip());
  ASSERT_TRUE(result.ok()) << result.message();
  // A1 takes its phonetic run from the shared strings and B1 from its inline text, yet one warning
  // covers both, as it tells of the kind of loss and not of the cells.
  EXPECT_EQ(result.value().warnings, Strings{"Textos con guía fonética (furigana) importados sin ella"});
  EXPECT_TRUE(result.value().leftOut.empty());
  const model::Sheet& sheet = *result.value().workbook.sheetAt(0);
  // The text inside the phonetic run must not be appended: a reader that collected every t element
  // would add the three kana to the two characters.
  EXPECT_EQ(sheet.valueAt(1, 1), model::CellValue(std::string("\xE6\xBC\xA2\xE5\xAD\x97")));
  EXPECT_EQ(sheet.valueAt(1, 2), model::CellValue(std::string("\xE6\xBC\xA2")));

  // A shared item of runs with a phonetic run gives both warnings.
  book.parts["xl/sharedStrings.xml"] = "<sst xmlns=\"" + std::string(fixture::kMainNs) +
                                       "\"><si><r><rPr><i/></rPr><t>a</t></r><r><t>b</t></r>" + phonetic + "</si></sst>";
  // The sheet is replaced as well, so that the one remaining cell points at the new item and no
  // inline text can raise the phonetic warning in its stead.
  book.sheets = {{"Hoja1", sheetDataXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>")}};
  auto both = importZip(book.zip());
  ASSERT_TRUE(both.ok()) << both.message();
  EXPECT_EQ(both.value().warnings,
            (Strings{"Textos con varios formatos en una celda (texto enriquecido) importados sin sus formatos",
                     "Textos con guía fonética (furigana) importados sin ella"}));
  // The runs are joined to "ab", and the phonetic text is left out of a formatted item just as it
  // is out of a plain one.
  EXPECT_EQ(both.value().workbook.sheetAt(0)->valueAt(1, 1), model::CellValue(std::string("ab")));
}

// Every print setting of a worksheet the page setup cannot hold is named in one warning for that sheet:
// it is saved as the file held it, but not printed; the print names it cannot hold are named in
// another, as not kept. What the page setup can hold is kept.
TEST(XlsxImport, PrintSettingsLeftOutAreNamedOncePerSheet) {
  XlsxFixture book;
  // Headings, horizontal centring and the fit to one page in height cannot be held by the page
  // setup; the fit to one page in width, paper size 8 and the break after row 20 can. Otra has no
  // such settings and must give no warning.
  book.sheets = {{"Datos", worksheetXml(
      "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
      "</sheetData><printOptions headings=\"1\" horizontalCentered=\"1\"/><pageSetup paperSize=\"8\" "
      "fitToWidth=\"1\" fitToHeight=\"1\"/><rowBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"20\" max=\"16383\" "
      "man=\"1\"/></rowBreaks>")},
                 {"Otra", kOneCell}};
  // One name holds two references, repeated columns and repeated rows. The rows find a place in
  // the page setup, and the columns are what the second warning names.
  book.workbookExtra = "<definedNames><definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">"
                       "'Datos'!$A:$A,'Datos'!$1:$2</definedName></definedNames>";
  auto result = importZip(book.zip());
  ASSERT_TRUE(result.ok()) << result.message();
  EXPECT_EQ(result.value().warnings,
            (Strings{"Hoja \"Datos\": ajustes de impresión que se conservan al guardar, pero que este programa no "
                     "aplica al imprimir: encabezados de filas y columnas; centrado horizontal; ajuste a 1 página de alto",
                     "Hoja \"Datos\": ajustes de impresión no conservados: columnas repetidas A:A"}));
  const core::Json& setup = result.value().workbook.sheetAt(0)->pageSetup;
  // The file's paper code 8 is A3. Where a default stood in for an unread code it would be A4, so
  // this also shows that the code was understood.
  EXPECT_EQ(setup["paperSize"].asString(""), "A3");
  EXPECT_EQ(setup["titleRows"].asString(""), "$1:$2");
  EXPECT_TRUE(setup["fitToWidth"].asBool(false));
  // The break keeps the number it has in the file, 20, as a plain entry of a list; its extent
  // across the columns and its manual flag are not part of it.
  EXPECT_EQ(setup["rowBreaks"].dump(-1), "[20]");
}

// The namespace of the worksheet extensions that hold the newer rules and validations.
const std::string kX14Ns = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";

// What the model does not hold is named, each kind once, in the order met: rules and validations kept
// in the worksheet's extension list, hyperlinks, a footer the page setup replaces, a table style
// outside the model's list, and formulas with references the language does not evaluate (by cells,
// those without a value from the file: the others keep it).
TEST(XlsxImport, WarningsForWhatIsDropped) {
  XlsxFixture book;
  // B1 and B3 use a table reference and have no stored value, while B2 uses one and holds 10, so
  // it does not count. C1 intersects two ranges by a space. The extension list at the end holds
  // one rule and one validation whose counterparts in the main part of the sheet do not exist.
  book.sheets = {{"Hoja1", worksheetXml(
      "<sheetData><row r=\"1\"><c r=\"A1\"><v>5</v></c><c r=\"B1\"><f>SUM(Tabla1[Importe])</f></c>"
      "<c r=\"C1\"><f>SUM(A1:B2 B2:C3)</f></c></row>"
      "<row r=\"2\"><c r=\"B2\"><f>SUM(Tabla1[Importe])*2</f><v>10</v></c></row>"
      "<row r=\"3\"><c r=\"B3\"><f>SUM(Tabla1[Importe])+1</f></c></row></sheetData>"
      "<hyperlinks><hyperlink ref=\"A1\" r:id=\"rId9\"/></hyperlinks>"
      "<headerFooter><oddFooter>&amp;LConfidencial</oddFooter></headerFooter>"
      "<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>"
      "<extLst><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\" xmlns:x14=\"" + kX14Ns + "\">"
      "<x14:conditionalFormattings><x14:conditionalFormatting><x14:cfRule type=\"iconSet\" priority=\"1\" "
      "id=\"{00000000-0000-0000-0000-000000000001}\"><x14:iconSet iconSet=\"3Stars\"/></x14:cfRule>"
      "</x14:conditionalFormatting></x14:conditionalFormattings></ext>"
      "<ext uri=\"{CCE6A557-97BC-4b89-ADB6-D9C93CAAB3DF}\" xmlns:x14=\"" + kX14Ns + "\"><x14:dataValidations count=\"1\">"
      "<x14:dataValidation type=\"list\"><x14:formula1><xm:f xmlns:xm=\"m\">Otra!$A$1:$A$3</xm:f></x14:formula1>"
      "<xm:sqref xmlns:xm=\"m\">D1</xm:sqref></x14:dataValidation></x14:dataValidations></ext></extLst>")}};
  book.parts["xl/worksheets/_rels/sheet1.xml.rels"] = fixture::relationshipsXml({{"rId1", "../tables/table1.xml"}}, "table");
  // The table that the formulas refer to. Its style name is one the model lacks, which replaces
  // the look but loses no data.
  book.parts["xl/tables/table1.xml"] =
      "<table xmlns=\"" + std::string(fixture::kMainNs) + "\" id=\"1\" name=\"Tabla1\" displayName=\"Tabla1\" "
      "ref=\"A1:A3\"><tableColumns count=\"1\"><tableColumn id=\"1\" name=\"Importe\"/></tableColumns>"
      "<tableStyleInfo name=\"TableStyleLight9\" showRowStripes=\"1\"/></table>";
  auto result = importZip(book.zip());
  ASSERT_TRUE(result.ok()) << result.message();
  // The count of 2 cells is B1 and B3, those that would show an error with nothing to fall back
  // on. Warnings about formulas come after those about the sheet's parts, although the cells stand
  // first in the file.
  EXPECT_EQ(result.value().warnings,
            (Strings{"Hipervínculos de celda descartados",
                     "Reglas de formato condicional de una extensión del archivo (x14) descartadas",
                     "Validaciones de datos de una extensión del archivo (x14) descartadas",
                     "Encabezados o pies de página personalizados: se conservan al guardar, pero este programa "
                     "imprime los predeterminados",
                     "Estilo de tabla \"TableStyleLight9\" no disponible: la tabla usa TableStyleMedium2",
                     "Referencias de tabla (Tabla1[Columna]) no soportadas en las fórmulas de 2 celdas: darán error al "
                     "recalcular",
                     "Intersecciones de rangos (A1:B2 B2:C3) no soportadas en las fórmulas de 1 celda: dará error al "
                     "recalcular"}));
  // The formulas keep their text, the footer and the table's style are looks: the rest is content left out.
  using Kind = LeftOut::Kind;
  EXPECT_EQ(result.value().leftOut,
            (std::vector<LeftOut>{LeftOut::inSheet(Kind::Hyperlinks, "Hoja1"),
                                  LeftOut::inSheet(Kind::ConditionalFormats, "Hoja1"),
                                  LeftOut::inSheet(Kind::Validations, "Hoja1")}));
  // Although the reference is not evaluated, the formula is translated and kept, so that saving
  // the workbook can still write it.
  EXPECT_EQ(result.value().workbook.sheetAt(0)->findCell(1, 2)->formula, "=SUMA(Tabla1[Importe])");
}

// An extension rule that only adds details to a rule read from the sheet (a data bar's colours)
// drops no rule; notes drawn by a VML part named as one peer names it drop no drawing.
TEST(XlsxImport, NothingDroppedGivesNoWarning) {
  XlsxFixture book;
  // The rule in the sheet and the one in the extension list bear the same id, ending in A, which
  // ties them together: the second adds to the first and is no rule of its own. In the test above
  // the extension rule has no such partner, and there it is reported. The header and footer here
  // raise no warning either, unlike the custom footer there.
  book.sheets = {{"Hoja1", worksheetXml(
      "<sheetData><row r=\"1\"><c r=\"A1\"><v>5</v></c></row></sheetData>"
      "<conditionalFormatting sqref=\"A1:A9\"><cfRule type=\"dataBar\" priority=\"1\"><dataBar><cfvo type=\"min\"/>"
      "<cfvo type=\"max\"/><color rgb=\"FF638EC6\"/></dataBar><extLst><ext uri=\"{B025F937-C7B1-47D3-B67F-A62EFF666E3E}\" "
      "xmlns:x14=\"" + kX14Ns + "\"><x14:id>{00000000-0000-0000-0000-00000000000A}</x14:id></ext></extLst></cfRule>"
      "</conditionalFormatting><headerFooter><oddHeader>&amp;C&amp;A</oddHeader><oddFooter>&amp;CPage &amp;P</oddFooter>"
      "</headerFooter><legacyDrawing r:id=\"anysvml\"/>"
      "<extLst><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\" xmlns:x14=\"" + kX14Ns + "\">"
      "<x14:conditionalFormattings><x14:conditionalFormatting><x14:cfRule type=\"dataBar\" "
      "id=\"{00000000-0000-0000-0000-00000000000A}\"><x14:dataBar/></x14:cfRule></x14:conditionalFormatting>"
      "</x14:conditionalFormattings></ext></extLst>")}};
  // Written out by hand because the VML part is declared through its file extension and not by an
  // entry of its own, the way some peers do it.
  book.parts["[Content_Types].xml"] =
      std::string(fixture::kXmlHead) + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>";
  // The ids are words and the targets absolute, and the drawing's file name is not the usual
  // vmlDrawing1.vml. The notes and their shapes must be recognised by what the relationships say,
  // not by names.
  book.parts["xl/worksheets/_rels/sheet1.xml.rels"] =
      std::string(fixture::kXmlHead) +
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Type=\"" + std::string(fixture::kRelNs) + "/comments\" Target=\"/xl/comments/comment1.xml\" "
      "Id=\"comments\"/><Relationship Type=\"" + std::string(fixture::kRelNs) + "/vmlDrawing\" "
      "Target=\"/xl/drawings/commentsDrawing1.vml\" Id=\"anysvml\"/></Relationships>";
  book.parts["xl/comments/comment1.xml"] =
      "<comments xmlns=\"" + std::string(fixture::kMainNs) + "\"><authors><author>Ana</author></authors><commentList>"
      "<comment ref=\"A1\" authorId=\"0\"><text><t>hola</t></text></comment></commentList></comments>";
  // The one shape is the box of a note. As the note itself is imported, the drawing holds nothing
  // else that could be lost.
  book.parts["xl/drawings/commentsDrawing1.vml"] =
      "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><v:shape>"
      "<x:ClientData ObjectType=\"Note\"/></v:shape></xml>";
  auto result = importZip(book.zip());
  ASSERT_TRUE(result.ok()) << result.message();
  EXPECT_EQ(result.value().warnings, Strings{});
  EXPECT_TRUE(result.value().leftOut.empty());
  const model::Sheet& sheet = *result.value().workbook.sheetAt(0);
  // Checks that the silence above is deserved: the note and the data bar have in fact been read.
  EXPECT_EQ(sheet.comments["A1"]["text"].asString(""), "hola");
  EXPECT_EQ(sheet.conditionalFormatting.size(), 1u);
}

// Parts every sheet reads that cannot be read: the import goes on with empty strings, the default
// theme or styles, one warning that names the part and what the workbook loses, and the part listed as
// left out, so that the workbook is not saved over the file.
TEST(XlsxImport, UnreadableWorkbookPartsWarnOnce) {
  const std::string textCell = sheetDataXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>");
  // The tags are opened and closed 600 times, so the XML is well formed, and the nesting alone
  // makes the theme unreadable.
  std::string deepTheme;
  for (int i = 0; i < 600; ++i) deepTheme += "<a>";
  for (int i = 0; i < 600; ++i) deepTheme += "</a>";
  // 33 MiB of blanks put the part over the 32 MiB that the tree parser takes, yet well under the
  // 256 MiB that the package allows for a part. So this limit is a second one, with a message of
  // its own.
  const std::string bigStyles = "<styleSheet xmlns=\"" + std::string(fixture::kMainNs) + "\"><cellXfs><xf/></cellXfs>" +
                                std::string(33 * 1024 * 1024, ' ') + "</styleSheet>";
  // What the workbook loses with the part. The same ending follows whatever the reason was, so
  // that a user learns the consequence as well as the cause.
  const std::string strings = "; las celdas de texto del libro quedan vacías";
  const std::string styles = "; las celdas pierden sus formatos de número, fuentes, rellenos y bordes";
  const std::string theme = "; los colores del tema de las celdas toman los predeterminados";
  // Two cases expect no warning: well-formed styles with another root and a theme without a colour
  // scheme. They leave the defaults in force but are not treated as damage. The declaration in a
  // comment 300,000 characters in shows that the search for one covers more than the start of a
  // part, and that standing in a comment does not excuse it.
  const struct {
    const char* name;
    std::string part;
    std::string content;
    Strings warnings;
  } cases[] = {
      {"shared strings cut short", "xl/sharedStrings.xml", "<sst><si><t>hola</t></si><si><t>adi",
       {"Parte xl/sharedStrings.xml ilegible: descartada" + strings}},
      {"shared strings with a DOCTYPE", "xl/sharedStrings.xml",
       "<!DOCTYPE sst><sst><si><t>hola</t></si></sst>",
       {"Parte sharedStrings.xml con DOCTYPE (posible XXE): descartada" + strings}},
      {"shared strings with a declaration far in", "xl/sharedStrings.xml",
       "<sst><si><t>hola</t></si>" + std::string(300'000, ' ') + "<!-- <!ENTITY e 'x'> --></sst>",
       {"Parte sharedStrings.xml con DOCTYPE (posible XXE): descartada" + strings}},
      {"styles over the tree cap", "xl/styles.xml", bigStyles,
       {"Parte xl/styles.xml demasiado grande para leerla: más de 32 MiB; descartada" + styles}},
      {"styles not well formed", "xl/styles.xml", "<styleSheet>", {"Parte xl/styles.xml ilegible: descartada" + styles}},
      {"styles with another root", "xl/styles.xml", "<hojaDeEstilos/>", {}},
      {"theme nested too deep", "xl/theme/theme1.xml", deepTheme,
       {"Parte xl/theme/theme1.xml ilegible: descartada" + theme}},
      {"theme with a DOCTYPE", "xl/theme/theme1.xml", "<!DOCTYPE a><a/>",
       {"Parte theme1.xml con DOCTYPE (posible XXE): descartada" + theme}},
      {"theme without a colour scheme", "xl/theme/theme1.xml", "<theme/>", {}},
  };
  for (const auto& c : cases) {
    XlsxFixture book;
    book.sheets = {{"Hoja1", textCell}};
    book.parts[c.part] = c.content;
    auto result = importZip(book.zip());
    ASSERT_TRUE(result.ok()) << c.name << ": " << result.message();
    EXPECT_EQ(result.value().warnings, c.warnings) << c.name;
    // The list of what was left out follows the warnings: a part that raised one is listed, and a
    // part that raised none is not.
    EXPECT_EQ(result.value().leftOut,
              c.warnings.empty() ? std::vector<LeftOut>{} : std::vector<LeftOut>{LeftOut::part(c.part)})
        << c.name;
    const model::Cell* cell = result.value().workbook.sheetAt(0)->findCell(1, 1);
    ASSERT_NE(cell, nullptr) << c.name;
    EXPECT_EQ(cell->type, model::CellType::Text);
    // In the case that is cut short, the first string was whole, but A1 is still empty: a damaged
    // table of strings is thrown away entirely, because a partial one would leave some cells right
    // and others blank without a sign of which. The cell itself stays, as a text.
    EXPECT_EQ(std::get<std::string>(cell->value), "") << c.name;
  }
}

// A part the zip caps keep out is too large, not unreadable: the file is not damaged. A part whose
// bytes are not those stored is unreadable. Either way what it held is lost to the workbook.
TEST(XlsxImport, WorkbookPartsOverTheZipCapsOrDamaged) {
  const struct {
    const char* part;
    const char* loss;
  } parts[] = {
      {"xl/sharedStrings.xml", "las celdas de texto del libro quedan vacías"},
      {"xl/styles.xml", "las celdas pierden sus formatos de número, fuentes, rellenos y bordes"},
      {"xl/theme/theme1.xml", "los colores del tema de las celdas toman los predeterminados"},
  };
  for (const auto& p : parts) {
    // The same part fails in two ways, which have to be told apart: "too large" must not make the
    // user believe that the file is damaged.
    for (const bool tooLarge : {true, false}) {
      XlsxFixture book;
      book.sheets = {{"Hoja1", kOneCell}};
      // A placeholder that creates the part. Its content plays no role, as the entry is made
      // unreadable below before anything can parse it.
      book.parts[p.part] = "<x/>";
      std::vector<FixtureEntry> entries = book.entries();
      for (FixtureEntry& entry : entries) {
        if (entry.name != p.part) continue;
        if (tooLarge) {
          // 300 × 2^20 bytes are declared while the real content is four characters long, so the
          // size in the directory is what is judged.
          entry.declaredSize = 300u << 20;  // past the 256 MiB of one part
        } else {
          // The new text has the same length as the old one and inflates without error. The
          // checksum is therefore the one thing that gives the damage away.
          entry.rawData = fixture::rawDeflate("<y/>");  // another text under the part's CRC-32
        }
      }
      auto result = importZip(buildZip(entries));
      ASSERT_TRUE(result.ok()) << result.message();
      const std::string why = tooLarge ? " demasiado grande para leerla: se descomprime en más de lo que se lee de un "
                                         ".xlsx (256 MiB por parte, 1 GiB en total y no más de 1000 veces el tamaño "
                                         "del archivo); descartada; "
                                       : " ilegible: descartada; ";
      // One warning and nothing else: the sheet has a plain number in it, so the loss of strings,
      // styles or theme cannot hide behind a second message.
      EXPECT_EQ(result.value().warnings, Strings{"Parte " + std::string(p.part) + why + p.loss}) << p.part;
      EXPECT_EQ(result.value().leftOut, std::vector<LeftOut>{LeftOut::part(p.part)}) << p.part;
    }
  }
}

TEST(XlsxImport, SharedStringsFollowTheirRelationshipAndKeepBlankTexts) {
  XlsxFixture book;
  // The cells ask for the strings in the order 1, 0, 2, so a reader that handed them out in
  // sequence would be caught.
  book.sheets = {{"Hoja1", sheetDataXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>0</v></c>"
                                        "<c r=\"C1\" t=\"s\"><v>2</v></c></row>")}};
  // The part has neither the usual name nor the usual relative target; the relationship's type is
  // what identifies it.
  book.workbookRels = {{"rId9", "sharedStrings", "/xl/cadenas.xml"}};
  book.parts["xl/cadenas.xml"] =
      "<sst xmlns=\"" + std::string(fixture::kMainNs) +
      "\"><si><t xml:space=\"preserve\"> </t></si><si><r><t>ho</t></r><r><rPr/><t>la</t></r></si>"
      "<si><t>a_x000D_b</t></si></sst>";
  auto result = importZip(book.zip());
  ASSERT_TRUE(result.ok()) << result.message();
  const model::Sheet& sheet = *result.value().workbook.sheetAt(0);
  // The two runs are joined without a warning about lost formats: one has no properties and the
  // other an empty set, so there is nothing to lose.
  EXPECT_EQ(std::get<std::string>(sheet.valueAt(1, 1)), "hola");
  EXPECT_EQ(std::get<std::string>(sheet.valueAt(1, 2)), " ");
  // The file writes a carriage return as the escape _x000D_, since XML parsing would turn a bare
  // one into a line feed. It has to be decoded back into the character.
  EXPECT_EQ(std::get<std::string>(sheet.valueAt(1, 3)), "a\rb");
  EXPECT_TRUE(result.value().warnings.empty());
}

// Sheets and shared strings are read as they inflate, and what is known only at the end of a part decides
// as before: a part that inflates past its budget though it declared a small size, and a declaration
// hidden in a comment far into the part, drop the sheet (or the strings) with the same warnings, and
// nothing of it is kept.
TEST(XlsxImport, WhatAPartHoldsAtItsEndStillDecides) {
  // 3,000 rows make the part long enough that cells have been read by the time its end is reached,
  // which is what the test is about.
  std::string rows;
  for (int row = 1; row <= 3000; ++row) {
    rows += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\"><f>B1*2</f><v>1</v></c></row>";
  }
  const std::string sheet = sheetDataXml(rows);
  // 12 is the length of "</worksheet>", so the comment lands just before the closing tag, after
  // the last cell. This relies on the fixture ending the part with that tag and nothing behind it.
  const std::string hidden = sheet.substr(0, sheet.size() - 12) + "<!-- <!DOCTYPE x> -->" + sheet.substr(sheet.size() - 12);
  // Twice the rows, which takes the part past the budget set below; the row numbers repeat, but
  // the part is refused before that could matter.
  const std::string bigSheet = sheetDataXml(rows + rows);
  XlsxFixture book;
  book.sheets = {{"Hoja1", kOneCell}, {"Grande", bigSheet}, {"Oculta", hidden}};
  // Whole strings within the budget, then blanks past it: the part reads well up to where it is cut.
  book.parts["xl/sharedStrings.xml"] = "<sst xmlns=\"" + std::string(fixture::kMainNs) +
                                       "\"><si><t>texto</t></si></sst>" + std::string(hidden.size(), ' ');
  std::vector<FixtureEntry> entries = book.entries();
  for (FixtureEntry& entry : entries) {
    // Both entries claim 10 bytes. The directory therefore gives no reason to refuse them, and the
    // excess is found while inflating.
    if (entry.name == "xl/worksheets/sheet2.xml" || entry.name == "xl/sharedStrings.xml") entry.declaredSize = 10u;
  }
  // Every part but the lying one is within the budget of a part.
  const auto package = ZipPackage::open(buildZip(entries), ZipLimits{hidden.size(), 100'000'000, 0, 0});
  ASSERT_TRUE(package);
  auto result = readWorkbookPackage(*package, XlsxImportOptions{0, "libro.xlsx"});
  ASSERT_TRUE(result.ok()) << result.message();
  // The texts quote the import's usual limits, not the smaller budget of this test. The sheet with
  // the hidden declaration gives two warnings, for the part and for the sheet, the same pair as a
  // DOCTYPE at the start of a part.
  EXPECT_EQ(result.value().warnings,
            (Strings{"Parte xl/sharedStrings.xml demasiado grande para leerla: se descomprime en más de lo que se lee "
                     "de un .xlsx (256 MiB por parte, 1 GiB en total y no más de 1000 veces el tamaño del archivo); "
                     "descartada; las celdas de texto del libro quedan vacías",
                     "La hoja \"Grande\" es demasiado grande para abrirla: su parte xl/worksheets/sheet2.xml se "
                     "descomprime en más de lo que se lee de un .xlsx (256 MiB por parte, 1 GiB en total y no más de "
                     "1000 veces el tamaño del archivo)",
                     "Parte xl/worksheets/sheet3.xml con DOCTYPE (posible XXE): descartada",
                     "Hoja \"Oculta\": XML inválido, descartada"}));
  // Neither Grande nor Oculta leaves an empty or half-filled sheet behind, although their first
  // rows were well formed.
  ASSERT_EQ(result.value().workbook.sheetCount(), 1u);
  EXPECT_EQ(result.value().workbook.sheetAt(0)->name, "Hoja1");
}

// Every part is read in the encoding it declares, by the tree parser and by the scanner alike; a part in
// an encoding no reader here knows is named. ("ñandú" is what openpyxl reads from the Latin-1 sheet.)
TEST(XlsxImport, PartsAreReadInTheEncodingTheyDeclare) {
  const auto declaring = [](std::string_view encoding) {
    return "<?xml version=\"1.0\" encoding=\"" + std::string(encoding) + "\" standalone=\"yes\"?>\n";
  };
  // The text stands in the cell itself, so what comes out depends on the encoding of the worksheet
  // alone and not on that of the shared strings.
  const auto inlineCell = [](std::string_view text) {
    return "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + std::string(text) +
           "</t></is></c></row></sheetData>";
  };
  const auto worksheetIn = [&](std::string_view encoding, std::string_view inner) {
    return declaring(encoding) + "<worksheet xmlns=\"" + std::string(fixture::kMainNs) + "\">" + std::string(inner) +
           "</worksheet>";
  };
  const auto sharedStringsIn = [&](std::string_view encoding, std::string_view text) {
    return declaring(encoding) + "<sst xmlns=\"" + std::string(fixture::kMainNs) + "\"><si><t>" + std::string(text) +
           "</t></si></sst>";
  };
  // Puts a zero after each byte, which is right for ASCII alone. That is why ñ and ú are added
  // below as ready-made pairs of bytes, with an explicit length so that the zero does not end the
  // string.
  const auto utf16le = [](std::string_view bytes) {
    std::string out;
    for (const char c : bytes) out += {c, '\0'};
    return out;
  };
  // ñandú, the shared strings in UTF-16 LE without a byte-order mark.
  const std::string utf16Strings = utf16le(declaring("UTF-16") + "<sst xmlns=\"" + std::string(fixture::kMainNs) +
                                           "\"><si><t>") +
                                   std::string("\xF1\x00", 2) + utf16le("and") + std::string("\xFA\x00", 2) +
                                   utf16le("</t></si></sst>");
  const std::string sharedCell = sheetDataXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>");
  // The literal is split because a hexadecimal escape takes in as many hex digits as follow: the a
  // of "and" would otherwise become part of it.
  const std::string latin1Word = "\xF1" "and\xFA";  // ñandú
  // The byte 80 is the euro sign in windows-1252 and a control character in ISO-8859-1. The sheet
  // name "Año €" thus shows that the two encodings are not treated as one.
  const std::string workbook1252 =
      declaring("windows-1252") + "<workbook xmlns=\"" + std::string(fixture::kMainNs) + "\" xmlns:r=\"" +
      std::string(fixture::kRelNs) + "\"><sheets><sheet name=\"A\xF1o \x80\" sheetId=\"1\" r:id=\"rId1\"/>" +
      "<sheet name=\"Hoja2\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>";
  // In the US-ASCII case the accents are written as character references, which work in whatever
  // encoding a part declares. The two Shift_JIS cases differ in their cost: an unreadable sheet is
  // dropped, while unreadable strings leave the sheet in place with an empty cell. The encoding
  // names appear in upper and lower case.
  const struct {
    const char* name;
    std::map<std::string, std::string> parts;
    std::string sheet;
    std::string text;
    Strings warnings;
  } cases[] = {
      {"worksheet in ISO-8859-1", {{"xl/worksheets/sheet1.xml", worksheetIn("ISO-8859-1", inlineCell(latin1Word))}},
       "Hoja1", "ñandú", {}},
      {"workbook in windows-1252, shared strings in ISO-8859-1",
       {{"xl/workbook.xml", workbook1252}, {"xl/worksheets/sheet1.xml", sharedCell},
        {"xl/sharedStrings.xml", sharedStringsIn("iso-8859-1", latin1Word)}},
       "Año €", "ñandú", {}},
      {"shared strings in UTF-16 without a mark",
       {{"xl/worksheets/sheet1.xml", sharedCell},
        {"xl/sharedStrings.xml", utf16Strings}},
       "Hoja1", "ñandú", {}},
      {"worksheet in US-ASCII", {{"xl/worksheets/sheet1.xml", worksheetIn("US-ASCII", inlineCell("&#241;and&#250;"))}},
       "Hoja1", "ñandú", {}},
      {"worksheet in Shift_JIS",
       {{"xl/worksheets/sheet1.xml", worksheetIn("Shift_JIS", inlineCell("\x82\xA0"))}},
       "Hoja2", "",
       {"Parte xl/worksheets/sheet1.xml en la codificación Shift_JIS, que no se puede leer: descartada"}},
      {"shared strings in Shift_JIS",
       {{"xl/worksheets/sheet1.xml", sharedCell}, {"xl/sharedStrings.xml", sharedStringsIn("Shift_JIS", "\x82\xA0")}},
       "Hoja1", "",
       {"Parte xl/sharedStrings.xml en la codificación Shift_JIS, que no se puede leer: descartada; las celdas de "
        "texto del libro quedan vacías"}},
  };
  for (const auto& c : cases) {
    XlsxFixture book;
    book.sheets = {{"Hoja1", kOneCell}, {"Hoja2", kOneCell}};
    // Replaces the whole set of parts, so nothing is carried over from another case. What a case
    // does not set, such as the second sheet, is still generated.
    book.parts = c.parts;
    auto result = importZip(book.zip());
    ASSERT_TRUE(result.ok()) << c.name << ": " << result.message();
    EXPECT_EQ(result.value().warnings, c.warnings) << c.name;
    const model::Sheet& sheet = *result.value().workbook.sheetAt(0);
    EXPECT_EQ(sheet.name, c.sheet) << c.name;
    // Here the first sheet was dropped and Hoja2 has moved up to index 0. It holds a plain number,
    // so there is no text to compare.
    if (c.sheet == "Hoja2") continue;
    const model::Cell* cell = sheet.findCell(1, 1);
    ASSERT_NE(cell, nullptr) << c.name;
    EXPECT_EQ(std::get<std::string>(cell->value), c.text) << c.name;
  }
}

TEST(XlsxImport, ASheetOverTheCellLimitFailsTheImport) {
  std::string rows = "<row r=\"1\">";
  // Five cells without reference, value or style. They count towards the limit although they hold
  // nothing, so the limit measures what has to be read and not what is kept.
  for (int i = 0; i < 5; ++i) rows += "<c/>";
  rows += "</row>";
  XlsxFixture book;
  book.sheets = {{"Hoja1", kOneCell}, {"Grande", sheetDataXml(rows)}};
  // One cell over the limit. Unlike a damaged sheet, this ends the whole import instead of
  // dropping the sheet, even though Hoja1 was fine.
  auto failed = importZip(book.zip(), 4);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.message(), "La hoja \"Grande\" supera el límite de 4 celdas; importación abortada");
  // Five cells under a limit of five pass, so the limit itself is allowed. The book has six cells
  // in total, which shows that the count starts anew for each sheet.
  EXPECT_TRUE(importZip(book.zip(), 5).ok());

  // Past the limit a malformed part drops the sheet as it would have anyway.
  book.sheets[1].second = sheetDataXml(rows).substr(0, sheetDataXml(rows).size() - 3);
  auto dropped = importZip(book.zip(), 4);
  // The same limit of 4 as in the failure above, but now the closing tag is cut by three
  // characters. The sheet is dropped with a warning and Hoja1 is imported.
  ASSERT_TRUE(dropped.ok()) << dropped.message();
  EXPECT_EQ(dropped.value().warnings, Strings{"Hoja \"Grande\": XML inválido, descartada"});
}

TEST(XlsxImport, BrokenSheetsAreDroppedWholeAndTheOthersImported) {
  std::string goodRows;
  // The cells carry no reference, so their place follows from the row and their order in it. There
  // are enough of them that a sheet is well under way before the fault turns up.
  for (int r = 1; r <= 3000; ++r) goodRows += "<row r=\"" + std::to_string(r) + "\"><c><v>" + std::to_string(r) + "</v></c></row>";
  // Balanced tags, so the nesting is the fault and not the syntax. They stand after the cells,
  // where a reader might already consider the sheet done.
  std::string deep = "<extLst>";
  for (int i = 0; i < 600; ++i) deep += "<ext>";
  for (int i = 0; i < 600; ++i) deep += "</ext>";
  deep += "</extLst>";
  // Three faults at three moments: a cell left open after many good rows, excessive nesting after
  // the cell data has closed, and an entity that nothing declares inside a value. All must end in
  // the same warning.
  const struct {
    const char* name;
    std::string part;
  } cases[] = {
      {"fault after 3,000 rows", worksheetXml("<sheetData>" + goodRows + "<row><c></row></sheetData>")},
      {"nesting 600 deep", worksheetXml("<sheetData>" + goodRows + "</sheetData>" + deep)},
      {"undefined entity", worksheetXml("<sheetData><row><c t=\"str\"><v>&nada;</v></c></row></sheetData>")},
  };
  for (const auto& c : cases) {
    XlsxFixture book;
    book.sheets = {{"Hoja1", c.part}, {"Hoja2", kOneCell}};
    auto result = importZip(book.zip());
    ASSERT_TRUE(result.ok()) << c.name << ": " << result.message();
    EXPECT_EQ(result.value().warnings, Strings{"Hoja \"Hoja1\": XML inválido, descartada"}) << c.name;
    // The 3,000 good rows do not save the sheet: data that stops at an arbitrary row would look
    // complete to a user.
    ASSERT_EQ(result.value().workbook.sheetCount(), 1u) << c.name;
    EXPECT_EQ(result.value().workbook.sheetAt(0)->name, "Hoja2");
    // The dropped sheet uses up no id, so the remaining one is "s1" although it is second in the
    // file.
    EXPECT_EQ(result.value().workbook.sheetAt(0)->id, "s1");
  }
}

TEST(XlsxImport, WorkbookTargetsResolve) {
  // A leading slash starts at the package root, and other targets start in the folder of the
  // workbook part. Backslashes count as slashes. Steps above the root are ignored: from xl, the
  // target ../../../a.xml climbs one level for real and ends at a.xml.
  const struct {
    const char* target;
    const char* path;
  } targets[] = {
      {"worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
      {"/xl/worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
      {"..\\worksheets\\sheet1.xml", "worksheets/sheet1.xml"},
      {"worksheets/../sheet1.xml", "xl/sheet1.xml"},
      {"../customXml/item1.xml", "customXml/item1.xml"},
      {"../../../a.xml", "a.xml"},
  };
  for (const auto& t : targets) EXPECT_EQ(resolvePartTarget("xl/workbook.xml", t.target), t.path) << t.target;
  // Relative to a workbook part elsewhere.
  EXPECT_EQ(resolvePartTarget("wb/libro.xml", "hojas/h1.xml"), "wb/hojas/h1.xml");
  EXPECT_EQ(resolvePartTarget("wb/libro.xml", "../compartido/s.xml"), "compartido/s.xml");
  // A workbook part in the root has no folder, so the target is the path, without a slash put in
  // front.
  EXPECT_EQ(resolvePartTarget("libro.xml", "hojas/h1.xml"), "hojas/h1.xml");
}

// The workbook part is where the package's root relationships say, and its relationships, and the
// parts they name, are found beside it.
TEST(XlsxImport, AWorkbookPartElsewhereOpens) {
  // Keyed by path, so that a part can be set in one statement; the fixture class is not used here
  // because it would generate its parts under xl.
  std::map<std::string, std::string> parts;
  parts["[Content_Types].xml"] =
      std::string(fixture::kXmlHead) + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/wb/libro.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>";
  parts["_rels/.rels"] = fixture::typedRelationshipsXml({{"rId1", "officeDocument", "wb/libro.xml"}});
  parts["wb/libro.xml"] = std::string(fixture::kXmlHead) + "<workbook xmlns=\"" + std::string(fixture::kMainNs) +
                          "\" xmlns:r=\"" + std::string(fixture::kRelNs) +
                          "\"><sheets><sheet name=\"Datos\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  parts["wb/_rels/libro.xml.rels"] =
      fixture::typedRelationshipsXml({{"rId1", "worksheet", "hojas/h1.xml"}, {"rId2", "sharedStrings", "textos.xml"}});
  parts["wb/textos.xml"] = "<sst xmlns=\"" + std::string(fixture::kMainNs) + "\"><si><t>hola</t></si></sst>";
  parts["wb/hojas/h1.xml"] =
      worksheetXml("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>2</v></c></row></sheetData>");
  // The sheet's relationships are looked for beside the sheet as well, and the target climbs from
  // wb/hojas to wb/notas.xml.
  parts["wb/hojas/_rels/h1.xml.rels"] = fixture::relationshipsXml({{"rId1", "../notas.xml"}}, "comments");
  parts["wb/notas.xml"] = "<comments><authors><author>Ana</author></authors><commentList><comment ref=\"B1\" "
                          "authorId=\"0\"><text><t>nota</t></text></comment></commentList></comments>";
  // A workbook part at the usual place is not the one the package names.
  parts["xl/workbook.xml"] = "<workbook><sheets/></workbook>";
  std::vector<FixtureEntry> entries;
  for (const auto& [name, content] : parts) entries.emplace_back(name, content);
  auto result = importZip(buildZip(entries));
  ASSERT_TRUE(result.ok()) << result.message();
  EXPECT_EQ(result.value().warnings, Strings{});
  const model::Sheet& sheet = *result.value().workbook.sheetAt(0);
  EXPECT_EQ(sheet.name, "Datos");
  // The text comes from the shared strings beside the moved workbook, and the note further down
  // from the sheet's own relationships, so the three levels of relationships are checked in turn.
  EXPECT_EQ(sheet.valueAt(1, 1), model::CellValue(std::string("hola")));
  EXPECT_EQ(sheet.valueAt(1, 2), model::CellValue(2.0));
  EXPECT_EQ(sheet.comments["B1"]["text"].asString(""), "nota");

  // Root relationships that name a part the package lacks leave the usual place.
  for (FixtureEntry& entry : entries) {
    if (entry.name == "_rels/.rels") {
      // The relationship still has the right type, but its target is missing. The reader then goes
      // to xl/workbook.xml, the decoy set above, which lists no sheets.
      entry.content = fixture::relationshipsXml({{"rId1", "falta/libro.xml"}}, "officeDocument");
    }
  }
  auto usual = importZip(buildZip(entries));
  ASSERT_FALSE(usual.ok());
  // The text ends without a colon and a reason, as no sheet was dropped: the workbook had none to
  // begin with. This also proves that the decoy was opened and not wb/libro.xml.
  EXPECT_EQ(usual.message(), "El libro no contiene ninguna hoja de cálculo utilizable");
}

// Names are many in some workbooks: each is kept in the scope it names, and a repeated name takes the
// later text in the place of the first.
TEST(XlsxImport, RepeatedDefinedNamesKeepTheirFirstPlace) {
  constexpr int kNames = 40;
  std::string names;
  // The expected JSON is built alongside the input, in the order of first appearance. The first
  // and last names, n0 and n39, get the text that the repetitions below give them, at their old
  // places; the others keep their own cell.
  std::string expectedBook = "{";
  for (int i = 0; i < kNames; ++i) {
    const std::string n = std::to_string(i);
    names += "<definedName name=\"n" + n + "\">Hoja1!$A$" + n + "</definedName>";
    expectedBook += (i > 0 ? ",\"n" : "\"n") + n + "\":\"" + (i == 0 || i == kNames - 1 ? "Hoja1!$B$1" : "Hoja1!$A$" + n) + "\"";
  }
  expectedBook += "}";
  // The repetitions come after all 40 names. On the second sheet n0 is set twice, first 2 and then
  // 3, with N0 in between, so a name that moved to the end when set again would show up in the
  // order.
  names += "<definedName name=\"n0\" localSheetId=\"1\">2</definedName>"
           "<definedName name=\"n0\">Hoja1!$B$1</definedName>"
           "<definedName name=\"n39\">Hoja1!$B$1</definedName>"
           "<definedName name=\"N0\" localSheetId=\"1\">SUM(1,2)</definedName>"
           "<definedName name=\"n0\" localSheetId=\"1\">3</definedName>";
  XlsxFixture book;
  book.sheets = {{"Hoja1", kOneCell}, {"Hoja2", kOneCell}};
  book.workbookExtra = "<definedNames>" + names + "</definedNames>";
  auto result = importZip(book.zip());
  ASSERT_TRUE(result.ok()) << result.message();
  const model::Workbook& workbook = result.value().workbook;
  EXPECT_EQ(workbook.definedNames.dump(-1), expectedBook);
  EXPECT_EQ(workbook.sheetAt(0)->definedNames.dump(-1), "{}");
  // n0 holds the later 3 but still stands before N0. The two differ in case alone and are kept
  // apart, and the workbook's n0 is not touched by the sheet's.
  EXPECT_EQ(workbook.sheetAt(1)->definedNames.dump(-1), R"j({"n0":"3","N0":"SUMA(1;2)"})j");
}

// Built-in names other than the print ones stay with their sheet (an advanced filter's criteria and
// extract ranges, its list range on a sheet without an autofilter); an autofilter's own list range is
// the filter's, which the writer names anew. What a name sets beside its text is kept with it.
TEST(XlsxImport, BuiltInNamesAndWhatNamesSet) {
  XlsxFixture book;
  book.sheets = {{"Hoja1", kOneCell},
                 {"Hoja2", worksheetXml("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
                                        "<autoFilter ref=\"A1:A3\"/>")}};
  // The two list ranges are the same kind of name on a sheet without an autofilter and on one with
  // it. Tasa sets four attributes, of which the last, function, is not among those kept.
  book.workbookExtra =
      "<definedNames><definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" hidden=\"1\">Hoja1!$A$1:$B$9"
      "</definedName><definedName name=\"_xlnm.Criteria\" localSheetId=\"0\">Hoja1!$D$1:$D$2</definedName>"
      "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"1\" hidden=\"1\">Hoja2!$A$1:$A$3</definedName>"
      "<definedName name=\"Tasa\" hidden=\"1\" comment=\"Interés\" shortcutKey=\"t\" function=\"x\">0.05"
      "</definedName></definedNames>";
  auto result = importZip(book.zip());
  ASSERT_TRUE(result.ok()) << result.message();
  const model::Workbook& workbook = result.value().workbook;
  EXPECT_EQ(workbook.sheetAt(0)->definedNames.dump(-1),
            R"({"_xlnm._FilterDatabase":"Hoja1!$A$1:$B$9","_xlnm.Criteria":"Hoja1!$D$1:$D$2"})");
  // The criteria range has no entry here because it sets nothing: attributes are stored for a name
  // that has some, not as an empty object for the rest.
  EXPECT_EQ(workbook.sheetAt(0)->extra["nameAttributes"].dump(-1), R"({"_xlnm._FilterDatabase":{"hidden":true}})");
  // Hoja2 has an autofilter over the same cells, so its list range is not kept as a name; kept, it
  // would stand twice in a saved file.
  EXPECT_EQ(workbook.sheetAt(1)->definedNames.dump(-1), "{}");
  // The constant is translated like a formula, hence the decimal comma.
  EXPECT_EQ(workbook.definedNames.dump(-1), R"({"Tasa":"0,05"})");
  EXPECT_EQ(workbook.extra["nameAttributes"].dump(-1),
            R"({"Tasa":{"hidden":true,"comment":"Interés","shortcutKey":"t"}})");
}

// Print names may hold several references in any order (Excel writes title columns before title
// rows): the first area and the row span are kept, the rest is named.
TEST(XlsxImport, PrintNamesOnASheet) {
  // handled tells whether the name was one of the print names, not whether anything in it was
  // usable: "Hoja1!" has no range and still counts, whereas a filter's range gives false and is
  // left to the caller. Names are matched without regard to case, and so is the sheet in 'hoja1'.
  // Repeated rows are cut to ten, so 3:40 becomes 3:12, and the warning text gives both spans.
  const struct {
    const char* name;
    const char* text;
    bool handled;
    const char* printArea;  // null: no page setup
    const char* titleRows;
    Strings leftOut;
  } cases[] = {
      {"_xlnm.Print_Area", "Hoja1!$A$1:$D$20", true, "A1:D20", nullptr, {}},
      {"_XLNM.PRINT_AREA", "'Mi, hoja'!$B$2:$C$3,Hoja1!$A$1,Hoja1!$F$1:$G$2", true, "'Mi, hoja'!$B$2:$C$3", nullptr,
       {"áreas de impresión A1, F1:G2 (solo se imprime la primera)"}},
      // An area of another sheet keeps its sheet, so that printing can tell; the sheet's own loses it.
      {"_xlnm.Print_Area", "Otra!$B$2:$C$5", true, "Otra!$B$2:$C$5", nullptr, {}},
      {"_xlnm.Print_Area", "'hoja1'!$B$2:$C$5", true, "B2:C5", nullptr, {}},
      {"_xlnm.Print_Titles", "'Mi hoja'!$1:$2", true, nullptr, "$1:$2", {}},
      {"_xlnm.Print_Titles", "'Datos'!$A:$A,'Datos'!$1:$2", true, nullptr, "$1:$2", {"columnas repetidas A:A"}},
      {"_xlnm.Print_Titles", "Hoja1!$A:$B", true, nullptr, nullptr, {"columnas repetidas A:B"}},
      {"_xlnm.Print_Titles", "Hoja1!$3:$40", true, nullptr, "$3:$12", {"filas repetidas 3:40 (se repiten 3:12)"}},
      {"_xlnm.Print_Area", "Hoja1!", true, nullptr, nullptr, {}},
      {"_xlnm._FilterDatabase", "Hoja1!$A$1:$B$2", false, nullptr, nullptr, {}},
  };
  for (const auto& c : cases) {
    // A new sheet per case, since a page setup left by an earlier one would satisfy the checks of
    // the next.
    model::Sheet sheet("s1", "Hoja1");
    Strings leftOut;
    EXPECT_EQ(readXlsxDefinedNames(sheet, c.name, c.text, &leftOut), c.handled) << c.text;
    EXPECT_EQ(leftOut, c.leftOut) << c.text;
    const bool setup = c.printArea != nullptr || c.titleRows != nullptr;
    if (!setup) {
      // Where no area or rows came in, the test accepts a sheet without a page setup as well as
      // one filled with defaults, as long as neither member is set.
      const bool defaultOrNone = sheet.pageSetup.kind() == core::Json::Kind::Null ||
                                 (sheet.pageSetup["printArea"].kind() == core::Json::Kind::Null &&
                                  sheet.pageSetup["titleRows"].kind() == core::Json::Kind::Null);
      EXPECT_TRUE(defaultOrNone) << c.text;
      continue;
    }
    // The fallback "-" stands for a member that is not set, so the area or rows that a case does
    // not name are checked to be absent too.
    EXPECT_EQ(sheet.pageSetup["printArea"].asString("-"), c.printArea ? c.printArea : "-") << c.text;
    EXPECT_EQ(sheet.pageSetup["titleRows"].asString("-"), c.titleRows ? c.titleRows : "-") << c.text;
    // Setting one print member must leave a complete page setup, with the defaults for the others,
    // and not an object with that member alone.
    EXPECT_EQ(sheet.pageSetup["orientation"].asString(""), "portrait");
  }
}

}  // namespace
}  // namespace brivane::io
