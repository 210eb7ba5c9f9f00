// The grade book: three grades per student on a 0 to 5 scale, the average and a pass or fail status
// against the passing grade kept in B3, colours for the status and for every grade below that grade,
// and a summary of the group.
#include "templates/template_addresses.h"
#include "templates/template_builders.h"

namespace brivane::templates {
namespace {

// Fills a grade table whose results are spreadsheet formulas, so they follow later edits: the
// average reads the three grades, the status compares the average with B3, and the summary reads
// both columns. The table is added before the colour rules and the summary because their ranges
// come from the rows it returns.
std::vector<CellSpec> student(double number, const char* name, double grade1, double grade2, double grade3) {
  return {CellSpec::ofNumber(number), CellSpec::ofText(name), CellSpec::ofNumber(grade1), CellSpec::ofNumber(grade2),
          CellSpec::ofNumber(grade3)};
}

}  // namespace

void buildCalificaciones(TemplateBook& book) {
  TemplateSheet& sheet = book.addSheet("Calificaciones");
  sheet.addTitle("Registro de calificaciones", "H", TitleRow{1, 32});
  sheet.addSubtitle("[Asignatura] · [Grupo] · [Periodo]", "H", TitleRow{2, 0});
  const StyleRef label = StyleRef::named("etiqueta");
  // The value lands in B3, beside its label. The status formula and the grade colour rule name
  // that cell directly, so moving it means changing both.
  sheet.setLabeledValue("A3", "Nota mínima para aprobar", CellSpec::ofNumber(3), StyleRef::named("parametroNota"),
                        label);
  // Informative only: no formula reads the scale.
  sheet.setLabeledValue("D3", "Escala", CellSpec::ofText("0 – 5"), StyleRef::named("parametro"), label);

  // The order fixes the letters in the formulas: grades in C to E, average in F, status in G. The
  // average stays empty until a grade is entered, then divides by the grades present. The status
  // tests for that empty text first, because a spreadsheet ranks text above numbers and would
  // otherwise show a pass.
  const std::vector<TableColumn> columns = {
      TableColumn::of("N.º", "center", 46),
      TableColumn::of("Alumno", "text", 220),
      TableColumn::of("Nota 1", "nota", 80),
      TableColumn::of("Nota 2", "nota", 80),
      TableColumn::of("Nota 3", "nota", 80),
      TableColumn::of("Promedio", "nota", 90, R"(=SI(CONTAR(C{r}:E{r})=0;"";PROMEDIO(C{r}:E{r})))"),
      TableColumn::of("Estado", "center", 110, R"(=SI(F{r}="";"";SI(F{r}>=$B$3;"Aprobado";"Reprobado")))"),
      TableColumn::of("Observaciones", "text", 200),
  };
  const std::vector<std::vector<CellSpec>> rows = {
      student(1, "Alonso, Irene", 4.2, 3.8, 4.5),
      student(2, "Blanco, Tomás", 2.5, 3.1, 2.8),
      student(3, "Campos, Sofía", 3.9, 4.4, 4.1),
      student(4, "Duarte, Bruno", 3, 2.7, 3.4),
      {CellSpec::ofNumber(5), CellSpec::ofText("[Alumno]")},
  };
  const TableResult table = sheet.addTable(5, columns, rows, TableOptions{"A", 5, "", "", 22});

  const std::string statuses = columnRange("G", table.firstRow, table.lastRow);
  sheet.addCellIsRule({statuses}, core::Json("Aprobado"), 0);
  sheet.addCellIsRule({statuses}, core::Json("Reprobado"), 1);
  // The threshold is the passing grade itself, so the colours follow B3.
  const std::string grades = addressAt("C", table.firstRow) + ":" + addressAt("F", table.lastRow);
  // Strictly below, to match the >= of the status: a grade of exactly 3 passes and stays
  // uncoloured. A single 2.7 is coloured even where the average, such as 3.03, passes.
  sheet.addConditionalFormat(core::Json{{"type", "cellIs"},
                                        {"operator", "lt"},
                                        {"ranges", core::Json::fromStrings({grades})},
                                        {"values", core::Json::fromStrings({"=$B$3"})},
                                        {"format", core::Json{{"fontColor", "#C00000"}}}});

  const std::int32_t oneDecimal = sheet.addStyle(core::Json{{"numFmt", "0,0"}});
  const std::int32_t summary = table.nextRow + 1;
  const StyleRef count = StyleRef::named("enteroLibre");
  // Empty-text averages are skipped, so ungraded students carry no weight; the four samples give
  // about 3.53. With no averages at all, the error becomes an empty text.
  sheet.setLabeledValue(
      addressAt("A", summary), "Promedio del grupo",
      CellSpec::ofFormula(R"(=SI.ERROR(PROMEDIO()" + columnRange("F", table.firstRow, table.lastRow) + R"();""))"),
      StyleRef::ofIndex(oneDecimal), label);
  sheet.setLabeledValue(addressAt("A", summary + 1), "Aprobados",
                        CellSpec::ofFormula("=CONTAR.SI(" + statuses + R"(;"Aprobado"))"), count, label);
  sheet.setLabeledValue(addressAt("A", summary + 2), "Reprobados",
                        CellSpec::ofFormula("=CONTAR.SI(" + statuses + R"(;"Reprobado"))"), count, label);
  sheet.setFreeze(5, 2);
}

}  // namespace brivane::templates
