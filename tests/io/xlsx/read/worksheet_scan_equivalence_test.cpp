// The worksheet and shared-string readers scan their parts; a tree of the whole part, read the way the
// readers read trees, must give the same sheet, the same warnings and the same outcome. Inputs: the
// shapes of the other tests, hostile parts, and every worksheet and shared-strings part of the import
// fuzz corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "io/common/byte_source.h"
#include "io/native/workbook_json_sheets.h"
#include "io/xlsx/package/part_scanner.h"
#include "io/xlsx/package/part_tree.h"
#include "io/xlsx/package/zip_reader.h"
#include "io/xlsx/read/shared_strings.h"
#include "io/xlsx/read/worksheet.h"
#include "io/xlsx/text_helpers.h"
#include "io/xlsx/xlsx_fixture.h"

namespace brivane::io {
namespace {

using fixture::sheetDataXml;
using fixture::worksheetXml;

// What one way of reading leaves behind, in a form that compares field by field. The defaults
// describe a part that could not be parsed: not readable and no failure text. A part stopped at a
// limit is also not readable but carries a failure, so the two endings stay distinct. The sheet
// and warnings are filled only when reading succeeds.
struct Outcome {
  bool readable = false;
  std::optional<std::string> failure;
  std::string sheet;  // the sheet's Json when readable
  std::vector<std::string> warnings;
};

// The tree reader: the whole part parsed, then rows and cells, then the other elements.
Outcome readThroughTree(std::string_view bytes, const XlsxReadContext& context) {
  Outcome out;
  const std::unique_ptr<XmlNode> root = parseXlsxTree(bytes);
  // The whole part is parsed before any cell is counted, so a malformed part ends here without a
  // failure text even if it also holds too many cells. The scanner has to report that same ending.
  if (root == nullptr) return out;
  model::Sheet sheet("s1", "Hoja1");
  XlsxWarningList warnings;
  WorksheetCellReader cells(sheet, context, warnings);
  // Only the first sheetData directly under the root is read. A part without one still goes on to
  // the settings and counts as readable.
  if (const XmlNode* data = root->firstChild("sheetData")) {
    for (const XmlNode* row : data->children("row")) {
      cells.startRow(*row);
      for (const XmlNode* c : row->children("c")) {
        // Counting comes before adding, so the cell that breaks a limit never reaches the sheet. A
        // false result can mean either of two limits, and overTextBudget() tells which message
        // applies. Returning here drops the half-filled sheet and its warnings.
        if (!cells.countCell()) {
          out.failure = cells.overTextBudget() ? copiedTextLimitMessage(sheet.name)
                                               : cellLimitMessage(sheet.name, context.maxCells);
          return out;
        }
        cells.addCell(*c);
      }
    }
  }
  // Array formulas and the off-grid warning come from what the reader gathered over all rows, so
  // both wait until the loop has ended. Warnings are compared as an ordered list: moving this
  // warning after the settings could change the expected order.
  sheet.arrayFormulas = cells.arrayFormulas();
  cells.addOffGridWarning();
  readWorksheetSettings(*root, sheet, context, warnings);
  out.readable = true;
  out.sheet = sheetToJson(sheet).dump(-1);
  out.warnings = warnings.texts();
  return out;
}

// Strings are collected in document order from the si children alone, so other elements between
// them take no index. An unparseable part gives nullopt, which is not equal to an empty list.
std::optional<std::vector<std::string>> stringsThroughTree(std::string_view bytes) {
  const std::unique_ptr<XmlNode> root = parseXlsxTree(bytes);
  if (root == nullptr) return std::nullopt;
  std::vector<std::string> items;
  for (const XmlNode* si : root->children("si")) items.push_back(readRichText(*si));
  return items;
}

// The part scanned as it is read, `pieceSize` bytes at a time, or in one piece.
std::optional<std::vector<std::string>> stringsThroughScanner(std::string_view bytes, std::size_t pieceSize) {
  MemorySource source(bytes, pieceSize);
  PartScanner part(source);
  const std::optional<SharedStrings> table = readSharedStrings(part);
  if (!table) return std::nullopt;
  std::vector<std::string> items;
  // Each entry is copied into a string of its own, because the table is destroyed when this
  // function returns.
  for (std::size_t i = 0; i < table->size(); ++i) items.emplace_back(table->at(i));
  return items;
}

// Checks one shared-strings part against the tree at three piece sizes. Size plus one delivers the
// part whole and stays above zero for empty input; one byte puts a boundary inside every tag,
// entity and multi-byte character; five makes the boundaries fall at shifting places.
void expectSameStrings(std::string_view bytes, const std::string& label) {
  const std::optional<std::vector<std::string>> tree = stringsThroughTree(bytes);
  for (const std::size_t pieceSize : {bytes.size() + 1, std::size_t{1}, std::size_t{5}}) {
    EXPECT_EQ(stringsThroughScanner(bytes, pieceSize), tree) << label << " " << pieceSize;
  }
}

// The context both readers share. It has three strings, at indexes 0 to 2, and two cell formats,
// at 0 and 1, so the cases can point inside and outside each table. A t="s" cell with value 1
// picks the single space, which shows whether whitespace survives.
XlsxReadContext testContext() {
  XlsxReadContext context;
  for (const char* text : {"uno", " ", "tres"}) context.sharedStrings.append(text);
  context.styles = readXlsxStyles("<styleSheet><fonts><font/><font><i/></font></fonts><cellXfs><xf/>"
                                  "<xf numFmtId=\"14\" fontId=\"1\"/></cellXfs></styleSheet>",
                                  nullptr);
  // Low enough for a short part to pass it: the 60 cells of manyCells do.
  context.maxCells = 50;
  return context;
}

// The part scanned as it is read, a few bytes at a time as a zip entry is inflated window by window,
// or in one piece.
Outcome readThroughScanner(std::string_view bytes, std::size_t pieceSize, const XlsxReadContext& context) {
  Outcome out;
  // Same id and name as in the tree reader, since the name goes into the limit messages being
  // compared.
  model::Sheet sheet("s1", "Hoja1");
  XlsxWarningList warnings;
  MemorySource source(bytes, pieceSize);
  PartScanner part(source);
  WorksheetRead read = readWorksheet(part, sheet, context, warnings);
  // Copied before the root is checked, because a read stopped at a limit must show its message and
  // still count as not readable, as in the tree reader. Whatever the scan had put in the sheet by
  // then is not compared.
  out.failure = read.failure;
  if (read.root == nullptr) return out;
  out.readable = true;
  out.sheet = sheetToJson(sheet).dump(-1);
  out.warnings = warnings.texts();
  return out;
}

// The tree is read once as the reference, and each piece size then scans into a fresh sheet. All
// four fields are checked without stopping, so one run shows every difference, with the label and
// piece size.
void expectSameWorksheet(std::string_view bytes, const std::string& label) {
  const XlsxReadContext context = testContext();
  const Outcome tree = readThroughTree(bytes, context);
  for (const std::size_t pieceSize : {bytes.size() + 1, std::size_t{1}, std::size_t{5}}) {
    const Outcome scan = readThroughScanner(bytes, pieceSize, context);
    EXPECT_EQ(scan.readable, tree.readable) << label << " " << pieceSize;
    EXPECT_EQ(scan.failure, tree.failure) << label << " " << pieceSize;
    EXPECT_EQ(scan.sheet, tree.sheet) << label << " " << pieceSize;
    EXPECT_EQ(scan.warnings, tree.warnings) << label << " " << pieceSize;
  }
}

// Writes the little-endian byte-order mark, then each character followed by a zero byte: "h"
// becomes 68 00. This holds for ASCII input only. The mark takes two bytes, which is why a case
// below drops it with substr(2).
std::string utf16le(std::string_view ascii) {
  std::string out = "\xFF\xFE";
  for (const char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

TEST(XlsxScanEquivalence, HandMadeWorksheets) {
  // Builds nesting on either side of the depth limit. Counting extLst, nested(510) is 511 elements
  // deep and nested(511) is 512, before the enclosing worksheet. The cases place it after
  // sheetData, so the scanner meets the excess depth when the cells have already been read.
  const auto nested = [](int levels) {
    std::string xml = "<extLst>";
    for (int i = 0; i < levels; ++i) xml += "<e>";
    for (int i = 0; i < levels; ++i) xml += "</e>";
    return xml + "</extLst>";
  };
  std::string manyCells = "<row>";
  for (int i = 0; i < 60; ++i) manyCells += "<c><v>1</v></c>";
  manyCells += "</row>";
  // Rows that mix cells with and without references, a shared formula used again in the next row,
  // one whose index 7 is never defined, a reference back to A1 and a cell with a namespace prefix.
  const std::string cells =
      "<row r=\"2\" ht=\"30\" customHeight=\"1\"><c r=\"B2\" s=\"1\"><f t=\"shared\" si=\"0\">A1*2</f><v>1</v></c>"
      "<c t=\"s\"><v>1</v></c><c t=\"inlineStr\"><is><t xml:space=\"preserve\">  </t></is></c>"
      "<c t=\"str\"><v>\n</v></c><c><f t=\"array\">FOO(1)</f></c></row>"
      "<row><c r=\"B3\"><f t=\"shared\" si=\"0\"/></c><c r=\"A1\"><f t=\"shared\" si=\"7\"/></c>"
      "<x:c xmlns:x=\"urn:x\" r=\"D3\"><x:v>5</x:v></x:c></row>";
  // Each case has a label for failure output. "Over the cell limit and broken" checks that
  // malformed XML wins over the limit, although a scanner reaches the limit first. In "huge
  // indexes", 4294967296 is 2^32 and would wrap to string 0 in 32 bits, 2147483648 is one past the
  // largest signed 32-bit value, and 1e400 overflows a double.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"cells", sheetDataXml(cells)},
      {"prefixed", "<x:worksheet xmlns:x=\"" + std::string(fixture::kMainNs) + "\"><x:sheetData>" +
                       "<x:row><x:c><x:v>3</x:v></x:c></x:row></x:sheetData><x:mergeCells><x:mergeCell ref=\"a1:b2\"/>"
                       "</x:mergeCells></x:worksheet>"},
      {"settings", worksheetXml("<sheetPr><tabColor theme=\"4\" tint=\"0.4\"/><pageSetUpPr fitToPage=\"1\"/></sheetPr>"
                                "<sheetViews><sheetView zoomScale=\"85\"><pane xSplit=\"1\" ySplit=\"2\" state=\"frozen\" "
                                "activePane=\"bottomRight\"/><selection pane=\"bottomRight\" sqref=\"B3 C4\"/>"
                                "</sheetView></sheetViews><cols><col min=\"1\" max=\"3\" width=\"9\" hidden=\"1\"/></cols>"
                                "<sheetData><row><c><v>9</v></c></row></sheetData>"
                                "<mergeCells><mergeCell ref=\"A1:B1\"/></mergeCells><pageMargins left=\"1\"/>")},
      {"whitespace between everything", worksheetXml("\n  <sheetData>\n    <row>\n      <c>\n        <v>1</v>\n      </c>\n"
                                                      "    </row>\n  </sheetData>\n")},
      {"cut short", sheetDataXml(cells).substr(0, 200)},
      {"nested too deep", worksheetXml("<sheetData>" + cells + "</sheetData>" + nested(511))},
      {"nested just deep enough", worksheetXml("<sheetData>" + cells + "</sheetData>" + nested(510))},
      {"doctype", "<!DOCTYPE worksheet><worksheet/>"},
      {"entity reference", sheetDataXml("<row><c t=\"str\"><v>&amp;&#65;&lt;</v></c></row>")},
      {"undefined entity", sheetDataXml("<row><c t=\"str\"><v>&x;</v></c></row>")},
      {"over the cell limit", sheetDataXml(manyCells)},
      {"over the cell limit and broken", sheetDataXml(manyCells + "<row>")},
      {"malformed UTF-8", sheetDataXml("<row><c t=\"str\"><v>a\xC3(b\xFF</v></c></row>")},
      {"UTF-16", utf16le(sheetDataXml("<row><c t=\"str\"><v>hola</v></c></row>"))},
      {"latin-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><worksheet><sheetData><row><c t=\"str\"><v>"
                           "\xC3\xB1</v></c></row></sheetData></worksheet>"},
      {"latin-1 declared after a byte-order mark", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><worksheet>"
                                                    "<sheetData><row><c t=\"str\"><v>\xC3\xB1</v></c></row></sheetData></worksheet>"},
      {"UTF-16 without a mark", utf16le(sheetDataXml("<row><c t=\"str\"><v>hola</v></c></row>")).substr(2)},
      {"windows-1252 declared", "<?xml version='1.0' encoding='windows-1252'?><worksheet><sheetData><row><c t=\"str\">"
                                "<v>\x80\xF1</v></c></row></sheetData></worksheet>"},
      {"Shift_JIS declared", "<?xml version='1.0' encoding='Shift_JIS'?><worksheet><sheetData><row><c t=\"str\">"
                             "<v>\x82\xA0</v></c></row></sheetData></worksheet>"},
      {"two roots", sheetDataXml("") + "<worksheet/>"},
      {"empty", ""},
      {"text only", "hola"},
      {"processing instruction", sheetDataXml("<row><c><?pi x?><v>2</v></c></row>")},
      {"CDATA", sheetDataXml("<row><c t=\"str\"><v><![CDATA[<b>]]></v></c></row>")},
      {"huge indexes", sheetDataXml("<row r=\"99999999999\"><c r=\"A99999999999\" s=\"-5\"><v>1e400</v></c>"
                                    "<c s=\"2147483648\" t=\"s\"><v>4294967296</v></c></row>")},
  };
  for (const auto& [label, xml] : cases) expectSameWorksheet(xml, label);
}

TEST(XlsxScanEquivalence, SharedStrings) {
  // Covers rich text runs, an empty si, a foreign element between items, a second t within one si,
  // a part cut off mid-string, a prefix, two encodings and no bytes at all. An si dropped or added
  // by one reader would shift every later index.
  const std::vector<std::string> parts = {
      "<sst><si><t>a</t></si><si><r><t>b</t></r><r><t xml:space=\"preserve\"> c</t></r></si><si/><si><t> </t></si></sst>",
      "<sst><si><t>a_x0041_</t></si><x/><si><t>b</t><t>ignorada</t></si></sst>",
      "<sst><si><t>a</t></si><si><t>cortada",
      "<x:sst xmlns:x=\"urn:x\"><x:si><x:t>p</x:t></x:si></x:sst>",
      utf16le("<sst><si><t>u</t></si></sst>"),
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><sst><si><t>\xF1</t></si></sst>",
      "",
  };
  for (const std::string& part : parts) expectSameStrings(part, part);
}

TEST(XlsxScanEquivalence, FuzzCorpusParts) {
  const std::filesystem::path corpus = std::filesystem::path(BRIVANE_SOURCE_DIR) / "fuzz" / "corpus" / "xlsx_import";
  // Stops the test at once, since iterating over a missing directory would throw.
  ASSERT_TRUE(std::filesystem::is_directory(corpus));
  std::size_t compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::ifstream file(entry.path(), std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto package = ZipPackage::open(bytes, kXlsxImportZipLimits);
    // Corpus entries that do not open as a package within the import limits are skipped, as are
    // parts that cannot be read; neither counts as compared.
    if (!package) continue;
    for (const std::string& name : package->entryNames()) {
      // A name that matches both patterns is treated as a worksheet.
      const bool worksheet = name.find("worksheets/") != std::string::npos && name.ends_with(".xml");
      const bool strings = name.find("sharedStrings") != std::string::npos;
      if (!worksheet && !strings) continue;
      const std::optional<std::string> part = package->read(name);
      if (!part) continue;
      const std::string label = entry.path().filename().string() + ":" + name;
      if (worksheet) {
        expectSameWorksheet(*part, label);
      } else {
        expectSameStrings(*part, label);
      }
      ++compared;
    }
  }
  // Without this the test would pass even if every corpus entry had been skipped.
  EXPECT_GT(compared, 0u);
}

}  // namespace
}  // namespace brivane::io
