// The project schedule: activities with owner, start, end and duration beside twelve weekly columns
// headed by their Mondays, from the Monday of the build week. The weeks a sample activity spans are
// shaded once, here, with a fill: the user shades further weeks by hand, as the sheet's note says.
#include <array>
#include <string>
#include <vector>

#include "templates/template_addresses.h"
#include "templates/template_builder_helpers.h"
#include "templates/template_builders.h"
#include "templates/template_dates.h"

namespace brivane::templates {
namespace {

// Lays out a project schedule in which every date is an offset in days from the Monday of the
// build week. The sample activities give start and end offsets, which become dates in C and D and
// also decide which week cells are shaded. One row counter runs through the activities, the empty
// rows and the note, so these steps must keep their order. Durations are formulas and follow
// edited dates, while the shading is fixed when the sheet is built.
struct ActivityRow {
  const char* name;
  const char* owner;
  std::int32_t startOffset;  // days from the week start; -1 for an activity without dates
  // Inclusive: the activity still runs on this day.
  std::int32_t endOffset;
};

// Twelve weeks cover offsets 0 to 83; a sample ending later would lose its shading beyond the last
// column.
constexpr std::array<ActivityRow, 6> kActivities = {{
    {"Planificación y requisitos", "Lucía", 0, 11},
    {"Diseño", "Martín", 7, 25},
    {"Desarrollo", "Elena", 21, 55},
    {"Pruebas", "Equipo", 49, 69},
    {"Despliegue y cierre", "Elena", 70, 76},
    {"[Actividad]", "", -1, -1},
}};

constexpr std::int32_t kWeeks = 12;
// Columns A to E come before the weeks, so this must agree with the five fixed headers and with
// the letter F used for the empty rows below. The last week is 6 + 12 - 1 = 17, column Q.
constexpr std::int32_t kFirstWeekColumn = 6;  // F
constexpr std::int32_t kFirstActivityRow = 5;
constexpr std::int32_t kEmptyRows = 3;

}  // namespace

// True when the activity overlaps the seven days of the zero-based week. Offsets 7 to 25 miss week
// 0 (7 > 6), touch week 3 (days 21 to 27) and miss week 4 (25 < 28). A negative start matches no
// week, whatever the end.
bool spansWeek(std::int32_t startOffset, std::int32_t endOffset, std::int32_t week) {
  return startOffset >= 0 && startOffset <= 7 * week + 6 && endOffset >= 7 * week;
}

// Both end days count, hence the + 1: offsets 0 to 11 give 12 days. Without an end date the cell
// shows an empty text.
std::string durationFormula(std::int32_t row) {
  const std::string r = std::to_string(row);
  return "=SI(D" + r + "=\"\";\"\";D" + r + "-C" + r + "+1)";
}

void buildCronograma(TemplateBook& book) {
  const double weekStart = weekStartSerial(book.date);
  const std::string lastWeekColumn = core::columnLetters(kFirstWeekColumn + kWeeks - 1);

  TemplateSheet& sheet = book.addSheet("Cronograma");
  sheet.addTitle("Cronograma de proyecto", lastWeekColumn, TitleRow{1, 32});
  sheet.addSubtitle("Proyecto: [Nombre] · semana de inicio: " + formatDateText(weekStart), lastWeekColumn,
                    TitleRow{2, 0});

  std::vector<CellSpec> headers = {CellSpec::ofText("Actividad"), CellSpec::ofText("Responsable"),
                                   CellSpec::ofText("Inicio"), CellSpec::ofText("Fin"), CellSpec::ofText("Días")};
  for (std::int32_t n = 1; n <= kWeeks; ++n) headers.push_back(CellSpec::ofText("S" + std::to_string(n)));
  sheet.setRow(3, headers, RowOptions{"A", StyleRef::named("cabecera"), 22});
  // The second header row needs the header style under the five fixed labels too; the dates that
  // follow fill only the week columns.
  sheet.setRow(4, std::vector<CellSpec>(5, CellSpec::ofText("")), RowOptions{"A", StyleRef::named("cabecera"), 20});
  for (std::int32_t n = 0; n < kWeeks; ++n) {
    sheet.setCell(cellAddress(4, kFirstWeekColumn + n), "d", core::Json(weekStart + 7 * n), core::Json(),
                  StyleRef::named("cabeceraFecha"));
    sheet.setColumnWidths({{core::columnLetters(kFirstWeekColumn + n), 34}});
  }
  sheet.setColumnWidths({{"A", 210}, {"B", 110}, {"C", 90}, {"D", 90}, {"E", 56}});

  std::int32_t row = kFirstActivityRow;
  for (const ActivityRow& activity : kActivities) {
    sheet.setText(addressAt("A", row), activity.name, StyleRef::named("texto"));
    sheet.setText(addressAt("B", row), activity.owner, StyleRef::named("texto"));
    if (activity.startOffset < 0) {
      sheet.setValue(addressAt("C", row), CellSpec::blank(), StyleRef::named("fecha"));
      sheet.setValue(addressAt("D", row), CellSpec::blank(), StyleRef::named("fecha"));
    } else {
      sheet.setDate(addressAt("C", row), weekStart + activity.startOffset, StyleRef::named("fecha"));
      sheet.setDate(addressAt("D", row), weekStart + activity.endOffset, StyleRef::named("fecha"));
    }
    sheet.setFormula(addressAt("E", row), durationFormula(row), StyleRef::named("entero"));
    for (std::int32_t n = 0; n < kWeeks; ++n) {
      sheet.setValue(cellAddress(row, kFirstWeekColumn + n), CellSpec::blank(),
                     StyleRef::named(spansWeek(activity.startOffset, activity.endOffset, n) ? "gantt" : "texto"));
    }
    ++row;
  }
  // The end is computed once, before the row advances: six activities leave the row at 11, so 11
  // to 13 are styled and the note goes to row 15.
  for (const std::int32_t end = row + kEmptyRows; row < end; ++row) {
    sheet.styleRange(addressAt("A", row) + ":" + addressAt("B", row), StyleRef::named("texto"));
    sheet.styleRange(addressAt("C", row) + ":" + addressAt("D", row), StyleRef::named("fecha"));
    sheet.setFormula(addressAt("E", row), durationFormula(row), StyleRef::named("entero"));
    sheet.styleRange(addressAt("F", row) + ":" + addressAt(lastWeekColumn, row), StyleRef::named("texto"));
  }
  sheet.addNote(addressAt("A", row + 1),
                "Sombrea con «Color de relleno» las semanas de cada actividad; las fechas de la fila 4 son los "
                "lunes de cada semana.");
  sheet.setFreeze(4, 1);
}

}  // namespace brivane::templates
