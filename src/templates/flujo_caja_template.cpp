// The monthly cash flow of one year: an opening balance, income and expense lines for the twelve months
// (columns B to M), monthly totals, the net flow, the closing balance that opens the next month, a
// yearly column N, a red warning for negative flows and balances, and a column chart of the net flow.
// It does not read the build date: every date gives the same document.
#include <array>
#include <functional>

#include "model/a1.h"
#include "templates/style_presets.h"
#include "templates/template_builders.h"

namespace brivane::templates {
namespace {

using core::Json;
using MonthFigures = std::array<std::int32_t, 12>;

// The first of the two hidden rows the chart reads.
constexpr std::int32_t kChartRow = 21;

// The sample figures, January to December.
struct FigureLine {
  std::int32_t row;
  const char* label;
  MonthFigures months;
};

constexpr FigureLine kIncome[] = {
    {6, "Ventas", {9200, 8800, 9600, 9900, 10400, 11200, 10800, 9700, 10100, 11500, 12300, 13800}},
    {7, "Otros ingresos", {300, 150, 0, 500, 0, 250, 0, 0, 400, 0, 0, 800}},
};

constexpr FigureLine kExpenses[] = {
    {10, "Alquiler", {1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200}},
    {11, "Nómina", {4200, 4200, 4200, 4200, 4200, 4200, 4200, 4200, 4200, 4200, 4200, 4200}},
    {12, "Servicios", {380, 360, 340, 300, 290, 310, 330, 340, 300, 320, 360, 390}},
    {13, "Proveedores", {3100, 2900, 3300, 3400, 3600, 3900, 3700, 3200, 3400, 3900, 4200, 4800}},
    {14, "Otros egresos", {200, 150, 400, 180, 220, 600, 150, 160, 300, 250, 500, 900}},
};

struct MonthRowFormat {
  std::string valuePreset;
  std::string total;  // "sum", a formula written as it is, or "" for a styled empty cell
  std::string labelPreset;
};

std::string monthLetters(std::size_t month) { return core::columnLetters(static_cast<std::int32_t>(month) + 2); }

void writeMonthRow(TemplateSheet& sheet, std::int32_t row, std::string label, const std::vector<CellSpec>& values,
                   const MonthRowFormat& format) {
  const std::string at = std::to_string(row);
  sheet.setText("A" + at, std::move(label), StyleRef::named(format.labelPreset));
  const StyleRef valueStyle = StyleRef::named(format.valuePreset);
  for (std::size_t i = 0; i < values.size(); ++i) sheet.setValue(monthLetters(i) + at, values[i], valueStyle);
  const StyleRef totalStyle = format.valuePreset == "moneda0" ? StyleRef::named("totalMoneda0") : valueStyle;
  if (format.total == "sum") {
    sheet.setFormula("N" + at, "=SUMA(B" + at + ":M" + at + ")", totalStyle);
  } else if (!format.total.empty()) {
    sheet.setFormula("N" + at, format.total, totalStyle);
  } else {
    sheet.setValue("N" + at, CellSpec::blank(), StyleRef::named("total"));
  }
}

std::vector<CellSpec> monthFormulas(const std::function<std::string(const std::string&)>& make) {
  std::vector<CellSpec> specs;
  for (std::size_t i = 0; i < 12; ++i) specs.push_back(CellSpec::ofFormula(make(monthLetters(i))));
  return specs;
}

std::vector<CellSpec> monthNumbers(const MonthFigures& figures) {
  std::vector<CellSpec> specs;
  for (const std::int32_t figure : figures) specs.push_back(CellSpec::ofNumber(figure));
  return specs;
}

}  // namespace

void buildFlujoCaja(TemplateBook& book) {
  TemplateSheet& sheet = book.addSheet("Flujo de caja");
  sheet.addTitle("Flujo de caja mensual", "N", TitleRow{1, 32});
  sheet.addSubtitle("[Año] · importes en euros", "N", TitleRow{2, 0});
  std::vector<CellSpec> headers;
  for (const char* text : {"Concepto", "Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago", "Sep", "Oct", "Nov",
                           "Dic", "Total anual"}) {
    headers.push_back(CellSpec::ofText(text));
  }
  sheet.setRow(3, headers, RowOptions{"A", StyleRef::named("cabecera"), 22});
  sheet.setColumnWidths({ColumnWidth{"A", 170}, ColumnWidth{"N", 100}});
  for (std::size_t i = 0; i < 12; ++i) sheet.setColumnWidths({ColumnWidth{monthLetters(i), 80}});

  // Each month opens with the previous month's closing balance; January's is a figure to fill in.
  std::vector<CellSpec> opening{CellSpec::ofNumber(5000)};
  for (std::size_t i = 1; i < 12; ++i) opening.push_back(CellSpec::ofFormula("=" + monthLetters(i - 1) + "17"));
  writeMonthRow(sheet, 4, "Saldo inicial", opening, MonthRowFormat{"moneda0", "=B4", "texto"});
  // The plain parameter style stays registered in the style table, unused.
  sheet.setStyle("B4", StyleRef::ofIndex(sheet.styleId("parametro")));
  Json parameter = stylePreset("parametro");
  parameter.set("numFmt", "$ #.##0");
  sheet.setStyle("B4", StyleRef::json(std::move(parameter)));

  const MonthRowFormat line{"moneda0", "sum", "texto"};
  const MonthRowFormat total{"totalMoneda0", "sum", "total"};
  const auto section = [&sheet](std::int32_t row, const char* title) {
    const std::string at = std::to_string(row);
    sheet.setText("A" + at, title, StyleRef::named("seccion"));
    sheet.styleRange("B" + at + ":N" + at, StyleRef::named("seccion"));
  };

  section(5, "INGRESOS");
  for (const FigureLine& figures : kIncome)
    writeMonthRow(sheet, figures.row, figures.label, monthNumbers(figures.months), line);
  writeMonthRow(sheet, 8, "Total ingresos",
                monthFormulas([](const std::string& l) { return "=SUMA(" + l + "6:" + l + "7)"; }), total);

  section(9, "EGRESOS");
  for (const FigureLine& figures : kExpenses)
    writeMonthRow(sheet, figures.row, figures.label, monthNumbers(figures.months), line);
  writeMonthRow(sheet, 15, "Total egresos",
                monthFormulas([](const std::string& l) { return "=SUMA(" + l + "10:" + l + "14)"; }), total);
  writeMonthRow(sheet, 16, "Flujo neto del mes",
                monthFormulas([](const std::string& l) { return "=" + l + "8-" + l + "15"; }), total);
  writeMonthRow(sheet, 17, "Saldo final", monthFormulas([](const std::string& l) { return "=" + l + "4+" + l + "16"; }),
                MonthRowFormat{"totalMoneda0", "=M17", "total"});

  sheet.addLessThanRule({"B16:N17"}, 0);
  sheet.addNote("A19", "El saldo inicial de cada mes es el saldo final del mes anterior (enero es un dato).");
  sheet.setFreeze(3, 1);
  // What the chart reads, in two hidden rows: the month names over the net flow, from the label to
  // December (the yearly total would dwarf the months), so that its categories are the months.
  std::vector<CellSpec> months{CellSpec::ofText("Mes")};
  for (std::size_t i = 1; i < headers.size() - 1; ++i) months.push_back(headers[i]);
  sheet.setRow(kChartRow, months, RowOptions{"A", {}, 0});
  std::vector<CellSpec> flow{CellSpec::ofText("Flujo neto del mes")};
  for (std::size_t i = 0; i < 12; ++i) flow.push_back(CellSpec::ofFormula("=" + monthLetters(i) + "16"));
  sheet.setRow(kChartRow + 1, flow, RowOptions{"A", {}, 0});
  sheet.hiddenRows = {kChartRow, kChartRow + 1};
  book.addChart(Json{{"sheetId", sheet.id},
                     {"type", "column"},
                     {"range", "'" + sheet.name + "'!A" + std::to_string(kChartRow) + ":M" + std::to_string(kChartRow + 1)},
                     {"switchRC", true},
                     {"pos", Json{{"x", 540}, {"y", 420}, {"w", 520}, {"h", 260}}},
                     {"title", "Flujo neto del mes"}});
}

}  // namespace brivane::templates
