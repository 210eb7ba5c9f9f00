// The closed account of a package: what the relationships reach, what the worksheet and workbook
// elements and their extension lists hold, taken for what it is; whatever no list knows is content
// left out, and what holds nothing (an empty drawing, a VML drawing of notes) is not.
#include <gtest/gtest.h>

#include "io/left_out_print.h"
#include "io/xlsx/read/workbook.h"
#include "io/xlsx/xlsx_fixture.h"

namespace brivane::io {
namespace {

using fixture::worksheetXml;
using fixture::XlsxFixture;
using Kind = LeftOut::Kind;
using Records = std::vector<LeftOut>;

// The Result is handed back unopened so that each test can name its case when an import fails. The
// package is closed on return, and the tests look only at the imported value.
core::Result<ImportedWorkbook> importFixture(const XlsxFixture& book) {
  std::unique_ptr<ZipPackage> package = ZipPackage::open(book.zip(), kXlsxImportZipLimits);
  return readWorkbookPackage(*package, XlsxImportOptions{0, "x.xlsx"});
}

// One filled cell, so the sheets have ordinary content beside what each case adds. It leaves no
// record or warning itself, as the cases that expect none show.
const std::string kCells = "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>";
// Serves both as the namespace of a relationships part and as the start of the core-properties
// type. The office types start with another address, which officeRel supplies.
const std::string kPkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";
const std::string kXdrNs = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
const std::string kX14Ns = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
const std::string kMcNs = "http://schemas.openxmlformats.org/markup-compatibility/2006";

// A relationships part of full types.
std::string relsXml(const std::vector<std::pair<std::string, std::string>>& typeAndTarget) {
  // Types are written in full, so a case can also use one outside the office namespace, such as
  // "urn:otro:cosa". Types and targets go into the XML unescaped and must hold no quote or
  // ampersand.
  std::string xml = std::string(fixture::kXmlHead) + "<Relationships xmlns=\"" + kPkgRel + "\">";
  int n = 0;
  for (const auto& [type, target] : typeAndTarget) {
    // Ids follow the order of the list from rId1 on. The workbook lists below put the worksheet
    // first, so it gets rId1 and the relationship under test gets rId2 or a later id.
    xml += "<Relationship Id=\"rId" + std::to_string(++n) + "\" Type=\"" + type + "\" Target=\"" + target + "\"/>";
  }
  return xml + "</Relationships>";
}

// The view is turned into a string first, because in C++20 the + operator does not join a
// std::string and a std::string_view.
std::string officeRel(std::string_view last) { return std::string(fixture::kRelNs) + "/" + std::string(last); }

// The twoCellAnchor is what makes this drawing count as content. The case of an empty drawing
// writes the same document element without it and expects no record.
std::string anchoredDrawing(const std::string& inner = "") {
  return "<xdr:wsDr xmlns:xdr=\"" + kXdrNs + "\"><xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col></xdr:from>" + inner +
         "<xdr:clientData/></xdr:twoCellAnchor></xdr:wsDr>";
}

// Holds one shape, whose client data decides the record: "Note" gives none, "Button" a control,
// and an empty type leaves the client data out, which gives a drawing. The shape type before it is
// only a pattern and adds nothing.
std::string vml(const std::string& objectType) {
  const std::string data = objectType.empty() ? "" : "<x:ClientData ObjectType=\"" + objectType + "\"/>";
  return "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\">"
         "<v:shapetype id=\"_x0000_t202\"/><v:shape type=\"#_x0000_t202\">" + data + "</v:shape></xml>";
}

// Each case is one sheet's relationships and the parts they reach (or the package root's, or the
// workbook's), with what the import records of them.
TEST(XlsxPackageAccount, EveryRelationshipIsTakenForWhatItReaches) {
  struct Case {
    const char* what;
    // Maps a path in the package to the content of that part. Relationships parts are listed the
    // same way, so a case can give those of the package root, the workbook, the sheet or a
    // drawing.
    std::map<std::string, std::string> parts;
    // Compared as a list, so order matters as well as content: the workbook's records come before
    // the sheet's, and a drawing before the pictures or charts it reaches. An empty sheet name
    // marks what belongs to the workbook.
    Records expected;
  };
  // Targets in this part are resolved from the folder of the sheet, xl/worksheets.
  // "../drawings/drawing1.xml" therefore means xl/drawings/drawing1.xml, the path that the parts
  // and the records use.
  const std::string sheetRels = "xl/worksheets/_rels/sheet1.xml.rels";
  // The type of the relationship decides the kind, not the folder: a picture in xl/pics/ is still
  // an image. Part names match in any letter case, and the record keeps the spelling of the
  // relationship, DRAWING1.XML, though the part is stored as drawing1.xml. A target that is not in
  // the package gives no record, nor does a part that no relationship reaches. Of two shared
  // strings parts the first listed is recorded, so the last is the one read.
  const Case cases[] = {
      {"custom document properties and custom XML data, kept whole to be written back",
       {{"_rels/.rels", relsXml({{officeRel("officeDocument"), "xl/workbook.xml"},
                                 {kPkgRel + "/metadata/core-properties", "docProps/core.xml"},
                                 {officeRel("custom-properties"), "docProps/custom.xml"}})},
        {"docProps/core.xml", "<coreProperties/>"},
        {"docProps/custom.xml", "<Properties><property name=\"Clasificacion\"/></Properties>"},
        {"xl/_rels/workbook.xml.rels",
         relsXml({{officeRel("worksheet"), "worksheets/sheet1.xml"}, {officeRel("customXml"), "../customXml/item1.xml"}})},
        {"customXml/item1.xml", "<datos/>"},
        {"customXml/_rels/item1.xml.rels", relsXml({{officeRel("customXmlProps"), "itemProps1.xml"}})},
        {"customXml/itemProps1.xml", "<ds:datastoreItem xmlns:ds=\"d\"/>"}},
       {}},
      {"custom XML data among the workbook's own parts, which no save can give back under its name",
       {{"xl/_rels/workbook.xml.rels",
         relsXml({{officeRel("worksheet"), "worksheets/sheet1.xml"}, {officeRel("customXml"), "customXml/item1.xml"}})},
        {"xl/customXml/item1.xml", "<datos/>"}},
       {LeftOut{Kind::CustomXml, "", "xl/customXml/item1.xml"}}},
      {"connections and a query table",
       {{"xl/_rels/workbook.xml.rels",
         relsXml({{officeRel("worksheet"), "worksheets/sheet1.xml"}, {officeRel("connections"), "connections.xml"}})},
        {"xl/connections.xml", "<connections/>"},
        {sheetRels, relsXml({{officeRel("queryTable"), "../queryTables/queryTable1.xml"}})},
        {"xl/queryTables/queryTable1.xml", "<queryTable/>"}},
       {LeftOut{Kind::Connections, "", "xl/connections.xml"},
        LeftOut{Kind::Connections, "Hoja1", "xl/queryTables/queryTable1.xml"}}},
      {"a picture at xl/pics/ in a drawing at xl/Drawings/",
       {{sheetRels, relsXml({{officeRel("drawing"), "../Drawings/drawing1.xml"}})},
        {"xl/Drawings/drawing1.xml", anchoredDrawing()},
        {"xl/Drawings/_rels/drawing1.xml.rels", relsXml({{officeRel("image"), "../pics/foto.png"}})},
        {"xl/pics/foto.png", "png"}},
       {LeftOut{Kind::Drawings, "Hoja1", "xl/Drawings/drawing1.xml"}, LeftOut{Kind::Images, "Hoja1", "xl/pics/foto.png"}}},
      {"a chart under xl/graf/, a relationship in other letter case",
       {{sheetRels, relsXml({{officeRel("drawing"), "../drawings/DRAWING1.XML"}})},
        {"xl/drawings/drawing1.xml", anchoredDrawing()},
        {"xl/drawings/_rels/drawing1.xml.rels", relsXml({{officeRel("chart"), "../graf/c1.xml"}})},
        {"xl/graf/c1.xml", "<chartSpace/>"}},
       {LeftOut{Kind::Drawings, "Hoja1", "xl/drawings/DRAWING1.XML"}, LeftOut{Kind::Charts, "Hoja1", "xl/graf/c1.xml"}}},
      {"an empty drawing",
       {{sheetRels, relsXml({{officeRel("drawing"), "../drawings/drawing1.xml"}})},
        {"xl/drawings/drawing1.xml", "<xdr:wsDr xmlns:xdr=\"" + kXdrNs + "\"/>"}},
       {}},
      {"a drawing that cannot be read",
       {{sheetRels, relsXml({{officeRel("drawing"), "../drawings/drawing1.xml"}})},
        {"xl/drawings/drawing1.xml", "<xdr:wsDr"}},
       {LeftOut{Kind::Drawings, "Hoja1", "xl/drawings/drawing1.xml"}}},
      {"a VML drawing of notes",
       {{sheetRels, relsXml({{officeRel("vmlDrawing"), "../drawings/vmlDrawing1.vml"}})},
        {"xl/drawings/vmlDrawing1.vml", vml("Note")}},
       {}},
      {"a VML button",
       {{sheetRels, relsXml({{officeRel("vmlDrawing"), "../drawings/vmlDrawing1.vml"},
                             {officeRel("ctrlProp"), "../ctrlProps/ctrlProp1.xml"}})},
        {"xl/drawings/vmlDrawing1.vml", vml("Button")},
        {"xl/ctrlProps/ctrlProp1.xml", "<formControlPr/>"}},
       {LeftOut{Kind::Controls, "Hoja1", "xl/drawings/vmlDrawing1.vml"},
        LeftOut{Kind::Controls, "Hoja1", "xl/ctrlProps/ctrlProp1.xml"}}},
      {"a VML text box",
       {{sheetRels, relsXml({{officeRel("vmlDrawing"), "../drawings/vmlDrawing1.vml"}})},
        {"xl/drawings/vmlDrawing1.vml", vml("")}},
       {LeftOut{Kind::Drawings, "Hoja1", "xl/drawings/vmlDrawing1.vml"}}},
      {"an OLE object",
       {{sheetRels, relsXml({{officeRel("oleObject"), "../embeddings/oleObject1.bin"}})},
        {"xl/embeddings/oleObject1.bin", "ole"}},
       {LeftOut{Kind::EmbeddedObjects, "Hoja1", "xl/embeddings/oleObject1.bin"}}},
      {"an unknown relationship type",
       {{sheetRels, relsXml({{"urn:otro:cosa", "../cosas/c.xml"}})}, {"xl/cosas/c.xml", "<c/>"}},
       {LeftOut{Kind::OtherContent, "Hoja1", "xl/cosas/c.xml"}}},
      {"settings, a part that is not there and an external target",
       {{sheetRels, relsXml({{officeRel("printerSettings"), "../printerSettings/p1.bin"},
                             {"urn:otro:cosa", "../cosas/falta.xml"}})},
        {"xl/printerSettings/p1.bin", "devmode"},
        {"xl/_rels/workbook.xml.rels",
         relsXml({{officeRel("worksheet"), "worksheets/sheet1.xml"}, {officeRel("calcChain"), "calcChain.xml"}})},
        {"xl/calcChain.xml", "<calcChain/>"}},
       {}},
      // A part of a kind read is read only where a reader took it.
      {"a table part no table element names",
       {{sheetRels, relsXml({{officeRel("table"), "../tables/table9.xml"}})},
        {"xl/tables/table9.xml", "<table ref=\"A1:B2\" name=\"T9\"/>"}},
       {LeftOut{Kind::OtherContent, "Hoja1", "xl/tables/table9.xml"}}},
      {"a second shared strings part",
       {{"xl/_rels/workbook.xml.rels",
         relsXml({{officeRel("worksheet"), "worksheets/sheet1.xml"}, {officeRel("sharedStrings"), "sharedStrings.xml"},
                  {officeRel("sharedStrings"), "strings2.xml"}})},
        {"xl/sharedStrings.xml", "<sst/>"},
        {"xl/strings2.xml", "<sst><si><t>otra</t></si></sst>"}},
       {LeftOut{Kind::OtherContent, "", "xl/sharedStrings.xml"}}},
      {"a worksheet part no sheet element names",
       {{"xl/_rels/workbook.xml.rels",
         relsXml({{officeRel("worksheet"), "worksheets/sheet1.xml"}, {officeRel("worksheet"), "worksheets/sheet2.xml"}})},
        {"xl/worksheets/sheet2.xml", worksheetXml(kCells)}},
       {LeftOut{Kind::OtherContent, "", "xl/worksheets/sheet2.xml"}}},
      {"no relationship reaches it",
       {{"xl/media/image1.png", "png"}, {"xl/vbaProject.bin", "vba"}, {"customXml/item1.xml", "<a/>"}},
       {}},
  };
  for (const Case& c : cases) {
    XlsxFixture book;
    // The sheet's name is what the expected records repeat, so the two must be changed together.
    book.sheets = {{"Hoja1", worksheetXml(kCells)}};
    // Replaces the whole map, so each case starts from a fresh fixture and carries no part over
    // from the one before.
    book.parts = c.parts;
    const auto result = importFixture(book);
    // An assertion ends the test at the first import that fails, since the lines after it read a
    // value that would not be there.
    ASSERT_TRUE(result.ok()) << c.what << ": " << result.message();
    // Equality covers the complete list, so an extra record fails the case as surely as a missing
    // one.
    EXPECT_EQ(result.value().leftOut, c.expected) << c.what;
    // A case that loses nothing must also be silent. Where records are expected, the warnings are
    // not compared here; the test of worksheet elements checks their wording.
    if (c.expected.empty()) {
      EXPECT_EQ(result.value().warnings, std::vector<std::string>{}) << c.what;
    }
  }
}

// Alternate content within alternate content, `levels` deep, around print options.
std::string nestedAlternates(int levels) {
  // With two levels the result is two opening pairs, the print options and two closing pairs.
  // Every level declares the mc prefix itself, so the text is complete wherever it is placed.
  std::string open;
  std::string close;
  for (int i = 0; i < levels; ++i) {
    open += "<mc:AlternateContent xmlns:mc=\"" + kMcNs + "\"><mc:Choice Requires=\"x14\">";
    close = "</mc:Choice></mc:AlternateContent>" + close;
  }
  // Print options on their own are a setting and leave nothing out, as the last part of the test
  // below shows. Six levels around them give a record of other content, so that record comes from
  // the depth and not from what lies inside.
  return open + "<printOptions/>" + close;
}

// Every child of the worksheet element, and every entry of its extension list, is read, a setting, a
// look or content left out; alternate content is taken for the elements it holds.
TEST(XlsxPackageAccount, EveryWorksheetElementIsTakenForWhatItHolds) {
  // Stops inside the quotes of the uri attribute. Each case that uses it goes on with the
  // identifier, the closing quote and the rest of the list, as in {ABC}"><x/></ext></extLst>.
  const std::string ext = "<extLst><ext uri=\"";
  const struct {
    const char* what;
    // Placed after the sheet data. Several cases carry an r:id, but none adds a relationships part
    // for it, so the record asked for is the one the element itself gives rise to.
    std::string inner;
    // The record expected holds the kind and the sheet but no part path, unlike those made for
    // parts reached through relationships.
    Kind kind;
    // The full text shown to the user. For content that no list knows it names the element or the
    // extension's identifier, so the test fixes that detail too.
    std::string warning;
  } cases[] = {
      {"sparklines", ext + "{05C60535-1F16-4FD2-B633-F4F36F0B64E0}\" xmlns:x14=\"" + kX14Ns +
                         "\"><x14:sparklineGroups><x14:sparklineGroup/></x14:sparklineGroups></ext></extLst>",
       Kind::Sparklines, "Minigráficos descartados"},
      {"a slicer list", ext + "{A8765BA9-456A-4dab-B4F3-ACF838C121DE}\"><x14:slicerList xmlns:x14=\"" + kX14Ns +
                            "\"/></ext></extLst>",
       Kind::Slicers, "Segmentaciones de datos y escalas de tiempo descartadas"},
      {"an unknown extension", ext + "{00000000-1111-2222-3333-444444444444}\"><otra/></ext></extLst>",
       Kind::OtherContent,
       "Contenido no leído descartado: extensión {00000000-1111-2222-3333-444444444444} de una hoja"},
      {"scenarios", "<scenarios><scenario name=\"Alto\"><inputCells r=\"A1\" val=\"5\"/></scenario></scenarios>",
       Kind::Scenarios, "Escenarios descartados"},
      {"protected ranges", "<protectedRanges><protectedRange sqref=\"A1\" name=\"R\"/></protectedRanges>",
       Kind::ProtectedRanges, "Rangos protegidos (editables con contraseña) descartados"},
      {"data consolidation", "<dataConsolidate function=\"sum\"/>", Kind::OtherContent,
       "Consolidación de datos descartada"},
      {"a sheet background", "<picture r:id=\"rId7\"/>", Kind::Images, "Imagen de fondo de la hoja descartada"},
      {"header pictures", "<legacyDrawingHF r:id=\"rId8\"/>", Kind::Images,
       "Imágenes de encabezado o pie de página descartadas"},
      {"OLE objects", "<oleObjects><oleObject progId=\"Paint\" shapeId=\"1025\" r:id=\"rId3\"/></oleObjects>",
       Kind::EmbeddedObjects, "Objetos incrustados (OLE) descartados"},
      {"controls in alternate content",
       "<mc:AlternateContent xmlns:mc=\"" + kMcNs + "\"><mc:Choice Requires=\"x14\"><controls><mc:AlternateContent>"
       "<mc:Choice Requires=\"x14\"><control shapeId=\"1025\" r:id=\"rId4\"/></mc:Choice></mc:AlternateContent>"
       "</controls></mc:Choice></mc:AlternateContent>",
       Kind::Controls, "Controles de formulario descartados"},
      {"alternate content nested past a few levels", nestedAlternates(6), Kind::OtherContent,
       "Contenido no leído descartado: elemento <AlternateContent> de una hoja"},
      {"an unknown element", "<cosaNueva a=\"1\"/>", Kind::OtherContent,
       "Contenido no leído descartado: elemento <cosaNueva> de una hoja"},
  };
  for (const auto& c : cases) {
    XlsxFixture book;
    book.sheets = {{"Hoja1", worksheetXml(kCells + c.inner)}};
    const auto result = importFixture(book);
    ASSERT_TRUE(result.ok()) << c.what << ": " << result.message();
    // One record and no more. The controls case nests a second AlternateContent inside the
    // controls element and must still be counted once, as controls.
    EXPECT_EQ(result.value().leftOut, (Records{LeftOut::inSheet(c.kind, "Hoja1")})) << c.what;
    // Exactly one warning as well, so an element reported both by its own name and as unknown
    // content would fail.
    EXPECT_EQ(result.value().warnings, std::vector<std::string>{c.warning}) << c.what;
  }

  // Settings and looks of every kind, as the programs write them, leave nothing out.
  XlsxFixture settings;
  // The sheet properties and the dimension come before the cells and the remaining settings after
  // them, which is the order of the format. The page setup names rId1 though no part is added for
  // it, and that must not give a record either.
  settings.sheets = {{"Hoja1", worksheetXml(
      "<sheetPr codeName=\"Hoja1\"><outlinePr summaryBelow=\"0\"/></sheetPr><dimension ref=\"A1\"/>" + kCells +
      "<sheetCalcPr fullCalcOnLoad=\"1\"/><phoneticPr fontId=\"1\"/><printOptions/><pageMargins left=\"0.7\" "
      "right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/><pageSetup paperSize=\"9\" "
      "r:id=\"rId1\"/><customSheetViews><customSheetView guid=\"{1}\"/></customSheetViews><ignoredErrors>"
      "<ignoredError sqref=\"A1\" numberStoredAsText=\"1\"/></ignoredErrors><cellWatches><cellWatch r=\"A1\"/>"
      "</cellWatches>")}};
  const auto result = importFixture(settings);
  ASSERT_TRUE(result.ok()) << result.message();
  // Only the records are compared in this part, not the warnings.
  EXPECT_EQ(result.value().leftOut, Records{});
}

// The workbook element likewise: settings as the programs write them pass, content and the unknown
// do not.
TEST(XlsxPackageAccount, EveryWorkbookElementIsTakenForWhatItHolds) {
  const std::string settings =
      "<fileVersion appName=\"xl\" lastEdited=\"7\"/><mc:AlternateContent xmlns:mc=\"" + kMcNs +
      "\"><mc:Choice Requires=\"x15\"><x15ac:absPath xmlns:x15ac=\"a\" url=\"C:\\\"/></mc:Choice>"
      "</mc:AlternateContent><xr:revisionPtr xmlns:xr=\"r\" revIDLastSave=\"0\"/>";
  // The extension list is left open on purpose. Each case adds its own entry after these two known
  // ones, and the loop then closes the list, so known and unknown entries stand side by side in
  // one extLst.
  const std::string tail =
      "<calcPr calcId=\"191029\"/><fileRecoveryPr repairLoad=\"1\"/><extLst>"
      "<ext uri=\"{140A7094-0E35-4892-8432-C4D2E57EDEB5}\"><x15:workbookPr xmlns:x15=\"x\"/></ext>"
      "<ext uri=\"{7626C862-2A13-11E5-B345-FEFF819CDC9F}\"><loext:extCalcPr xmlns:loext=\"l\"/></ext>";
  const struct {
    const char* what;
    std::string extra;
    // An empty sheet name in these records stands for the workbook. The first case adds nothing
    // and expects nothing, which shows that the shared settings leave no record and that those in
    // the other cases come from the added entry.
    Records expected;
  } cases[] = {
      {"settings", "", {}},
      {"slicer caches", "<ext uri=\"{BBE1A952-AA13-448e-AADC-164F8A28A991}\"><x14:slicerCaches xmlns:x14=\"x\"/></ext>",
       {LeftOut::inSheet(Kind::Slicers, "")}},
      {"an unknown extension", "<ext uri=\"{ABCDEF}\"/>", {LeftOut::inSheet(Kind::OtherContent, "")}},
      // A setting no save could write back: its prefix is bound by no declaration.
      {"a setting that cannot be written",
       "<ext uri=\"{B58B0392-4F1F-4190-BB64-5DF3571DCE5F}\"><xcalcf:calcFeatures/></ext>",
       {LeftOut::inSheet(Kind::OtherContent, "")}},
  };
  for (const auto& c : cases) {
    XlsxFixture book;
    book.sheets = {{"Hoja1", worksheetXml(kCells)}};
    book.workbookHead = settings;
    // The closing tag is added here because tail does not have it. Without it the workbook part
    // would not be well formed in any case.
    book.workbookExtra = tail + c.extra + "</extLst>";
    const auto result = importFixture(book);
    ASSERT_TRUE(result.ok()) << c.what << ": " << result.message();
    EXPECT_EQ(result.value().leftOut, c.expected) << c.what;
  }
  // Kept apart from the table because these elements stand directly in the workbook element and
  // not in its extension list, and because the warnings matter here.
  XlsxFixture unknown;
  unknown.sheets = {{"Hoja1", worksheetXml(kCells)}};
  unknown.workbookExtra = "<functionGroups builtInGroupCount=\"18\"/><novedad/>";
  const auto result = importFixture(unknown);
  ASSERT_TRUE(result.ok()) << result.message();
  // Two elements are left out but one record is expected: records of the same kind and the same
  // sheet are merged when they name no part.
  EXPECT_EQ(result.value().leftOut, (Records{LeftOut::inSheet(Kind::OtherContent, "")}));
  // The warnings are not merged like the record. Each names its element, and they keep the order
  // of the document.
  EXPECT_EQ(result.value().warnings,
            (std::vector<std::string>{"Contenido no leído descartado: elemento <functionGroups> del libro",
                                      "Contenido no leído descartado: elemento <novedad> del libro"}));
}

}  // namespace
}  // namespace brivane::io
