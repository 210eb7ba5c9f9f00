// The collection account: a numbered and dated request for payment naming who pays and who collects,
// the amount owed shown large and taken from the table's total, the concepts, the payment lines and a
// signature.
#include "templates/template_addresses.h"
#include "templates/template_builders.h"
#include "templates/template_dates.h"

namespace brivane::templates {

void buildCuentaCobro(TemplateBook& book) {
  TemplateSheet& sheet = book.addSheet("Cuenta de cobro");
  sheet.addTitle("CUENTA DE COBRO", "D", TitleRow{1, 36});
  sheet.addSubtitle("N.º [001] · [Ciudad], " + longDateLabel(book.date), "D", TitleRow{2, 0});

  const StyleRef large = StyleRef::named("grande");
  const StyleRef label = StyleRef::named("etiqueta");
  sheet.setText("A4", "[NOMBRE DE LA EMPRESA O PERSONA QUE PAGA]", large);
  sheet.setText("A5", "[NIF / CIF]");
  sheet.setText("A7", "DEBE A:", label);
  sheet.setText("A8", "[Nombre de quien cobra]", large);
  sheet.setText("A9", "[NIF] · [Dirección] · [Teléfono] · [correo]");
  sheet.setText("A11", "La suma de:", label);

  const std::vector<TableColumn> columns = {
      TableColumn::of("Concepto", "text", 330),
      TableColumn::of("Cantidad", "int", 90),
      TableColumn::of("Valor unitario", "money", 110),
      TableColumn::of("Valor total", "money", 120, R"(=SI(B{r}="";"";B{r}*C{r}))", "sum"),
  };
  const std::vector<std::vector<CellSpec>> rows = {
      {CellSpec::ofText("Servicios profesionales de [descripción] prestados en [periodo]"), CellSpec::ofNumber(1),
       CellSpec::ofNumber(1200)},
      {CellSpec::ofText("[Otro concepto]"), CellSpec::ofNumber(1), CellSpec::ofNumber(0)},
  };
  const TableResult table = sheet.addTable(13, columns, rows, TableOptions{"A", 2, "TOTAL", "", 22});

  // The amount line repeats the table's total.
  const StyleRef amount = StyleRef::named("monedaGrande");
  sheet.setFormula("B11", "=" + addressAt("D", *table.totalRow), amount);
  sheet.mergeRow(11, "B", "D", amount);

  sheet.setText(addressAt("A", table.nextRow + 1), "Forma de pago: [transferencia a la cuenta IBAN …]");
  sheet.setText(addressAt("A", table.nextRow + 2), "Fecha de pago: [dd/mm/aaaa]");
  sheet.addSignatureBlock(table.nextRow + 5, {"A"});
}

}  // namespace brivane::templates
