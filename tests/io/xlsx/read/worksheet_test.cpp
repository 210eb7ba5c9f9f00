// A worksheet part into a sheet: cells of every type, formulas with shared ones shifted, positions from
// references and counters, view, sizes, merges, and the cell limit.
#include <gtest/gtest.h>

#include <limits>

#include "io/csv/csv_values.h"
#include "io/left_out_print.h"
#include "io/xlsx/kept_sheet_settings.h"
#include "io/xlsx/read/page_setup.h"
#include "io/xlsx/read/worksheet.h"
#include "io/xlsx/xlsx_fixture.h"
#include "model/a1.h"

namespace brivane::io {
namespace {

using fixture::sheetDataXml;
using fixture::worksheetXml;
using model::CellType;
using Strings = std::vector<std::string>;

struct ReadSheet {
  model::Sheet sheet{"s1", "Hoja1"};
  XlsxWarningList warnings;
  WorksheetRead read;
};

std::unique_ptr<ReadSheet> readSheet(const std::string& xml, const XlsxReadContext& context = {}) {
  auto out = std::make_unique<ReadSheet>();
  out->read = readWorksheet(xml, out->sheet, context, out->warnings);
  return out;
}

XlsxReadContext contextWithStrings(const Strings& texts) {
  XlsxReadContext context;
  for (const std::string& text : texts) context.sharedStrings.append(text);
  return context;
}

// The cell holds that value of that type; numbers within `tolerance` (exactly by default).
void expectCell(const model::Sheet& sheet, std::int32_t row, std::int32_t col, CellType type,
                const model::CellValue& value, double tolerance = 0) {
  const model::Cell* cell = sheet.findCell(row, col);
  ASSERT_NE(cell, nullptr) << row << "," << col;
  EXPECT_EQ(cell->type, type) << row << "," << col;
  if (const double* number = std::get_if<double>(&value)) {
    ASSERT_TRUE(std::holds_alternative<double>(cell->value)) << row << "," << col;
    EXPECT_NEAR(std::get<double>(cell->value), *number, tolerance) << row << "," << col;
  } else {
    EXPECT_EQ(cell->value, value) << row << "," << col;
  }
}

TEST(XlsxWorksheet, CellsOfEveryType) {
  XlsxReadContext context = contextWithStrings({"uno", "dos", "tres", "cuatro", "cinco"});
  context.styles = readXlsxStyles(
      "<styleSheet><fonts><font/><font><b/></font></fonts><cellXfs><xf/><xf fontId=\"1\"/></cellXfs></styleSheet>",
      nullptr);
  const auto r = readSheet(sheetDataXml(
      "<row r=\"1\">"
      "<c r=\"A1\" t=\"s\"><v>1</v></c>"
      "<c r=\"B1\" t=\"s\" s=\"1\"><v>7</v></c>"
      "<c r=\"C1\" t=\"s\"><v>-1</v></c>"
      "<c r=\"D1\" t=\"str\"><v>a_x0009_b</v></c>"
      "<c r=\"E1\" t=\"inlineStr\"><v>no</v><is><r><t>in</t></r><r><t>line</t></r></is></c>"
      "<c r=\"F1\" t=\"b\"><v>true</v></c>"
      "<c r=\"G1\" t=\"b\"><v>TRUE</v></c>"
      "<c r=\"H1\" t=\"e\"><v>#DIV/0!</v></c>"
      "<c r=\"I1\" t=\"e\"/>"
      "<c r=\"J1\" t=\"d\"><v>2024-03-01T12:00:00Z</v></c>"
      "<c r=\"K1\" t=\"d\"><v>ayer</v></c>"
      "<c r=\"L1\"><v>12abc</v></c>"
      "<c r=\"M1\"><v>+1.5e2</v></c>"
      "<c r=\"N1\" t=\"n\"><v>abc</v></c>"
      "<c r=\"O1\" s=\"1\"/>"
      "<c r=\"P1\" s=\"0\"/>"
      "<c r=\"Q1\" t=\"zz\"><v>4</v></c>"
      "</row>"),
      context);
  ASSERT_NE(r->read.root, nullptr);
  const model::Sheet& sheet = r->sheet;
  const struct {
    std::int32_t col;
    CellType type;
    model::CellValue value;
  } cells[] = {
      {1, CellType::Text, std::string("dos")},
      {2, CellType::Text, std::string("")},
      {3, CellType::Text, std::string("")},
      {4, CellType::Text, std::string("a\tb")},
      {5, CellType::Text, std::string("inline")},
      {6, CellType::Boolean, true},
      {7, CellType::Boolean, false},
      {8, CellType::Error, std::string("#DIV/0!")},
      {9, CellType::Error, std::string("#VALUE!")},
      {10, CellType::Date, 45352.5},
      {11, CellType::Text, std::string("ayer")},
      {12, CellType::Text, std::string("12abc")},  // no number is made of a text's start
      {13, CellType::Number, 150.0},
      {14, CellType::Text, std::string("abc")},
      {15, CellType::Empty, std::monostate{}},
      {17, CellType::Number, 4.0},
  };
  for (const auto& c : cells) expectCell(sheet, 1, c.col, c.type, c.value);
  EXPECT_EQ(sheet.findCell(1, 16), nullptr);
  EXPECT_NE(sheet.findCell(1, 2)->styleIndex, 0);
  EXPECT_EQ(sheet.findCell(1, 2)->styleIndex, sheet.findCell(1, 15)->styleIndex);
  EXPECT_TRUE(sheet.styles.at(static_cast<std::size_t>(sheet.findCell(1, 15)->styleIndex))["font"]["bold"].asBool(false));
}

// A number past the double's range is the largest double of its sign, NaN is the error it stands for,
// and a text that is not wholly a number stays a text: each kind is named once per sheet with the
// number of cells and the first of them.
TEST(XlsxWorksheet, ValuesPastTheDoubleOrNoNumberAreNamed) {
  constexpr double kMax = std::numeric_limits<double>::max();
  const auto r = readSheet(sheetDataXml(
      "<row r=\"1\"><c r=\"A1\"><v>-1.797693134862316e+308</v></c><c r=\"B1\"><v>1e309</v></c>"
      "<c r=\"C1\"><v>INF</v></c><c r=\"D1\"><v>-Infinity</v></c><c r=\"E1\"><v>+inf</v></c>"
      "<c r=\"F1\"><v>1.7976931348623157e308</v></c><c r=\"G1\"><v>1e-400</v></c></row>"
      "<row r=\"2\"><c r=\"A2\"><v>NaN</v></c><c r=\"B2\"><f>0/0</f><v>-nan</v></c></row>"
      "<row r=\"3\"><c r=\"A3\"><v>1e</v></c><c r=\"B3\"><v>0x10</v></c><c r=\"C3\"><v>--1</v></c>"
      "<c r=\"D3\"><v>1,5</v></c><c r=\"E3\"><v>  </v></c><c r=\"F3\"><v> 2.5 </v></c>"
      "<c r=\"G3\" t=\"n\"><v>.5e1</v></c><c r=\"H3\"><v>1e5x</v></c><c r=\"I3\"><v>1.2.3</v></c></row>"));
  ASSERT_NE(r->read.root, nullptr);
  const model::Sheet& sheet = r->sheet;
  const struct {
    const char* cell;
    CellType type;
    model::CellValue value;
  } cells[] = {
      {"A1", CellType::Number, -kMax},
      {"B1", CellType::Number, kMax},
      {"C1", CellType::Number, kMax},
      {"D1", CellType::Number, -kMax},
      {"E1", CellType::Number, kMax},
      {"F1", CellType::Number, kMax},  // the largest double itself, as Python's repr writes it
      {"G1", CellType::Number, 0.0},   // below the smallest double: zero, as any reader rounds it
      {"A2", CellType::Error, std::string("#NUM!")},
      {"B2", CellType::Error, std::string("#NUM!")},
      {"A3", CellType::Text, std::string("1e")},
      {"B3", CellType::Text, std::string("0x10")},
      {"C3", CellType::Text, std::string("--1")},
      {"D3", CellType::Text, std::string("1,5")},
      {"F3", CellType::Number, 2.5},
      {"G3", CellType::Number, 5.0},
      {"H3", CellType::Text, std::string("1e5x")},
      {"I3", CellType::Text, std::string("1.2.3")},
  };
  for (const auto& c : cells) {
    const auto key = core::parseCellRef(c.cell).value();
    expectCell(sheet, key.row, key.col, c.type, c.value);
  }
  EXPECT_EQ(sheet.findCell(3, 5), nullptr);  // blanks hold no value
  EXPECT_EQ(sheet.findCell(2, 2)->formula, "=0/0");
  EXPECT_EQ(r->warnings.texts(),
            (Strings{"Hoja \"Hoja1\": números fuera del alcance de la doble precisión, leídos como el mayor número "
                     "de su signo, en 5 celdas: A1, B1, C1, D1, E1",
                     "Hoja \"Hoja1\": valores NaN (que no son números), leídos como el error #NUM!, en 2 celdas: A2, B2",
                     "Hoja \"Hoja1\": valores de celdas numéricas que no son números, conservados como texto, en 6 "
                     "celdas: A3, B3, C3, D3, H3 y 1 más"}));
}

// ISO dates keep their day before 1900 (days from 1899-12-30, as openpyxl and LibreOffice count them),
// times of day alone and fractions of a second are kept, and a date no calendar of the file form holds
// stays a text. A General format gives way to the look the text was written in.
TEST(XlsxWorksheet, IsoDatedCells) {
  XlsxReadContext context;
  context.styles = readXlsxStyles(
      "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/></numFmts><fonts><font/>"
      "<font><b/></font></fonts><cellXfs><xf/><xf fontId=\"1\"/><xf numFmtId=\"164\"/><xf numFmtId=\"2\"/>"
      "</cellXfs></styleSheet>",
      nullptr);
  const auto r = readSheet(sheetDataXml(
      "<row r=\"1\"><c r=\"A1\" t=\"d\"><v>1850-07-14</v></c><c r=\"B1\" t=\"d\"><v>10:10:10</v></c>"
      "<c r=\"C1\" t=\"d\"><v>12:00:00.750</v></c><c r=\"D1\" t=\"d\"><v>10000-01-01</v></c>"
      "<c r=\"E1\" t=\"d\" s=\"1\"><v>2024-03-01T12:30</v></c><c r=\"F1\" t=\"d\" s=\"2\"><v>2024-03-01T12:30:05.5</v></c>"
      "<c r=\"G1\" t=\"d\" s=\"3\"><v>2024-03-01</v></c><c r=\"H1\" t=\"d\"><v>0000-12-31</v></c>"
      "<c r=\"I1\" t=\"d\"><v>0001-01-01</v></c><c r=\"J1\" t=\"d\"><v>9999-12-31T23:59:59</v></c>"
      "<c r=\"K1\" t=\"d\"><v>9999-12-31T23:00-02:00</v></c></row>"),
      context);
  ASSERT_NE(r->read.root, nullptr);
  const model::Sheet& sheet = r->sheet;
  // Serials from tools/iso_datetime_oracle.py's rule (Python's datetime).
  const struct {
    std::int32_t col;
    CellType type;
    model::CellValue value;
    const char* numFmt;
  } cells[] = {
      {1, CellType::Date, -18066.0, "dd/mm/aaaa"},
      {2, CellType::Date, 0.42372685185185177, "hh:mm:ss"},
      {3, CellType::Date, 0.5000086805555555, "hh:mm:ss,000"},
      {4, CellType::Text, std::string("10000-01-01"), "General"},
      {5, CellType::Date, 45352.520833333336, "dd/mm/aaaa hh:mm"},
      {6, CellType::Date, 45352.52089699074, "aaaa-mm-dd"},
      {7, CellType::Date, 45352.0, "0,00"},
      {8, CellType::Text, std::string("0000-12-31"), "General"},
      {9, CellType::Date, -693593.0, "dd/mm/aaaa"},
      {10, CellType::Date, 2958465.999988426, "dd/mm/aaaa hh:mm:ss"},
      {11, CellType::Text, std::string("9999-12-31T23:00-02:00"), "General"},
  };
  for (const auto& c : cells) {
    expectCell(sheet, 1, c.col, c.type, c.value, 1e-9);  // serials to a billionth of a day
    const model::Cell* cell = sheet.findCell(1, c.col);
    if (cell == nullptr) continue;
    const core::Json& style = sheet.styles.at(static_cast<std::size_t>(cell->styleIndex));
    EXPECT_EQ(style["numFmt"].asString(""), c.numFmt) << c.col;
  }
  // The cell format's other members stay.
  EXPECT_TRUE(sheet.styles.at(static_cast<std::size_t>(sheet.findCell(1, 5)->styleIndex))["font"]["bold"].asBool(false));
  EXPECT_EQ(r->warnings.texts(),
            Strings{"Hoja \"Hoja1\": fechas que no se leen como una fecha de los años 1 a 9999, conservadas como "
                    "texto, en 3 celdas: D1, H1, K1"});
}

// A fraction of a second is added as every reader of times adds it: a "d" cell and the same time in a
// CSV field are one serial, the one Python's datetime gives ((datetime(2024, 1, 15, 10, 30, 5, 200000) -
// datetime(1899, 12, 30)) / timedelta(days=1), and the like).
TEST(XlsxWorksheet, IsoFractionsOfASecondAreTheSerialsOfTheOtherReaders) {
  const struct {
    const char* iso;
    const char* csv;
    double serial;
  } cases[] = {
      {"10:30:05.2", "10:30:05,2", 0.4375601851851852},
      {"00:00:00.1", "0:00:00,1", 1.1574074074074074e-06},
      {"23:59:59.999", "23:59:59,999", 0.999999988425926},
      {"12:34:56.789012", "12:34:56,789012", 0.5242683913425926},
      {"2024-01-15T10:30:05.2", "15/01/2024 10:30:05,2", 45306.437560185186},
      {"1900-03-01T00:00:00.5", "01/03/1900 00:00:00,5", 61.00000578703704},
      {"2000-02-29T13:14:15.25", "29/02/2000 13:14:15,25", 36585.55156539352},
  };
  std::string row = "<row r=\"1\">";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    row += "<c r=\"" + core::columnLetters(static_cast<std::int32_t>(i + 1)) + "1\" t=\"d\"><v>" + cases[i].iso + "</v></c>";
  }
  const auto r = readSheet(sheetDataXml(row + "</row>"));
  ASSERT_NE(r->read.root, nullptr);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].iso);
    expectCell(r->sheet, 1, static_cast<std::int32_t>(i + 1), CellType::Date, cases[i].serial);
    const auto csv = typedCsvValue(cases[i].csv, ';');
    ASSERT_TRUE(csv.has_value());
    EXPECT_EQ(csv->cell.value, model::CellValue(cases[i].serial));
  }
}

