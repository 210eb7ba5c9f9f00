// The simple payroll: the deduction rate and the days of the period, two parameter cells, drive each
// employee's accrued pay, deductions and net pay, with totals.
#include "templates/template_addresses.h"
#include "templates/template_builders.h"

namespace brivane::templates {

void buildNomina(TemplateBook& book) {
  TemplateSheet& sheet = book.addSheet("Nómina");
  sheet.addTitle("Nómina sencilla", "G", TitleRow{1, 32});
  sheet.addSubtitle("[Empresa] · periodo: [mes de año]", "G", TitleRow{2, 0});
  const StyleRef label = StyleRef::named("etiqueta");
  sheet.setLabeledValue("A3", "Deducciones (%)", CellSpec::ofNumber(0.08), StyleRef::named("parametroPct"), label);
  sheet.setLabeledValue("D3", "Días del periodo", CellSpec::ofNumber(30), StyleRef::named("parametro"), label);

  // $E$3 the days of the period, $B$3 the deduction rate.
  const std::vector<TableColumn> columns = {
      TableColumn::of("Empleado", "text", 200),
      TableColumn::of("Cargo", "text", 140),
      TableColumn::of("Salario base", "money", 110, "", "sum"),
      TableColumn::of("Días trabajados", "int", 100),
      TableColumn::of("Devengado", "money", 110, R"(=SI(C{r}="";"";C{r}*D{r}/$E$3))", "sum"),
      TableColumn::of("Deducciones", "money", 110, R"(=SI(C{r}="";"";E{r}*$B$3))", "sum"),
      TableColumn::of("Neto a pagar", "money", 120, R"(=SI(C{r}="";"";E{r}-F{r}))", "sum"),
  };
  const auto employee = [](const char* name, const char* role, double salary, double days) {
    return std::vector<CellSpec>{CellSpec::ofText(name), CellSpec::ofText(role), CellSpec::ofNumber(salary),
                                 CellSpec::ofNumber(days)};
  };
  // The placeholder row holds zeros, not empty cells, so its formulas give 0.
  const std::vector<std::vector<CellSpec>> rows = {
      employee("Noa Ferrer", "Analista", 1800, 30),
      employee("Iker Sanz", "Desarrollador", 2400, 28),
      employee("Sonia Lago", "Diseñadora", 2000, 30),
      employee("[Empleado]", "[Cargo]", 0, 0),
  };
  const TableResult table = sheet.addTable(5, columns, rows, TableOptions{"A", 4, "TOTAL", "", 22});
  sheet.addNote(addressAt("A", table.nextRow + 1),
                "Las celdas amarillas son parámetros: cambia el % de deducciones y los días del periodo.");
}

}  // namespace brivane::templates
