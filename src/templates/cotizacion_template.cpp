// The quotation, laid out like the invoice: company line, customer and document block with a validity of
// 15 days, a five-column items table without discount, subtotal, VAT and total in column E, then the
// commercial conditions and a signature.
#include "templates/template_addresses.h"
#include "templates/template_builders.h"
#include "templates/template_dates.h"

namespace brivane::templates {

void buildCotizacion(TemplateBook& book) {
  TemplateSheet& sheet = book.addSheet("Cotización");
  sheet.addTitle("COTIZACIÓN", "F", TitleRow{1, 36});
  sheet.addSubtitle("[Nombre de la empresa] · [NIF/CIF] · [Dirección] · [Teléfono] · [info@empresa.example]", "F",
                    TitleRow{2, 0});
  sheet.addCustomerBlock(dateSerial(book.date), DocumentHeader{"N.º de cotización", "Válida hasta", 15, "E", "F"});

  const std::vector<TableColumn> columns = {
      TableColumn::of("Ítem", "center", 60),
      TableColumn::of("Descripción", "text", 280),
      TableColumn::of("Cantidad", "int", 80),
      TableColumn::of("Valor unitario", "money", 110),
      TableColumn::of("Valor total", "money", 120, R"(=SI(C{r}="";"";C{r}*D{r}))"),
  };
  const auto item = [](double number, const char* description, double quantity, double price) {
    return std::vector<CellSpec>{CellSpec::ofNumber(number), CellSpec::ofText(description),
                                 CellSpec::ofNumber(quantity), CellSpec::ofNumber(price)};
  };
  const std::vector<std::vector<CellSpec>> rows = {
      item(1, "Diseño e implementación de [producto o servicio]", 1, 1800),
      item(2, "Capacitación del equipo (jornada)", 2, 350),
      item(3, "Soporte y mantenimiento mensual", 6, 120),
  };
  const TableResult table = sheet.addTable(10, columns, rows, TableOptions{"A", 3, "", "", 22});
  // Column F lies outside the table but holds the customer block's values.
  sheet.setColumnWidths({ColumnWidth{"F", 110}});

  const std::int32_t next =
      sheet.addTotalsWithVat(table.nextRow + 1, "E", columnRange("E", table.firstRow, table.lastRow), "");
  sheet.setText(addressAt("A", next + 1), "Condiciones comerciales", StyleRef::named("etiqueta"));
  sheet.setText(addressAt("A", next + 2), "Forma de pago: [50 % anticipo, 50 % contra entrega]");
  sheet.setText(addressAt("A", next + 3), "Tiempo de entrega: [15 días hábiles tras la aprobación]");
  sheet.setText(addressAt("A", next + 4), "Validez de la oferta: 15 días a partir de la fecha");
  sheet.addSignatureBlock(next + 7, {"A"});
}

}  // namespace brivane::templates
