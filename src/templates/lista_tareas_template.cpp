// The task list: owner, priority, status, due date, days left counted live from today, and notes; a
// progress line over the table, drop-down lists for priority and status, and colours for finished,
// running, urgent and overdue tasks. The sample due dates are placed around the build date.
#include "templates/template_addresses.h"
#include "templates/template_builders.h"
#include "templates/template_dates.h"

namespace brivane::templates {

void buildListaTareas(TemplateBook& book) {
  const double today = dateSerial(book.date);
  TemplateSheet& sheet = book.addSheet("Tareas");
  sheet.addTitle("Lista de tareas", "G", TitleRow{1, 32});
  sheet.addSubtitle("Proyecto: [Nombre] · responsable: [Nombre]", "G", TitleRow{2, 0});

  const std::vector<TableColumn> columns = {
      TableColumn::of("Tarea", "text", 280),
      TableColumn::of("Responsable", "text", 130),
      TableColumn::of("Prioridad", "center", 90),
      TableColumn::of("Estado", "center", 100),
      TableColumn::of("Vence", "date", 95),
      // The days left follow the workbook's clock, not the build date.
      TableColumn::of("Días restantes", "center", 110, R"(=SI(D{r}="Hecha";"—";SI(E{r}="";"";E{r}-HOY())))"),
      TableColumn::of("Notas", "text", 200),
  };
  const auto task = [today](const char* title, const char* owner, const char* priority, const char* status,
                            double dueInDays) {
    return std::vector<CellSpec>{CellSpec::ofText(title), CellSpec::ofText(owner), CellSpec::ofText(priority),
                                 CellSpec::ofText(status), CellSpec::ofNumber(today + dueInDays)};
  };
  std::vector<CellSpec> first = task("Definir el alcance del proyecto", "Lucía", "Alta", "Hecha", -3);
  first.push_back(CellSpec{});  // no value: the days-left formula still lands here
  first.push_back(CellSpec::ofText("Aprobado por el cliente"));
  const std::vector<std::vector<CellSpec>> rows = {
      first,
      task("Preparar el presupuesto", "Martín", "Alta", "En curso", 2),
      task("Reunión de seguimiento con el cliente", "Elena", "Media", "Pendiente", 5),
      task("Redactar el informe final", "Lucía", "Baja", "Pendiente", 14),
      {CellSpec::ofText("[Nueva tarea]"), CellSpec::ofText(""), CellSpec::ofText(""), CellSpec::ofText("Pendiente")},
  };
  const TableResult table = sheet.addTable(5, columns, rows, TableOptions{"A", 5, "", "", 22});

  // The table wrote the due dates as numbers; the four sample rows carry one.
  for (std::int32_t row = table.firstRow; row <= table.firstRow + 3; ++row) {
    if (TemplateCell* due = sheet.findCell(addressAt("E", row))) due->type = "d";
  }

  const StyleRef count = StyleRef::named("enteroLibre");
  sheet.setLabeledValue(
      "A3", "Completadas",
      CellSpec::ofFormula("=CONTAR.SI(" + columnRange("D", table.firstRow, table.lastRow) + R"(;"Hecha"))"), count,
      StyleRef::named("etiqueta"));
  sheet.setText("C3", "de", StyleRef::named("centro"));
  sheet.setStyle("C3", StyleRef::json(core::Json{{"align", core::Json{{"h", "center"}}}}));
  sheet.setFormula("D3", "=CONTARA(" + columnRange("A", table.firstRow, table.lastRow) + ")", count);
  sheet.setLabeledValue("E3", "Avance", CellSpec::ofFormula("=SI.ERROR(B3/D3;0)"), StyleRef::named("pctLibre"),
                        StyleRef::named("etiquetaDer"));

  const std::string priorities = columnRange("C", table.firstRow, table.lastRow);
  const std::string statuses = columnRange("D", table.firstRow, table.lastRow);
  sheet.addListValidation({priorities}, {"Alta", "Media", "Baja"}, InputPrompt{});
  sheet.addListValidation({statuses}, {"Pendiente", "En curso", "Hecha"}, InputPrompt{});
  sheet.addCellIsRule({statuses}, core::Json("Hecha"), 0);
  sheet.addCellIsRule({statuses}, core::Json("En curso"), 2);
  sheet.addCellIsRule({priorities}, core::Json("Alta"), 1);
  sheet.addLessThanRule({columnRange("F", table.firstRow, table.lastRow)}, 0);
  sheet.setFreeze(5, 0);
}

}  // namespace brivane::templates