// An empty stored value is no value: the formula cell holds none, whatever its type, as one without <v>.
TEST(XlsxWorksheet, AnEmptyValueOfAFormulaIsNoValue) {
  const auto r = readSheet(sheetDataXml(
      "<row r=\"1\"><c r=\"A1\" t=\"e\"><f>1/0</f><v/></c><c r=\"B1\" t=\"str\"><f>\"a\"</f><v></v></c>"
      "<c r=\"C1\"><f>1+1</f><v/></c><c r=\"D1\" t=\"b\"><f>TRUE()</f><v/></c><c r=\"E1\" t=\"d\"><f>NOW()</f><v/></c>"
      "<c r=\"F1\" t=\"e\"><f>1/0</f></c><c r=\"G1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c></row>"));
  ASSERT_NE(r->read.root, nullptr);
  for (std::int32_t col = 1; col <= 6; ++col) {
    const model::Cell* cell = r->sheet.findCell(1, col);
    ASSERT_NE(cell, nullptr) << col;
    EXPECT_TRUE(cell->formula.has_value()) << col;
    EXPECT_TRUE(std::holds_alternative<std::monostate>(cell->value)) << col;
    EXPECT_EQ(cell->type, CellType::Empty) << col;
  }
  expectCell(r->sheet, 1, 7, CellType::Error, std::string("#DIV/0!"));
}

