// The parts beside a worksheet (notes, VML drawing, tables, relationships) and its print settings.
#include <gtest/gtest.h>

#include "io/xlsx/package/zip_writer.h"
#include "io/xlsx/write/comments.h"
#include "io/xlsx/write/sheet_parts.h"
#include "io/xlsx/write/worksheet.h"
#include "io/xlsx/warning_list.h"
#include "io/xlsx/export_test_util.h"
#include "model/workbook.h"

namespace brivane::io {
namespace {

using core::Json;

using test::contains;
using test::parse;

// Keeps the order in which the parts were written, so comparing the result checks order and number
// as well as the names.
std::vector<std::string> partNames(const XlsxSheetParts& parts) {
  std::vector<std::string> names;
  for (const XlsxPart& part : parts.parts) names.push_back(part.name);
  return names;
}

// Returns a pointer into `parts`, valid only while that object lives, or null when no part has the
// name. Some callers below dereference it at once and so rely on the part being there.
const std::string* partText(const XlsxSheetParts& parts, std::string_view name) {
  for (const XlsxPart& part : parts.parts) {
    if (part.name == name) return &part.bytes;
  }
  return nullptr;
}

TEST(XlsxNotes, CommentsPartAndDrawing) {
  model::Sheet sheet{"s1", "Datos"};
  // Three members are usable. "zz" names no cell and the value of "C3" is no object, so neither
  // gets a note or a shape. One of the replies has an author and the other has none, which brings
  // out both forms of the name put before a reply.
  sheet.comments = parse(R"({"D1":{"author":"Ana","text":"d"},"A2":{"author":"","text":" a<&"},
      "B1":{"text":"b","replies":[{"author":"Eva","text":"Sí"},{"text":"Vale"}]},"zz":{"text":"x"},"C3":"no"})");
  XlsxPartCounters counters;
  // Starting at 2 shows that the numbers come from the counter and not from the sheet: it gives
  // comments2.xml, vmlDrawing2.vml, the idmap data "2" and shape ids that begin at 2 * 1024 + 1 =
  // 2049.
  counters.nextComments = 2;
  XlsxWarningList warnings;
  const XlsxSheetParts parts = writeXlsxSheetParts(sheet, counters, &warnings);
  EXPECT_EQ(counters.nextComments, 3);
  EXPECT_EQ(partNames(parts), (std::vector<std::string>{"xl/comments2.xml", "xl/drawings/vmlDrawing2.vml"}));
  // Notes are listed by row and then column (B1, D1, A2), although the members came as D1, A2, B1.
  // An empty or absent author becomes the default one, listed first because B1 uses it first. Eva
  // only wrote a reply, so she appears in the text and not among the authors. xml:space is set for
  // the texts with a line break or a leading blank, and not for "d".
  EXPECT_EQ(*partText(parts, "xl/comments2.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<authors><author>Brivane</author><author>Ana</author></authors><commentList>"
            "<comment ref=\"B1\" authorId=\"0\"><text><r><rPr><sz val=\"9\"/><rFont val=\"Tahoma\"/></rPr>"
            "<t xml:space=\"preserve\">b\nEva: Sí\nBrivane: Vale</t></r></text></comment>"
            "<comment ref=\"D1\" authorId=\"1\"><text><r><rPr><sz val=\"9\"/><rFont val=\"Tahoma\"/></rPr>"
            "<t>d</t></r></text></comment>"
            "<comment ref=\"A2\" authorId=\"0\"><text><r><rPr><sz val=\"9\"/><rFont val=\"Tahoma\"/></rPr>"
            "<t xml:space=\"preserve\"> a&lt;&amp;</t></r></text></comment></commentList></comments>");
  const std::string& vml = *partText(parts, "xl/drawings/vmlDrawing2.vml");
  EXPECT_TRUE(vml.starts_with("<xml xmlns:v=\"urn:schemas-microsoft-com:vml\""));
  EXPECT_TRUE(contains(vml, "<o:idmap v:ext=\"edit\" data=\"2\"/>"));
  // Carried from one shape to the next, so the shapes must stand in the drawing in the order of
  // the table below.
  std::size_t at = 0;
  // Shapes follow the order of the members, unlike the comment list. Row and column count from 0.
  // The box starts one column right of the cell and ends three columns right of it: D1 is column
  // 3, so 4 and 6. It ends three rows below the cell, and its top row is 0 for rows 0 and 1 alike.
  const struct {
    const char* id;
    const char* anchor;
    const char* row;
    const char* col;
  } shapes[] = {{"_x0000_s2049", "4, 15, 0, 2, 6, 15, 3, 16", "0", "3"},
                {"_x0000_s2050", "1, 15, 0, 2, 3, 15, 4, 16", "1", "0"},
                {"_x0000_s2051", "2, 15, 0, 2, 4, 15, 3, 16", "0", "1"}};
  for (const auto& shape : shapes) {
    at = vml.find(std::string("<v:shape id=\"") + shape.id + '"', at);
    ASSERT_NE(at, std::string::npos) << shape.id;
    // Cut at the shape's own end tag, so that the anchor of a later shape cannot satisfy the
    // checks on this one.
    const std::string tail = vml.substr(at, vml.find("</v:shape>", at) - at);
    EXPECT_TRUE(contains(tail, std::string("<x:Anchor>") + shape.anchor + "</x:Anchor>")) << tail;
    EXPECT_TRUE(contains(tail, std::string("<x:Row>") + shape.row + "</x:Row><x:Column>" + shape.col + "</x:Column>"));
  }
  // `at` still stands on the third shape; searching from one character further shows that there is
  // no fourth.
  EXPECT_EQ(vml.find("<v:shape id", at + 1), std::string::npos);
  // Has to carry the id of the drawing's relationship, not that of the comments part, which took
  // rId1.
  EXPECT_EQ(parts.legacyDrawing, "<legacyDrawing r:id=\"rId2\"/>");
  EXPECT_TRUE(parts.hasVml);
  EXPECT_TRUE(contains(parts.rels, "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                                   "2006/relationships/comments\" Target=\"../comments2.xml\"/>"));
  EXPECT_TRUE(contains(parts.rels, "Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                   "relationships/vmlDrawing\" Target=\"../drawings/vmlDrawing2.vml\"/>"));
  // Two replies were folded into the text, yet the warning comes once.
  EXPECT_EQ(warnings.texts(),
            std::vector<std::string>{"Las respuestas de los comentarios se exportan dentro del texto de la nota"});
}

TEST(XlsxNotes, MembersNamingOneCellBecomeOneNote) {
  // "A1" and "$A$1" are the same cell once read. The first member gives the note its author and
  // opening text, and the second is added on a new line with its author's name before it, as a
  // reply would be.
  const SheetNotes notes = collectSheetNotes(parse(R"({"A1":{"text":"uno"},"$A$1":{"author":"Eva","text":"dos"}})"));
  ASSERT_EQ(notes.notes.size(), 1u);
  EXPECT_EQ(notes.notes[0].text, "uno\nEva: dos");
  EXPECT_EQ(notes.notes[0].author, "Brivane");
  EXPECT_TRUE(notes.merged);
  const std::string vml = writeVmlDrawing(notes, 1);
  EXPECT_NE(vml.find("<v:shape "), std::string::npos);
  // Looks for a second shape after the first one: two members on one cell must not draw two boxes.
  EXPECT_EQ(vml.find("<v:shape ", vml.find("<v:shape ") + 1), std::string::npos);

  model::Sheet sheet{"s1", "Datos"};
  // No member has replies here, so the only warning left is the one about merged notes.
  sheet.comments = parse(R"({"A1":{"text":"uno"},"$A$1":{"text":"dos"}})");
  XlsxPartCounters counters;
  XlsxWarningList warnings;
  writeXlsxSheetParts(sheet, counters, &warnings);
  EXPECT_EQ(warnings.texts(), std::vector<std::string>{"Varias notas de una celda se exportan como una sola"});
}

TEST(XlsxNotes, EmptyOrUnusableComments) {
  model::Sheet sheet{"s1", "Datos"};
  XlsxPartCounters counters;
  // Without comments there are no parts. The null warning list is accepted, as the calls here and
  // further down show.
  EXPECT_TRUE(writeXlsxSheetParts(sheet, counters, nullptr).parts.empty());
  // Comments that exist but cannot be used still give both parts, with empty lists in them.
  sheet.comments = parse(R"({"??":{"text":"x"}})");
  const XlsxSheetParts parts = writeXlsxSheetParts(sheet, counters, nullptr);
  ASSERT_EQ(parts.parts.size(), 2u);
  EXPECT_TRUE(contains(parts.parts[0].bytes, "<authors></authors><commentList></commentList>"));
}

TEST(XlsxTables, NamesUniqueInTheWorkbookAndNumbersOfWrittenTables) {
  // The counters and the warning list serve both sheets. That sharing is what makes table names
  // unique across the workbook and lets the part numbers run on from one sheet to the next.
  XlsxPartCounters counters;
  XlsxWarningList warnings;
  model::Sheet first{"s1", "Uno"};
  first.tables = parse(R"([{"name":"Ventas 2024","range":"A1:B3"},{"name":"Mala","range":"??"},
      {"name":"Ventas_2024","range":"D1:E3"},{"id":"t9","range":"A2:A9"},{"range":""}])");
  const XlsxSheetParts one = writeXlsxSheetParts(first, counters, &warnings);
  model::Sheet second{"s2", "Dos"};
  // Each name meets a different rule: a leading digit or dot gets a word before it, what reads as
  // a cell (A1, r2c3) or a logical value (false) gets an underscore, and a name with nothing
  // usable left becomes "Tabla". That last one then clashes with "tabla", since case does not tell
  // names apart. "Año" stays as it is.
  second.tables = parse(R"([{"name":"2024","range":"A1:A2"},{"name":"A1","range":"B1:B2"},{"name":"%&","range":"C1:C2"},
      {"name":".x","range":"D1:D2"},{"name":"Año","range":"E1:E2"},{"name":"tabla","range":"F1:F2"},
      {"name":"r2c3","range":"G1:G2"},{"name":"false","range":"H1:H2"}])");
  const XlsxSheetParts two = writeXlsxSheetParts(second, counters, &warnings);

