// The savings plan: per goal the target, the amount saved, what is missing, the share reached (with a data
// bar), the monthly contribution and the months still needed at that pace.
#include <vector>

#include "templates/template_addresses.h"
#include "templates/template_builder_helpers.h"
#include "templates/template_builders.h"
#include "templates/template_dates.h"

namespace brivane::templates {

void buildPlanAhorro(TemplateBook& book) {
  TemplateSheet& sheet = book.addSheet("Ahorro");
  sheet.addTitle("Plan de ahorro", "G", TitleRow{1, 32});
  sheet.addSubtitle("Seguimiento de metas · " + longDateLabel(book.date), "G", TitleRow{2, 0});

  const char* const share = "=SI.ERROR(C{r}/B{r};0)";
  const std::vector<TableColumn> columns = {
      TableColumn::of("Meta", "text", 200),
      TableColumn::of("Objetivo", "money", 110, "", "sum"),
      TableColumn::of("Ahorrado", "money", 110, "", "sum"),
      TableColumn::of("Faltante", "money", 110, R"(=SI(B{r}="";"";B{r}-C{r}))", "sum"),
      // The total row shows the share of the totals, not a sum of shares.
      TableColumn::of("% logrado", "pct", 100, share, share),
      TableColumn::of("Aporte mensual", "money", 120, "", "sum"),
      TableColumn::of("Meses restantes", "center", 120, R"(=SI(O(B{r}="";F{r}<=0);"—";REDONDEAR.MAS(D{r}/F{r};0)))"),
  };
  // Missing and share are left without a value so that they take the column formulas.
  const auto goal = [](const char* name, double target, double saved, double monthly) {
    return std::vector<CellSpec>{
        CellSpec::ofText(name),     CellSpec::ofNumber(target), CellSpec::ofNumber(saved), CellSpec{}, CellSpec{},
        CellSpec::ofNumber(monthly)};
  };
  const std::vector<std::vector<CellSpec>> goals = {
      goal("Fondo de emergencia", 3000, 1250, 150),
      goal("Vacaciones", 1200, 400, 100),
      goal("Portátil nuevo", 900, 300, 75),
      goal("[Nueva meta]", 0, 0, 0),
  };
  const TableResult table = sheet.addTable(4, columns, goals, TableOptions{"A", 3, "Total", "", 22});

  sheet.addConditionalFormat(dataBarRule(columnRange("E", table.firstRow, table.lastRow)));
  sheet.addNote(addressAt("A", table.nextRow + 1),
                "Meses restantes = faltante ÷ aporte mensual (redondeado hacia arriba).");
}

}  // namespace brivane::templates
