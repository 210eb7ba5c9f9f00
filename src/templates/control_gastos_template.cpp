// The expense log: dated expenses with concept, category, payment method and amount, drop-down lists for
// the category and the method, and beside it a summary by category with each one's share and a data bar.
// The sample expenses fall on the build day and on five of the six days before it.
#include <string>
#include <vector>

#include "templates/template_addresses.h"
#include "templates/template_builder_helpers.h"
#include "templates/template_builders.h"
#include "templates/template_dates.h"

namespace brivane::templates {

core::Json dataBarRule(std::string range) {
  return core::Json{{"type", "dataBar"},
                    {"ranges", core::Json::fromStrings({std::move(range)})},
                    {"bar", core::Json{{"color", "#63BE7B"}, {"gradient", true}}}};
}

void buildControlGastos(TemplateBook& book) {
  const std::vector<std::string> categories = {"Alimentación", "Transporte", "Servicios", "Salud",
                                               "Ocio",         "Vivienda",   "Otros"};
  const std::vector<std::string> paymentMethods = {"Tarjeta", "Efectivo", "Transferencia", "Domiciliación"};

  TemplateSheet& sheet = book.addSheet("Gastos");
  sheet.addTitle("Control de gastos", "I", TitleRow{1, 32});
  sheet.addSubtitle("[Mes] de [Año] · última actualización: " + longDateLabel(book.date), "I", TitleRow{2, 0});
  const double today = dateSerial(book.date);

  const std::vector<TableColumn> expenseColumns = {
      TableColumn::of("Fecha", "date", 95),
      TableColumn::of("Concepto", "text", 200),
      TableColumn::of("Categoría", "text", 120),
      TableColumn::of("Medio de pago", "text", 120),
      TableColumn::of("Importe", "money", 110, "", "sum"),
  };
  const auto expense = [today](double daysBefore, const char* description, const char* category, const char* method,
                               double amount) {
    return std::vector<CellSpec>{CellSpec::ofNumber(today - daysBefore), CellSpec::ofText(description),
                                 CellSpec::ofText(category), CellSpec::ofText(method), CellSpec::ofNumber(amount)};
  };
  const std::vector<std::vector<CellSpec>> expenses = {
      expense(6, "Supermercado", "Alimentación", "Tarjeta", 86.4),
      expense(5, "Gasolina", "Transporte", "Tarjeta", 50),
      expense(3, "Cine", "Ocio", "Efectivo", 18.5),
      expense(2, "Factura de la luz", "Servicios", "Domiciliación", 64.2),
      expense(1, "Farmacia", "Salud", "Tarjeta", 12.3),
      expense(0, "Restaurante", "Ocio", "Tarjeta", 42),
  };
  const TableResult log = sheet.addTable(4, expenseColumns, expenses, TableOptions{"A", 6, "Total", "", 22});

  // The table writes the sample dates as numbers; as date cells they keep the column's date style.
  for (std::size_t k = 0; k < expenses.size(); ++k) {
    if (TemplateCell* cell = sheet.findCell(addressAt("A", log.firstRow + static_cast<std::int32_t>(k)))) {
      cell->type = "d";
    }
  }
  sheet.addListValidation({columnRange("C", log.firstRow, log.lastRow)}, categories,
                          InputPrompt{"Categoría", "Elige la categoría del gasto."});
  sheet.addListValidation({columnRange("D", log.firstRow, log.lastRow)}, paymentMethods, InputPrompt{});

  const std::string first = std::to_string(log.firstRow);
  const std::string last = std::to_string(log.lastRow);
  const std::vector<TableColumn> summaryColumns = {
      TableColumn::of("Categoría", "text", 120),
      TableColumn::of("Total", "money", 110,
                      "=SUMAR.SI($C$" + first + ":$C$" + last + ";G{r};$E$" + first + ":$E$" + last + ")", "sum"),
      TableColumn::of("% del gasto", "pct", 100, "=SI.ERROR(H{r}/$E$" + std::to_string(*log.totalRow) + ";0)", "sum"),
  };
  std::vector<std::vector<CellSpec>> summaryRows;
  for (const std::string& category : categories) summaryRows.push_back({CellSpec::ofText(category)});
  const TableResult summary = sheet.addTable(4, summaryColumns, summaryRows, TableOptions{"G", 0, "Total", "", 22});

  sheet.setColumnWidths({{"F", 24}});  // a narrow gap between the two tables
  sheet.addConditionalFormat(dataBarRule(columnRange("H", summary.firstRow, summary.lastRow)));
  sheet.setFreeze(4, 0);
}

}  // namespace brivane::templates
