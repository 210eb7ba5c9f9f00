// The weekly timetable: one row per hour from 07:00 to 20:00, one column per day from Monday to Sunday,
// every slot a centred bordered box, a few sample entries and the week's Monday in the subtitle.
#include <string>
#include <vector>

#include "templates/template_addresses.h"
#include "templates/template_builder_helpers.h"
#include "templates/template_builders.h"
#include "templates/template_dates.h"

namespace brivane::templates {
namespace {

constexpr std::int32_t kFirstHour = 7;
constexpr std::int32_t kLastHour = 20;
constexpr std::int32_t kFirstHourRow = 4;

}  // namespace

void placeEvent(TemplateSheet& sheet, std::int32_t day, std::int32_t hour, const char* text) {
  sheet.setText(cellAddress(hour - kFirstHour + kFirstHourRow, day + 2), text, StyleRef::named("centro"));
}

void buildHorarioSemanal(TemplateBook& book) {
  const double weekStart = weekStartSerial(book.date);

  TemplateSheet& sheet = book.addSheet("Horario");
  sheet.addTitle("Horario semanal", "H", TitleRow{1, 32});
  sheet.addSubtitle("[Nombre] · semana del " + formatDateText(weekStart), "H", TitleRow{2, 0});
  std::vector<CellSpec> headers = {CellSpec::ofText("Hora")};
  for (const std::string_view name : weekdayNames) headers.push_back(CellSpec::ofText(std::string(name)));
  sheet.setRow(3, headers, RowOptions{"A", StyleRef::named("cabecera"), 24});
  sheet.setColumnWidths({{"A", 70}});
  for (std::int32_t column = 2; column <= 8; ++column) sheet.setColumnWidths({{core::columnLetters(column), 110}});

  for (std::int32_t hour = kFirstHour; hour <= kLastHour; ++hour) {
    const std::int32_t row = hour - kFirstHour + kFirstHourRow;
    // The hour as a fraction of a day, shown hh:mm.
    sheet.setCell(addressAt("A", row), "n", core::Json(hour / 24.0), core::Json(), StyleRef::named("hora"));
    sheet.setRowHeight(row, 26);
    for (std::int32_t column = 2; column <= 8; ++column) {
      sheet.setValue(cellAddress(row, column), CellSpec::blank(), StyleRef::named("centro"));
    }
  }

  placeEvent(sheet, 0, 9, "Reunión de equipo");
  placeEvent(sheet, 1, 16, "Gimnasio");
  placeEvent(sheet, 2, 10, "Clase de inglés");
  placeEvent(sheet, 3, 12, "Almuerzo con [nombre]");
  placeEvent(sheet, 4, 18, "Cine");
  placeEvent(sheet, 5, 11, "Compra semanal");
  sheet.setFreeze(3, 1);
}

}  // namespace brivane::templates
