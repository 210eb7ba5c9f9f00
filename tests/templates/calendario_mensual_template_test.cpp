// The monthly calendar. Weekdays and month lengths of the build days come from python3's datetime
// (build_days.h).
#include <gtest/gtest.h>

#include "build_days.h"
#include "built_template_fixture.h"
#include "templates/template_addresses.h"
#include "templates/template_builders.h"

namespace brivane::templates {
namespace {

using core::Json;
using testing::BuiltTemplate;

// Checks the monthly calendar, first in detail for March 2025 and then for the months of all the
// build days. The fixture tests pin literal addresses for the title, the day boxes and the notes.
// The last test derives the same positions from the number of week rows, walks the grid box by box
// and compares what it gathers with the expected first, last and current day boxes. Everything
// here reads the stored book; no recalculated value is needed.
class CalendarioMensual : public ::testing::Test {
 protected:
  BuiltTemplate built{&buildCalendarioMensual, "calendario-mensual", TemplateDate{2025, 3, 15}};
};

TEST_F(CalendarioMensual, MarchOf2025) {
  TemplateSheet& sheet = built.sheet();
  EXPECT_EQ(sheet.name, "Calendario");
  EXPECT_EQ(built.cell("A1").value.stringValue(), "Calendario — marzo de 2025");
  const char* weekdays[] = {"Lunes", "Martes", "Miércoles", "Jueves", "Viernes", "Sábado", "Domingo"};
  for (int k = 0; k < 7; ++k) {
    // Row and column both count from 1, so k = 0 gives A2 and k = 6 gives G2.
    const std::string address = cellAddress(2, k + 1);
    EXPECT_EQ(built.cell(address.c_str()).value.stringValue(), weekdays[k]);
    EXPECT_EQ(built.cell(address.c_str()).style, built.preset("cabecera"));
  }
  EXPECT_EQ(sheet.colWidths.dump(-1), R"({"A":100,"B":100,"C":100,"D":100,"E":100,"F":100,"G":100})");
  // March 2025 needs six week rows, so the tall rows run from 3 to 8.
  EXPECT_EQ(sheet.toJson()["rowHeights"].dump(-1), R"({"1":36,"2":24,"3":58,"4":58,"5":58,"6":58,"7":58,"8":58})");
  EXPECT_EQ(sheet.merges, (std::vector<std::string>{"A1:G1", "A11:G13"}));
  // Adding the two counts checks in one line that neither rows nor columns are frozen.
  EXPECT_EQ(sheet.freezeRows + sheet.freezeCols, 0);
  EXPECT_EQ(sheet.conditionalFormats.size(), 0u);
  EXPECT_EQ(sheet.dataValidations.size(), 0u);

  // 1 March 2025 is a Saturday.
  for (const char* outside : {"A3", "B3", "C3", "D3", "E3", "B8", "G8"}) {
    EXPECT_EQ(built.cell(outside).style, built.preset("diaFuera")) << outside;
    EXPECT_EQ(built.cell(outside).value.kind(), Json::Kind::Null) << outside;
  }
  const struct {
    const char* address;
    double day;
    const char* style;
  } boxes[] = {{"F3", 1, "dia"}, {"G3", 2, "dia"}, {"F5", 15, "diaHoy"}, {"G5", 16, "dia"}, {"A8", 31, "dia"}};
  for (const auto& box : boxes) {
    const TemplateCell& cell = built.cell(box.address);
    EXPECT_EQ(cell.type, "n") << box.address;  // day numbers, not dates
    EXPECT_EQ(cell.value.asNumber(0), box.day) << box.address;
    EXPECT_EQ(cell.style, built.preset(box.style)) << box.address;
  }
}

TEST_F(CalendarioMensual, NotesBox) {
  TemplateSheet& sheet = built.sheet();
  EXPECT_EQ(built.cell("A10").value.stringValue(), "Notas");
  EXPECT_EQ(built.cell("A10").style, built.preset("etiqueta"));
  EXPECT_EQ(sheet.findCell("A9"), nullptr);
  // Cells covered by the merge A11:G13 still carry a style of their own.
  for (const char* inside : {"B11", "G11", "A13", "G13"}) {
    EXPECT_EQ(built.cell(inside).style, built.preset("texto")) << inside;
  }
  // The top left cell of the box writes from the top left and wraps.
  const Json light{{"style", "thin"}, {"color", "#D9D9D9"}};
  const Json boxStyle{{"border", Json{{"top", light}, {"bottom", light}, {"left", light}, {"right", light}}},
                      {"align", Json{{"h", "left"}, {"v", "top"}, {"wrap", true}}}};
  // The count is taken before addStyle is called. If the index matches and the table has not
  // grown, the style was already there and belongs to A11; a style that differs in any detail
  // would be added and change the count.
  const std::size_t styles = sheet.styles.size();
  EXPECT_EQ(built.cell("A11").style, sheet.addStyle(boxStyle));
  EXPECT_EQ(sheet.styles.size(), styles);
  EXPECT_EQ(built.cell("A15").value.stringValue(),
            "Escribe tus citas bajo el número de cada día (Alt+Intro para varias líneas).");
  EXPECT_EQ(built.cell("A15").style, built.preset("nota"));
}

// The grid has as many week rows as the month needs; day boxes count from the weekday of the 1st, only
// the build day is highlighted, and the notes follow the last week row.
TEST(CalendarioMensualBuildDays, GridOfTheBuildMonth) {
  for (const testing::BuildDay& day : testing::kBuildDays) {
    BuiltTemplate built{&buildCalendarioMensual, "calendario-mensual", day.date};
    TemplateSheet& sheet = built.sheet();
    EXPECT_EQ(built.cell("A1").value.stringValue(), std::string("Calendario — ") + day.monthLabel) << day;

    const std::int32_t dia = built.preset("dia");
    const std::int32_t hoy = built.preset("diaHoy");
    const std::int32_t fuera = built.preset("diaFuera");
    std::vector<double> numbers;
    std::string firstBox;
    std::string lastBox;
    std::string todayBox;
    int outside = 0;
    // Week rows start at row 3, below the title and the weekday names: four weeks end at row 6,
    // six at row 8.
    const int lastRow = 2 + day.weekRows;
    for (int row = 3; row <= lastRow; ++row) {
      EXPECT_EQ(sheet.rowHeights.at(row), 58) << day << " row " << row;
      for (int column = 1; column <= 7; ++column) {
        const std::string address = cellAddress(row, column);
        const TemplateCell& box = built.cell(address.c_str());
        // Boxes outside the month are only counted. They must not reach the numbers, or the check
        // for 1, 2, 3 and so on would break.
        if (box.style == fuera) {
          ++outside;
          continue;
        }
        ASSERT_TRUE(box.style == dia || box.style == hoy) << day << ' ' << address;
        numbers.push_back(box.value.asNumber(0));
        // The walk goes row by row from Monday to Sunday, so the first day box met is day 1 and
        // the last one stored is the end of the month.
        if (firstBox.empty()) firstBox = address;
        lastBox = address;
        if (box.style == hoy) {
          // Checked before the assignment, so a second highlighted box is reported with its
          // address instead of silently replacing the first.
          EXPECT_TRUE(todayBox.empty()) << day << " second today box " << address;
          todayBox = address;
        }
      }
    }
    // For March 2025 this is 7 * 6 - 31 = 11. February 2021 starts on a Monday and fills its four
    // weeks exactly, so it leaves 0.
    EXPECT_EQ(outside, 7 * day.weekRows - day.daysInMonth) << day;
    ASSERT_EQ(numbers.size(), static_cast<std::size_t>(day.daysInMonth)) << day;
    // With the count already asserted, this shows that the days run from 1 upwards without a gap
    // or a repeat.
    for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], static_cast<double>(i + 1)) << day;
    EXPECT_EQ(firstBox, day.firstDayBox) << day;
    EXPECT_EQ(lastBox, day.lastDayBox) << day;
    EXPECT_EQ(todayBox, day.todayBox) << day;
    EXPECT_EQ(built.cell(day.todayBox).value.asNumber(0), day.date.day) << day;

    // Nothing of the grid below the last week row.
    EXPECT_FALSE(sheet.rowHeights.contains(lastRow + 1)) << day;
    EXPECT_EQ(sheet.findCell(addressAt("A", lastRow + 1)), nullptr) << day;
    // The notes hang from the last week row: one blank row, the heading at +2, the box from +3 to
    // +5 and the hint at +7. For March 2025 these are rows 10, 11 to 13 and 15.
    EXPECT_EQ(built.cell(addressAt("A", lastRow + 2).c_str()).value.stringValue(), "Notas") << day;
    EXPECT_EQ(sheet.merges,
              (std::vector<std::string>{"A1:G1", addressAt("A", lastRow + 3) + ":" + addressAt("G", lastRow + 5)}))
        << day;
    EXPECT_EQ(built.cell(addressAt("A", lastRow + 7).c_str()).style, built.preset("nota")) << day;
  }
}

}  // namespace
}  // namespace brivane::templates
