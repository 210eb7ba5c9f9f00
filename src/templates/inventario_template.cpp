// The stock list: per article the stock, minimum and unit cost, with the stock value and a reorder status
// by formula, totals, red and green status colours and a count of the articles to reorder.
#include "templates/template_addresses.h"
#include "templates/template_builders.h"
#include "templates/template_dates.h"

namespace brivane::templates {

// Builds one stock table, then derives everything else from the rows the table reports. The status
// column is computed per article, and its texts drive both the colours and the reorder count, so
// the words in the formula, the rules and the count must stay identical.
void buildInventario(TemplateBook& book) {
  TemplateSheet& sheet = book.addSheet("Inventario");
  sheet.addTitle("Inventario", "H", TitleRow{1, 32});
  sheet.addSubtitle("[Almacén o sede] · actualizado el " + longDateLabel(book.date), "H", TitleRow{2, 0});

  // The formulas name columns by letter, so reordering columns means rewriting them. Both stay
  // blank while the code in A is empty. The status test is strict: stock equal to the minimum
  // still gives OK.
  const std::vector<TableColumn> columns = {
      TableColumn::of("Código", "center", 80),
      TableColumn::of("Producto", "text", 220),
      TableColumn::of("Categoría", "text", 120),
      TableColumn::of("Stock", "int", 80, "", "sum"),
      TableColumn::of("Mínimo", "int", 80),
      TableColumn::of("Costo unitario", "money", 110),
      TableColumn::of("Valor", "money", 120, R"(=SI(A{r}="";"";D{r}*F{r}))", "sum"),
      TableColumn::of("Estado", "center", 100, R"(=SI(A{r}="";"";SI(D{r}<E{r};"Reponer";"OK")))"),
  };
  // Fills A to F; G and H get no value and so take their column formulas.
  const auto article = [](const char* code, const char* name, const char* category, double stock, double minimum,
                          double cost) {
    return std::vector<CellSpec>{CellSpec::ofText(code),      CellSpec::ofText(name),
                                 CellSpec::ofText(category),  CellSpec::ofNumber(stock),
                                 CellSpec::ofNumber(minimum), CellSpec::ofNumber(cost)};
  };
  // A-002 has 2 in stock against a minimum of 3, so it shows Reponer, with a value of 2 × 58 =
  // 116.
  const std::vector<std::vector<CellSpec>> rows = {
      article("A-001", "Papel A4 (resma)", "Oficina", 24, 10, 4.5),
      article("A-002", "Tóner negro", "Oficina", 2, 3, 58),
      article("B-010", "Teclado inalámbrico", "Tecnología", 6, 4, 22.9),
      article("B-011", "Monitor 24\"", "Tecnología", 1, 2, 139),
      article("C-100", "Café (kg)", "Cafetería", 8, 5, 12.4),
  };
  const TableResult table = sheet.addTable(4, columns, rows, TableOptions{"A", 5, "TOTAL", "", 22});

  // Covers the spare rows but not the total row.
  const std::string status = columnRange("H", table.firstRow, table.lastRow);
  sheet.addCellIsRule({status}, core::Json("Reponer"), 1);
  sheet.addCellIsRule({status}, core::Json("OK"), 0);
  sheet.setText(addressAt("A", table.nextRow + 1), "Artículos por reponer", StyleRef::named("etiqueta"));
  // With the sample rows this gives 2: A-002 and B-011.
  sheet.setFormula(addressAt("B", table.nextRow + 1), "=CONTAR.SI(" + status + ";\"Reponer\")",
                   StyleRef::named("enteroLibre"));
  sheet.setFreeze(4, 0);
}

}  // namespace brivane::templates