  // Refused tables use up no number: the first sheet's two take 1 and 2 although another stood
  // between them.
  EXPECT_EQ(partNames(one), (std::vector<std::string>{"xl/tables/table1.xml", "xl/tables/table2.xml"}));
  EXPECT_EQ(one.tableRanges, (std::vector<std::string>{"A1:B3", "D1:E3"}));
  EXPECT_EQ(one.tableParts, "<tableParts count=\"2\"><tablePart r:id=\"rId1\"/><tablePart r:id=\"rId2\"/></tableParts>");
  EXPECT_TRUE(contains(*partText(one, "xl/tables/table1.xml"), "id=\"1\" name=\"Ventas_2024\" displayName=\"Ventas_2024\""));
  EXPECT_TRUE(contains(*partText(one, "xl/tables/table2.xml"), "id=\"2\" name=\"Ventas_2024_2\" displayName=\"Ventas_2024_2\""));
  // Parts are numbered on from 3, in the order of the second sheet's tables.
  const struct {
    const char* part;
    const char* name;
  } names[] = {{"xl/tables/table3.xml", "Tabla2024"}, {"xl/tables/table4.xml", "_A1"},
               {"xl/tables/table5.xml", "Tabla"},     {"xl/tables/table6.xml", "Tabla.x"},
               {"xl/tables/table7.xml", "Año"},       {"xl/tables/table8.xml", "tabla_2"},
               {"xl/tables/table9.xml", "_r2c3"},     {"xl/tables/table10.xml", "_false"}};
  for (const auto& n : names) {
    const std::string* text = partText(two, n.part);
    // Stops here when the part is missing, because the next line dereferences the pointer.
    ASSERT_NE(text, nullptr) << n.part;
    EXPECT_TRUE(contains(*text, std::string(" name=\"") + n.name + '"')) << *text;
  }
  // Two tables in the first sheet and eight in the second, so 11 is the next free number.
  EXPECT_EQ(counters.nextTable, 11);
  // Each table written under another name is named with both names, and why. The references by its
  // name follow it, but for the second of two names equal in any case, whose references are the first's.
  const std::string follow = "): las fórmulas la siguen";
  const std::string invalid = " (su nombre no es válido" + follow;
  const std::string reference = " (su nombre se lee como una referencia de celda o un valor lógico" + follow;
  const std::string taken = " (el nombre ya lo lleva otra tabla" + follow;
  // Warnings come in the order they first arise. A refused table is shown by its name, else by its
  // id (t9), else as "?". The adjusted headers are reported once for both sheets, and "Año" is not
  // mentioned because its name did not change.
  EXPECT_EQ(warnings.texts(),
            (std::vector<std::string>{"La tabla \"Ventas 2024\" se exporta como \"Ventas_2024\"" + invalid,
                                      "Una tabla con un rango no válido no se exporta: Mala",
                                      "La tabla \"Ventas_2024\" se exporta como \"Ventas_2024_2\"" + taken,
                                      "Una tabla se superpone a otra y no se exporta: t9",
                                      "Una tabla con un rango no válido no se exporta: ?",
                                      "Los encabezados de una tabla se han ajustado a los nombres de sus columnas",
                                      "La tabla \"2024\" se exporta como \"Tabla2024\"" + invalid,
                                      "La tabla \"A1\" se exporta como \"_A1\"" + reference,
                                      "La tabla \"%&\" se exporta como \"Tabla\"" + invalid,
                                      "La tabla \".x\" se exporta como \"Tabla.x\"" + invalid,
                                      "La tabla \"tabla\" se exporta como \"tabla_2\"" + taken,
                                      "La tabla \"r2c3\" se exporta como \"_r2c3\"" + reference,
                                      "La tabla \"false\" se exporta como \"_false\"" + reference}));
  // Of two names equal in any case, the second is renamed alone.
  XlsxPartCounters fresh;
  // A new list and new counters, so names taken by the two sheets above cannot clash with these.
  XlsxWarningList repeated;
  model::Sheet third{"s3", "Tres"};
  // With no header row there are no header cells to adjust, which leaves the renaming as the sole
  // warning.
  third.tables = parse(R"([{"name":"Uno","range":"A1:A2","headerRow":false},{"name":"UNO","range":"B1:B2","headerRow":false}])");
  writeXlsxSheetParts(third, fresh, &repeated);
  EXPECT_EQ(repeated.texts(),
            (std::vector<std::string>{"La tabla \"UNO\" se exporta como \"UNO_2\" (el nombre ya lo lleva otra tabla)"}));
  // A long name is not cut: 300 characters go in and 300 come out.
  EXPECT_EQ(sanitizeTableName(std::string(300, 'a')).size(), 300u);
}

