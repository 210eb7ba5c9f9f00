// The closed account at the command line: each kind of content a workbook may hold that the import
// does not read (wherever its part is stored, in whatever letter case, and whatever the lists do not
// know) keeps recalc off the file, which stays byte for byte; --out writes the rest with the warnings.
// A drawing with no anchor and a totals column as exceljs writes it hold nothing lost: recalc saves.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "io/xlsx/xlsx_fixture.h"

namespace brivane::cli::testing {
namespace {

using io::fixture::FixtureRel;
using io::fixture::typedRelationshipsXml;
using io::fixture::worksheetXml;
using io::fixture::XlsxFixture;

// Every workbook in these tests opens with these two cells. B1 is the only formula, so a run that
// saves reports "recalculated 1 formulas", and its cached 6 already equals A1*3 = 2*3, so
// recalculation leaves the value as it was. Changing either cell means changing the "6\n" expected
// from eval as well.
const std::string kCells = "<sheetData><row r=\"1\"><c r=\"A1\"><v>2</v></c><c r=\"B1\"><f>A1*3</f><v>6</v></c></row>"
                           "</sheetData>";
// Targets listed in this part are resolved from xl/worksheets, so "../ctrlProps/ctrlProp1.xml"
// means xl/ctrlProps/ctrlProp1.xml. The refusals name that resolved path, not the relative one.
const std::string kSheetRels = "xl/worksheets/_rels/sheet1.xml.rels";
// The eight-byte PNG signature and some filler, not a picture that could be decoded: the cases
// look only at how the part is named. The explicit length has to match the bytes of the literal.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";

// Wraps one object in a drawing part with a single anchor. Column 2 and row 1 count from zero, so
// the object sits at C2, and 9525 EMU is one pixel at 96 dpi. The root declares the xdr, a and r
// prefixes that the content uses, so content passed in need only declare others, as the chart
// frame does with c.
std::string drawing(const std::string& content) {
  return "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" xmlns:r=\"" +
         std::string(io::fixture::kRelNs) + "\"><xdr:oneCellAnchor><xdr:from><xdr:col>2</xdr:col><xdr:colOff>0"
         "</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx=\"9525\" cy=\"9525\"/>" +
         content + "<xdr:clientData/></xdr:oneCellAnchor></xdr:wsDr>";
}

// The rId1 here is looked up in the drawing's own relationships part, not in the sheet's, where
// the same id points to the drawing itself. A case that uses this therefore supplies both parts.
const std::string kPicture =
    "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"1\" name=\"Imagen 1\"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill>"
    "<a:blip r:embed=\"rId1\"/></xdr:blipFill><xdr:spPr/></xdr:pic>";
// Like the picture, it reaches its part through the drawing's relationships. The frame holds only
// a reference; the chart itself is the part that rId1 points to.
const std::string kChartFrame =
    "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"2\" name=\"Grafico 1\"/><xdr:cNvGraphicFramePr/>"
    "</xdr:nvGraphicFramePr><xdr:xfrm/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/"
    "2006/chart\"><c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"rId1\"/>"
    "</a:graphicData></a:graphic></xdr:graphicFrame>";

// The cases fill this by position with nested braces, so the order of the members matters:
// reordering them would break each initializer or put its content in the wrong place.
struct Book {
  std::string inner;  // after the cells
  // Full path inside the package to the bytes of that part, relationship parts included.
  std::map<std::string, std::string> parts;
  // One row per relationship: id, short type name, and a target taken from xl/. For example,
  // {"rId9", "connections", "connections.xml"} reaches xl/connections.xml.
  std::vector<std::vector<std::string>> workbookRels;
};

// The single sheet is named Hoja1 because the expected refusals spell that name out. The extra
// markup goes after sheetData, which is where the worksheet schema places the elements these cases
// add.
std::string zipOf(const Book& book) {
  XlsxFixture fixture;
  fixture.sheets = {{"Hoja1", worksheetXml(kCells + book.inner)}};
  fixture.parts = book.parts;
  fixture.workbookRels = book.workbookRels;
  return fixture.zip();
}

// GoogleTest builds a new fixture object for each test, so each test works in its own temporary
// directory and no workbook is carried from one to the next.
class CliSaveOverAccount : public ::testing::Test {
 protected:
  // Passing the directory along lets the tests use bare file names, which are also what the
  // messages are expected to quote.
  RunResult run(const std::vector<std::string>& args) { return runCli(args, dir.path()); }
  TempDir dir;
};

// Each case goes through the same steps: recalc onto the input must refuse and change nothing,
// recalc with --out must succeed with a warning, and eval must then read the copy.
TEST_F(CliSaveOverAccount, EachKindNotReadKeepsRecalcOffTheFile) {
  const std::string x14 = "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"";
  const std::string mc = "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
  // A control described only by its VML shape, with no ctrlProp part beside it.
  // ObjectType="Button" is what marks it as a control, since the same kind of part also holds the
  // boxes of ordinary cell comments.
  const std::string vmlButton =
      "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
      "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><v:shapetype id=\"_x0000_t201\" o:spt=\"201\"/>"
      "<v:shape id=\"_x0000_s1025\" type=\"#_x0000_t201\"><v:textbox><div style=\"text-align:center\"><font "
      "face=\"Calibri\">Button 1</font></div></v:textbox><x:ClientData ObjectType=\"Button\"><x:Anchor>3, 0, 1, 0, 4, 0, "
      "2, 0</x:Anchor><x:FmlaMacro>[0]!Macro1</x:FmlaMacro></x:ClientData></v:shape></xml>";
  const struct {
    // Serves both as the file written and as the command's argument; the copy takes it with
    // "otro_" in front.
    const char* file;
    Book book;
    // The middle of the refusal, placed between "was not loaded whole: " and " were left out". It
    // carries the sheet and the part paths where there are any, and joins two kinds with "and", as
    // the picture and chart cases do.
    const char* named;
    // The text of one warning without its "warning: " prefix. A case that loses two kinds still
    // lists just one of its warnings here.
    const char* warning;
  } cases[] = {
      {"minigraficos.xlsx",
       {"<extLst><ext uri=\"{05C60535-1F16-4fd2-B633-F4F36F0B64E0}\" " + x14 + "><x14:sparklineGroups "
        "xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\"><x14:sparklineGroup><x14:sparklines>"
        "<x14:sparkline><xm:f>Hoja1!A1:B1</xm:f><xm:sqref>C1</xm:sqref></x14:sparkline></x14:sparklines>"
        "</x14:sparklineGroup></x14:sparklineGroups></ext></extLst>", {}, {}},
       "its sparklines in sheet 'Hoja1'", "Minigráficos descartados"},
      {"escenarios.xlsx",
       {"<scenarios current=\"0\"><scenario name=\"Alto\" count=\"1\"><inputCells r=\"A1\" val=\"10\"/></scenario>"
        "</scenarios>", {}, {}},
       "its scenarios in sheet 'Hoja1'", "Escenarios descartados"},
      {"controles.xlsx",
       {"<mc:AlternateContent " + mc + "><mc:Choice Requires=\"x14\"><controls><mc:AlternateContent><mc:Choice "
        "Requires=\"x14\"><control shapeId=\"1025\" r:id=\"rId1\" name=\"Button 1\"/></mc:Choice>"
        "</mc:AlternateContent></controls></mc:Choice></mc:AlternateContent>",
        {{kSheetRels, typedRelationshipsXml({{"rId1", "ctrlProp", "../ctrlProps/ctrlProp1.xml"}})},
         {"xl/ctrlProps/ctrlProp1.xml", "<formControlPr objectType=\"Button\"/>"}}, {}},
       "its form controls in sheet 'Hoja1' (xl/ctrlProps/ctrlProp1.xml)", "Controles de formulario descartados"},
      {"boton.xlsx",
       {"<legacyDrawing r:id=\"rId1\"/>",
        {{kSheetRels, typedRelationshipsXml({{"rId1", "vmlDrawing", "../drawings/vmlDrawing1.vml"}})},
         {"xl/drawings/vmlDrawing1.vml", vmlButton}}, {}},
       "its form controls in sheet 'Hoja1' (xl/drawings/vmlDrawing1.vml)", "Controles de formulario descartados"},
      {"consulta.xlsx",
       {"", {{kSheetRels, typedRelationshipsXml({{"rId1", "queryTable", "../queryTables/queryTable1.xml"}})},
             {"xl/queryTables/queryTable1.xml", "<queryTable name=\"Datos\" connectionId=\"1\"/>"},
             {"xl/connections.xml", "<connections><connection id=\"1\" name=\"Datos\" type=\"4\"/></connections>"}},
        {{"rId9", "connections", "connections.xml"}}},
       "its data connections and query tables in sheet 'Hoja1' (xl/connections.xml, xl/queryTables/queryTable1.xml)",
       "Conexiones de datos y tablas de consulta descartadas"},
      // Stored among the workbook's own parts, where the writer cannot give it back under its name.
      {"xmlpropio.xlsx",
       {"", {{"xl/customXml/item1.xml", "<datos/>"}}, {{"rId9", "customXml", "customXml/item1.xml"}}},
       "its custom XML data (xl/customXml/item1.xml)", "Datos XML personalizados del libro descartados"},
      {"ole.xlsx",
       {"<oleObjects><oleObject progId=\"Package\" shapeId=\"1026\" r:id=\"rId1\"/></oleObjects>",
        {{kSheetRels, typedRelationshipsXml({{"rId1", "oleObject", "../embeddings/oleObject1.bin"}})},
         {"xl/embeddings/oleObject1.bin", "ole"}}, {}},
       "its embedded objects in sheet 'Hoja1' (xl/embeddings/oleObject1.bin)", "Objetos incrustados (OLE) descartados"},
      {"rangos.xlsx", {"<protectedRanges><protectedRange sqref=\"A1\" name=\"Entrada\"/></protectedRanges>", {}, {}},
       "its protected ranges in sheet 'Hoja1'", "Rangos protegidos (editables con contraseña) descartados"},
      {"foto.xlsx",
       {"<drawing r:id=\"rId1\"/>",
        {{kSheetRels, typedRelationshipsXml({{"rId1", "drawing", "../drawings/drawing1.xml"}})},
         {"xl/drawings/drawing1.xml", drawing(kPicture)},
         {"xl/drawings/_rels/drawing1.xml.rels", typedRelationshipsXml({{"rId1", "image", "../pics/foto.png"}})},
         {"xl/pics/foto.png", kPng}}, {}},
       "its drawings in sheet 'Hoja1' (xl/drawings/drawing1.xml) and its images in sheet 'Hoja1' (xl/pics/foto.png)",
       "Imágenes incrustadas descartadas"},
      {"grafico.xlsx",
       {"<drawing r:id=\"rId1\"/>",
        {{kSheetRels, typedRelationshipsXml({{"rId1", "drawing", "../Drawings/drawing1.xml"}})},
         {"xl/Drawings/drawing1.xml", drawing(kChartFrame)},
         {"xl/Drawings/_rels/drawing1.xml.rels", typedRelationshipsXml({{"rId1", "chart", "../graf/chart1.xml"}})},
         {"xl/graf/chart1.xml", "<c:chartSpace xmlns:c=\"c\"/>"}}, {}},
       "its drawings in sheet 'Hoja1' (xl/Drawings/drawing1.xml) and its charts in sheet 'Hoja1' (xl/graf/chart1.xml)",
       "Gráficos descartados (no soportados en la importación v1)"},
      {"fondo.xlsx",
       {"<picture r:id=\"rId1\"/>",
        {{kSheetRels, typedRelationshipsXml({{"rId1", "image", "../media/fondo.png"}})}, {"xl/media/fondo.png", kPng}},
        {}},
       "its images in sheet 'Hoja1' (xl/media/fondo.png)", "Imagen de fondo de la hoja descartada"},
      {"elemento.xlsx", {"<novedad xmlns=\"urn:x\"/>", {}, {}}, "its content of kinds not read in sheet 'Hoja1'",
       "Contenido no leído descartado: elemento <novedad> de una hoja"},
      {"extension.xlsx", {"<extLst><ext uri=\"{11111111-2222-3333-4444-555555555555}\"><z xmlns=\"urn:z\"/></ext></extLst>",
                          {}, {}},
       "its content of kinds not read in sheet 'Hoja1'",
       "Contenido no leído descartado: extensión {11111111-2222-3333-4444-555555555555} de una hoja"},
      {"relacion.xlsx",
       {"", {{kSheetRels, typedRelationshipsXml({{"rId1", "cosaNueva", "../otros/cosa.xml"}})},
             {"xl/otros/cosa.xml", "<cosa/>"}}, {}},
       "its content of kinds not read in sheet 'Hoja1' (xl/otros/cosa.xml)",
       "Contenido no leído descartado: relación http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
       "cosaNueva (xl/otros/cosa.xml)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Kept in memory so that the file can be compared with exactly what was written, after the
    // refused run.
    const std::string bytes = zipOf(c.book);
    writeBytes(dir / c.file, bytes);
    const RunResult refused = run({"recalc", c.file});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.out, "");
    // Only the end of the error stream is compared, which leaves room for import warnings ahead of
    // the error line. For rangos.xlsx the tail reads: error: 'rangos.xlsx' was not loaded whole:
    // its protected ranges in sheet 'Hoja1' were left out; use --out to save the result elsewhere.
    EXPECT_TRUE(refused.err.ends_with("error: '" + std::string(c.file) + "' was not loaded whole: " + c.named +
                                      " were left out; use --out to save the result elsewhere\n"))
        << refused.err;
    EXPECT_EQ(readBytes(dir / c.file), bytes);
    // The prefix makes the output a different file from the input, so the same losses now lead to
    // warnings instead of a refusal.
    const RunResult elsewhere = run({"recalc", c.file, "--out", std::string("otro_") + c.file});
    EXPECT_EQ(elsewhere.code, 0) << elsewhere.err;
    // A search, because other warnings may stand beside this one; the newline in the pattern still
    // pins the end of the message, so a longer text would not match.
    EXPECT_NE(elsewhere.err.find("warning: " + std::string(c.warning) + "\n"), std::string::npos) << elsewhere.err;
    // Reads the copy back through the program, which shows that it opens and that its cells came
    // through along with the formula's value.
    EXPECT_EQ(run({"eval", std::string("otro_") + c.file, "B1"}).out, "6\n");
  }
}

// What holds nothing a reader reads: a drawing part without an anchor (as an online spreadsheet exports
// it), and a totals column whose custom function has no formula, as exceljs writes it.
TEST_F(CliSaveOverAccount, WhatHoldsNothingLostIsSavedOver) {
  // The relationship and the part are both present, but the root element has no children, unlike
  // what drawing() builds. The mere existence of a drawing part must therefore not count as a
  // loss.
  const Book empty{"<drawing r:id=\"rId1\"/>",
                   {{kSheetRels, typedRelationshipsXml({{"rId1", "drawing", "../drawings/drawing1.xml"}})},
                    {"xl/drawings/drawing1.xml",
                     "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\"/>"}},
                   {}};
  // The table covers D1:E2, clear of the cells in A1:B1, with its header in row 1 and its totals
  // in row 2. The second column says "custom" but carries no totalsRowFormula, so there is no
  // formula that a save could drop.
  const Book custom{"<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>",
                    {{kSheetRels, typedRelationshipsXml({{"rId1", "table", "../tables/table1.xml"}})},
                     {"xl/tables/table1.xml",
                      "<table xmlns=\"" + std::string(io::fixture::kMainNs) + "\" id=\"1\" name=\"Tabla1\" "
                      "displayName=\"Tabla1\" ref=\"D1:E2\" totalsRowCount=\"1\"><tableColumns count=\"2\">"
                      "<tableColumn id=\"1\" name=\"Nombre\" totalsRowLabel=\"Total\"/><tableColumn id=\"2\" "
                      "name=\"Valor\" totalsRowFunction=\"custom\"/></tableColumns><tableStyleInfo "
                      "name=\"TableStyleMedium2\" showRowStripes=\"1\"/></table>"}},
                    {}};
  // std::pair deduces const char* for both names even though the literals differ in length, which
  // gives the two elements one type, as the braced list requires.
  for (const auto& [file, book] : {std::pair{"vacio.xlsx", empty}, std::pair{"totales.xlsx", custom}}) {
    SCOPED_TRACE(file);
    writeBytes(dir / file, zipOf(book));
    // No --out, so the target is the input itself, the very run that the cases above see refused.
    const RunResult r = run({"recalc", file});
    EXPECT_EQ(r.code, 0) << r.err;
    // The whole output is compared: one formula, B1, and the input's own name as the saved file.
    // The error stream is not compared, only shown if the exit code is wrong.
    EXPECT_EQ(r.out, "recalculated 1 formulas: 0 with errors, 0 circular\nsaved " + std::string(file) + "\n");
  }
}

}  // namespace
}  // namespace brivane::cli::testing
