// The weekly timetable. Week starts of the build days come from python3's datetime (build_days.h).
#include <gtest/gtest.h>

#include "build_days.h"
#include "built_template_fixture.h"
#include "templates/template_addresses.h"
#include "templates/template_builder_helpers.h"
#include "templates/template_builders.h"

namespace brivane::templates {
namespace {

using core::Json;
using testing::BuiltTemplate;

// The timetable is built again for each test. Only its subtitle depends on the date: 15 March 2025
// is a Saturday, so the text names Monday 10 March.
class HorarioSemanal : public ::testing::Test {
 protected:
  BuiltTemplate built{&buildHorarioSemanal, "horario-semanal", TemplateDate{2025, 3, 15}};
};

TEST_F(HorarioSemanal, Layout) {
  TemplateSheet& sheet = built.sheet();
  EXPECT_EQ(sheet.name, "Horario");
  EXPECT_EQ(built.cell("A1").value.stringValue(), "Horario semanal");
  EXPECT_EQ(built.cell("A2").value.stringValue(), "[Nombre] · semana del 10/03/2025");
  EXPECT_EQ(sheet.merges, (std::vector<std::string>{"A1:H1", "A2:H2"}));
  EXPECT_EQ(sheet.freezeRows, 3);
  EXPECT_EQ(sheet.freezeCols, 1);
  EXPECT_EQ(sheet.colWidths.dump(-1), R"({"A":70,"B":110,"C":110,"D":110,"E":110,"F":110,"G":110,"H":110})");
  // Rows 4 to 17 share one height; they are the fourteen hourly rows from 07:00 to 20:00, so
  // adding an hour means extending this string and the loops below.
  EXPECT_EQ(sheet.toJson()["rowHeights"].dump(-1),
            R"({"1":32,"3":24,"4":26,"5":26,"6":26,"7":26,"8":26,"9":26,"10":26,"11":26,"12":26,"13":26,"14":26,)"
            R"("15":26,"16":26,"17":26})");
  EXPECT_EQ(sheet.conditionalFormats.size(), 0u);
  EXPECT_EQ(sheet.dataValidations.size(), 0u);
  const char* headers[] = {"Hora", "Lunes", "Martes", "Miércoles", "Jueves", "Viernes", "Sábado", "Domingo"};
  for (int column = 1; column <= 8; ++column) {
    // cellAddress takes the row first and counts columns from one, so column 1 is A3 with "Hora"
    // and column 8 is H3 with "Domingo".
    EXPECT_EQ(built.cell(cellAddress(3, column).c_str()).value.stringValue(), headers[column - 1]);
  }
}

TEST_F(HorarioSemanal, HoursAndSlots) {
  for (int row = 4; row <= 17; ++row) {
    const TemplateCell& hour = built.cell(addressAt("A", row).c_str());
    EXPECT_EQ(hour.type, "n") << row;
    // Hours are fractions of a day stored as plain numbers, and the hour is the row plus 3: row 4
    // gives 7 / 24 and row 9 gives 12 / 24 = 0.5, which is noon.
    EXPECT_DOUBLE_EQ(hour.value.asNumber(0), (row + 3) / 24.0) << row;
    EXPECT_EQ(hour.style, built.preset("hora")) << row;
  }
  EXPECT_DOUBLE_EQ(built.number("A4"), 7.0 / 24);
  EXPECT_DOUBLE_EQ(built.number("A9"), 0.5);
  EXPECT_DOUBLE_EQ(built.number("A17"), 20.0 / 24);
  EXPECT_EQ(built.sheet().findCell("A18"), nullptr);

  // An address encodes day and hour: B is Monday and row 6 is 09:00, so B6 is Monday at nine and
  // E9 is Thursday at noon.
  const struct {
    const char* address;
    const char* text;
  } entries[] = {{"B6", "Reunión de equipo"},     {"C13", "Gimnasio"}, {"D7", "Clase de inglés"},
                 {"E9", "Almuerzo con [nombre]"}, {"F15", "Cine"},     {"G8", "Compra semanal"}};
  for (const auto& entry : entries) EXPECT_EQ(built.cell(entry.address).value.stringValue(), entry.text);
  // Every slot is a centred box; only the six entries hold text.
  int filled = 0;
  // Walks all 14 × 7 = 98 slots. The count at the end catches a stray seventh entry, which the
  // list of expected texts alone would miss.
  for (int row = 4; row <= 17; ++row) {
    for (int column = 2; column <= 8; ++column) {
      const TemplateCell& slot = built.cell(cellAddress(row, column).c_str());
      EXPECT_EQ(slot.style, built.preset("centro")) << slot.address;
      if (slot.value.kind() != Json::Kind::Null) ++filled;
    }
  }
  EXPECT_EQ(filled, 6);
}

TEST(HorarioSemanalEvents, DayAndHourPickTheSlot) {
  // Uses a bare sheet and not the finished timetable, so the cells and their style can only come
  // from placeEvent.
  TemplateBook book{TemplateDate{2025, 3, 15}};
  TemplateSheet& sheet = book.addSheet("Horario");
  // Days count from 0 for Monday and hours are clock hours: the column is day + 2 and the row hour
  // − 3. The two calls hit opposite corners of the grid, (0, 7) at B4 and (6, 20) at H17.
  placeEvent(sheet, 0, 7, "first");
  placeEvent(sheet, 6, 20, "last");
  EXPECT_EQ(testing::cellAt(sheet, "B4").value.stringValue(), "first");
  EXPECT_EQ(testing::cellAt(sheet, "H17").value.stringValue(), "last");
  EXPECT_EQ(testing::cellAt(sheet, "H17").style, sheet.styleId("centro"));
}

TEST(HorarioSemanalBuildDays, OnlyTheSubtitleFollowsTheDay) {
  BuiltTemplate reference{&buildHorarioSemanal, "horario-semanal", TemplateDate{2025, 3, 15}};
  for (const testing::BuildDay& day : testing::kBuildDays) {
    BuiltTemplate built{&buildHorarioSemanal, "horario-semanal", day.date};
    EXPECT_EQ(built.cell("A2").value.stringValue(), std::string("[Nombre] · semana del ") + day.weekStartText) << day;
    // A2 is left out because its text has just been checked; everything else in the dump must
    // match the reference, so a date added to another cell would fail here.
    EXPECT_EQ(testing::dumpWithout(built.sheet(), {"A2"}), testing::dumpWithout(reference.sheet(), {"A2"})) << day;
  }
}

}  // namespace
}  // namespace brivane::templates