TEST(XlsxWorksheet, FormulasAreSpanishAndSharedOnesShift) {
  const auto r = readSheet(sheetDataXml(
      "<row r=\"2\"><c r=\"B2\"><f t=\"shared\" si=\"0\" ref=\"B2:B4\">A1*2</f><v>2</v></c>"
      "<c r=\"C2\"><f>=SUM(A1:A3)</f><v>6</v></c>"
      "<c r=\"D2\"><f>FOO(1)+FOO(2)</f></c><c r=\"E2\"><f>foo(3)</f></c></row>"
      "<row r=\"3\"><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>4</v></c><c r=\"C3\"><f t=\"shared\" si=\"0\"/></c></row>"
      "<row r=\"4\"><c r=\"B4\"><f t=\"shared\" si=\"1\"/><v>7</v></c></row>"
      "<row r=\"5\"><c r=\"A5\"><f t=\"shared\" si=\"0\"/></c></row>"));
  ASSERT_NE(r->read.root, nullptr);
  const model::Sheet& sheet = r->sheet;
  EXPECT_EQ(sheet.findCell(2, 2)->formula, "=A1*2");
  EXPECT_EQ(std::get<double>(sheet.findCell(2, 2)->value), 2.0);
  EXPECT_EQ(sheet.findCell(3, 2)->formula, "=A2*2");
  EXPECT_EQ(sheet.findCell(3, 3)->formula, "=B2*2");
  EXPECT_EQ(sheet.findCell(5, 1)->formula, "=#REF!*2");
  EXPECT_EQ(sheet.findCell(2, 3)->formula, "=SUMA(A1:A3)");
  EXPECT_FALSE(sheet.findCell(4, 2)->formula.has_value());
  EXPECT_EQ(std::get<double>(sheet.findCell(4, 2)->value), 7.0);
  EXPECT_EQ(r->warnings.texts(),
            (Strings{"Función desconocida \"FOO\": la fórmula se conserva pero dará #NAME? al recalcular",
                     "Fórmula compartida sin maestro: celda importada solo con su valor"}));
}

