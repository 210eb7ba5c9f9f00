/*
 * Checks the XML importer against small documents written inline. Most tests send one document
 * through importBoth, which runs the whole-text import and the streamed import and hands back both
 * workbooks, so one set of expectations holds for the two paths. Sheets are compared as printed
 * rows: column number, equals sign and value, with an apostrophe ahead of text and none ahead of a
 * number, the header being the first row. Limits are checked through the warnings and the left-out
 * list, and the last tests go through real files, where the size picks the path.
 */
#include "io/xmldata/xmldata_import.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "io/file_fixture.h"
#include "io/left_out_print.h"
#include "io/open_save.h"
#include "io/xmldata/import_test_util.h"
#include "io/xmldata/table_sheets.h"

namespace brivane::io {
namespace {

using xmltest::dumpWorkbook;
using xmltest::importStreamed;
using xmltest::importWhole;
using xmltest::sheetRows;
using Rows = std::vector<std::string>;

// Compared whole with the importer's warning, so a change of wording there has to be made here
// too.
const std::string kNoListWarning =
    "El XML no contiene ninguna lista de elementos repetidos: se ha volcado como una única fila";

// Record i holds i * 10 + f in field f, so a value tells where it came from: the third record's
// second field is 22. This stays unambiguous up to ten fields; with eleven, the first record's f11
// and the second record's f1 would both be 11.
std::string itemsDoc(int count, int fields) {
  std::string doc = "<r>";
  for (int i = 0; i < count; ++i) {
    doc += "<item>";
    for (int f = 1; f <= fields; ++f) doc += "<f" + std::to_string(f) + ">" + std::to_string(i * 10 + f) + "</f" + std::to_string(f) + ">";
    doc += "</item>";
  }
  return doc + "</r>";
}

// Both paths, each expected to succeed.
std::vector<ImportedWorkbook> importBoth(std::string_view doc, const DataImportLimits& limits = xmltest::commandLineLimits()) {
  // The whole-text result comes first and the streamed one second. A path that fails is reported
  // but adds nothing, so the vector can be shorter than two: a test that indexes it has to assert
  // the size first.
  std::vector<ImportedWorkbook> out;
  for (int path = 0; path < 2; ++path) {
    auto result = path == 0 ? importWhole(doc, limits) : importStreamed(doc, limits);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.message());
    if (result.ok()) out.push_back(std::move(result).value());
  }
  return out;
}

// The second list's field is written _x0041_y, the XML name escape for the character 0x41, so its
// header has to read "Ay".
TEST(XmlImport, SheetsGetIdsInListOrderAFrozenStyledHeaderAndTheFirstIsActive) {
  const std::string doc =
      "<r><a><x>1</x></a><a><x>2</x></a><b><_x0041_y>largo texto de cabecera</_x0041_y></b><b><_x0041_y>t</_x0041_y></b></r>";
  for (const ImportedWorkbook& imported : importBoth(doc)) {
    const model::Workbook& workbook = imported.workbook;
    EXPECT_EQ(workbook.name, "datos.xml");
    ASSERT_EQ(workbook.sheetCount(), 2u);
    EXPECT_EQ(workbook.activeSheetId, std::optional<std::string>("s1"));
    const model::Sheet& a = *workbook.sheetAt(0);
    const model::Sheet& b = *workbook.sheetAt(1);
    EXPECT_EQ(a.id, "s1");
    EXPECT_EQ(a.name, "a");
    EXPECT_EQ(b.id, "s2");
    EXPECT_EQ(a.freeze.rows, 1);
    EXPECT_EQ(a.freeze.cols, 0);
    // The first list holds no dates, yet its sheet already has four styles: the header uses 1, and
    // the next test finds dates at 2 and times to the minute at 3.
    EXPECT_EQ(a.styles.size(), 4u);
    EXPECT_EQ(a.findCell(1, 1)->styleIndex, 1);
    EXPECT_EQ(sheetRows(a), (Rows{"1='x", "1=1", "1=2"}));
    EXPECT_EQ(sheetRows(b), (Rows{"1='Ay", "1='largo texto de cabecera", "1='t"}));
    EXPECT_TRUE(a.colWidths.empty());
    // The longest text of the column, not its header, sets the width: 23 characters at 7 each plus
    // 16 give 177. The one-character texts of the first sheet leave no width at all.
    EXPECT_EQ(b.colWidths.at("A"), 7 * 23 + 16);
    EXPECT_TRUE(imported.warnings.empty());
  }
}

// Columns follow the order of the fields in the first record: n, d, t, b, s, m, w are columns 1 to
// 7. The second record has only n, so row 3 is filled in column 1 alone.
TEST(XmlImport, ValuesAreTypedByInference) {
  const std::string doc =
      "<r><i><n>42</n><d>2024-01-15</d><t>2024-01-15T10:30:00</t><b>TRUE</b><s>007</s><m>2024-01-15 10:30</m>"
      "<w>2024-01-16T08:30:15.5</w></i><i><n>-.5</n></i></r>";
  for (const ImportedWorkbook& imported : importBoth(doc)) {
    const model::Sheet& sheet = *imported.workbook.sheetAt(0);
    const auto format = [&](int col) {
      return sheet.styles.look(static_cast<std::size_t>(sheet.findCell(2, col)->styleIndex)).numFmt;
    };
    EXPECT_EQ(sheet.findCell(2, 1)->type, model::CellType::Number);
    EXPECT_EQ(sheet.findCell(2, 2)->type, model::CellType::Date);
    EXPECT_EQ(sheet.findCell(2, 2)->styleIndex, 2);
    // A time shows as much as its text wrote: minutes, seconds, a fraction of a second.
    EXPECT_EQ(format(3), "dd/mm/aaaa hh:mm:ss");
    EXPECT_EQ(sheet.findCell(2, 6)->styleIndex, 3);
    EXPECT_EQ(format(7), "dd/mm/aaaa hh:mm:ss,0");
    // Python: (datetime(2024, 1, 16, 8, 30, 15, 500000) - datetime(1899, 12, 30)) / timedelta(days=1)
    EXPECT_NEAR(std::get<double>(sheet.findCell(2, 7)->value), 45307.354346064814, 1e-11);
    EXPECT_EQ(sheet.findCell(2, 4)->type, model::CellType::Boolean);
    // Leading zeros keep a value as text, since a number would lose them; a missing zero before
    // the decimal point, as in -.5, does not.
    EXPECT_EQ(xmltest::valueText(*sheet.findCell(2, 5)), "'007");
    EXPECT_EQ(xmltest::valueText(*sheet.findCell(3, 1)), "-0.5");
  }
}

// An element's attributes past the first 16,384 are left out with a warning, alike on both paths, so a
// record of millions of them costs the work of the columns it can fill.
TEST(XmlImport, AttributesPastTheLimitAreLeftOut) {
  std::string doc = "<r><v";
  // Attributes a0 to a16389 are six more than the limit, so the last one kept is a16383.
  for (int i = 0; i < 16'390; ++i) doc += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  // The second record has just two attributes, far below the limit, but its a16389 would need a
  // column of its own after the 16,384 already taken. That is what brings the column warning next
  // to the attribute one.
  doc += "/><v a0=\"x\" a16389=\"y\"/></r>";
  DataImportLimits limits = xmltest::commandLineLimits();
  // The command line limits stop at 1,024 columns, which would hide the attribute limit. Raised to
  // 16,384, the columns run out exactly where the attributes do.
  limits.maxColumns = 16'384;
  const std::vector<ImportedWorkbook> both = importBoth(doc, limits);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(dumpWorkbook(both[0].workbook), dumpWorkbook(both[1].workbook));
  for (const ImportedWorkbook& imported : both) {
    const model::Sheet& sheet = *imported.workbook.sheetAt(0);
    EXPECT_EQ(sheet.usedRange()->c2, 16'384);
    EXPECT_EQ(xmltest::valueText(*sheet.findCell(1, 16'384)), "'@a16383");
    EXPECT_EQ(xmltest::valueText(*sheet.findCell(2, 16'384)), "16383");
    EXPECT_EQ(xmltest::valueText(*sheet.findCell(3, 1)), "'x");
    // The order counts, and so does the digit grouping: the column text writes 16384 and the
    // attribute text 16.384.
    EXPECT_EQ(imported.warnings,
              (Rows{"Alguna tabla supera las 16384 columnas: las sobrantes se han descartado",
                    "Algún elemento tiene más de 16.384 atributos: se han omitido los sobrantes"}));
  }
}

// A repeated element without children gives one column named after itself, and each cell is typed
// alone, so "dos" stays text between two numbers. With nothing repeated, the root names the sheet
// and its children become the columns of a single row.
TEST(XmlImport, SimpleRepeatedElementsAndTheOneRowFallback) {
  for (const ImportedWorkbook& imported : importBoth("<r><v>1</v><v>dos</v><v>3</v></r>")) {
    EXPECT_EQ(imported.workbook.sheetAt(0)->name, "v");
    EXPECT_EQ(sheetRows(*imported.workbook.sheetAt(0)), (Rows{"1='v", "1=1", "1='dos", "1=3"}));
  }
  for (const ImportedWorkbook& imported : importBoth("<raiz><head>h</head><body>b</body></raiz>")) {
    EXPECT_EQ(imported.workbook.sheetAt(0)->name, "raiz");
    EXPECT_EQ(sheetRows(*imported.workbook.sheetAt(0)), (Rows{"1='head|2='body", "1='h|2='b"}));
    EXPECT_EQ(imported.warnings, Rows{kNoListWarning});
  }
}

// The inner list wins: there is one sheet, with a row for each linea, and the fields of the
// enclosing pedido are repeated on every row. Those come first and carry the parent's name as a
// prefix, with @ for an attribute, while the line's own fields stay bare.
TEST(XmlImport, OrdersGiveLinesCarryingTheirOrder) {
  const std::string doc =
      "<pedidos><pedido id=\"1\"><cliente>Ana</cliente><linea><art>x</art><n>2</n></linea><linea><art>y</art><n>1</n>"
      "</linea></pedido><pedido id=\"2\"><cliente>Luis</cliente><linea><art>z</art><n>5</n></linea><linea><art>w</art>"
      "<n>3</n></linea></pedido></pedidos>";
  for (const ImportedWorkbook& imported : importBoth(doc)) {
    ASSERT_EQ(imported.workbook.sheetCount(), 1u);
    const model::Sheet& sheet = *imported.workbook.sheetAt(0);
    EXPECT_EQ(sheet.name, "linea");
    EXPECT_EQ(sheetRows(sheet), (Rows{"1='pedido/@id|2='pedido/cliente|3='art|4='n", "1=1|2='Ana|3='x|4=2",
                                      "1=1|2='Ana|3='y|4=1", "1=2|2='Luis|3='z|4=5", "1=2|2='Luis|3='w|4=3"}));
  }
}

// Two empty records still make a list, so the sheet exists with its header, but they leave no cell
// that could be printed as a row.
TEST(XmlImport, RecordsWithoutFieldsGiveOneColumnValor) {
  for (const ImportedWorkbook& imported : importBoth("<r><i/><i/></r>")) {
    const model::Sheet& sheet = *imported.workbook.sheetAt(0);
    EXPECT_EQ(sheetRows(sheet), (Rows{"1='valor"}));
    EXPECT_TRUE(sheet.colWidths.empty());
  }
}

TEST(XmlImport, LimitsCutAndWarn) {
  DataImportLimits cells = xmltest::commandLineLimits();
  cells.maxCells = 10;
  // The four header cells count too: one record of four fields fits, a second would make 12 cells.
  for (const ImportedWorkbook& imported : importBoth(itemsDoc(5, 4), cells)) {
    EXPECT_EQ(sheetRows(*imported.workbook.sheetAt(0)).size(), 2u);
    EXPECT_EQ(imported.workbook.sheetAt(0)->cellCount(), 8u);
    EXPECT_EQ(imported.warnings,
              Rows{"La tabla «item» supera el límite de la hoja: se han importado las primeras 1 filas"});
    EXPECT_EQ(imported.leftOut, std::vector<LeftOut>{LeftOut::inSheet(LeftOut::Kind::Rows, "item")});
  }

  // Of four fields the first two survive in every record, and no row is lost: the third record
  // still gives 21 and 22.
  DataImportLimits columns = xmltest::commandLineLimits();
  columns.maxColumns = 2;
  for (const ImportedWorkbook& imported : importBoth(itemsDoc(3, 4), columns)) {
    EXPECT_EQ(sheetRows(*imported.workbook.sheetAt(0)), (Rows{"1='f1|2='f2", "1=1|2=2", "1=11|2=12", "1=21|2=22"}));
    EXPECT_EQ(imported.warnings, Rows{"Alguna tabla supera las 2 columnas: las sobrantes se han descartado"});
    EXPECT_EQ(imported.leftOut, std::vector<LeftOut>{LeftOut::inSheet(LeftOut::Kind::Columns, "item")});
  }

  // The cut falls on whole lists in document order, so b is dropped. The left-out entry carries no
  // sheet name, as the lost table never got a sheet.
  DataImportLimits tables = xmltest::commandLineLimits();
  tables.maxTables = 1;
  const std::string twoLists = "<r><a><x>1</x></a><a><x>2</x></a><b><y>1</y></b><b><y>2</y></b></r>";
  for (const ImportedWorkbook& imported : importBoth(twoLists, tables)) {
    EXPECT_EQ(imported.workbook.sheetCount(), 1u);
    EXPECT_EQ(imported.warnings, Rows{"El XML contiene más de 1 tablas: solo se importan las primeras"});
    EXPECT_EQ(imported.leftOut, std::vector<LeftOut>{LeftOut::inSheet(LeftOut::Kind::Tables, {})});
  }

  // With no table allowed the paths part ways, so each is imported on its own: the whole-text one
  // falls back to a sheet named after the root, the streamed one returns a workbook without sheets
  // and the warning.
  tables.maxTables = 0;
  auto whole = importWhole(twoLists, tables);
  ASSERT_TRUE(whole.ok());
  ASSERT_EQ(whole.value().workbook.sheetCount(), 1u);
  EXPECT_EQ(whole.value().workbook.sheetAt(0)->id, "s1");
  EXPECT_EQ(whole.value().workbook.sheetAt(0)->name, "r");
  auto streamed = importStreamed(twoLists, tables);
  ASSERT_TRUE(streamed.ok());
  EXPECT_EQ(streamed.value().workbook.sheetCount(), 0u);
  EXPECT_EQ(streamed.value().warnings, Rows{"El XML contiene más de 0 tablas: solo se importan las primeras"});
}

// Row counts are grouped with dots from four digits up, while table and column counts are written
// plain. 1,048,575 is a sheet of 1,048,576 rows less the header.
TEST(XmlImport, LimitWarningTexts) {
  EXPECT_EQ(tooManyTablesWarning(50), "El XML contiene más de 50 tablas: solo se importan las primeras");
  EXPECT_EQ(tooManyColumnsWarning(1024), "Alguna tabla supera las 1024 columnas: las sobrantes se han descartado");
  EXPECT_EQ(tableRowLimitWarning("x", 1048575),
            "La tabla «x» supera el límite de la hoja: se han importado las primeras 1.048.575 filas");
  EXPECT_EQ(tableRowLimitWarning("x", 999), "La tabla «x» supera el límite de la hoja: se han importado las primeras 999 filas");
}

TEST(XmlImport, ManyColumnsKeepTheFirstInAppearanceOrder) {
  std::string doc = "<r><i>";
  for (int k = 0; k < 1030; ++k) doc += "<c" + std::to_string(k) + ">1</c" + std::to_string(k) + ">";
  // The second i is what makes a list of the element; one alone would fall to the single-row
  // import. It repeats c0, so it adds no column to the 1,030 of the first, of which c0 to c1023
  // are kept.
  doc += "</i><i><c0>2</c0></i></r>";
  for (const ImportedWorkbook& imported : importBoth(doc)) {
    const model::Sheet& sheet = *imported.workbook.sheetAt(0);
    EXPECT_EQ(xmltest::valueText(*sheet.findCell(1, 1024)), "'c1023");
    EXPECT_EQ(sheet.findCell(1, 1025), nullptr);
    EXPECT_EQ(imported.warnings, Rows{"Alguna tabla supera las 1024 columnas: las sobrantes se han descartado"});
  }
}

TEST(XmlImport, SizesChooseThePath) {
  // A document type named inside a comment past the first 64 KiB is refused by the whole-file
  // loader only: the scanner skips comments.
  const std::string base = "<r><v>1</v><v>2</v><!-- <!DOCTYPE x> --></r>";
  // The base text serves only for its length: it has the same markup as the document without the
  // two runs of spaces, so the padding brings the total to exactly 4 MiB.
  const std::string padding(4'194'304 - base.size() - 65'536, ' ');
  const std::string doc = "<r>" + std::string(65'536, ' ') + "<v>1</v><v>2</v>" + padding + "<!-- <!DOCTYPE x> --></r>";
  ASSERT_EQ(doc.size(), 4'194'304u);
  fixture::TempDir dir;
  fixture::writeBytes(dir / "exacto.xml", doc);
  // One more byte, a line break after the root, is enough to pass the whole-file limit and be
  // streamed.
  fixture::writeBytes(dir / "mayor.xml", doc + "\n");
  auto whole = openWorkbook(dir / "exacto.xml", OpenOptions{});
  ASSERT_FALSE(whole.ok());
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the rest of the message free.
  EXPECT_EQ(whole.message().rfind("No se pudo importar el .xml: El XML declara un DOCTYPE", 0), 0u) << whole.message();
  auto streamed = openWorkbook(dir / "mayor.xml", OpenOptions{});
  ASSERT_TRUE(streamed.ok()) << streamed.message();
  EXPECT_EQ(streamed.value().info.format, kFormatXml);
  EXPECT_TRUE(streamed.value().info.imported);
  EXPECT_EQ(sheetRows(*streamed.value().workbook.sheetAt(0)), (Rows{"1='v", "1=1", "1=2"}));
}

TEST(XmlImport, OpenFailsForAMissingFile) {
  fixture::TempDir dir;
  // The last argument is the largest size read whole. The message gives the file name without its
  // folder, so it does not depend on the temporary directory.
  auto result = importXml(dir / "no.xml", xmltest::commandLineLimits(), 4'194'304);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), "No se pudo leer el archivo: no.xml");
}

// The same document through both paths gives the same workbook while its structure fits the sample.
TEST(XmlImport, WholeAndStreamedPathsAgree) {
  // The shapes cover plain and simple lists, lists inside lists, orders with lines, a document
  // without a list, prefixed names, lists spread over several parents and Latin-1 bytes. A \x
  // escape takes in every hex digit that follows, so a letter from a to f must not be put right
  // after \xE9.
  const std::vector<std::string> docs = {
      itemsDoc(1000, 3),
      "<r><v>1</v><v>2</v><v>tres</v></r>",
      "<r a=\"1\"><w b=\"2\"><i k=\"1\"><x>1</x><x>2</x></i><i k=\"2\"><x>3</x></i></w></r>",
      "<pedidos><pedido id=\"1\"><cliente>Ana</cliente><linea><art>x</art></linea><linea><art>y</art></linea></pedido>"
      "<pedido id=\"2\"><cliente>Luis</cliente><linea><art>z</art></linea><linea><art>w</art></linea></pedido></pedidos>",
      "<r><head>h</head><body><p>1</p></body></r>",
      "<r xmlns:p=\"u\"><p:i p:a=\"1\"><p:t>x</p:t></p:i><p:i p:a=\"2\"><p:t>2024-01-01</p:t></p:i></r>",
      "<r><a><i k=\"1\"/><i k=\"2\"/></a><a><i k=\"3\"/><i k=\"4\"/></a><b><i k=\"5\"/><i k=\"6\"/></b></r>",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><i><n>caf\xE9</n></i><i><n>t\xE9</n></i></r>",
  };
  for (const std::string& doc : docs) {
    const auto both = importBoth(doc);
    ASSERT_EQ(both.size(), 2u) << doc;
    EXPECT_EQ(dumpWorkbook(both[0].workbook), dumpWorkbook(both[1].workbook)) << doc;
    EXPECT_EQ(both[0].warnings, both[1].warnings) << doc;
  }
  // Lowering the whole-file limit sends a file down the streaming path.
  fixture::TempDir dir;
  // Taken by position: entry 3 is the orders document, so new entries belong after it.
  fixture::writeBytes(dir / "d.xml", docs[3]);
  auto whole = importXml(dir / "d.xml", xmltest::commandLineLimits(), 1 << 20);
  auto streamed = importXml(dir / "d.xml", xmltest::commandLineLimits(), 10);
  ASSERT_TRUE(whole.ok());
  ASSERT_TRUE(streamed.ok());
  EXPECT_EQ(dumpWorkbook(whole.value().workbook), dumpWorkbook(streamed.value().workbook));
}

}  // namespace
}  // namespace brivane::io