TEST(XlsxTables, TablePartAndHeaderCells) {
  model::Sheet sheet{"s1", "Datos"};
  // Style 1 is the bold one. A1 uses it, and must still carry it after its content has been
  // replaced by the column name.
  sheet.setStyles(model::StyleTable(std::vector<Json>{Json::object(), parse(R"({"font":{"bold":true}})")}));
  sheet.setCell(1, 1, model::Cell::text("Importe", 1));
  // A number in a header cell: the fourth column has no name in "cols", so it takes this cell's
  // content as a text, "5".
  sheet.setCell(1, 4, model::Cell::number(5));
  sheet.setCell(2, 1, model::Cell::number(7));
  // Three names for four columns. The empty one becomes "Columna2" from its position, and
  // "importe" equals "Importe" but for case, so it becomes "importe2". The totals row takes row 4,
  // which is why the filter ends at D3. The short style name "Medium2" is completed to
  // TableStyleMedium2.
  sheet.tables = parse(R"([{"name":"T","range":"A1:D4","cols":["Importe","","importe"],"style":"Medium2","totalRow":true}])");
  XlsxPartCounters counters;
  XlsxWarningList warnings;
  const XlsxSheetParts parts = writeXlsxSheetParts(sheet, counters, &warnings);
  EXPECT_EQ(parts.parts.at(0).bytes,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<table xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" id=\"1\" name=\"T\" "
            "displayName=\"T\" ref=\"A1:D4\" totalsRowCount=\"1\"><autoFilter ref=\"A1:D3\"/>"
            "<tableColumns count=\"4\"><tableColumn id=\"1\" name=\"Importe\"/><tableColumn id=\"2\" name=\"Columna2\"/>"
            "<tableColumn id=\"3\" name=\"importe2\"/><tableColumn id=\"4\" name=\"5\"/></tableColumns>"
            "<tableStyleInfo name=\"TableStyleMedium2\" showFirstColumn=\"0\" showLastColumn=\"0\" "
            "showRowStripes=\"1\" showColumnStripes=\"0\"/></table>");
  EXPECT_EQ(warnings.texts(),
            std::vector<std::string>{"Los encabezados de una tabla se han ajustado a los nombres de sus columnas"});

  // The worksheet holds the names as texts, the first keeping its style, and its dimension covers them.
  XlsxStyles styles;
  XlsxSharedStrings strings;
  XlsxExportOptions options;
  // The parts must be written first: the writer takes them in order to put the column names into
  // the header cells and to close the sheet with its tableParts element.
  XlsxSheetWriter writer(sheet, false, styles, strings, &warnings, options, parts);
  const std::string xml = writer.writeSheet();
  EXPECT_TRUE(contains(xml, "<dimension ref=\"A1:D2\"/>")) << xml;
  // The header cells point to shared strings 0 to 3 in column order, so D1 is now a text although
  // the model holds the number 5. B1 and C1 have no cell in the model and appear only because of
  // the table. A2, below the header, stays a number.
  EXPECT_TRUE(contains(xml, "<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                            "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c></row>"
                            "<row r=\"2\"><c r=\"A2\"><v>7</v></c></row>"))
      << xml;
  EXPECT_TRUE(contains(xml, "<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts></worksheet>"));
  EXPECT_EQ(strings.strings().at(1), "Columna2");
  EXPECT_EQ(strings.strings().at(3), "5");
}

