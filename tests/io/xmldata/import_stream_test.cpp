/*
 * Exercises the streaming import, which checks the head of the input, detects the tables in a
 * sample from its beginning, rewinds, and then reads the rows in document order. The tests cover
 * what follows from that order: enclosing fields reach only the rows after them, and lists the
 * sample did not show are reported instead of imported. Results are compared as text dumps of the
 * sheet, so the cell's type, its column and a missing cell all show. Limits and budgets are tested
 * through the warnings and the matching left-out records.
 */
#include "io/xmldata/import_stream.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "io/left_out_print.h"
#include "io/xmldata/import_test_util.h"
#include "io/xmldata/xmldata_import.h"

namespace brivane::io {
namespace {

using xmltest::importStreamed;
using xmltest::sheetRows;
using Rows = std::vector<std::string>;

const std::string kDoctype =
    "El XML declara un DOCTYPE: por seguridad (entidades externas, XXE) no se procesa. Quita la declaración "
    "<!DOCTYPE …> y vuelve a intentarlo";

// A failed import is recorded together with its message, and a substitute workbook is returned so
// that the calling test can go on.
ImportedWorkbook streamedOk(std::string_view doc, const DataImportLimits& limits = xmltest::commandLineLimits()) {
  auto result = importStreamed(doc, limits);
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.message());
  return result.ok() ? std::move(result).value() : ImportedWorkbook{model::Workbook("x"), {}};
}

// An import that unexpectedly succeeds returns "(imported)", so the comparison with the expected
// message fails with a readable text.
std::string streamedFailure(std::string_view doc) {
  auto result = importStreamed(doc);
  return result.ok() ? std::string("(imported)") : result.message();
}

TEST(XmlStream, AllRecordsOfASampledListAreImported) {
  std::string doc = "<r>";
  for (int i = 0; i < 1000; ++i) doc += "<item><n>" + std::to_string(i) + "</n><t>x</t></item>";
  doc += "</r>";
  const ImportedWorkbook imported = streamedOk(doc);
  ASSERT_EQ(imported.workbook.sheetCount(), 1u);
  const model::Sheet& sheet = *imported.workbook.sheetAt(0);
  EXPECT_EQ(sheet.name, "item");
  const Rows rows = sheetRows(sheet);
  // 1000 records and the header row. In the last row 999 was read as a number, while the quote
  // before x marks a text cell.
  ASSERT_EQ(rows.size(), 1001u);
  EXPECT_EQ(rows.back(), "1=999|2='x");
}

TEST(XmlStream, ContextFlowsForwardOnly) {
  const std::string doc =
      "<pedidos><pedido id=\"1\"><linea><a>1</a></linea><linea><a>2</a></linea><cliente>tarde</cliente></pedido>"
      "<pedido id=\"2\"><cliente>Ana</cliente><linea><a>3</a></linea><linea><a>4</a></linea></pedido></pedidos>";
  const ImportedWorkbook imported = streamedOk(doc);
  // In the first pedido, cliente comes after the linea elements, so their rows have no column 3;
  // in the second it comes before them and both rows carry it. Its column follows a because the
  // key is first met in the third row.
  EXPECT_EQ(sheetRows(*imported.workbook.sheetAt(0)),
            (Rows{"1='pedido/@id|2='a|3='pedido/cliente", "1=1|2=1", "1=1|2=2", "1=2|2=3|3='Ana", "1=2|2=4|3='Ana"}));
}

TEST(XmlStream, LargeSideBranchesAreDropped) {
  // 65 empty children are enough for notas to count as a large branch. The small x beside it is
  // still passed on to the rows.
  std::string big = "<notas>";
  for (int i = 0; i < 65; ++i) big += "<n/>";
  big += "</notas>";
  const std::string doc = "<pedidos><pedido id=\"1\"><x>1</x>" + big +
                          "<linea><a>1</a></linea><linea><a>2</a></linea></pedido>"
                          "<pedido id=\"2\"><linea><a>3</a></linea><linea><a>4</a></linea></pedido></pedidos>";
  const ImportedWorkbook imported = streamedOk(doc);
  EXPECT_EQ(imported.warnings, Rows{"Se ha omitido una rama grande fuera de las tablas detectadas (<notas>)"});
  EXPECT_EQ(imported.leftOut, std::vector<LeftOut>{LeftOut::inSheet(LeftOut::Kind::SideBranch, {})});
  // The second pedido has no x, so its rows jump from column 1 to column 3; nothing is carried
  // over from the first.
  EXPECT_EQ(sheetRows(*imported.workbook.sheetAt(0)),
            (Rows{"1='pedido/@id|2='pedido/x|3='a", "1=1|2=1|3=1", "1=1|2=1|3=2", "1=2|3=3", "1=2|3=4"}));
}

TEST(XmlStream, HeadChecks) {
  // A byte order mark followed by blanks counts as empty, and so does a long run of spaces.
  EXPECT_EQ(streamedFailure("\xEF\xBB\xBF  \n\n"), "El archivo XML está vacío");
  EXPECT_EQ(streamedFailure(std::string(200'000, ' ')), "El archivo XML está vacío");
  // The check works on the text, not on parsed markup: a DOCTYPE inside a comment and in mixed
  // case is refused too. The next case puts it behind 70,000 spaces, where it must still be found.
  EXPECT_EQ(streamedFailure("<r><!-- <!DocType x> --><v>1</v></r>"), kDoctype);
  EXPECT_EQ(streamedFailure("<r>" + std::string(70'000, ' ') + "<!DOCTYPE x></r>"), kDoctype);
  // What follows the colon is libxml2's own wording, so these two expectations depend on the
  // library's messages.
  EXPECT_EQ(streamedFailure("<r><v>1</v>"), "El archivo no es XML bien formado: Premature end of data in tag r");
  EXPECT_EQ(streamedFailure("<?xml version=\"1.0\"?>"),
            "El archivo no es XML bien formado: Start tag expected, '<' not found");
}

TEST(XmlStream, ABlankHeadIsNotAnEmptyFileWhenElementsFollow) {
  // Five million newlines come before the root, so a blank beginning alone must not be taken for
  // an empty file; the rest has to be looked at first.
  const std::string doc = std::string(5'000'000, '\n') + "<r><v>1</v><v>2</v></r>";
  const ImportedWorkbook imported = streamedOk(doc);
  EXPECT_EQ(sheetRows(*imported.workbook.sheetAt(0)), (Rows{"1='v", "1=1", "1=2"}));
}

TEST(XmlStream, Utf16IsReadWhole) {
  // Builds UTF-16 little endian by hand: the mark FF FE, then each ASCII character followed by a
  // zero byte, so '<' becomes 3C 00. The zeros survive because the string and the view passed on
  // carry their length.
  std::string doc = "\xFF\xFE";
  for (char c : std::string("<r><v>1</v><v>2</v></r>")) {
    doc += c;
    doc += '\0';
  }
  const ImportedWorkbook imported = streamedOk(doc);
  EXPECT_EQ(sheetRows(*imported.workbook.sheetAt(0)), (Rows{"1='v", "1=1", "1=2"}));
}

// A stream whose position cannot be told cannot be rewound between the passes.
class UnseekableBuffer : public std::stringbuf {
 public:
  using std::stringbuf::stringbuf;

 protected:
  // Returning -1 is how a stream buffer reports a failed seek. Both functions are overridden
  // because seekoff serves position queries and relative moves, while seekpos serves moves to an
  // absolute position.
  pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override { return pos_type(-1); }
  pos_type seekpos(pos_type, std::ios_base::openmode) override { return pos_type(-1); }
};

TEST(XmlStream, AStreamThatCannotRewindFailsToRead) {
  // The content itself is a valid list, so the failure can come only from the stream. The message
  // names the file passed to the import.
  UnseekableBuffer buffer("<r><v>1</v><v>2</v></r>");
  std::istream stream(&buffer);
  auto result = importXmlStream(stream, "lento.xml", xmltest::commandLineLimits());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), "No se pudo leer el archivo: lento.xml");
}

TEST(XmlStream, ListsPastTheSampleBudgetAreNotImportedButSaidSo) {
  // The 2,200,000 characters of the first t use up the sample before b appears, so a is the only
  // table detected.
  std::string doc = "<r><a><t>";
  doc += std::string(2'200'000, 'x');
  doc += "</t></a><a><t>y</t></a><b><u>1</u></b><b><u>2</u></b></r>";
  const ImportedWorkbook imported = streamedOk(doc);
  ASSERT_EQ(imported.workbook.sheetCount(), 1u);
  EXPECT_EQ(imported.workbook.sheetAt(0)->name, "a");
  // The one list the sample shows is read; the document is not said to hold no list.
  ASSERT_EQ(imported.warnings.size(), 1u);
  EXPECT_EQ(imported.warnings[0],
            "El XML es demasiado grande para analizar toda su estructura: las tablas se han detectado en su comienzo y "
            "las listas de elementos que solo aparecen más adelante no se importan");
  EXPECT_EQ(imported.leftOut, std::vector<LeftOut>{LeftOut::inSheet(LeftOut::Kind::LateLists, {})});
  // Within the budget the same document says nothing of the kind.
  const ImportedWorkbook small = streamedOk("<r><a><t>x</t></a><a><t>y</t></a><b><u>1</u></b><b><u>2</u></b></r>");
  // Without the long text both lists fit into the sample, and each gets its sheet.
  EXPECT_EQ(small.workbook.sheetCount(), 2u);
  EXPECT_TRUE(small.warnings.empty());
}

// The warning is about lists left out, not about size: a file far past the sample budget whose every
// record came in says nothing, and neither does a lone element the sample never saw (one element is no
// list); a list hidden below the fourth element of a name, which the sample skips, is said even in a
// small file.
TEST(XmlStream, TheLeftOutListWarningComesOnlyWithALeftOutList) {
  // 300 records of a little over 10,000 characters make about 3 MB, more than the text that
  // exhausted the sample in the previous test. The final fin element occurs once and must not set
  // off the warning.
  std::string big = "<r>";
  for (int i = 0; i < 300; ++i) {
    big += "<fila><n>" + std::to_string(i) + "</n><t>" + std::string(10'000, 'x') + "</t></fila>";
  }
  big += "<fin><total>300</total></fin></r>";
  const ImportedWorkbook whole = streamedOk(big);
  ASSERT_EQ(whole.workbook.sheetCount(), 1u);
  EXPECT_EQ(sheetRows(*whole.workbook.sheetAt(0)).size(), 301u);
  EXPECT_TRUE(whole.warnings.empty()) << whole.warnings.front();
  EXPECT_TRUE(whole.leftOut.empty());

  // The b pair sits in the fourth n, and the three n before it hold plain values, so the sample
  // never meets the list. The document is tiny, yet it gives the same warning as an oversized one.
  const std::string hidden =
      "<r><a><k>1</k></a><a><k>2</k></a><n>1</n><n>2</n><n>3</n>"
      "<n><b><u>1</u></b><b><u>2</u></b></n></r>";
  const ImportedWorkbook cut = streamedOk(hidden);
  ASSERT_EQ(cut.workbook.sheetCount(), 1u);
  EXPECT_EQ(cut.workbook.sheetAt(0)->name, "a");
  EXPECT_EQ(cut.warnings,
            (Rows{"El XML es demasiado grande para analizar toda su estructura: las tablas se han detectado en su "
                  "comienzo y las listas de elementos que solo aparecen más adelante no se importan"}));
}

// A single b interrupts the a records. The two a elements after it still belong to the table,
// giving 10 + 2 records and a header, 13 rows; the lone b gets no sheet.
TEST(XmlStream, RecordsOfASampledListLaterInTheFileAreImported) {
  std::string doc = "<r>";
  for (int i = 0; i < 10; ++i) doc += "<a><k>" + std::to_string(i) + "</k></a>";
  doc += "<b><z>1</z></b>";
  for (int i = 10; i < 12; ++i) doc += "<a><k>" + std::to_string(i) + "</k></a>";
  doc += "</r>";
  const ImportedWorkbook imported = streamedOk(doc);
  ASSERT_EQ(imported.workbook.sheetCount(), 1u);
  EXPECT_EQ(sheetRows(*imported.workbook.sheetAt(0)).size(), 13u);
}

TEST(XmlStream, AFullTableStopsWhileOthersGoOn) {
  std::string doc = "<r>";
  for (int i = 0; i < 5; ++i) doc += "<a><k>" + std::to_string(i) + "</k></a><b><k>" + std::to_string(i) + "</k></b>";
  doc += "</r>";
  DataImportLimits limits = xmltest::commandLineLimits();
  // The limit applies to each table and does not count the header, so 3 records give 4 rows. As a
  // and b alternate, a is full while b still lacks a record, and reading must go on for b.
  limits.maxRows = 3;
  const ImportedWorkbook imported = streamedOk(doc, limits);
  EXPECT_EQ(sheetRows(*imported.workbook.sheetAt(0)).size(), 4u);
  EXPECT_EQ(sheetRows(*imported.workbook.sheetAt(1)).size(), 4u);
  EXPECT_EQ(imported.warnings, (Rows{"La tabla «a» supera el límite de la hoja: se han importado las primeras 3 filas",
                                     "La tabla «b» supera el límite de la hoja: se han importado las primeras 3 filas"}));
  EXPECT_EQ(imported.leftOut, (std::vector<LeftOut>{LeftOut::inSheet(LeftOut::Kind::Rows, "a"),
                                                    LeftOut::inSheet(LeftOut::Kind::Rows, "b")}));
}

// Once copying what the enclosing elements pass on would cost more than the bytes read allow, the later
// rows come without those fields, and that is listed as left out.
TEST(XmlStream, InheritedFieldsPastTheirBudgetAreLeftOut) {
  // Each o carries 1,000 attributes that its 5,000 i elements inherit: five million copied fields
  // per group, ten million in all, from a text of roughly 118,000 characters. That ratio of copies
  // to bytes read is what exceeds the budget.
  std::string attributes;
  for (int i = 0; i < 1'000; ++i) attributes += " a" + std::to_string(i) + "=\"1\"";
  std::string items;
  for (int i = 0; i < 5'000; ++i) items += "<i k=\"1\"/>";
  const std::string group = "<o" + attributes + ">" + items + "</o>";
  DataImportLimits limits = xmltest::commandLineLimits();
  limits.maxColumns = 2;  // the fields are copied whether or not they are kept
  const ImportedWorkbook imported = streamedOk("<r>" + group + group + "</r>", limits);
  EXPECT_EQ(imported.warnings,
            (Rows{"Alguna tabla supera las 2 columnas: las sobrantes se han descartado",
                  "Los elementos que rodean a las filas repiten demasiados campos heredados: las filas siguientes se "
                  "han importado sin ellos"}));
  // The column limit is tied to the sheet i, while the record for inherited fields has no sheet
  // name.
  EXPECT_EQ(imported.leftOut, (std::vector<LeftOut>{LeftOut::inSheet(LeftOut::Kind::Columns, "i"),
                                                    LeftOut::inSheet(LeftOut::Kind::InheritedFields, {})}));
}

}  // namespace
}  // namespace brivane::io
