// The monthly calendar: a Monday-first grid of day boxes for the build month (four to six week rows),
// the build day highlighted, greyed boxes outside the month and a framed notes box below.
#include <string>
#include <vector>

#include "templates/style_presets.h"
#include "templates/template_addresses.h"
#include "templates/template_builder_helpers.h"
#include "templates/template_builders.h"
#include "templates/template_dates.h"

namespace brivane::templates {
namespace {

constexpr std::int32_t kFirstWeekRow = 3;
constexpr std::int32_t kMaxWeeks = 6;

}  // namespace

void buildCalendarioMensual(TemplateBook& book) {
  const MonthInfo month = monthInfo(book.date);
  const double today = dateSerial(book.date);

  TemplateSheet& sheet = book.addSheet("Calendario");
  sheet.addTitle("Calendario — " + std::string(month.monthName) + " de " + std::to_string(month.year), "G",
                 TitleRow{1, 36});
  std::vector<CellSpec> names;
  for (const std::string_view name : weekdayNames) names.push_back(CellSpec::ofText(std::string(name)));
  sheet.setRow(2, names, RowOptions{"A", StyleRef::named("cabecera"), 24});
  for (std::int32_t column = 1; column <= 7; ++column) sheet.setColumnWidths({{core::columnLetters(column), 100}});

  // A week row is written only while days are left, so the grid has as many rows as the month needs.
  std::int32_t day = 1;
  std::int32_t weeks = 0;
  for (; weeks < kMaxWeeks && day <= month.daysInMonth; ++weeks) {
    const std::int32_t row = kFirstWeekRow + weeks;
    sheet.setRowHeight(row, 58);
    for (std::int32_t k = 0; k < 7; ++k) {
      const std::string address = cellAddress(row, k + 1);
      if ((weeks > 0 || k >= month.firstWeekday) && day <= month.daysInMonth) {
        const double serial = dateSerial(TemplateDate{month.year, month.month, day});
        sheet.setNumber(address, day, StyleRef::named(serial == today ? "diaHoy" : "dia"));
        ++day;
      } else {
        sheet.setValue(address, CellSpec::blank(), StyleRef::named("diaFuera"));
      }
    }
  }

  const std::int32_t notesRow = kFirstWeekRow + weeks + 1;
  sheet.setText(addressAt("A", notesRow), "Notas", StyleRef::named("etiqueta"));
  sheet.mergeRange(addressAt("A", notesRow + 1) + ":" + addressAt("G", notesRow + 3), StyleRef::named("texto"));
  // The box keeps the data cells' light border but writes from its top left corner, wrapping.
  sheet.setStyle(addressAt("A", notesRow + 1),
                 StyleRef::json(core::Json{{"border", stylePreset("texto")["border"]},
                                           {"align", core::Json{{"h", "left"}, {"v", "top"}, {"wrap", true}}}}));
  sheet.addNote(addressAt("A", notesRow + 5),
                "Escribe tus citas bajo el número de cada día (Alt+Intro para varias líneas).");
}

}  // namespace brivane::templates