// A table's totals row entries, calculated formulas (their text as read, escaped), column options,
// comment and filter criteria are written in the order the file form gives its elements and attributes.
TEST(XlsxTables, TotalsFormulasAndOptionsAreWritten) {
  model::Sheet sheet{"s1", "Datos"};
  // Entries are matched to columns by position. The fifth totals entry ("fuera") has no column,
  // "median" gives its column no totals attribute, and a null formula leaves the column without
  // one. Filter keys count from 0, so "1" is Cantidad, and "7" lies outside the four columns and
  // is dropped.
  sheet.tables = parse(R"([{"name":"Ventas","range":"A1:D5","style":"TableStyleLight9","totalRow":true,
      "cols":["Producto","Cantidad","Precio","Importe"],"firstCol":true,"lastCol":true,"bandedCols":true,
      "comment":"del año & más","colTotals":[{"label":"Total"},{"function":"sum"},{"function":"median"},
      {"function":"custom","xlsxFormula":"SUBTOTAL(109,Ventas[Importe])/2"},{"label":"fuera"}],
      "colFormulas":[null,null,{"xlsxFormula":"Ventas[[#This Row],[Cantidad]]>1","array":true},
      {"xlsxFormula":"Ventas[[#This Row],[Cantidad]]*Ventas[[#This Row],[Precio]]"}],
      "filters":{"1":{"type":"values","values":["3"]},"7":{"type":"values","values":["x"]}}}])");
  XlsxPartCounters counters;
  XlsxWarningList warnings;
  const XlsxSheetParts parts = writeXlsxSheetParts(sheet, counters, &warnings);
  // The filter stops at row 4 because row 5 holds the totals. Inside a column the calculated
  // formula comes before the totals formula, as the format's schema demands.
  EXPECT_EQ(parts.parts.at(0).bytes,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<table xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" id=\"1\" name=\"Ventas\" "
            "displayName=\"Ventas\" comment=\"del año &amp; más\" ref=\"A1:D5\" totalsRowCount=\"1\">"
            "<autoFilter ref=\"A1:D4\"><filterColumn colId=\"1\"><filters><filter val=\"3\"/></filters></filterColumn>"
            "</autoFilter><tableColumns count=\"4\">"
            "<tableColumn id=\"1\" name=\"Producto\" totalsRowLabel=\"Total\"/>"
            "<tableColumn id=\"2\" name=\"Cantidad\" totalsRowFunction=\"sum\"/>"
            "<tableColumn id=\"3\" name=\"Precio\"><calculatedColumnFormula array=\"1\">Ventas[[#This Row],[Cantidad]]&gt;1"
            "</calculatedColumnFormula></tableColumn>"
            "<tableColumn id=\"4\" name=\"Importe\" totalsRowFunction=\"custom\"><calculatedColumnFormula>"
            "Ventas[[#This Row],[Cantidad]]*Ventas[[#This Row],[Precio]]</calculatedColumnFormula>"
            "<totalsRowFormula>SUBTOTAL(109,Ventas[Importe])/2</totalsRowFormula></tableColumn></tableColumns>"
            "<tableStyleInfo name=\"TableStyleLight9\" showFirstColumn=\"1\" showLastColumn=\"1\" showRowStripes=\"1\" "
            "showColumnStripes=\"1\"/></table>");
}

