// The invoice: company line, customer and document block with issue and due dates, an items table whose
// amounts follow quantity, unit price and discount, and subtotal, VAT and total.
#include "templates/template_addresses.h"
#include "templates/template_builders.h"
#include "templates/template_dates.h"

namespace brivane::templates {

// Lays the invoice out from top to bottom on one sheet. The line amounts in column F feed the
// totals block, and the row that block returns places the closing notes, so everything below the
// table moves with its row count.
void buildFactura(TemplateBook& book) {
  TemplateSheet& sheet = book.addSheet("Factura");
  sheet.addTitle("FACTURA", "F", TitleRow{1, 36});
  sheet.addSubtitle(
      "[Nombre de la empresa] · [NIF/CIF] · [Dirección] · [Teléfono] · [info@empresa.example]", "F", TitleRow{2, 0});
  // The 30 days to the due date are repeated as fixed text in the payment note below; change both
  // together.
  sheet.addCustomerBlock(dateSerial(book.date), DocumentHeader{"N.º de factura", "Vencimiento", 30, "E", "F"});

  const std::vector<TableColumn> columns = {
      TableColumn::of("Cód.", "center", 70),
      TableColumn::of("Descripción", "text", 260),
      TableColumn::of("Cantidad", "int", 80),
      TableColumn::of("Precio unitario", "money", 110),
      TableColumn::of("Dto.", "pct0", 70),
      TableColumn::of("Importe", "money", 120, R"(=SI(C{r}="";"";C{r}*D{r}*(1-E{r})))"),
  };
  // Gives values for A to E only, so F takes the column formula: P-002 yields 1 × 350 × (1 - 0.1)
  // = 315.
  const auto item = [](const char* code, const char* description, double quantity, double price, double discount) {
    return std::vector<CellSpec>{CellSpec::ofText(code), CellSpec::ofText(description), CellSpec::ofNumber(quantity),
                                 CellSpec::ofNumber(price), CellSpec::ofNumber(discount)};
  };
  const std::vector<std::vector<CellSpec>> rows = {
      item("P-001", "Servicio de consultoría (horas)", 10, 45, 0),
      item("P-002", "Licencia anual de software", 1, 350, 0.1),
      item("P-003", "Soporte técnico mensual", 3, 80, 0),
  };
  // The empty label means no total row. The three spare rows show a blank amount until a quantity
  // is entered.
  const TableResult table = sheet.addTable(10, columns, rows, TableOptions{"A", 3, "", "", 22});

  // The range includes the spare rows, so items added there are counted.
  const std::int32_t next =
      sheet.addTotalsWithVat(table.nextRow + 1, "F", columnRange("F", table.firstRow, table.lastRow), "");
  sheet.addNote(addressAt("A", next + 1), "Condiciones: pago a 30 días mediante transferencia a la cuenta [IBAN].");
  sheet.addNote(addressAt("A", next + 2), "Gracias por su confianza.");
}

}  // namespace brivane::templates