// An array formula keeps its range for the writers, since readers compute it as an array; the other
// cells of the range hold only values. A later cell at the anchor's place replaces it.
TEST(XlsxWorksheet, ArrayFormulasKeepTheirRanges) {
  const auto r = readSheet(sheetDataXml(
      "<row r=\"2\"><c r=\"D2\"><f t=\"array\" ref=\"D2\">SUM(A2:A5*B2:B5)</f><v>6000</v></c>"
      "<c r=\"E2\"><f t=\"array\" ref=\" e2:f3 \">A2:B3*2</f><v>2</v></c><c r=\"F2\"><v>4</v></c>"
      "<c r=\"G2\"><f t=\"array\">ROW()</f><v>2</v></c><c r=\"H2\"><f t=\"array\" ref=\"x\">1</f></c>"
      "<c r=\"I2\"><f t=\"array\" ref=\"I2\">1</f></c><c r=\"I2\"><v>5</v></c></row>"
      "<row r=\"3\"><c r=\"E3\"><v>6</v></c><c r=\"F3\"><v>8</v></c></row>"));
  ASSERT_NE(r->read.root, nullptr);
  const model::Sheet& sheet = r->sheet;
  EXPECT_EQ(sheet.arrayFormulas.dump(-1), R"j({"D2":"D2","E2":"E2:F3","G2":"G2","H2":"H2"})j");
  EXPECT_EQ(sheet.findCell(2, 4)->formula, "=SUMA(A2:A5*B2:B5)");
  EXPECT_FALSE(sheet.findCell(2, 6)->formula);
  EXPECT_EQ(r->warnings.texts(), Strings{std::string(kArrayFormulasKeptWarning)});
}

TEST(XlsxWorksheet, PositionsFromReferencesAndCounters) {
  const auto r = readSheet(sheetDataXml(
      "<row r=\"5\"><c r=\"B7\"><v>1</v></c><c><v>2</v></c></row>"
      "<row r=\"1048577\"><c><v>3</v></c></row>"
      "<row><c r=\"XFD6\"><v>4</v></c><c><v>5</v></c><c r=\"zz\"><v>6</v></c></row>"
      "<row r=\"0\"><c r=\"$A$9\"><v>7</v></c></row>"
      "<row spans=\"1:1\"><c><v>8</v></c></row>"));
  ASSERT_NE(r->read.root, nullptr);
  const model::Sheet& sheet = r->sheet;
  EXPECT_EQ(sheet.valueAt(7, 2), model::CellValue(1.0));  // B7
  EXPECT_EQ(sheet.valueAt(5, 3), model::CellValue(2.0));  // C5
  EXPECT_EQ(sheet.valueAt(6, 16384), model::CellValue(4.0));
  EXPECT_EQ(sheet.valueAt(9, 1), model::CellValue(7.0));
  // A row without a number after one past the grid stands past it too: not after the last good row.
  EXPECT_EQ(sheet.findCell(7, 1), nullptr);
  EXPECT_EQ(sheet.cellCount(), 4u);
  const auto past = readSheet(sheetDataXml("<row r=\"1048577\"/><row><c><v>5</v></c></row><row r=\"3\"/><row><c><v>6</v></c></row>"));
  EXPECT_EQ(past->sheet.findCell(2, 1), nullptr);
  EXPECT_EQ(past->sheet.valueAt(4, 1), model::CellValue(6.0));  // a numbered row gives the place back
  EXPECT_EQ(past->sheet.cellCount(), 1u);
  EXPECT_EQ(past->warnings.leftOut(), (std::vector<LeftOut>{LeftOut::inSheet(LeftOut::Kind::OffGridCells, "Hoja1")}));
}

// A cell whose address lies past the grid, or is no address, goes nowhere: it never lands where the row's
// counter would put it, where a later cell of the file may stand. One warning counts the cells with a
// value or formula so left out, and the sheet lists them as content left out.
TEST(XlsxWorksheet, CellsPastTheGridAreLeftOutAndCounted) {
  const auto r = readSheet(sheetDataXml(
      "<row r=\"5\"><c r=\"A5\"><v>1</v></c><c r=\"XFE5\"><v>2</v></c><c r=\"B5\"><v>3</v></c></row>"
      "<row r=\"6\"><c r=\"A0\"><v>4</v></c><c r=\"A-1\"><f>1+1</f></c><c r=\"A4294967297\"><v>5</v></c>"
      "<c r=\"ABCDEFGHIJKLMNOPQRST6\" t=\"inlineStr\"><is><t>x</t></is></c><c r=\"\"><v>6</v></c>"
      "<c><v>7</v></c></row>"
      "<row r=\"1048577\"><c><v>8</v></c><c r=\"A1048577\"><v>9</v></c><c r=\"C9\"><v>10</v></c></row>"
      "<row r=\"7\"><c r=\"XFE7\" s=\"1\"/><c r=\"A7\"><v>11</v></c></row>"));
  ASSERT_NE(r->read.root, nullptr);
  const model::Sheet& sheet = r->sheet;
  EXPECT_EQ(sheet.valueAt(5, 1), model::CellValue(1.0));
  EXPECT_EQ(sheet.valueAt(5, 2), model::CellValue(3.0));
  EXPECT_EQ(sheet.valueAt(6, 6), model::CellValue(7.0));  // the sixth cell of its row
  EXPECT_EQ(sheet.valueAt(9, 3), model::CellValue(10.0));  // its own address wins over its row's
  EXPECT_EQ(sheet.valueAt(7, 1), model::CellValue(11.0));
  EXPECT_EQ(sheet.cellCount(), 5u);
  EXPECT_EQ(r->warnings.texts(),
            (Strings{"Hoja \"Hoja1\": 8 celdas cuyas direcciones quedan fuera de la hoja (más allá de la columna XFD o "
                     "de la fila 1.048.576) o no son válidas: descartadas"}));
  EXPECT_EQ(r->warnings.leftOut(),
            (std::vector<LeftOut>{LeftOut::inSheet(LeftOut::Kind::OffGridCells, "Hoja1")}));

  const auto one = readSheet(sheetDataXml("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"));
  EXPECT_EQ(one->sheet.cellCount(), 0u);
  EXPECT_EQ(one->warnings.texts(),
            (Strings{"Hoja \"Hoja1\": 1 celda cuya dirección queda fuera de la hoja (más allá de la columna XFD o de la "
                     "fila 1.048.576) o no es válida: descartada"}));
  // A cell past the grid that holds only a look loses nothing a reader reads.
  const auto styled = readSheet(sheetDataXml("<row r=\"1\"><c r=\"XFE1\" s=\"3\"/></row>"));
  EXPECT_TRUE(styled->warnings.texts().empty());
  EXPECT_TRUE(styled->warnings.leftOut().empty());
}