TEST(XlsxTables, RowsNeededByHeaderAndTotalRows) {
  // A table needs a row beyond its totals row: A1:B1 without header and with totals is refused,
  // while A1:B2 with both is written. A header alone in one row is enough. Without a header no
  // autoFilter comes before the columns, as the third piece shows, and a style name is matched
  // whatever its case.
  const struct {
    const char* table;
    bool written;
    const char* piece;
  } cases[] = {
      {R"({"range":"A1:B1"})", true, "<autoFilter ref=\"A1:B1\"/>"},
      {R"({"range":"A1:B1","headerRow":false,"totalRow":true})", false, ""},
      {R"({"range":"A1:B2","headerRow":false,"totalRow":true})", true, "headerRowCount=\"0\" totalsRowCount=\"1\"><tableColumns"},
      {R"({"range":"A1:B2","totalRow":true,"style":"TableStyleLight9","firstCol":true,"bandedRows":false})", true,
       "<autoFilter ref=\"A1:B1\"/>"},
      {R"({"range":"A1:B2","style":"tablestylemedium2","lastCol":true})", true,
       "<tableStyleInfo name=\"TableStyleMedium2\" showFirstColumn=\"0\" showLastColumn=\"1\""},
      // A table without a style, as an imported one may be, is written without one.
      {R"({"range":"A1:B2","style":""})", true, "<tableStyleInfo showFirstColumn=\"0\""},
  };
  for (const auto& c : cases) {
    model::Sheet sheet{"s1", "Datos"};
    // The table is wrapped in a list because that is the form the sheet's tables have.
    sheet.tables = Json(std::vector<Json>{parse(c.table)});
    XlsxPartCounters counters;
    const XlsxSheetParts parts = writeXlsxSheetParts(sheet, counters, nullptr);
    // `written` decides the number of parts; the piece is looked for only when there is a part to
    // index.
    EXPECT_EQ(parts.parts.size(), c.written ? 1u : 0u) << c.table;
    if (c.written) {
      EXPECT_TRUE(contains(parts.parts[0].bytes, c.piece)) << parts.parts[0].bytes;
    }
  }
  model::Sheet sheet{"s1", "Datos"};
  // Compares the whole style element, so that the four flags are checked together: firstCol turns
  // one on, and "bandedRows":false turns off the row stripes that are otherwise on.
  sheet.tables = parse(R"([{"range":"A1:B2","style":"TableStyleLight9","firstCol":true,"bandedRows":false}])");
  XlsxPartCounters counters;
  EXPECT_TRUE(contains(writeXlsxSheetParts(sheet, counters, nullptr).parts.at(0).bytes,
                       "<tableStyleInfo name=\"TableStyleLight9\" showFirstColumn=\"1\" showLastColumn=\"0\" "
                       "showRowStripes=\"0\" showColumnStripes=\"0\"/>"));
}

