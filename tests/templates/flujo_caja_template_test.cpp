// The monthly cash flow. Monthly totals, flows and balances from python3 over the sample figures.
#include <gtest/gtest.h>

#include "layout/chart/chart_data.h"
#include "template_checks.h"
#include "templates/style_presets.h"
#include "templates/template_builders.h"

namespace brivane::templates {
namespace {

using core::Json;
using namespace testing;

// Each test owns its built workbook and calculation session. That matters here because one test
// overwrites January's sales, and the chart test expects the original figures.
class FlujoCaja : public ::testing::Test {
 protected:
  BuiltTemplate built{&buildFlujoCaja, "flujo-caja", TemplateDate{2025, 3, 15}};
};

TEST_F(FlujoCaja, Document) {
  // Columns B to M are the months and N is the year. From February on, the opening balance is the
  // previous closing balance (C4 is =B17), so a change in January runs through to December. N4 and
  // N17 copy the first opening and last closing balance, since adding up balances would mean
  // nothing. B4 is not listed because its style has no preset name; it is checked separately
  // below.
  expectStored(
      built, {
                 {"A1", "Flujo de caja mensual", "titulo"},
                 {"N1", nullptr, "titulo"},
                 {"A2", "[Año] · importes en euros", "subtitulo"},
                 {"A3", "Concepto", "cabecera"},
                 {"B3", "Ene", "cabecera"},
                 {"M3", "Dic", "cabecera"},
                 {"N3", "Total anual", "cabecera"},
                 {"A4", "Saldo inicial", "texto"},
                 {"C4", "=B17", "moneda0"},
                 {"M4", "=L17", "moneda0"},
                 {"N4", "=B4", "totalMoneda0"},
                 {"A5", "INGRESOS", "seccion"},
                 {"B5", nullptr, "seccion"},
                 {"N5", nullptr, "seccion"},
                 {"A6", "Ventas", "texto"},
                 {"B6", 9200, "moneda0"},
                 {"M6", 13800, "moneda0"},
                 {"N6", "=SUMA(B6:M6)", "totalMoneda0"},
                 {"A7", "Otros ingresos", "texto"},
                 {"D7", 0, "moneda0"},
                 {"A8", "Total ingresos", "total"},
                 {"B8", "=SUMA(B6:B7)", "totalMoneda0"},
                 {"M8", "=SUMA(M6:M7)", "totalMoneda0"},
                 {"N8", "=SUMA(B8:M8)", "totalMoneda0"},
                 {"A9", "EGRESOS", "seccion"},
                 {"N9", nullptr, "seccion"},
                 {"A10", "Alquiler", "texto"},
                 {"A11", "Nómina", "texto"},
                 {"E12", 300, "moneda0"},
                 {"A14", "Otros egresos", "texto"},
                 {"M14", 900, "moneda0"},
                 {"N14", "=SUMA(B14:M14)", "totalMoneda0"},
                 {"A15", "Total egresos", "total"},
                 {"B15", "=SUMA(B10:B14)", "totalMoneda0"},
                 {"A16", "Flujo neto del mes", "total"},
                 {"B16", "=B8-B15", "totalMoneda0"},
                 {"M16", "=M8-M15", "totalMoneda0"},
                 {"N16", "=SUMA(B16:M16)", "totalMoneda0"},
                 {"A17", "Saldo final", "total"},
                 {"B17", "=B4+B16", "totalMoneda0"},
                 {"M17", "=M4+M16", "totalMoneda0"},
                 {"N17", "=M17", "totalMoneda0"},
                 {"A19", "El saldo inicial de cada mes es el saldo final del mes anterior (enero es un dato).", "nota"},
                 {"A21", "Mes", ""},
                 {"B21", "Ene", ""},
                 {"M21", "Dic", ""},
                 {"A22", "Flujo neto del mes", ""},
                 {"B22", "=B16", ""},
                 {"M22", "=M16", ""},
             });
  TemplateSheet& sheet = built.sheet();

  // January's opening balance is a parameter with a whole-euro format; the plain parameter style stays
  // in the table unused.
  expectStyleOrder(built, {"titulo", "subtitulo", "cabecera", "texto", "moneda0", "totalMoneda0", "parametro", "",
                           "seccion", "total", "nota"});
  // Rebuilds the expected variant from the preset and changes only the number format. The order
  // list above starts at id 1, so "parametro" is 7 and its unnamed variant is 8. Adding an equal
  // style must give back 8, the id already in the table, and B4 must use it.
  Json wholeEuros = stylePreset("parametro");
  wholeEuros.set("numFmt", "$ #.##0");
  EXPECT_EQ(sheet.addStyle(wholeEuros), 8);
  EXPECT_EQ(built.cell("B4").style, 8);
  EXPECT_EQ(built.cell("B4").value.asNumber(0), 5000);
  // Id 7 is the unmodified parameter style: present in the table, but not carried by any cell.
  for (const TemplateCell& cell : sheet.cells) EXPECT_NE(cell.style, 7) << cell.address;

  // Cells in first-write order: rows 1 to 17 from A to N, the note, then the chart's two rows from A to M.
  std::vector<std::string> order;
  // The expected list has 17 × 14 = 238 table cells, then the note, then 2 × 13 = 26 chart cells,
  // 265 in all. Blank styled cells such as N1 count too, so a skipped or reordered write shows up
  // here.
  for (std::int32_t row = 1; row <= 17; ++row) {
    for (char column = 'A'; column <= 'N'; ++column) order.push_back(column + std::to_string(row));
  }
  order.push_back("A19");
  for (std::int32_t row = 21; row <= 22; ++row) {
    for (char column = 'A'; column <= 'M'; ++column) order.push_back(column + std::to_string(row));
  }
  EXPECT_EQ(cellAddresses(sheet), order);
  // The chart reads its labels and figures from these two rows, which are hidden because they only
  // repeat the headings and row 16.
  EXPECT_EQ(sheet.hiddenRows, (std::vector<std::int32_t>{21, 22}));

  // The one rule covers net flow and closing balance, year column included, and applies below
  // zero. The chart range quotes the sheet name because it contains spaces, so renaming the sheet
  // means changing this text as well.
  expectShape(
      built,
      {.name = "Flujo de caja",
       .merges = {"A1:N1", "A2:N2"},
       .colWidths =
           R"({"A":170,"N":100,"B":80,"C":80,"D":80,"E":80,"F":80,"G":80,"H":80,"I":80,"J":80,"K":80,"L":80,"M":80})",
       .rowHeights = R"({"1":32,"3":22})",
       .freezeRows = 3,
       .freezeCols = 1,
       .rules = R"([{"id":"cf1","priority":1,"type":"cellIs","operator":"lt","ranges":["B16:N17"],"values":[0],)"
                R"("format":{"fontColor":"#C00000","bold":true}}])",
       .charts = R"([{"id":"c1","sheetId":"s1","type":"column","range":"'Flujo de caja'!A21:M22","switchRC":true,)"
                 R"("pos":{"x":540,"y":420,"w":520,"h":260},"title":"Flujo neto del mes"}])"});
  // The timestamp is passed in as a fixed value, so two documents can be compared as whole
  // strings; the later comparison uses the same one.
  const Json document = toJsonDocument(built.book, "2025-03-15T10:00:00.000Z");
  EXPECT_EQ(document["charts"].dump(-1), Json(built.book.charts).dump(-1));

  // The build date is not read.
  BuiltTemplate leap{&buildFlujoCaja, "flujo-caja", TemplateDate{2024, 2, 29}};
  // A leap day a year earlier must give the identical document, from cells and styles to the
  // chart.
  EXPECT_EQ(toJsonDocument(leap.book, "2025-03-15T10:00:00.000Z").dump(-1), document.dump(-1));
}

TEST_F(FlujoCaja, RecalculatedValues) {
  // January nets 9500 − 9080 = 420, and 5000 + 420 = 5420 becomes February's opening balance. The
  // year can be checked two ways: 129700 − 116230 = 13470, and 5000 + 13470 = 18470, which must
  // equal December's closing balance.
  expectValues(built, {
                          {"B8", 9500},
                          {"B15", 9080},
                          {"B16", 420},
                          {"B17", 5420},
                          {"C4", 5420},
                          {"C17", 5560},
                          {"M16", 3110},
                          {"N4", 5000},
                          {"N6", 127300},
                          {"N8", 129700},
                          {"N15", 116230},
                          {"N16", 13470},
                          {"M17", 18470},
                          {"N17", 18470},
                      });
  EXPECT_TRUE(conditionalLook(built, "B16").isEmpty());

  // A January without sales turns its flow and balance red; the year stays positive.
  model::CellValue none = 0.0;
  // Row 6, column 2 is B6, counted from one. Its 9200 becomes 0, which leaves 300 of income: the
  // flow is 300 − 9080 = −8780, the balance 5000 − 8780 = −3780, and the yearly flow 13470 − 9200
  // = 4270.
  built.session->engine().setCellInput(*built.session->workbook().sheetAt(0), 6, 2, &none);
  expectValues(built, {{"B16", -8780}, {"B17", -3780}, {"N16", 4270}});
  for (const char* address : {"B16", "B17"}) {
    // value_or turns a missing colour into an empty string, so the check fails with the address
    // instead of reading an empty optional.
    EXPECT_EQ(conditionalLook(built, address).fontColor.value_or(""), "#C00000") << address;
  }
  // N16 lies inside the range of the rule, so having no look here shows that the condition is
  // tested cell by cell.
  EXPECT_TRUE(conditionalLook(built, "N16").isEmpty());
}

TEST_F(FlujoCaja, TheChartShowsTheMonthsNetFlow) {
  const core::Json& chart = built.session->workbook().charts.at(0);
  // The engine is passed along because row 22 holds formulas and the chart needs their results.
  // With switchRC true, row 21 supplies the categories and row 22 a single series named by its
  // first cell.
  const auto data = layout::chart::resolveSeries(built.session->workbook(), &built.session->engine(),
                                                 chart["range"].stringValue(), {chart["switchRC"].asBool(false), "s1"});
  // ASSERT ends the test here on failure, so value() is not read from a failed result; the size
  // check below protects series[0] in the same way.
  ASSERT_TRUE(data.ok()) << data.message();
  EXPECT_EQ(data.value().categories, (std::vector<std::string>{"Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago",
                                                                "Sep", "Oct", "Nov", "Dic"}));
  ASSERT_EQ(data.value().series.size(), 1u);
  EXPECT_EQ(data.value().series[0].name, "Flujo neto del mes");
  // The ends of the series must match B16 and M16 in the table, 420 and 3110.
  EXPECT_EQ(data.value().series[0].values.front(), 420);
  EXPECT_EQ(data.value().series[0].values.back(), 3110);
}

}  // namespace
}  // namespace brivane::templates