// Each kind of content a worksheet holds that the import does not keep is listed as left out, for
// the sheet, beside its warning; looks and settings it names are not.
TEST(XlsxWorksheet, ContentLeftOutIsListedForTheSheet) {
  using Kind = LeftOut::Kind;
  const std::string x14 = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
  const struct {
    const char* what;
    std::string inner;
    std::vector<LeftOut> leftOut;
  } cases[] = {
      {"a rule of a kind not read",
       "<conditionalFormatting sqref=\"A1\"><cfRule type=\"bogusType\" priority=\"1\"/></conditionalFormatting>",
       {LeftOut::inSheet(Kind::ConditionalFormats, "Hoja1")}},
      {"a validation of a kind not read",
       "<dataValidations><dataValidation type=\"any\" sqref=\"A1\"/></dataValidations>",
       {LeftOut::inSheet(Kind::Validations, "Hoja1")}},
      {"a validation that only shows a message",
       "<dataValidations><dataValidation sqref=\"A1\" prompt=\"Escriba un entero\"/></dataValidations>",
       {LeftOut::inSheet(Kind::Validations, "Hoja1")}},
      {"hyperlinks", "<hyperlinks><hyperlink ref=\"A1\" location=\"Hoja1!B2\"/></hyperlinks>",
       {LeftOut::inSheet(Kind::Hyperlinks, "Hoja1")}},
      {"extension rules and validations",
       "<extLst><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\" xmlns:x14=\"" + x14 + "\"><x14:conditionalFormattings><x14:conditionalFormatting><x14:cfRule "
       "type=\"iconSet\" id=\"{1}\"/></x14:conditionalFormatting></x14:conditionalFormattings></ext><ext "
       "uri=\"{CCE6A557-97BC-4b89-ADB6-D9C93CAAB3DF}\" xmlns:x14=\"" +
       x14 + "\"><x14:dataValidations><x14:dataValidation type=\"list\"/></x14:dataValidations></ext></extLst>",
       {LeftOut::inSheet(Kind::ConditionalFormats, "Hoja1"), LeftOut::inSheet(Kind::Validations, "Hoja1")}},
      {"an approximate rule, a sort and an unread filter criterion, outline groups",
       "<cols><col min=\"1\" max=\"2\" outlineLevel=\"1\"/></cols><conditionalFormatting sqref=\"A1:A9\">"
       "<cfRule type=\"aboveAverage\" stdDev=\"1\" priority=\"1\"/></conditionalFormatting>"
       "<autoFilter ref=\"A1:B9\"><filterColumn colId=\"0\"><top10 val=\"5\"/></filterColumn>"
       "<sortState ref=\"A2:B9\"><sortCondition ref=\"A2:A9\"/></sortState></autoFilter>",
       {}},
  };
  for (const auto& c : cases) {
    std::string xml = worksheetXml("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>" + c.inner);
    const auto r = readSheet(xml);
    ASSERT_NE(r->read.root, nullptr) << c.what;
    EXPECT_FALSE(r->warnings.texts().empty()) << c.what;
    EXPECT_EQ(r->warnings.leftOut(), c.leftOut) << c.what;
  }
}

// Cells whose formulas the import cannot keep: a what-if data table's and a shared formula's whose
// master comes after it keep their values, and the sheet lists them as content left out.
TEST(XlsxWorksheet, FormulasNotKeptAreLeftOut) {
  using Kind = LeftOut::Kind;
  const struct {
    const char* what;
    std::string rows;
    Kind kind;
  } cases[] = {
      {"a data table",
       "<row r=\"2\"><c r=\"B2\"><f t=\"dataTable\" ref=\"B2:B4\" dt2D=\"0\" dtr=\"0\" r1=\"A1\"/><v>10</v></c></row>"
       "<row r=\"3\"><c r=\"B3\"><v>20</v></c></row>",
       Kind::DataTables},
      {"a master after its dependant",
       "<row r=\"1\"><c r=\"B1\"><f t=\"shared\" si=\"0\"/><v>2</v></c>"
       "<c r=\"C1\"><f t=\"shared\" ref=\"B1:C1\" si=\"0\">A1*2</f><v>2</v></c></row>",
       Kind::SharedFormulas},
  };
  for (const auto& c : cases) {
    const auto r = readSheet(sheetDataXml(c.rows));
    ASSERT_NE(r->read.root, nullptr) << c.what;
    EXPECT_EQ(r->warnings.leftOut(), (std::vector<LeftOut>{LeftOut::inSheet(c.kind, "Hoja1")})) << c.what;
  }
}