TEST(XlsxPageSetup, ElementsAndNames) {
  const struct {
    // Margins are in centimetres and written in inches: 2.54 gives 1 and 1.27 gives 0.5. One that
    // is no number, such as "x", falls back to its default, and a tiny one is kept: 0.000254
    // becomes 1e-04.
    const char* setup;
    // The whole text, compared exactly. A scale of 85 is written, 100 is left out as the normal
    // size, and 3 is raised to 10. An orientation that is not understood, such as 7, becomes
    // portrait.
    const char* xml;
    // Filled only when the sheet is fitted to the width. The flag belongs to the worksheet's
    // properties, which stand apart from the page setup elements; the setup itself then says one
    // page wide and 0, meaning no limit, high. "fitToWidth":0 counts as off.
    const char* sheetPr;
  } cases[] = {
      {R"({"orientation":"landscape","headerFooter":{"header":"page","footer":"sheet"}})",
       "<pageMargins left=\"0.7008\" right=\"0.7008\" top=\"0.752\" bottom=\"0.752\" header=\"0.3\" footer=\"0.3\"/>"
       "<pageSetup paperSize=\"9\" orientation=\"landscape\"/>"
       "<headerFooter><oddHeader>&amp;CPágina &amp;P</oddHeader><oddFooter>&amp;C&amp;A</oddFooter></headerFooter>",
       ""},
      {R"({"margins":"narrow","paperSize":"letter","scale":85,"fitToWidth":true,"gridlines":true})",
       "<printOptions gridLines=\"1\"/>"
       "<pageMargins left=\"0.252\" right=\"0.252\" top=\"0.752\" bottom=\"0.752\" header=\"0.3\" footer=\"0.3\"/>"
       "<pageSetup paperSize=\"1\" scale=\"85\" fitToWidth=\"1\" fitToHeight=\"0\" orientation=\"portrait\"/>",
       "<pageSetUpPr fitToPage=\"1\"/>"},
      {R"({"margins":{"top":2.54,"right":1.27,"bottom":2.54,"left":1.27},"paperSize":"legal","headerFooter":{"footer":"page"}})",
       "<pageMargins left=\"0.5\" right=\"0.5\" top=\"1\" bottom=\"1\" header=\"0.3\" footer=\"0.3\"/>"
       "<pageSetup paperSize=\"5\" orientation=\"portrait\"/><headerFooter><oddFooter>&amp;CPágina &amp;P</oddFooter></headerFooter>",
       ""},
      {R"({"margins":"wide","paperSize":"A5","scale":100})",
       "<pageMargins left=\"1\" right=\"1\" top=\"1\" bottom=\"1\" header=\"0.3\" footer=\"0.3\"/>"
       "<pageSetup paperSize=\"11\" orientation=\"portrait\"/>",
       ""},
      {R"({"margins":{"top":0.000254,"left":"x"},"scale":3,"orientation":7,"fitToWidth":0})",
       "<pageMargins left=\"0.7008\" right=\"0.7008\" top=\"1e-04\" bottom=\"0.752\" header=\"0.3\" footer=\"0.3\"/>"
       "<pageSetup paperSize=\"9\" scale=\"10\" orientation=\"portrait\"/>",
       ""},
      // The papers of the file's usual codes, and manual page breaks after the row or column named.
      {R"({"paperSize":"A3","rowBreaks":[10,20],"colBreaks":[3]})",
       "<pageMargins left=\"0.7008\" right=\"0.7008\" top=\"0.752\" bottom=\"0.752\" header=\"0.3\" footer=\"0.3\"/>"
       "<pageSetup paperSize=\"8\" orientation=\"portrait\"/><rowBreaks count=\"2\" manualBreakCount=\"2\">"
       "<brk id=\"10\" max=\"16383\" man=\"1\"/><brk id=\"20\" max=\"16383\" man=\"1\"/></rowBreaks>"
       "<colBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"3\" max=\"1048575\" man=\"1\"/></colBreaks>",
       ""},
      // The header's and footer's distances from the edge, in centimetres; what is no distance is the default.
      {R"({"headerMargin":1.27,"footerMargin":0})",
       "<pageMargins left=\"0.7008\" right=\"0.7008\" top=\"0.752\" bottom=\"0.752\" header=\"0.5\" footer=\"0\"/>"
       "<pageSetup paperSize=\"9\" orientation=\"portrait\"/>",
       ""},
      {R"({"headerMargin":-1,"footerMargin":"2"})",
       "<pageMargins left=\"0.7008\" right=\"0.7008\" top=\"0.752\" bottom=\"0.752\" header=\"0.3\" footer=\"0.3\"/>"
       "<pageSetup paperSize=\"9\" orientation=\"portrait\"/>",
       ""},
      {R"({"paperSize":"B5","orientation":"landscape"})",
       "<pageMargins left=\"0.7008\" right=\"0.7008\" top=\"0.752\" bottom=\"0.752\" header=\"0.3\" footer=\"0.3\"/>"
       "<pageSetup paperSize=\"13\" orientation=\"landscape\"/>",
       ""},
  };
  for (const auto& c : cases) {
    model::Sheet sheet{"s1", "Datos"};
    sheet.pageSetup = parse(c.setup);
    XlsxPartCounters counters;
    const XlsxSheetParts parts = writeXlsxSheetParts(sheet, counters, nullptr);
    EXPECT_EQ(parts.pageSetupXml, c.xml) << c.setup;
    EXPECT_EQ(parts.sheetPr, c.sheetPr) << c.setup;
  }

  // With no page setup given nothing is written, not even default margins.
  model::Sheet sheet{"s1", "Datos"};
  XlsxPartCounters counters;
  const XlsxSheetParts none = writeXlsxSheetParts(sheet, counters, nullptr);
  EXPECT_EQ(none.pageSetupXml, "");
  EXPECT_EQ(none.rels, "");
  EXPECT_FALSE(none.printArea || none.printTitles);

  // An area may name its own sheet; one the file cannot hold as the sheet's is named in a warning.
  const struct {
    // Areas come out absolute and in order: "b2" gives $B$2 and "$3:$1" gives $1:$3. A sheet name
    // before the area is matched whatever its case, and left out of the result. Title rows that
    // are no rows, such as "A1:B2" or true, are dropped without a warning of their own: the
    // expected text speaks of the area alone.
    const char* setup;
    std::optional<std::string> area;
    std::optional<std::string> titles;
    const char* warning;  // empty: none
  } names[] = {
      {R"({"printArea":"B2:D9","titleRows":"1:2"})", "$B$2:$D$9", "$1:$2", ""},
      {R"({"printArea":"b2","titleRows":"$3:$1"})", "$B$2", "$1:$3", ""},
      {R"({"printArea":"Datos!B2:D9"})", "$B$2:$D$9", std::nullopt, ""},
      {R"({"printArea":"'datos'!$B$2"})", "$B$2", std::nullopt, ""},
      {R"({"printArea":"Otra!B2:D9"})", std::nullopt, std::nullopt,
       "El área de impresión «Otra!B2:D9» de la hoja «Datos» es de otra hoja: no se exporta"},
      {R"({"printArea":"nada","titleRows":"A1:B2"})", std::nullopt, std::nullopt,
       "El área de impresión «nada» de la hoja «Datos» no se lee como un rango: no se exporta"},
      {R"({"printArea":5,"titleRows":true})", std::nullopt, std::nullopt,
       "El área de impresión «5» de la hoja «Datos» no se lee como un rango: no se exporta"}};
  for (const auto& n : names) {
    // The same sheet is used again, so each case must replace the whole page setup; nothing of the
    // case before may remain.
    sheet.pageSetup = parse(n.setup);
    XlsxWarningList warnings;
    const XlsxSheetParts parts = writeXlsxSheetParts(sheet, counters, &warnings);
    EXPECT_EQ(parts.printArea, n.area) << n.setup;
    EXPECT_EQ(parts.printTitles, n.titles) << n.setup;
    EXPECT_EQ(warnings.texts(), *n.warning == '\0' ? std::vector<std::string>{} : std::vector<std::string>{n.warning})
        << n.setup;
  }
}

