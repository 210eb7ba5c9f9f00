// Tables and notes reached through a worksheet's relationships, and the names tables get.
#include <gtest/gtest.h>

#include "io/left_out_print.h"
#include "io/xlsx/read/sheet_parts.h"
#include "io/xlsx/read/workbook.h"
#include "io/xlsx/xlsx_fixture.h"
#include "io/xlsx/xml_fixture.h"

namespace brivane::io {
namespace {

using fixture::sheetDataXml;
using fixture::worksheetXml;
using fixture::XlsxFixture;
using Strings = std::vector<std::string>;

// Runs the whole import on a package built in memory. The pointer from open is used at once, so a
// fixture has to be a package that opens. A maxCells of 0 selects the default limit, which the
// cell limit test below sees reported as 3.000.000.
core::Result<ImportedWorkbook> importFixture(const XlsxFixture& book, std::int64_t maxCells = 0) {
  std::unique_ptr<ZipPackage> package = ZipPackage::open(book.zip(), kXlsxImportZipLimits);
  return readWorkbookPackage(*package, XlsxImportOptions{maxCells, "x.xlsx"});
}

// The extra text is pasted inside the start tag straight after ref, so it has to begin with a
// space. The columns are fixed at Mes and Total, so callers pass a range two columns wide. Row
// stripes are off, which makes bandedRows false in what is read.
std::string tableXml(const std::string& name, const std::string& ref, const std::string& extra = "") {
  return "<table xmlns=\"" + std::string(fixture::kMainNs) + "\" id=\"1\" name=\"" + name + "\" displayName=\"" + name +
         "\" ref=\"" + ref + "\"" + extra + "><tableColumns count=\"2\"><tableColumn id=\"1\" name=\"Mes\"/>"
         "<tableColumn id=\"2\" name=\"Total\"/></tableColumns><tableStyleInfo name=\"TableStyleLight3\" "
         "showRowStripes=\"0\"/></table>";
}

// Stores the single cell A1 and points to its table through rId1, so the sheet's relationships
// must define that id. The prefix is a parameter to show that the id attribute is found by its
// namespace and not by the literal spelling "r:id".
std::string sheetWithTable(const std::string& prefix = "r") {
  return "<worksheet xmlns=\"" + std::string(fixture::kMainNs) + "\" xmlns:" + prefix + "=\"" +
         std::string(fixture::kRelNs) + "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Mes</t></is></c>"
         "</row></sheetData><tableParts count=\"1\"><tablePart " + prefix + ":id=\"rId1\"/></tableParts></worksheet>";
}

TEST(XlsxSheetParts, TablesOnThreeSheetsGetUniqueNamesAndStyleTheirCells) {
  XlsxFixture book;
  book.sheets = {{"Uno", sheetWithTable()}, {"Dos", sheetWithTable()}, {"Tres", sheetWithTable("x")}};
  // The second name equals the first when case is ignored, and the third starts with a digit,
  // which a table name may not do. One import thus takes both ways of renaming.
  const char* names[] = {"Ventas", "ventas", "1x"};
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    book.parts["xl/worksheets/_rels/sheet" + n + ".xml.rels"] =
        fixture::relationshipsXml({{"rId1", "../tables/table" + n + ".xml"}}, "table");
    book.parts["xl/tables/table" + n + ".xml"] = tableXml(names[i], "A1:B3", i == 2 ? " totalsRowCount=\"1\"" : "");
  }
  auto result = importFixture(book);
  ASSERT_TRUE(result.ok()) << result.message();
  EXPECT_EQ(result.value().warnings,
            (std::vector<std::string>{"Tabla \"ventas\" renombrada a \"ventas_2\": el nombre ya lo lleva otra tabla",
                                      "Tabla \"1x\" renombrada a \"Tabla3\": su nombre no es válido"}));
  const model::Workbook& workbook = result.value().workbook;
  // An invalid name is replaced by "Tabla" and the table's position counted over the whole
  // workbook: "1x" is the third table, hence Tabla3. The ids t1 to t3 run on across the sheets in
  // the same way.
  const char* expected[][2] = {{"t1", "Ventas"}, {"t2", "ventas_2"}, {"t3", "Tabla3"}};
  for (int i = 0; i < 3; ++i) {
    const model::Sheet& sheet = *workbook.sheetAt(static_cast<std::size_t>(i));
    ASSERT_EQ(sheet.tables.size(), 1u) << i;
    const core::Json& table = sheet.tables.at(0);
    EXPECT_EQ(table["id"].asString(""), expected[i][0]);
    EXPECT_EQ(table["name"].asString(""), expected[i][1]);
    // The file stores only A1, yet all six cells of A1:B3 must exist afterwards: the import
    // creates the other five so that they can carry the table's style.
    for (std::int32_t row = 1; row <= 3; ++row) {
      for (std::int32_t col = 1; col <= 2; ++col) EXPECT_NE(sheet.findCell(row, col), nullptr) << row << "," << col;
    }
    EXPECT_EQ(sheet.valueAt(1, 1), model::CellValue(std::string("Mes")));
    EXPECT_NE(sheet.findCell(1, 1)->styleIndex, 0);
  }
  EXPECT_EQ(workbook.sheetAt(2)->tables.at(0).dump(-1),
            R"({"id":"t3","name":"Tabla3","range":"A1:B3","style":"TableStyleLight3","headerRow":true,)"
            R"("bandedRows":false,"totalRow":true,"firstCol":false,"lastCol":false,"cols":["Mes","Total"]})");
}

// Repeated names take the first free "_k" from 2, counting names in any case, whatever table came
// before; thousands of one name are numbered in turn.
TEST(XlsxSheetParts, RepeatedTableNamesTakeTheFirstFreeNumber) {
  model::Workbook workbook("x.xlsx");
  // The inner list for T uses parentheses to get 3000 copies. "Ventas_3" is given before the
  // second "Ventas", so that one finds _2 and _3 taken and becomes Ventas_4, and "VENTAS" on the
  // next sheet becomes VENTAS_5.
  const std::vector<std::vector<std::string>> given = {
      {"Ventas", "ventas", "Ventas_3", "Ventas"}, {"VENTAS", "1x", "Tabla6"}, std::vector<std::string>(3000, "T")};
  for (std::size_t s = 0; s < given.size(); ++s) {
    auto sheet = std::make_unique<model::Sheet>("s" + std::to_string(s + 1), "Hoja" + std::to_string(s + 1));
    sheet->tables = core::Json::array();
    for (const std::string& name : given[s]) sheet->tables.pushBack(core::Json{{"name", name}});
    workbook.adoptSheet(std::move(sheet));
  }
  nameImportedTables(workbook);
  // "1x" is the sixth table and turns into Tabla6. The real "Tabla6" comes after it and finds its
  // name gone, so it becomes Tabla6_2: an earlier table keeps the name even when that name was
  // made up for it.
  Strings expected = {"Ventas", "ventas_2", "Ventas_3", "Ventas_4", "VENTAS_5", "Tabla6", "Tabla6_2", "T"};
  for (int k = 2; k <= 3000; ++k) expected.push_back("T_" + std::to_string(k));
  Strings names;
  for (const model::Sheet* sheet : workbook.sheets()) {
    for (const core::Json& table : sheet->tables.elements()) names.push_back(table["name"].asString(""));
  }
  EXPECT_EQ(names, expected);
}

// A name that reads as a reference or a logical value cannot be a table's in the file form: it takes at
// once the name it is saved under, and the warning says so; a name readers take as it is never changes.
TEST(XlsxSheetParts, TableNamesThatReadAsReferences) {
  model::Workbook workbook("Libro");
  auto sheet = std::make_unique<model::Sheet>("s1", "Hoja1");
  sheet->tables = core::Json::array();
  // The order of the first two names matters. T1 is saved as _T1, and the table really called _T1
  // then has to move on to _T1_2. T1a and Tabla.1 only resemble references and stay as they are.
  for (const char* name : {"T1", "_T1", "R1C1", "Ventas", "TRUE", "T1a", "Tabla.1"}) {
    sheet->tables.pushBack(core::Json{{"name", name}, {"range", "A1:B3"}});
  }
  workbook.adoptSheet(std::move(sheet));
  std::vector<std::string> warnings;
  nameImportedTables(workbook, &warnings);
  std::vector<std::string> names;
  for (const core::Json& table : workbook.sheetAt(0)->tables.elements()) names.push_back(table["name"].asString(""));
  EXPECT_EQ(names, (std::vector<std::string>{"_T1", "_T1_2", "_R1C1", "Ventas", "_TRUE", "T1a", "Tabla.1"}));
  const std::string why = "su nombre se lee como una referencia de celda o un valor lógico";
  EXPECT_EQ(warnings, (std::vector<std::string>{"Tabla \"T1\" renombrada a \"_T1\": " + why,
                                                "Tabla \"_T1\" renombrada a \"_T1_2\": el nombre ya lo lleva otra tabla",
                                                "Tabla \"R1C1\" renombrada a \"_R1C1\": " + why,
                                                "Tabla \"TRUE\" renombrada a \"_TRUE\": " + why}));
}

// A table that is not there, or is no table, is said once; one whose part the package holds but that
// cannot be read (here a DOCTYPE) is named with its part, and listed as left out, as is the part that
// is no table (no reader took it). The cells stay.
TEST(XlsxSheetParts, UnreadableTablesWarnAndLeaveTheCells) {
  XlsxFixture book;
  // Four of the five entries are plain failures: rId7 has no relationship, one entry has no id,
  // rId4 points to a part that is not in the package, and the ref of rId2 is no range. Together
  // they give the one general warning. Only rId3, with its DOCTYPE, gets a warning of its own.
  const std::string worksheet =
      worksheetXml("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData><tableParts>"
                   "<tablePart r:id=\"rId7\"/><tablePart r:id=\"rId2\"/><tablePart r:id=\"rId3\"/><tablePart/>"
                   "<tablePart r:id=\"rId4\"/></tableParts>");
  book.sheets = {{"Hoja1", worksheet}};
  book.parts["xl/worksheets/_rels/sheet1.xml.rels"] = fixture::relationshipsXml(
      {{"rId2", "../tables/table1.xml"}, {"rId3", "/xl/tables/table2.xml"}, {"rId4", "../tables/falta.xml"}}, "table");
  book.parts["xl/tables/table1.xml"] = tableXml("T", "no es rango");
  book.parts["xl/tables/table2.xml"] = "<!DOCTYPE table>" + tableXml("T", "A1:B2");
  auto result = importFixture(book);
  ASSERT_TRUE(result.ok()) << result.message();
  // The comparison covers order as well as text. table1.xml counts in the general warning and
  // again in the last one, because its relationship leads to a part that was never taken as a
  // table.
  EXPECT_EQ(result.value().warnings,
            (Strings{"Una tabla de Excel no se pudo leer y se importa como rango plano",
                     "Parte xl/tables/table2.xml con DOCTYPE (posible XXE): descartada; la tabla se importa como rango "
                     "plano en la hoja \"Hoja1\"",
                     "Contenido no leído descartado: relación " + std::string(fixture::kRelNs) +
                         "/table (xl/tables/table1.xml)"}));
  EXPECT_EQ(result.value().leftOut,
            (std::vector<LeftOut>{LeftOut::part("xl/tables/table2.xml"),
                                  LeftOut{LeftOut::Kind::OtherContent, "Hoja1", "xl/tables/table1.xml"}}));
  EXPECT_EQ(result.value().workbook.sheetAt(0)->cellCount(), 1u);
  EXPECT_EQ(result.value().workbook.sheetAt(0)->tables.size(), 0u);

  // Without a relationships part nothing is read and nothing is said.
  book.parts.erase("xl/worksheets/_rels/sheet1.xml.rels");
  // Both table parts are still in the package, but no relationship leads to them any more. The
  // tablePart entries alone must not raise a warning or a left-out record.
  auto silent = importFixture(book);
  ASSERT_TRUE(silent.ok());
  EXPECT_TRUE(silent.value().warnings.empty());
  EXPECT_TRUE(silent.value().leftOut.empty());
}

// A sheet's relationships, or a notes part, that the package holds but that cannot be read: the
// warning names the part and what the sheet loses, and the part is left out. The sheet's cells come in.
TEST(XlsxSheetParts, UnreadableRelationshipsAndNotesAreNamed) {
  std::string deep;
  // The 600 nested elements are all closed, so this part is refused for its depth and not for
  // being malformed.
  for (int i = 0; i < 600; ++i) deep += "<a>";
  for (int i = 0; i < 600; ++i) deep += "</a>";
  const std::string rels = "xl/worksheets/_rels/sheet1.xml.rels";
  const std::string lostRels = "las tablas y notas de la hoja \"Ventas\" no se importan";
  const std::string lostNotes = "las notas de la hoja \"Ventas\" se descartan";
  const struct {
    const char* what;
    std::string part;
    std::string content;
    std::string warning;
  } cases[] = {
      {"relationships nested too deep", rels, deep, "Parte " + rels + " ilegible: descartada; " + lostRels},
      {"relationships with a DOCTYPE", rels, "<!DOCTYPE r>" + fixture::relationshipsXml({}, "table"),
       "Parte " + rels + " con DOCTYPE (posible XXE): descartada; " + lostRels},
      {"relationships cut short", rels, "<Relationships><Relationship", "Parte " + rels + " ilegible: descartada; " + lostRels},
      {"notes not well formed", "xl/comments1.xml", "<comments><commentList>",
       "Parte xl/comments1.xml ilegible: descartada; " + lostNotes},
      {"notes with a DOCTYPE", "xl/comments1.xml", "<!DOCTYPE c><comments/>",
       "Parte xl/comments1.xml con DOCTYPE (posible XXE): descartada; " + lostNotes},
  };
  for (const auto& c : cases) {
    XlsxFixture book;
    book.sheets = {{"Ventas", sheetDataXml("<row r=\"2\"><c r=\"B2\"><v>7</v></c></row>")}};
    // Both parts start out valid, and the case then overwrites one of them by its path, so each
    // run has exactly one bad part. When the relationships are the bad part, the notes part is
    // never reached, and still only the relationships are listed as left out.
    book.parts[rels] = fixture::relationshipsXml({{"rId1", "../comments1.xml"}}, "comments");
    book.parts["xl/comments1.xml"] = "<comments/>";
    book.parts[c.part] = c.content;
    auto result = importFixture(book);
    ASSERT_TRUE(result.ok()) << c.what << ": " << result.message();
    EXPECT_EQ(result.value().warnings, Strings{c.warning}) << c.what;
    EXPECT_EQ(result.value().leftOut, std::vector<LeftOut>{LeftOut::part(c.part)}) << c.what;
    EXPECT_EQ(result.value().workbook.sheetAt(0)->valueAt(2, 2), model::CellValue(7.0)) << c.what;
  }
}

// A table whose styled cells would pass the cell limit comes in as the plain cells it covers, so that a
// sheet of two cells under a whole-sheet table still opens.
TEST(XlsxSheetParts, ATableOverTheCellLimitIsAPlainRange) {
  XlsxFixture book;
  book.sheets = {{"Hoja1", sheetWithTable()}};
  book.parts["xl/worksheets/_rels/sheet1.xml.rels"] = fixture::relationshipsXml({{"rId1", "../tables/t.xml"}}, "table");
  // The limit is passed as text because the warning prints it with dots between the thousands, as
  // in 3.000.000.
  const auto plainRange = [](const std::string& limit) {
    return Strings{"Tabla \"Todo\" (parte xl/tables/t.xml) importada como rango plano en la hoja \"Hoja1\": sus celdas "
                   "pasarían el límite de " + limit + " celdas de una hoja"};
  };
  // The whole-sheet range is 16384 columns by 1048576 rows, over 17 thousand million cells, far
  // beyond the default limit. The limit itself is allowed: A1:B3 needs 6 cells, so it passes with
  // a limit of 6 and fails with 5.
  const struct {
    const char* ref;
    std::int64_t maxCells;
    bool table;
  } cases[] = {
      {"A1:XFD1048576", 0, false},
      // Cells already inside the range count once: a 2x3 range over one stored cell needs 6.
      {"A1:B3", 6, true},
      {"A1:B3", 5, false},
  };
  for (const auto& c : cases) {
    book.parts["xl/tables/t.xml"] = tableXml("Todo", c.ref);
    auto result = importFixture(book, c.maxCells);
    ASSERT_TRUE(result.ok()) << c.ref << ": " << result.message();
    const model::Sheet& sheet = *result.value().workbook.sheetAt(0);
    EXPECT_EQ(sheet.tables.size(), c.table ? 1u : 0u) << c.ref;
    EXPECT_EQ(result.value().warnings, c.table ? Strings{} : plainRange(c.maxCells == 0 ? "3.000.000" : "5")) << c.ref;
    EXPECT_EQ(result.value().leftOut, c.table ? std::vector<LeftOut>{} : std::vector<LeftOut>{LeftOut::part("xl/tables/t.xml")})
        << c.ref;
    // A refused table must leave no trace in the cells: the sheet keeps its one stored cell, and
    // that cell keeps style 0. An accepted table fills its range up to 6 cells.
    EXPECT_EQ(sheet.cellCount(), c.table ? 6u : 1u) << c.ref;
    EXPECT_EQ(sheet.valueAt(1, 1), model::CellValue(std::string("Mes"))) << c.ref;
    EXPECT_EQ(sheet.findCell(1, 1)->styleIndex != 0, c.table) << c.ref;
  }
}

TEST(XlsxSheetParts, NotesFromEveryCommentsPart) {
  XlsxFixture book;
  book.sheets = {{"Hoja1", sheetDataXml("")}};
  // The Type values are not the standard ones and only end in "/comments", so the import has to go
  // by that ending. rId11 points to a part that is not there and rId12 to an external target;
  // between them they give a single warning.
  book.parts["xl/worksheets/_rels/sheet1.xml.rels"] =
      std::string(fixture::kXmlHead) +
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId9\" Type=\"http://x/comments\" Target=\"../comments2.xml\"/>"
      "<Relationship Id=\"rId10\" Type=\"http://x/comments\" Target=\"../comments1.xml\"/>"
      "<Relationship Id=\"rId11\" Type=\"http://x/comments\" Target=\"../falta.xml\"/>"
      "<Relationship Id=\"rId12\" Type=\"http://x/comments\" Target=\"http://fuera\" TargetMode=\"External\"/>"
      "</Relationships>";
  // Each note covers one rule. A1 loses its "Ana:" heading because Ana is its author, while B2
  // keeps the same heading because its author is Eva. C3 has no authorId and takes author 0, and
  // its phonetic text in rPh is skipped. D4 has an index past the end of the list and gets an
  // empty author. The last note is dropped, as its ref is no cell.
  book.parts["xl/comments1.xml"] =
      "<comments><authors><author>Ana</author><author>Eva</author></authors><commentList>"
      "<comment ref=\"A1\" authorId=\"0\"><text><r><rPr/><t>Ana:\n</t></r><r><t>hola</t></r></text></comment>"
      "<comment ref=\"B2\" authorId=\"1\"><text><t>Ana:\nsigue</t></text></comment>"
      "<comment ref=\"C3\"><text><t>sin autor id</t><rPh><t>x</t></rPh></text></comment>"
      "<comment ref=\"D4\" authorId=\"7\"><text><t>fuera</t></text></comment>"
      "<comment ref=\"nada\"><text><t>x</t></text></comment></commentList></comments>";
  // This part repeats A1 to show that a later part replaces a note already read, author included.
  // Its author list is its own: index 0 is Luis here and Ana in the other part.
  book.parts["xl/comments2.xml"] =
      "<comments><authors><author>Luis</author></authors><commentList>"
      "<comment ref=\"A1\" authorId=\"0\"><text><t>antes</t></text></comment>"
      "<comment ref=\"E5\" authorId=\"0\"><text><t>otra</t></text></comment></commentList></comments>";
  auto result = importFixture(book);
  ASSERT_TRUE(result.ok()) << result.message();
  // A notes part that is not there loses nothing the file holds.
  EXPECT_EQ(result.value().warnings, Strings{"Las notas de una hoja no se pudieron leer y se descartan"});
  EXPECT_TRUE(result.value().leftOut.empty());
  // rId10 sorts before rId9, so comments1 is read first and comments2 replaces A1 in place.
  EXPECT_EQ(result.value().workbook.sheetAt(0)->comments.dump(-1),
            R"({"A1":{"author":"Luis","text":"antes","resolved":false,"kind":"note"},)"
            R"("B2":{"author":"Eva","text":"Ana:\nsigue","resolved":false,"kind":"note"},)"
            R"("C3":{"author":"Ana","text":"sin autor id","resolved":false,"kind":"note"},)"
            R"("D4":{"author":"","text":"fuera","resolved":false,"kind":"note"},)"
            R"("E5":{"author":"Luis","text":"otra","resolved":false,"kind":"note"}})");
}

// What a table part holds beyond its range and style comes into the table object: the totals row's
// label, functions and custom formula, the calculated columns' formulas (their text as the file has
// it), the column options, the comment and the filter criteria.
TEST(XlsxSheetParts, TableTotalsFormulasAndOptionsAreKept) {
  // Reads the element directly, without a workbook, so the id in the result is empty; the numbered
  // ids appear only after a full import. The sample mixes what is kept with what counts as
  // nothing, such as the totals function "none".
  const core::Json table = readXlsxTablePart(fixture::xmlElement(
      "<table ref=\"A1:D5\" name=\"Ventas\" comment=\"del año &amp; más\" totalsRowCount=\"1\">"
      "<autoFilter ref=\"A1:D4\"><filterColumn colId=\"1\"><filters><filter val=\"3\"/></filters></filterColumn>"
      "</autoFilter><tableColumns count=\"4\">"
      "<tableColumn id=\"1\" name=\"Producto\" totalsRowLabel=\"Total\"/>"
      "<tableColumn id=\"2\" name=\"Cantidad\" totalsRowFunction=\"sum\"/>"
      "<tableColumn id=\"3\" name=\"Precio\" totalsRowFunction=\"none\" dataDxfId=\"2\">"
      "<calculatedColumnFormula array=\"1\">Ventas[[#This Row],[Cantidad]]&gt;1</calculatedColumnFormula></tableColumn>"
      "<tableColumn id=\"4\" name=\"Importe\" totalsRowFunction=\"custom\">"
      "<calculatedColumnFormula>Ventas[[#This Row],[Cantidad]]*Ventas[[#This Row],[Precio]]</calculatedColumnFormula>"
      "<totalsRowFormula>SUBTOTAL(109,Ventas[Importe])/2</totalsRowFormula></tableColumn></tableColumns>"
      "<tableStyleInfo name=\"TableStyleLight3\" showFirstColumn=\"1\" showLastColumn=\"true\" showRowStripes=\"0\" "
      "showColumnStripes=\"1\"/></table>"));
  // colTotals and colFormulas hold one entry per column, with null for a column that has none, so
  // an entry's index is the column's index. Precio is null in colTotals because its function is
  // "none". The filter key is the colId as the file gives it, counted from 0, so "1" is Cantidad.
  // Entities are decoded: the comment has a plain ampersand and the formula a plain greater-than
  // sign.
  EXPECT_EQ(table.dump(-1),
            R"({"id":"","name":"Ventas","range":"A1:D5","style":"TableStyleLight3","headerRow":true,)"
            R"("bandedRows":false,"totalRow":true,"firstCol":true,"lastCol":true,)"
            R"("cols":["Producto","Cantidad","Precio","Importe"],)"
            R"("bandedCols":true,"comment":"del año & más","colTotals":[{"label":"Total"},{"function":"sum"},null,)"
            R"({"function":"custom","xlsxFormula":"SUBTOTAL(109,Ventas[Importe])/2"}],)"
            R"("colFormulas":[null,null,{"xlsxFormula":"Ventas[[#This Row],[Cantidad]]>1","array":true},)"
            R"({"xlsxFormula":"Ventas[[#This Row],[Cantidad]]*Ventas[[#This Row],[Precio]]"}],)"
            R"("filters":{"1":{"type":"values","values":["3"]}}})");
  // Without those, the object is as it always was.
  const XmlNode plain = fixture::xmlElement(
      "<table ref=\"A1:B2\" name=\"T\"><tableStyleInfo showFirstColumn=\"0\" showColumnStripes=\"0\"/></table>");
  // The optional keys are absent here, not null or empty. Row stripes default to on when the
  // attribute is not given, while column stripes that are switched off add no bandedCols key.
  EXPECT_EQ(readXlsxTablePart(plain).dump(-1),
            R"({"id":"","name":"T","range":"A1:B2","style":"","headerRow":true,"bandedRows":true,"totalRow":false,)"
            R"("firstCol":false,"lastCol":false,"cols":[]})");
}

// What a table holds that its object cannot is named with the table and its sheet, and the sheet is
// listed as having content left out, so that the file is not saved over; the table itself comes in.
TEST(XlsxSheetParts, WhatATableCannotKeepIsNamedAndLeftOut) {
  // The tableColumns element is left open on purpose: each case adds its second column and closes
  // the list itself.
  const std::string columns = "<tableColumns count=\"2\"><tableColumn id=\"1\" name=\"Mes\"/>";
  using Kind = LeftOut::Kind;
  // TableLinks stands for a tie to data outside the table, either a query or an XML map, and
  // TableDetails for a part of its own description that cannot be held. Two losses in one table
  // are joined in a single warning. An empty lost text means that nothing may be reported, and the
  // kind is then not looked at.
  const struct {
    const char* what;
    std::string table;
    std::string lost;
    Kind kind;
  } cases[] = {
      {"a query table", "<table ref=\"A1:B3\" name=\"Q\" tableType=\"queryTable\">" + columns +
                             "<tableColumn id=\"2\" name=\"Total\" queryTableFieldId=\"2\"/></tableColumns></table>",
       "su consulta de datos externos", Kind::TableLinks},
      {"a connection", "<table ref=\"A1:B3\" name=\"Q\" connectionId=\"1\">" + columns +
                           "<tableColumn id=\"2\" name=\"Total\"/></tableColumns></table>",
       "su consulta de datos externos", Kind::TableLinks},
      {"an XML map", "<table ref=\"A1:B3\" name=\"Q\" tableType=\"xml\">" + columns +
                         "<tableColumn id=\"2\" name=\"Total\"><xmlColumnPr mapId=\"1\" xpath=\"/a/b\" xmlDataType=\"string\"/>"
                         "</tableColumn></tableColumns></table>",
       "su vínculo con un mapa XML", Kind::TableLinks},
      {"an unknown function and an extension", "<table ref=\"A1:B3\" name=\"Q\">" + columns +
                           "<tableColumn id=\"2\" name=\"Total\" totalsRowFunction=\"median\"/></tableColumns>"
                           "<extLst><ext uri=\"{504A1905-F514-4f6f-8877-14C23A59335A}\"/></extLst></table>",
       "la función de totales \"median\" de la columna 2 y datos de una extensión del archivo", Kind::TableDetails},
      // As exceljs writes it: the totals cell holds its own formula, so nothing is lost.
      {"a custom total without its formula", "<table ref=\"A1:B3\" name=\"Q\">" + columns +
                           "<tableColumn id=\"2\" name=\"Total\" totalsRowFunction=\"custom\"/></tableColumns></table>",
       "", Kind::TableDetails},
  };
  for (const auto& c : cases) {
    XlsxFixture book;
    book.sheets = {{"Datos", sheetWithTable()}, {"Otra", sheetWithTable()}};
    for (const char* n : {"1", "2"}) {
      book.parts[std::string("xl/worksheets/_rels/sheet") + n + ".xml.rels"] =
          fixture::relationshipsXml({{"rId1", std::string("../tables/table") + n + ".xml"}}, "table");
    }
    // substr(6) cuts off the leading "<table" so that the namespace can be put into the tag, which
    // means each case's text has to start with exactly those characters.
    book.parts["xl/tables/table1.xml"] = "<table xmlns=\"" + std::string(fixture::kMainNs) + "\"" + c.table.substr(6);
    // The second sheet carries an ordinary table, so the exact comparisons below also show that
    // only the sheet with the loss is listed. Its name differs from "Q" to keep a renaming warning
    // out of the result.
    book.parts["xl/tables/table2.xml"] = tableXml("Limpia", "A1:B3");
    auto result = importFixture(book);
    ASSERT_TRUE(result.ok()) << c.what << ": " << result.message();
    if (c.lost.empty()) {
      EXPECT_EQ(result.value().warnings, Strings{}) << c.what;
      EXPECT_EQ(result.value().leftOut, std::vector<LeftOut>{}) << c.what;
    } else {
      EXPECT_EQ(result.value().warnings, Strings{"Tabla \"Q\" de la hoja \"Datos\" importada sin " + c.lost}) << c.what;
      EXPECT_EQ(result.value().leftOut, (std::vector<LeftOut>{{c.kind, "Datos", "xl/tables/table1.xml"}})) << c.what;
    }
    EXPECT_EQ(result.value().workbook.sheetAt(0)->tables.size(), 1u) << c.what;
  }
}

// A sheet of several query tables, one of them listed twice: each table's warning and record come
// once, in the order the tables are listed.
TEST(XlsxSheetParts, EachQueryTableIsNamedAndLeftOutOnce) {
  const auto query = [](const std::string& name) {
    return tableXml(name, "A1:B3", " tableType=\"queryTable\"");
  };
  XlsxFixture book;
  book.sheets = {{"Datos", "<worksheet xmlns=\"" + std::string(fixture::kMainNs) + "\" xmlns:r=\"" +
                               std::string(fixture::kRelNs) + "\"><sheetData/><tableParts count=\"3\">"
                               "<tablePart r:id=\"rId1\"/><tablePart r:id=\"rId2\"/><tablePart r:id=\"rId1\"/>"
                               "</tableParts></worksheet>"}};
  book.parts["xl/worksheets/_rels/sheet1.xml.rels"] =
      fixture::relationshipsXml({{"rId1", "../tables/table1.xml"}, {"rId2", "../tables/table2.xml"}}, "table");
  book.parts["xl/tables/table1.xml"] = query("Uno");
  book.parts["xl/tables/table2.xml"] = query("Dos");
  auto result = importFixture(book);
  ASSERT_TRUE(result.ok()) << result.message();
  const std::string lost = "\" de la hoja \"Datos\" importada sin su consulta de datos externos";
  // The second listing of rId1 does come in as another table called Uno, so it is renamed to
  // Uno_2, but its lost query is not reported again. The renaming comes last because names are
  // settled after the tables have been read.
  EXPECT_EQ(result.value().warnings, (Strings{"Tabla \"Uno" + lost, "Tabla \"Dos" + lost,
                                              "Tabla \"Uno\" renombrada a \"Uno_2\": el nombre ya lo lleva otra tabla"}));
  EXPECT_EQ(result.value().leftOut, (std::vector<LeftOut>{{LeftOut::Kind::TableLinks, "Datos", "xl/tables/table1.xml"},
                                                          {LeftOut::Kind::TableLinks, "Datos", "xl/tables/table2.xml"}}));
}

// Works on table elements and part paths directly, without a package. The header row is on unless
// headerRowCount is exactly "0", so "00" leaves it on. The totals row is off for an empty or zero
// count and on for 2.
TEST(XlsxSheetParts, TablePartsReadAsThePartSays) {
  const struct {
    const char* attributes;
    bool header;
    bool total;
  } flags[] = {{" headerRowCount=\"0\"", false, false}, {" headerRowCount=\"00\"", true, false},
               {" headerRowCount=\"2\" totalsRowCount=\"0\"", true, false}, {" totalsRowCount=\"\"", true, false},
               {" totalsRowCount=\"2\"", true, true}};
  for (const auto& f : flags) {
    const core::Json table = readXlsxTablePart(fixture::xmlElement(
        std::string("<table ref=\"b2:c4\" name=\"n\"") + f.attributes + "><tableStyleInfo name=\"Mio\"/></table>"));
    // The fallback passed to asBool is the opposite of the expected value, so a missing or
    // non-boolean member fails the check and cannot pass by luck.
    EXPECT_EQ(table["headerRow"].asBool(!f.header), f.header) << f.attributes;
    EXPECT_EQ(table["totalRow"].asBool(!f.total), f.total) << f.attributes;
    // A style name that is not known, here "Mio", is replaced by TableStyleMedium2, whereas a
    // table that names no style keeps an empty one, as the plain table above shows.
    EXPECT_EQ(table["style"].asString(""), "TableStyleMedium2");
    EXPECT_TRUE(table["bandedRows"].asBool(false));
    EXPECT_EQ(table["range"].asString(""), "B2:C4");
    EXPECT_EQ(table["cols"].dump(-1), "[]");
  }
  // "TRUE" switches the stripes off because the attribute is present but is not one of the exact
  // texts read as true; the default of on applies only when it is absent.
  for (const char* stripes : {"0", "false", "TRUE"}) {
    const core::Json table = readXlsxTablePart(fixture::xmlElement(
        std::string("<table ref=\"A1:B2\"><tableStyleInfo showRowStripes=\"") + stripes + "\"/></table>"));
    EXPECT_FALSE(table["bandedRows"].asBool(true)) << stripes;
  }
  // A ref that is no range gives a null value instead of an object, which is how a caller can tell
  // that there is no table to add.
  EXPECT_EQ(readXlsxTablePart(fixture::xmlElement("<table ref=\"\"/>")).kind(), core::Json::Kind::Null);

  const struct {
    const char* target;
    const char* path;
  } targets[] = {{"../tables/x.xml", "xl/tables/x.xml"},
                 {"/xl/tables/x.xml", "xl/tables/x.xml"},
                 {"x.xml", "xl/worksheets/x.xml"},
                 {"../../a/../x.xml", "x.xml"}};
  // Targets are resolved from the folder of the part that names them, and a leading slash starts
  // at the package root. For "../../a/../x.xml" the two steps up from xl/worksheets reach the
  // root, and "a" is entered and left again, which leaves x.xml.
  for (const auto& t : targets) EXPECT_EQ(resolvePartTarget("xl/worksheets/sheet1.xml", t.target), t.path) << t.target;
  EXPECT_EQ(resolvePartTarget("a/b.xml", "../x.xml"), "x.xml");
  EXPECT_EQ(sheetRelsPath("xl/worksheets/sheet2.xml"), "xl/worksheets/_rels/sheet2.xml.rels");
  // A part at the package root has no folder, so its path must start with "_rels" and not with a
  // slash.
  EXPECT_EQ(sheetRelsPath("hoja.xml"), "_rels/hoja.xml.rels");
}

}  // namespace
}  // namespace brivane::io