TEST(XlsxWorksheet, ViewSizesAndMerges) {
  const auto r = readSheet(worksheetXml(
      "<sheetPr><tabColor rgb=\"FF00B050\"/></sheetPr>"
      "<sheetViews><sheetView showGridLines=\"false\" zoomScale=\"400\"><pane ySplit=\"1\" topLeftCell=\"A2\" "
      "activePane=\"bottomLeft\" state=\"frozen\"/><selection pane=\"topLeft\" activeCell=\"A1\"/>"
      "<selection pane=\"bottomLeft\" activeCell=\" c3 \" sqref=\"c3:d4  e5\"/></sheetView></sheetViews>"
      "<sheetFormatPr defaultRowHeight=\"15\" defaultColWidth=\"10\"/>"
      "<cols><col min=\"2\" max=\"3\" width=\"20\"/><col min=\"5\" max=\"5\" hidden=\"true\"/></cols>"
      "<sheetData><row r=\"2\" ht=\"30\" customHeight=\"1\"/><row r=\"3\" ht=\"30\"/><row r=\"4\" hidden=\"1\"/></sheetData>"
      "<mergeCells><mergeCell ref=\" a1:b2 \"/><mergeCell ref=\"\"/></mergeCells>"));
  ASSERT_NE(r->read.root, nullptr);
  const model::Sheet& sheet = r->sheet;
  EXPECT_EQ(sheet.tabColor, "#00B050");
  EXPECT_FALSE(sheet.gridlines);
  EXPECT_EQ(sheet.zoom, 4.0);
  EXPECT_EQ(sheet.freeze.rows, 1);
  EXPECT_EQ(sheet.freeze.cols, 0);
  EXPECT_EQ(sheet.activeCell, "C3");
  EXPECT_EQ(sheet.selections, (Strings{"C3:D4", "E5"}));
  EXPECT_EQ(sheet.defaultRowHeight, 20.0);
  EXPECT_EQ(sheet.defaultColWidth, 75.0);
  EXPECT_EQ(sheet.colWidths, (model::AxisSizes{{"B", 145.0}, {"C", 145.0}}));
  EXPECT_EQ(sheet.hiddenCols, (std::set<std::int32_t>{5}));
  EXPECT_EQ(sheet.rowHeights, (model::AxisSizes{{"2", 40.0}}));
  EXPECT_EQ(sheet.hiddenRows, (std::set<std::int32_t>{4}));
  EXPECT_EQ(sheet.merged, Strings{"A1:B2"});
}

// What a spreadsheet program writes when every unused column is hidden: one element up to the last
// column of the sheet.
TEST(XlsxWorksheet, WideColumnRanges) {
  const auto r = readSheet(worksheetXml(
      "<cols><col min=\"1\" max=\"10\" width=\"20\" customWidth=\"1\"/>"
      "<col min=\"11\" max=\"16384\" width=\"9.140625\" hidden=\"1\"/></cols><sheetData/>"));
  const model::Sheet& sheet = r->sheet;
  EXPECT_EQ(sheet.colWidths.size(), 16384u);
  EXPECT_EQ(sheet.columnWidth(1), 145.0);
  EXPECT_EQ(sheet.columnWidth(10), 145.0);
  EXPECT_EQ(sheet.columnWidth(11), 69.0);
  EXPECT_EQ(sheet.columnWidth(16384), 69.0);
  ASSERT_EQ(sheet.hiddenCols.size(), 16374u);
  EXPECT_EQ(*sheet.hiddenCols.begin(), 11);
  EXPECT_EQ(*sheet.hiddenCols.rbegin(), 16384);
  EXPECT_TRUE(r->warnings.texts().empty());
}

// Elements that overlap: a column takes the width of the last element giving it one, and is hidden when
// any element hides it; ranges past the sheet's last column stop there, and reversed ones are passed over.
TEST(XlsxWorksheet, OverlappingColumnElements) {
  const auto r = readSheet(worksheetXml(
      "<cols><col min=\"1\" max=\"16384\" width=\"20\"/><col min=\"3\" max=\"4\" width=\"10\" hidden=\"1\"/>"
      "<col min=\"4\" max=\"6\"/><col min=\"6\" max=\"99999\" hidden=\"1\"/><col min=\"9\" max=\"7\" width=\"1\"/>"
      "<col min=\"0\" max=\"2\" width=\"1\"/></cols><sheetData/>"));
  const model::Sheet& sheet = r->sheet;
  const double widths[] = {145, 145, 75, 75, 145, 145, 145};
  for (std::int32_t col = 1; col <= 7; ++col) EXPECT_EQ(sheet.columnWidth(col), widths[col - 1]) << col;
  EXPECT_EQ(sheet.colWidths.size(), 16384u);
  EXPECT_EQ(sheet.hiddenCols.size(), 2u + (16384u - 5u));
  EXPECT_TRUE(sheet.hiddenCols.contains(3) && sheet.hiddenCols.contains(4) && !sheet.hiddenCols.contains(5));
}

// A column of width 0 and a row of height 0 (or one that comes to no pixel) are hidden, as the programs
// that write them mean it, and keep no size: a stored 0 would stand for the default. A height is read
// only where it is custom; the last element giving a column a width still gives it.
TEST(XlsxWorksheet, ColumnsAndRowsOfNoSizeAreHidden) {
  const auto r = readSheet(worksheetXml(
      "<cols><col min=\"2\" max=\"2\" width=\"0\"/><col min=\"4\" max=\"5\" width=\"0\" customWidth=\"1\"/>"
      "<col min=\"5\" max=\"5\" width=\"12\"/><col min=\"7\" max=\"7\" width=\"-3\"/></cols>"
      "<sheetData><row r=\"3\" ht=\"0\" customHeight=\"1\"/><row r=\"4\" ht=\"0.3\" customHeight=\"1\"/>"
      "<row r=\"5\" ht=\"0\"/><row r=\"6\" ht=\"15\" customHeight=\"1\"/></sheetData>"));
  const model::Sheet& sheet = r->sheet;
  EXPECT_EQ(sheet.hiddenCols, (std::set<std::int32_t>{2, 4, 5, 7}));
  EXPECT_EQ(sheet.colWidths, (model::AxisSizes{{"E", 89.0}}));  // (12 + 0.71) x 7 pixels
  EXPECT_EQ(sheet.hiddenRows, (std::set<std::int32_t>{3, 4}));
  EXPECT_EQ(sheet.rowHeights, (model::AxisSizes{{"6", 20.0}}));
  EXPECT_TRUE(r->warnings.texts().empty());
}

// The sheet's extra members but the settings kept as the file held them (sheet_settings_test.cpp).
std::string modelMembers(const core::Json& extra) {
  core::Json out = core::Json::object();
  for (const auto& [name, value] : extra.members()) {
    if (name != kSheetSettingsMember) out.set(name, value);
  }
  return out.dump(-1);
}