// In a workbook an area's sheet is found as every reference finds it: the name as written, blanks at
// its ends included, before the name without them. "Datos " and "Datos" are two sheets.
TEST(XlsxSheetParts, PrintAreasFindTheirSheetAsReferencesDo) {
  model::Workbook workbook("x");
  // The workbook owns both sheets. The pointers that adoptSheet returns are used in the cases, so
  // the workbook has to outlive them.
  model::Sheet* blank = workbook.adoptSheet(std::make_unique<model::Sheet>("", "Datos "));
  model::Sheet* plain = workbook.adoptSheet(std::make_unique<model::Sheet>("", "Datos"));
  // "Datos!" written on the sheet "Datos " is found exactly as the other sheet, so it is refused
  // there. "' Datos'" matches no sheet as written, and finds "Datos" once its blanks are taken
  // off.
  const struct {
    model::Sheet* sheet;
    const char* area;
    bool kept;  // else the area is another sheet's
  } cases[] = {
      {blank, "'Datos '!B2:C3", true}, {blank, "'DATOS '!B2:C3", true}, {blank, "Datos!B2:C3", false},
      {plain, "Datos!B2:C3", true},    {plain, "'Datos '!B2:C3", false}, {plain, "' Datos'!B2:C3", true},
  };
  for (const auto& c : cases) {
    // The JSON is put together by hand, which works because the areas hold single quotes but no
    // double quotes or backslashes.
    c.sheet->pageSetup = parse(std::string(R"({"printArea":")") + c.area + "\"}");
    XlsxPartCounters counters;
    XlsxWarningList warnings;
    // Passing the workbook lets the name be looked up among its sheets; the page setup test above
    // leaves it out and has a single sheet to compare with.
    const XlsxSheetParts parts = writeXlsxSheetParts(*c.sheet, counters, &warnings, &workbook);
    EXPECT_EQ(parts.printArea, c.kept ? std::optional<std::string>("$B$2:$C$3") : std::nullopt) << c.area;
    // The warning repeats the area as the user wrote it, and the sheet's name with its final
    // blank.
    const std::string otherSheet = "El área de impresión «" + std::string(c.area) + "» de la hoja «" + c.sheet->name +
                                   "» es de otra hoja: no se exporta";
    EXPECT_EQ(warnings.texts(), c.kept ? std::vector<std::string>{} : std::vector<std::string>{otherSheet}) << c.area;
  }
}

}  // namespace
}  // namespace brivane::io
