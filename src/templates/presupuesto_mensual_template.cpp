// The monthly budget: an income table and an expense table with budgeted and actual amounts, their
// difference and each line's share of the actual income, then the month's balance. Every share divides
// by the income total, so an expense's share says how much of the income it uses.
#include "templates/template_addresses.h"
#include "templates/template_builders.h"
#include "templates/template_dates.h"

namespace brivane::templates {
namespace {

std::vector<CellSpec> budgetLine(const char* label, double budgeted, double actual) {
  return {CellSpec::ofText(label), CellSpec::ofNumber(budgeted), CellSpec::ofNumber(actual)};
}

// "=SI.ERROR(C<row>/<incomeTotal>;0)": a share of the income, 0 while the income is empty.
std::string shareOfIncome(std::int32_t row, const std::string& incomeTotal) {
  return "=SI.ERROR(" + addressAt("C", row) + "/" + incomeTotal + ";0)";
}

}  // namespace

void buildPresupuestoMensual(TemplateBook& book) {
  TemplateSheet& sheet = book.addSheet("Presupuesto");
  sheet.addTitle("Presupuesto mensual", "E", TitleRow{1, 32});
  sheet.addSubtitle("[Mes] de [Año] · elaborado el " + longDateLabel(book.date), "E", TitleRow{2, 0});

  // Income is favourable above the budget, expenses below it: both differences are negative when bad.
  const std::vector<TableColumn> incomeColumns = {
      TableColumn::of("Ingresos", "text", 200),
      TableColumn::of("Presupuestado", "money", 120, "", "sum"),
      TableColumn::of("Real", "money", 120, "", "sum"),
      TableColumn::of("Diferencia", "money", 120, "=C{r}-B{r}", "sum"),
      TableColumn::of("% del total", "pct", 110),
  };
  const std::vector<std::vector<CellSpec>> incomeRows = {
      budgetLine("Salario", 2400, 2400),
      budgetLine("Ingresos extra", 300, 150),
      budgetLine("[Otro ingreso]", 0, 0),
  };
  const TableResult income =
      sheet.addTable(4, incomeColumns, incomeRows, TableOptions{"A", 0, "Total ingresos", "", 22});
  const std::int32_t incomeEnd = income.totalRow.value_or(income.nextRow);
  const std::string incomeTotal = "$C$" + std::to_string(incomeEnd);

  for (std::int32_t row = income.firstRow; row <= income.lastRow; ++row) {
    sheet.setFormula(addressAt("E", row), shareOfIncome(row, incomeTotal), StyleRef::named("pct"));
  }
  sheet.setFormula(addressAt("E", incomeEnd), "=SUMA(" + columnRange("E", income.firstRow, income.lastRow) + ")",
                   StyleRef::named("totalPct"));

  const std::vector<TableColumn> expenseColumns = {
      TableColumn::of("Gastos", "text", 0),           TableColumn::of("Presupuestado", "money", 0, "", "sum"),
      TableColumn::of("Real", "money", 0, "", "sum"), TableColumn::of("Diferencia", "money", 0, "=B{r}-C{r}", "sum"),
      TableColumn::of("% de ingresos", "pct", 0),
  };
  const std::vector<std::vector<CellSpec>> expenseRows = {
      budgetLine("Vivienda", 800, 800),  budgetLine("Alimentación", 450, 480), budgetLine("Transporte", 120, 95),
      budgetLine("Servicios", 150, 160), budgetLine("Salud", 60, 40),          budgetLine("Ocio", 150, 210),
      budgetLine("Ahorro", 300, 300),    budgetLine("[Otro gasto]", 0, 0),
  };
  const TableResult expenses =
      sheet.addTable(income.nextRow + 1, expenseColumns, expenseRows, TableOptions{"A", 0, "Total gastos", "", 22});
  const std::int32_t expenseEnd = expenses.totalRow.value_or(expenses.nextRow);
  for (std::int32_t row = expenses.firstRow; row <= expenses.lastRow; ++row) {
    sheet.setFormula(addressAt("E", row), shareOfIncome(row, incomeTotal), StyleRef::named("pct"));
  }
  sheet.setFormula(addressAt("E", expenseEnd), shareOfIncome(expenseEnd, incomeTotal), StyleRef::named("totalPct"));
  sheet.addLessThanRule({"D" + std::to_string(expenses.firstRow) + ":D" + std::to_string(expenseEnd)}, 0);

  // The balance: actual minus budget, like the income table.
  const std::int32_t balance = expenses.nextRow + 1;
  const std::string in = std::to_string(incomeEnd);
  const std::string out = std::to_string(expenseEnd);
  const std::string at = std::to_string(balance);
  const StyleRef totalMoney = StyleRef::named("totalMoneda");
  sheet.setText(addressAt("A", balance), "Saldo del mes", StyleRef::named("total"));
  sheet.setFormula(addressAt("B", balance), "=B" + in + "-B" + out, totalMoney);
  sheet.setFormula(addressAt("C", balance), "=C" + in + "-C" + out, totalMoney);
  sheet.setFormula(addressAt("D", balance), "=C" + at + "-B" + at, totalMoney);
  sheet.setFormula(addressAt("E", balance), shareOfIncome(balance, incomeTotal), StyleRef::named("totalPct"));
  sheet.addLessThanRule({"B" + at + ":D" + at}, 0);

  sheet.addNote(addressAt("A", balance + 2),
                "Sustituye los importes de ejemplo por los tuyos; las fórmulas se recalculan solas.");
}

}  // namespace brivane::templates