// Right-to-left and hidden zeros are kept among the sheet's extra members, and so is its protection,
// password hash and all.
TEST(XlsxWorksheet, ViewSettingsAndProtectionAreKept) {
  const auto r = readSheet(worksheetXml(
      "<sheetViews><sheetView rightToLeft=\"1\" showZeros=\"0\" workbookViewId=\"0\"/></sheetViews><sheetData/>"
      "<sheetProtection password=\"cc3d\" sheet=\"1\" objects=\"true\" formatCells=\"0\" spinCount=\"100000\" "
      "hashValue=\"x/Y+9=\" saltValue=\"not base64!\" sort=\"maybe\" other=\"1\"/>"));
  EXPECT_EQ(modelMembers(r->sheet.extra),
            R"({"rightToLeft":true,"showZeros":false,"protection":{"password":"CC3D","hashValue":"x/Y+9=",)"
            R"("spinCount":100000,"sheet":true,"objects":true,"formatCells":false}})");
  // Kept, but not drawn as the file asks: said once.
  EXPECT_EQ(r->warnings.texts(), Strings{"La hoja \"Hoja1\" va de derecha a izquierda: el ajuste se conserva al "
                                         "guardar, pero este programa la dibuja y la imprime de izquierda a derecha"});
  const auto plain = readSheet(worksheetXml(
      "<sheetViews><sheetView rightToLeft=\"0\" showZeros=\"1\"/></sheetViews><sheetData/><sheetProtection/>"));
  EXPECT_EQ(modelMembers(plain->sheet.extra), "{}");
  EXPECT_TRUE(plain->warnings.texts().empty());
}

// Outline groups and whole-column formats have no place in the model: one warning per sheet names them.
TEST(XlsxWorksheet, SettingsLeftOutAreNamedOnce) {
  XlsxReadContext context;
  context.styles = readXlsxStyles(
      "<styleSheet><fonts><font/><font><b/></font></fonts>"
      "<cellXfs><xf/><xf fontId=\"1\"/><xf fontId=\"0\"/></cellXfs></styleSheet>",
      nullptr);
  struct Case {
    const char* name;
    std::string xml;
    const char* warning;  // empty: none
  };
  const Case cases[] = {
      {"rows in a group", sheetDataXml("<row r=\"2\" outlineLevel=\"1\"/><row r=\"3\" outlineLevel=\"1\" hidden=\"1\"/>"),
       "grupos de filas (esquema)"},
      {"columns in a group and formatted",
       worksheetXml("<cols><col min=\"2\" max=\"3\" outlineLevel=\"2\" style=\"1\"/></cols><sheetData/>"),
       "grupos de columnas (esquema); formato de columnas enteras (cada celda conserva el suyo)"},
      {"a column format like the default one", worksheetXml("<cols><col min=\"2\" max=\"3\" style=\"2\"/></cols><sheetData/>"),
       ""},
      {"level 0", sheetDataXml("<row r=\"2\" outlineLevel=\"0\"/>"), ""},
  };
  for (const Case& c : cases) {
    const auto r = readSheet(c.xml, context);
    const std::vector<std::string> expected =
        *c.warning == '\0' ? std::vector<std::string>{}
                           : std::vector<std::string>{std::string("Hoja \"Hoja1\": ajustes de la hoja no conservados: ") +
                                                      c.warning};
    EXPECT_EQ(r->warnings.texts(), expected) << c.name;
  }
  const auto hidden = readSheet(cases[0].xml, context);
  EXPECT_EQ(hidden->sheet.hiddenRows, (std::set<std::int32_t>{3}));
}

std::size_t elementsIn(const XmlNode& node) {
  std::size_t count = node.isElement() ? 1 : 0;
  for (const XmlNode& child : node.childNodes) count += elementsIn(child);
  return count;
}

