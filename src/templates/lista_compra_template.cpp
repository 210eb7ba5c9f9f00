// The weekly shopping list: article, quantity, unit and estimated price, the amount per line and the
// total, a bought column chosen from Sí or No with the bought lines in green, and a count of the lines
// still to buy. The build date only names the Monday of its week.
#include "templates/template_addresses.h"
#include "templates/template_builders.h"
#include "templates/template_dates.h"

namespace brivane::templates {

void buildListaCompra(TemplateBook& book) {
  TemplateSheet& sheet = book.addSheet("Compra");
  sheet.addTitle("Lista de la compra", "F", TitleRow{1, 32});
  sheet.addSubtitle("Semana del " + formatDateText(weekStartSerial(book.date)), "F", TitleRow{2, 0});

  const std::vector<TableColumn> columns = {
      TableColumn::of("Artículo", "text", 200),
      TableColumn::of("Cantidad", "center", 80),
      TableColumn::of("Unidad", "center", 80),
      TableColumn::of("Precio est.", "money", 100),
      TableColumn::of("Importe", "money", 100, R"(=SI(B{r}="";"";B{r}*D{r}))", "sum"),
      TableColumn::of("Comprado", "center", 90),
  };
  // No value in E: the amount formula lands there and the bought value in F.
  const auto item = [](const char* article, double quantity, const char* unit, double price, const char* bought) {
    return std::vector<CellSpec>{CellSpec::ofText(article),
                                 CellSpec::ofNumber(quantity),
                                 CellSpec::ofText(unit),
                                 CellSpec::ofNumber(price),
                                 CellSpec{},
                                 CellSpec::ofText(bought)};
  };
  const std::vector<std::vector<CellSpec>> rows = {
      item("Leche", 6, "l", 0.95, "Sí"),    item("Pan", 2, "ud", 1.2, "No"),
      item("Huevos", 12, "ud", 0.25, "No"), item("Manzanas", 1.5, "kg", 2.1, "No"),
      item("Arroz", 1, "kg", 1.45, "Sí"),   item("Detergente", 1, "ud", 6.9, "No"),
  };
  const TableResult table = sheet.addTable(4, columns, rows, TableOptions{"A", 6, "TOTAL", "", 22});

  const std::string bought = columnRange("F", table.firstRow, table.lastRow);
  sheet.addListValidation({bought}, {"Sí", "No"}, InputPrompt{});
  sheet.addCellIsRule({bought}, core::Json("Sí"), 0);
  // An empty cell is not pending: only an explicit "No" counts.
  sheet.setLabeledValue(addressAt("A", table.nextRow + 1), "Pendientes de comprar",
                        CellSpec::ofFormula("=CONTAR.SI(" + bought + R"(;"No"))"), StyleRef::named("enteroLibre"),
                        StyleRef::named("etiqueta"));
}

}  // namespace brivane::templates
