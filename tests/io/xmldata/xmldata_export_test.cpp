/*
 * Exercises the XML export, from a workbook built in memory to the exact document text, along with
 * the functions it uses for element names, cell texts and numbers. The first row that holds cells
 * decides the layout: if it is all text, it names the elements and is not written as data;
 * otherwise the elements are named after column letters and that row is data too. Most
 * whole-document tests go through exportChecked, which adds a check by an outside parser where one
 * is installed. One test reads the export back through the import, and another saves through the
 * general dispatch.
 */
#include "io/xmldata/xmldata_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "io/file_fixture.h"
#include "io/open_save.h"
#include "io/xmldata/xmldata_import.h"

namespace brivane::io {
namespace {

using model::Cell;

// The static runs the shell command once per process. Without xmllint the extra check is skipped
// and the text comparisons remain.
bool haveXmllint() {
  static const bool present = std::system("xmllint --version >/dev/null 2>&1") == 0;
  return present;
}

// Exports, and has libxml2 confirm that the document is well-formed when xmllint is installed.
XmlExport exportChecked(const model::Workbook& workbook) {
  XmlExport result = exportXml(workbook);
  if (haveXmllint()) {
    fixture::TempDir dir;
    fixture::writeBytes(dir / "export.xml", result.xml);
    // With --noout nothing is printed from the document and with --nonet nothing is fetched, so
    // the exit status alone gives the verdict.
    const std::string command = "xmllint --noout --nonet '" + (dir / "export.xml").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << result.xml;
  }
  return result;
}

// The reference points to the sheet held by the workbook. Some tests keep it while adding more
// sheets, so they need sheets to stay at their address.
model::Sheet& addSheet(model::Workbook& workbook, std::string_view name) {
  auto added = workbook.addSheet(name);
  EXPECT_TRUE(added.ok());
  return *added.value();
}

// A sheet whose style 1 shows dates.
void addDateStyle(model::Sheet& sheet) {
  // The position in the table is the style index: 0 is the default, 1 the date format.
  sheet.setStyles(model::StyleTable({model::defaultCellStyle(), core::Json{{"numFmt", "dd/mm/yyyy"}}}));
}

// Cuts out what lies between the root's tags. The search starts behind "?>", so it skips the line
// end of the declaration and finds the one after the root's opening tag; the last "</" belongs to
// the root's closing tag.
std::string rowsOf(const std::string& xml) {
  const std::size_t start = xml.find(">\n", xml.find("?>") + 2) + 2;
  const std::size_t end = xml.rfind("</");
  return xml.substr(start, end - start);
}

TEST(XmlExport, WritesRowsUnderTheSheetAndColumnNamesFromTheHeader) {
  model::Workbook workbook("Ventas 2024.xlsx");
  model::Sheet& sheet = addSheet(workbook, "Hoja 1");
  sheet.setCell(1, 1, Cell::text("Producto"));
  sheet.setCell(1, 2, Cell::text("Precio (€)"));
  sheet.setCell(2, 1, Cell::text("Pan"));
  sheet.setCell(2, 2, Cell::number(1.5));
  const XmlExport result = exportChecked(workbook);
  // Each character that a name cannot hold becomes one underscore: the space, both brackets and
  // the euro sign give four, although the euro sign takes three bytes in UTF-8.
  EXPECT_EQ(result.xml,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ventas_2024>\n  <Hoja_1>\n    <Producto>Pan</Producto>\n"
            "    <Precio____>1.5</Precio____>\n  </Hoja_1>\n</Ventas_2024>\n");
  EXPECT_TRUE(result.warnings.empty());
}

TEST(XmlExport, ElementNames) {
  struct Case {
    std::string_view text;
    bool stripExtension;
    std::string_view expected;
  };
  // Only the last extension is removed, and only on request, so "datos.csv.xml" keeps ".csv". A
  // name that starts with a digit, a hyphen or "xml" in any case gets an underscore in front,
  // while "xm" does not. If no usable character is left, as in "(€)", the fallback is used.
  const Case cases[] = {
      {"Ventas 2024.xlsx", true, "Ventas_2024"},
      {"  informe.BRIVANE\t", true, "informe"},
      {"datos.csv.xml", true, "datos.csv"},
      {"datos.csv", false, "datos.csv"},
      {"123", false, "_123"},
      {"xml data", false, "_xml_data"},
      {"XMLfoo", false, "_XMLfoo"},
      {"xm", false, "xm"},
      {"(€)", false, "fallback"},
      {"   ", false, "fallback"},
      {".xlsx", true, "fallback"},
      {"-guion", false, "_-guion"},
      {"año_ñ", false, "año_ñ"},
      {"\xff" "a", false, "_a"},  // a malformed byte becomes U+FFFD, then '_'
      // Letters below U+00C0 that XML names refuse.
      {"ªb", false, "_b"},
      {"aºµ", false, "a__"},
      {"µ", false, "fallback"},
      {"Ωé٣", false, "Ωé٣"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(xmlElementName(c.text, "fallback", c.stripExtension), c.expected) << c.text;
  }
}

TEST(XmlExport, NamesFromAnyTextMakeAWellFormedDocument) {
  model::Workbook workbook("ºlibro");
  model::Sheet& sheet = addSheet(workbook, "µ hoja");
  sheet.setCell(1, 1, Cell::text("ªb"));
  sheet.setCell(2, 1, Cell::number(1));
  // The sheet's µ and space become one underscore each, giving "__hoja". In contrast to a lone µ,
  // enough of the name remains to avoid the fallback.
  EXPECT_EQ(rowsOf(exportChecked(workbook).xml), "  <__hoja>\n    <_b>1</_b>\n  </__hoja>\n");
}

TEST(XmlExport, HeaderNamesAreUniqueIgnoringCaseAndFallBackToColumnLetters) {
  model::Workbook workbook("libro");
  model::Sheet& sheet = addSheet(workbook, "Hoja1");
  sheet.setCell(1, 1, Cell::text("Total"));
  sheet.setCell(1, 2, Cell::text("TOTAL"));
  sheet.setCell(1, 3, Cell::text("total"));
  sheet.setCell(1, 4, Cell::text("(€)"));
  sheet.setCell(1, 5, Cell::text("Año"));
  sheet.setCell(1, 6, Cell::text("AÑO"));
  // Row 2 gets each column's number as its value, so the expected text shows which header went to
  // which column.
  for (int col = 1; col <= 6; ++col) sheet.setCell(2, col, Cell::number(col));
  // Column 28 has no header and is named by its letters: 26 for A to Z plus 2 gives AB. Column 4
  // falls back the same way because its header holds no usable character.
  sheet.setCell(2, 28, Cell::number(28));
  // Repeats are numbered in column order and keep their own spelling: Total, TOTAL_2, total_3.
  // Ignoring case extends beyond ASCII, so AÑO counts as a repeat of Año.
  EXPECT_EQ(rowsOf(exportChecked(workbook).xml),
            "  <Hoja1>\n    <Total>1</Total>\n    <TOTAL_2>2</TOTAL_2>\n    <total_3>3</total_3>\n"
            "    <columnaD>4</columnaD>\n    <Año>5</Año>\n    <AÑO_2>6</AÑO_2>\n    <columnaAB>28</columnaAB>\n"
            "  </Hoja1>\n");

  // A header as long as a cell's text is a name of the same length.
  std::string longHeader(5'000'000, 'a');
  longHeader[4'999'999] = '?';
  sheet.setCell(1, 7, Cell::text(longHeader));
  sheet.setCell(2, 7, Cell::number(7));
  // The expected name is the header with its final question mark replaced by an underscore, and
  // nothing is cut off. The call below uses exportXml directly, so xmllint does not run on it.
  longHeader.back() = '_';
  EXPECT_NE(exportXml(workbook).xml.find("<" + longHeader + ">7</" + longHeader + ">"), std::string::npos);
}

TEST(XmlExport, FirstRowWithANumberIsDataAndAllTextFirstRowIsOnlyAHeader) {
  model::Workbook numbers("libro");
  model::Sheet& sheet = addSheet(numbers, "Datos");
  sheet.setCell(1, 1, Cell::number(7));
  sheet.setCell(1, 2, Cell::text("a"));
  sheet.setCell(2, 2, Cell::text("b"));
  // The number in the first cell makes the whole row data, including the text beside it. The
  // second row has no cell in column A, so no element is written for it.
  EXPECT_EQ(rowsOf(exportChecked(numbers).xml),
            "  <Datos>\n    <columnaA>7</columnaA>\n    <columnaB>a</columnaB>\n  </Datos>\n"
            "  <Datos>\n    <columnaB>b</columnaB>\n  </Datos>\n");

  model::Workbook headerOnly("libro");
  model::Sheet& only = addSheet(headerOnly, "Datos");
  // The header is the first row that holds cells, here row 3, not necessarily row 1. With nothing
  // below it, the root stays empty and the warning appears.
  only.setCell(3, 1, Cell::text("a"));
  only.setCell(3, 2, Cell::text("b"));
  const XmlExport result = exportChecked(headerOnly);
  EXPECT_EQ(result.xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<libro>\n</libro>\n");
  EXPECT_EQ(result.warnings,
            std::vector<std::string>{"El libro no tiene ninguna celda con datos: el XML generado está vacío"});
}

TEST(XmlExport, CellTexts) {
  model::Sheet sheet("s1", "Hoja");
  // Style 1 has to exist first, since the cases refer to it by index in the last argument.
  addDateStyle(sheet);
  struct Case {
    Cell cell;
    std::string_view expected;
  };
  // A number becomes a date only under the date style, while a date cell needs no style: 45292 is
  // 2024-01-01 and the half adds 12 hours. 0.5 alone has no day and stays a number. For booleans
  // the texts "0" and "" are false and other text is true, as is NaN. Numeric text that is
  // hexadecimal or too large for a double, such as "1e400", is written unchanged.
  const Case cases[] = {
      {Cell::number(45292, 1), "2024-01-01"},
      {Cell::number(45292.5, 1), "2024-01-01T12:00:00"},
      {Cell::number(0.5, 1), "0.5"},
      {Cell::number(45292, 0), "45292"},
      {Cell::date(45292, 0), "2024-01-01"},
      {Cell::number(1e21), "1e+21"},
      {Cell::number(std::nan("")), ""},
      {Cell{model::CellType::Boolean, std::string("0"), {}, 0}, "false"},
      {Cell{model::CellType::Boolean, std::string(""), {}, 0}, "false"},
      {Cell{model::CellType::Boolean, std::string("no"), {}, 0}, "true"},
      {Cell{model::CellType::Boolean, 0.0, {}, 0}, "false"},
      {Cell{model::CellType::Boolean, std::nan(""), {}, 0}, "true"},
      {Cell::boolean(true), "true"},
      {Cell{model::CellType::Text, true, {}, 0}, "true"},
      {Cell{model::CellType::Error, std::string("#DIV/0!"), {}, 0}, "#DIV/0!"},
      // A text cell keeps its characters even under a date format.
      {Cell::text("1e3", 1), "1e3"},
      {Cell::text("45292", 1), "45292"},
      {Cell::text("0x10", 1), "0x10"},
      // A number or date cell holding numeric text is still a number.
      {Cell{model::CellType::Number, std::string("45292"), {}, 1}, "2024-01-01"},
      {Cell{model::CellType::Date, std::string(" 45292.5 "), {}, 0}, "2024-01-01T12:00:00"},
      {Cell{model::CellType::Number, std::string("0x10"), {}, 1}, "0x10"},
      {Cell{model::CellType::Number, std::string("1e400"), {}, 1}, "1e400"},
      {Cell::number(45292, 7), "45292"},  // a style the table does not hold
      {Cell::number(45292, -1), "45292"},
      {Cell::empty(), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(cellXmlText(c.cell, sheet), c.expected) << c.expected;
}

TEST(XmlExport, ExportNumbers) {
  // Surrounding blanks, a plus sign, and a missing digit on one side of the point are accepted.
  EXPECT_EQ(parseExportNumber(" +1.5e3\t"), 1500.0);
  EXPECT_EQ(parseExportNumber("-.5"), -0.5);
  EXPECT_EQ(parseExportNumber("7."), 7.0);
  // Several of these, such as "0x10", "inf" and "nan", are accepted by the C function strtod, so
  // the parser cannot simply pass its input on to it.
  for (const std::string_view text : {"", "abc", "0x10", "0X1", "1e", "++1", "inf", "nan", "1,5", "1 2", "e5"}) {
    EXPECT_FALSE(parseExportNumber(text).has_value()) << text;
  }
  // Values outside the range of dates come back as plain numbers, and infinity as an empty text.
  EXPECT_EQ(exportDateText(0.5), "0.5");
  EXPECT_EQ(exportDateText(-3), "-3");
  EXPECT_EQ(exportDateText(std::numeric_limits<double>::infinity()), "");
}

TEST(XmlExport, ValuesAreEscapedAndControlBytesDropped) {
  model::Workbook workbook("libro");
  model::Sheet& sheet = addSheet(workbook, "Hoja");
  // A number in the first row makes it data, so the column is named columnaA and the texts below
  // are not taken for headers.
  sheet.setCell(1, 1, Cell::number(1));
  // 0x01 is forbidden in XML 1.0. 0x7F is permitted there, but the export drops it too.
  sheet.setCell(2, 1, Cell::text("a<b&\x01\x7F\"'c"));
  // U+FFFE and U+FFFF are outside XML's characters; U+FFFD and U+10FFFF are inside.
  sheet.setCell(3, 1, Cell::text("x\uFFFEy\uFFFFz\uFFFD\U0010FFFF"));
  const std::string rows = rowsOf(exportChecked(workbook).xml);
  EXPECT_NE(rows.find("<columnaA>a&lt;b&amp;&quot;&apos;c</columnaA>"), std::string::npos) << rows;
  EXPECT_NE(rows.find("<columnaA>xyz\uFFFD\U0010FFFF</columnaA>"), std::string::npos) << rows;
}

// A raw CR reaches an XML reader as LF (python3's ElementTree reads "l1\r\nl2\rl3" back as
// "l1\nl2\nl3"); written as &#13; it comes back unchanged, in our own import too.
TEST(XmlExport, CarriageReturnsSurviveTheRoundTrip) {
  model::Workbook workbook("libro");
  model::Sheet& sheet = addSheet(workbook, "Hoja");
  sheet.setCell(1, 1, Cell::text("texto"));
  sheet.setCell(2, 1, Cell::text("l1\r\nl2\rl3"));
  // With a second record the Hoja element repeats, and repetition is what the import recognises as
  // a list.
  sheet.setCell(3, 1, Cell::text("sin"));
  const std::string xml = exportChecked(workbook).xml;
  // The carriage returns are written as character references, while the line feed stays as it is.
  EXPECT_EQ(rowsOf(xml),
            "  <Hoja>\n    <texto>l1&#13;\nl2&#13;l3</texto>\n  </Hoja>\n  <Hoja>\n    <texto>sin</texto>\n  </Hoja>\n");
  auto imported = importXmlText(xml, "libro.xml", DataImportLimits{3'000'000, 1'048'576, 1'024, 50});
  ASSERT_TRUE(imported.ok()) << imported.message();
  // Row 1 of the imported sheet is the header built from the element name, so the first record is
  // in row 2.
  const model::Cell* cell = imported.value().workbook.sheetAt(0)->findCell(2, 1);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(std::get<std::string>(cell->value), "l1\r\nl2\rl3");
}

TEST(XmlExport, SheetsFollowEachOtherAndEmptyRowsAreLeftOut) {
  model::Workbook workbook("libro.json");
  model::Sheet& first = addSheet(workbook, "Uno");
  first.setCell(1, 1, Cell::text("x"));
  first.setCell(2, 1, Cell::number(1));
  first.setCell(3, 1, Cell::number(std::nan("")));  // writes nothing, so the row is left out
  first.setCell(4, 1, Cell::text(""));
  addSheet(workbook, "Vacía");
  model::Sheet& third = addSheet(workbook, "Tres");
  // A boolean is not text, so this first and only row is data. The sheet "Vacía" before it leaves
  // no trace in the document, and the ".json" of the workbook name is removed from the root.
  third.setCell(5, 2, Cell::boolean(false));
  EXPECT_EQ(exportChecked(workbook).xml,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<libro>\n  <Uno>\n    <x>1</x>\n  </Uno>\n"
            "  <Tres>\n    <columnaB>false</columnaB>\n  </Tres>\n</libro>\n");
}

TEST(XmlExport, SavingThroughTheDispatchWritesTheFileAndReturnsTheWarnings) {
  fixture::TempDir dir;
  model::Workbook workbook("vacío");
  addSheet(workbook, "Hoja1");
  // The format follows from the file extension, in capitals here. The root is named after the
  // workbook, not after the file, and the single warning is the one for a workbook without data.
  auto saved = saveWorkbookAs(workbook, dir / "salida.XML", SaveOptions{});
  ASSERT_TRUE(saved.ok()) << saved.message();
  EXPECT_EQ(saved.value().format, kFormatXml);
  EXPECT_EQ(saved.value().warnings.size(), 1u);
  EXPECT_EQ(fixture::readBytes(dir / "salida.XML"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vacío>\n</vacío>\n");
}

// What the document leaves out comes back as records beside the warnings: the sheets not written, the
// formulas written as their values, and the characters XML cannot hold, each with its sheet.
TEST(XmlExport, WhatTheDocumentLeavesOutIsRecorded) {
  model::Workbook workbook("libro");
  model::Sheet& datos = addSheet(workbook, "Datos");
  model::Sheet& otra = addSheet(workbook, "Otra");
  datos.setCell(1, 1, Cell::text("nota"));
  // The literal is split because a hexadecimal escape takes as many digits as follow: "\x01b"
  // would be read as one character.
  datos.setCell(2, 1, Cell::text(std::string("a\x01") + "b"));
  // The cell holds the value 4 as well as its formula; the value is written and the formula is
  // recorded as lost.
  Cell formula = Cell::number(4);
  formula.formula = "=2+2";
  datos.setCell(3, 1, std::move(formula));
  otra.setCell(1, 1, Cell::number(1));
  // Exporting a single sheet lists the other one as left out, ahead of the losses inside the
  // exported sheet.
  EXPECT_EQ(exportXml(workbook, datos.id).leftOut,
            (std::vector<LeftOut>{LeftOut::sheet("Otra"), LeftOut::inSheet(LeftOut::Kind::Characters, "Datos"),
                                  LeftOut::inSheet(LeftOut::Kind::Formulas, "Datos")}));
  // Only losses of the exported sheet are recorded, so the character and the formula in "Datos"
  // are not mentioned here.
  EXPECT_EQ(exportXml(workbook, otra.id).leftOut, std::vector<LeftOut>{LeftOut::sheet("Datos")});
}

}  // namespace
}  // namespace brivane::io