std::string repeated(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Elements repeated thousands of times read as they would once or twice: a column takes the width of the
// last element giving it one, the view the first selection of its pane or else the last one, a page
// break is taken once. The copies are not held.
TEST(XlsxWorksheet, CopiesOfTheSettingsElementsAreReadOnce) {
  const std::string wide = "<col min=\"2\" max=\"2\" width=\"20\"/>";
  const std::string narrow = "<col min=\"2\" max=\"3\" width=\"5\" hidden=\"1\"/>";
  const std::string first = "<selection pane=\"topLeft\" activeCell=\"B2\" sqref=\"B2\"/>\n  ";
  const std::string second = "<selection pane=\"bottomLeft\" activeCell=\"C3\" sqref=\"C3:D4\"/>\n  ";
  const auto view = [&](const char* activePane) {
    return std::string("<sheetViews><sheetView><pane ySplit=\"1\" state=\"frozen\" activePane=\"") + activePane +
           "\"/>" + repeated(first, 3000) + repeated(second, 3000) + first + "</sheetView></sheetViews>";
  };
  const std::string rest =
      "<cols>" + repeated(wide + "\n", 2000) + repeated(narrow + wide, 2000) + "</cols><sheetData/>"
      "<rowBreaks>" + repeated("<brk id=\"10\" man=\"1\"/>", 3000) + "<brk id=\"5\" man=\"1\"/>" +
      repeated("<brk id=\"10\" man=\"1\"/>", 3000) + "</rowBreaks>";

  const auto bottom = readSheet(worksheetXml(view("bottomLeft") + rest));
  ASSERT_NE(bottom->read.root, nullptr);
  const model::Sheet& sheet = bottom->sheet;
  EXPECT_EQ(sheet.activeCell, "C3");
  EXPECT_EQ(sheet.selections, (Strings{"C3:D4"}));
  EXPECT_EQ(sheet.colWidths, (model::AxisSizes{{"B", 145.0}, {"C", 40.0}}));
  EXPECT_EQ(sheet.hiddenCols, (std::set<std::int32_t>{2, 3}));
  EXPECT_EQ(readXlsxPageSetup(*bottom->read.root)["rowBreaks"].dump(-1), "[10,5]");
  EXPECT_TRUE(bottom->warnings.leftOut().empty());
  EXPECT_TRUE(bottom->warnings.texts().empty());
  EXPECT_LT(elementsIn(*bottom->read.root), 20u);

  const auto other = readSheet(worksheetXml(view("bottomRight") + rest));
  EXPECT_EQ(other->sheet.activeCell, "B2");  // no selection of its pane: the last one
  EXPECT_EQ(other->sheet.selections, (Strings{"B2"}));
}

// Past the limit of what a sheet keeps besides its cells, the rest is left out and said so; copies do not
// count.
TEST(XlsxWorksheet, SettingsElementsPastTheirLimitAreLeftOut) {
  std::string breaks;
  for (int id = 1; id <= 100'001; ++id) breaks += "<brk id=\"" + std::to_string(id) + "\" man=\"1\"/>";
  const auto r = readSheet(worksheetXml("<sheetData/><pageMargins left=\"1\"/><rowBreaks>" + breaks +
                                        "</rowBreaks><colBreaks><brk id=\"3\" man=\"1\"/></colBreaks>"));
  ASSERT_NE(r->read.root, nullptr);
  EXPECT_EQ(r->warnings.leftOut(), std::vector<LeftOut>{LeftOut::inSheet(LeftOut::Kind::SheetElements, "Hoja1")});
  EXPECT_EQ(r->warnings.texts(),
            Strings{"Hoja \"Hoja1\": sus ajustes pasan el límite de una hoja (100.000 elementos, 16 MiB de texto; las "
                    "copias cuentan una vez) desde <rowBreaks>: el resto se descarta"});
  const core::Json setup = readXlsxPageSetup(*r->read.root);
  EXPECT_EQ(setup["rowBreaks"].size(), 100'000u - 2u);  // the margins and the breaks' own element count
  EXPECT_EQ(setup["rowBreaks"].at(0).asNumber(0), 1.0);
  EXPECT_EQ(setup["colBreaks"].kind(), core::Json::Kind::Null);
  EXPECT_NE(setup["margins"].kind(), core::Json::Kind::Null);

  const auto copies = readSheet(worksheetXml("<sheetData/><rowBreaks>" + repeated("<brk id=\"7\" man=\"1\"/>", 200'000) +
                                             "</rowBreaks>"));
  EXPECT_TRUE(copies->warnings.leftOut().empty());
  EXPECT_TRUE(copies->warnings.texts().empty());
}

TEST(XlsxWorksheet, ZoomOutsideItsRangeAndOtherPanesLeaveTheView) {
  for (const char* zoom : {"401", "9", "abc"}) {
    const auto r = readSheet(worksheetXml(std::string("<sheetViews><sheetView zoomScale=\"") + zoom +
                                          "\"><pane xSplit=\"2\" ySplit=\"3\" state=\"split\"/>"
                                          "<selection activeCell=\"B2\"/></sheetView></sheetViews><sheetData/>"));
    EXPECT_EQ(r->sheet.zoom, 1.0) << zoom;
    EXPECT_EQ(r->sheet.freeze.rows, 0);
    EXPECT_EQ(r->sheet.activeCell, "B2");
    EXPECT_EQ(r->sheet.selections, Strings{"B2"});
  }
}

TEST(XlsxWorksheet, CellLimitCountsEveryCellButReadsOnToTheEnd) {
  XlsxReadContext context;
  context.maxCells = 3;
  const auto within = readSheet(sheetDataXml("<row><c/><c/><c><v>1</v></c></row>"), context);
  EXPECT_FALSE(within->read.failure);
  const auto over = readSheet(sheetDataXml("<row><c/><c/><c/></row><row><c><v>1</v></c></row>"), context);
  ASSERT_TRUE(over->read.failure);
  EXPECT_EQ(*over->read.failure, "La hoja \"Hoja1\" supera el límite de 3 celdas; importación abortada");
  EXPECT_EQ(over->sheet.cellCount(), 0u);
  const auto brokenAfter = readSheet(sheetDataXml("<row><c/><c/><c/></row><row><c><v>1</c></row>"), context);
  EXPECT_FALSE(brokenAfter->read.failure);
  EXPECT_EQ(brokenAfter->read.root, nullptr);
}

// Texts copied from a shared string or from a shared formula's master cost next to nothing in the part:
// the import holds them to a budget, which it checks before it stores the cell that passes it.
TEST(XlsxWorksheet, CopiedTextsAreHeldToTheBudget) {
  const std::string tooMuch = "Las celdas del libro repiten más de 256 MiB de textos y fórmulas compartidos (límite "
                              "alcanzado en la hoja \"Hoja1\"); importación abortada";
  const std::string strings = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>0</v></c>"
                              "<c r=\"C1\" t=\"inlineStr\"><is><t>propio</t></is></c></row>";
  // "=A1*100" is 7 bytes in each of the three cells, master included.
  const std::string formulas = "<row r=\"2\"><c r=\"A2\"><f t=\"shared\" si=\"0\">A1*100</f></c>"
                               "<c r=\"B2\"><f t=\"shared\" si=\"0\"/></c><c r=\"C2\"><f t=\"shared\" si=\"0\"/></c>"
                               "<c r=\"D2\"><f>A1*100</f></c></row>";
  const struct {
    std::string rows;
    std::uint64_t budget;
    std::uint64_t copied;  // when within the budget
  } cases[] = {
      {strings, 10, 10},     // "cinco" twice; the inline text is the part's own
      {strings, 9, 0},
      {formulas, 21, 21},    // the plain formula is the part's own
      {formulas, 20, 0},
      {strings + formulas, 31, 31},
      {strings + formulas, 30, 0},
  };
  for (const auto& c : cases) {
    XlsxReadContext context = contextWithStrings({"cinco"});
    context.copiedTextBudget = c.budget;
    const auto r = readSheet(sheetDataXml(c.rows), context);
    if (c.copied == 0) {
      ASSERT_TRUE(r->read.failure) << c.budget;
      EXPECT_EQ(*r->read.failure, tooMuch);
      continue;
    }
    ASSERT_FALSE(r->read.failure) << c.budget << ": " << *r->read.failure;
    EXPECT_EQ(r->read.copiedText, c.copied);
  }
}

TEST(XlsxWorksheet, NumbersAndUnits) {
  EXPECT_EQ(groupThousands(3'000'000), "3.000.000");
  EXPECT_EQ(groupThousands(999), "999");
  EXPECT_EQ(groupThousands(1000), "1.000");
  EXPECT_EQ(columnWidthPixels(8.43), 64.0);
  EXPECT_EQ(columnWidthPixels(10), 75.0);
  EXPECT_EQ(toPixels(2.5), 3.0);
  EXPECT_EQ(toPixels(-2.5), -3.0);
  EXPECT_EQ(toPixels(1e300), 2147483647.0);
  EXPECT_EQ(toPixels(std::nan("")), 0.0);
}

}  // namespace
}  // namespace brivane::io
