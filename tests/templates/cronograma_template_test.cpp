// The project schedule. Serials and weekdays of the build days come from python3's datetime (build_days.h).
#include <gtest/gtest.h>

#include <set>

#include "build_days.h"
#include "built_template_fixture.h"
#include "templates/template_builder_helpers.h"
#include "templates/template_builders.h"

namespace brivane::templates {
namespace {

using core::Json;
using testing::BuiltTemplate;

// The index is the week number counted from zero: F is week 0 under the heading S1, and Q is week
// 11 under S12. The tests append a row number to these letters to form addresses.
const char* const kWeekColumns[] = {"F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q"};

// The cells shaded for the sample activities, whatever the build day.
const std::set<std::string> kShaded = {"F5", "G5", "G6", "H6", "I6", "I7", "J7",
                                       "K7", "L7", "M7", "M8", "N8", "O8", "P9"};

// The build day, 15 March 2025, is a Saturday with serial 45731, so the schedule has to step back
// five days to Monday 45726. A build day that was already a Monday would not show that step.
class Cronograma : public ::testing::Test {
 protected:
  BuiltTemplate built{&buildCronograma, "cronograma", TemplateDate{2025, 3, 15}};
};

TEST_F(Cronograma, Layout) {
  TemplateSheet& sheet = built.sheet();
  EXPECT_EQ(sheet.name, "Cronograma");
  EXPECT_EQ(built.cell("A1").value.stringValue(), "Cronograma de proyecto");
  EXPECT_EQ(built.cell("A2").value.stringValue(), "Proyecto: [Nombre] · semana de inicio: 10/03/2025");
  // Both merged titles run to column Q, the last week column, so a change in the number of weeks
  // also changes these ranges, the widths below and kWeekColumns.
  EXPECT_EQ(sheet.merges, (std::vector<std::string>{"A1:Q1", "A2:Q2"}));
  // The week columns are sized first.
  EXPECT_EQ(sheet.colWidths.dump(-1),
            R"({"F":34,"G":34,"H":34,"I":34,"J":34,"K":34,"L":34,"M":34,"N":34,"O":34,"P":34,"Q":34,)"
            R"("A":210,"B":110,"C":90,"D":90,"E":56})");
  EXPECT_EQ(sheet.toJson()["rowHeights"].dump(-1), R"({"1":32,"3":22,"4":20})");
  // The four frozen rows take in both heading rows, labels in row 3 and Mondays in row 4; the
  // frozen column keeps the activity names in view.
  EXPECT_EQ(sheet.freezeRows, 4);
  EXPECT_EQ(sheet.freezeCols, 1);
  EXPECT_EQ(sheet.conditionalFormats.size(), 0u);
  EXPECT_EQ(sheet.dataValidations.size(), 0u);

  const char* headers[] = {"Actividad", "Responsable", "Inicio", "Fin", "Días"};
  for (int i = 0; i < 5; ++i) {
    const std::string column(1, static_cast<char>('A' + i));
    EXPECT_EQ(built.cell((column + "3").c_str()).value.stringValue(), headers[i]);
    // Row 4 has dates only over the weeks. Under the five text headings it holds styled cells
    // without a value, which keeps the heading band unbroken.
    EXPECT_EQ(built.cell((column + "4").c_str()).value.kind(), Json::Kind::Null);
    EXPECT_EQ(built.cell((column + "4").c_str()).style, built.preset("cabecera"));
  }
  for (int n = 0; n < 12; ++n) {
    const std::string column = kWeekColumns[n];
    EXPECT_EQ(built.cell((column + "3").c_str()).value.stringValue(), "S" + std::to_string(n + 1));
    EXPECT_EQ(built.cell((column + "3").c_str()).style, built.preset("cabecera"));
    const TemplateCell& monday = built.cell((column + "4").c_str());
    EXPECT_EQ(monday.type, "d") << column;
    // Mondays are seven serials apart: F4 is 45726, G4 is 45733 and Q4 is 45726 + 77 = 45803.
    EXPECT_EQ(monday.value.asNumber(0), 45726 + 7 * n) << column;
    EXPECT_EQ(monday.style, built.preset("cabeceraFecha")) << column;
  }
}

TEST_F(Cronograma, Activities) {
  // Start and end are date serials, both inclusive. Counted from Monday 45726 the spans are days 0
  // to 11, 7 to 25, 21 to 55, 49 to 69 and 70 to 76; kShaded and the expected durations both
  // follow from these offsets.
  const struct {
    const char* name;
    const char* owner;
    double start;
    double end;
  } activities[] = {
      {"Planificación y requisitos", "Lucía", 45726, 45737},
      {"Diseño", "Martín", 45733, 45751},
      {"Desarrollo", "Elena", 45747, 45781},
      {"Pruebas", "Equipo", 45775, 45795},
      {"Despliegue y cierre", "Elena", 45796, 45802},
  };
  for (int k = 0; k < 5; ++k) {
    const std::string r = std::to_string(5 + k);
    EXPECT_EQ(built.cell(("A" + r).c_str()).value.stringValue(), activities[k].name);
    EXPECT_EQ(built.cell(("B" + r).c_str()).value.stringValue(), activities[k].owner);
    EXPECT_EQ(built.cell(("C" + r).c_str()).type, "d");
    EXPECT_EQ(built.cell(("C" + r).c_str()).value.asNumber(0), activities[k].start) << r;
    EXPECT_EQ(built.cell(("D" + r).c_str()).value.asNumber(0), activities[k].end) << r;
    EXPECT_EQ(built.cell(("D" + r).c_str()).style, built.preset("fecha"));
  }
  // The placeholder activity: an empty owner text and blank dated cells.
  EXPECT_EQ(built.cell("A10").value.stringValue(), "[Actividad]");
  // Type "s" with an empty string is a stored text, unlike the null value of the dated cells next
  // to it, so the two kinds of emptiness are checked separately.
  EXPECT_EQ(built.cell("B10").type, "s");
  EXPECT_EQ(built.cell("B10").value.stringValue(), "");
  for (const char* address : {"C10", "D10"}) {
    EXPECT_EQ(built.cell(address).value.kind(), Json::Kind::Null) << address;
    EXPECT_EQ(built.cell(address).style, built.preset("fecha")) << address;
  }
  // The duration formula runs down to row 13, beyond the five samples, so a row gets its length as
  // soon as dates are typed in.
  for (int r = 5; r <= 13; ++r) {
    const std::string address = "E" + std::to_string(r);
    EXPECT_EQ(built.cell(address.c_str()).formula.stringValue(), durationFormula(r)) << address;
    EXPECT_EQ(built.cell(address.c_str()).style, built.preset("entero")) << address;
  }
  // The loop compares cells with the same helper that may have produced them, so it would miss a
  // change in the helper itself. These literals pin the text, including the + 1 that counts both
  // the first and the last day.
  EXPECT_EQ(durationFormula(5), R"(=SI(D5="";"";D5-C5+1))");
  EXPECT_EQ(durationFormula(12), R"(=SI(D12="";"";D12-C12+1))");

  // The empty rows below are styled, and the note follows one row lower.
  EXPECT_EQ(built.cell("B11").style, built.preset("texto"));
  EXPECT_EQ(built.cell("C13").style, built.preset("fecha"));
  EXPECT_EQ(built.cell("Q13").style, built.preset("texto"));
  // Row 13 closes the grid and row 14 stays without a cell as a gap before the note.
  EXPECT_EQ(built.sheet().findCell("A14"), nullptr);
  EXPECT_EQ(built.cell("A15").value.stringValue(),
            "Sombrea con «Color de relleno» las semanas de cada actividad; las fechas de la fila 4 son los lunes de "
            "cada semana.");
  EXPECT_EQ(built.cell("A15").style, built.preset("nota"));
}

TEST_F(Cronograma, RecalculatedDurations) {
  // Each length is end − start + 1: the first activity gives 45737 − 45726 + 1 = 12, and the third
  // 45781 − 45747 + 1 = 35.
  const double days[] = {12, 19, 35, 21, 7};
  for (int k = 0; k < 5; ++k) EXPECT_DOUBLE_EQ(built.number(("E" + std::to_string(5 + k)).c_str()), days[k]) << k;
  // With no end date the formula returns empty text; without that branch a blank row would show 0
  // − 0 + 1 = 1.
  for (const char* empty : {"E10", "E11", "E13"}) EXPECT_EQ(built.text(empty), "") << empty;
}

// A week is shaded when the activity has at least one of its seven days.
TEST(CronogramaShading, WeeksAnActivityOverlaps) {
  // Start and end are day offsets from the first Monday, and week w covers days 7w to 7w + 6. Week
  // 1 is days 7 to 13, so a start on 13 still touches it and a start on 14 does not. In the last
  // case, -1 to 30 would overlap week 2 by plain arithmetic, yet the negative start makes the
  // answer false.
  const struct {
    std::int32_t start;
    std::int32_t end;
    std::int32_t week;
    bool shaded;
  } cases[] = {
      {0, 0, 0, true},   {0, 6, 1, false},   {6, 6, 0, true},   {7, 7, 0, false},   {0, 7, 1, true},     // week edges
      {13, 20, 1, true}, {14, 20, 1, false}, {0, 76, 10, true}, {-1, -1, 0, false}, {-1, 30, 2, false},  // no dates
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spansWeek(c.start, c.end, c.week), c.shaded) << c.start << ".." << c.end << " week " << c.week;
  }
}

// The grid, the sample dates and the subtitle follow the Monday of the build week; the shading and the
// durations do not.
TEST(CronogramaBuildDays, EverythingStartsOnTheMondayOfTheWeek) {
  // Collects the addresses that may differ between build days: the subtitle, the twelve Mondays
  // and the start and end of the five samples. They are left out of the dump comparison below, so
  // a new date cell in the template must be added here.
  std::vector<std::string> dated = {"A2"};
  for (const char* column : kWeekColumns) dated.push_back(std::string(column) + "4");
  for (int r = 5; r <= 9; ++r) dated.insert(dated.end(), {"C" + std::to_string(r), "D" + std::to_string(r)});
  BuiltTemplate reference{&buildCronograma, "cronograma", TemplateDate{2025, 3, 15}};
  for (const testing::BuildDay& day : testing::kBuildDays) {
    BuiltTemplate built{&buildCronograma, "cronograma", day.date};
    EXPECT_EQ(built.cell("A2").value.stringValue(),
              std::string("Proyecto: [Nombre] · semana de inicio: ") + day.weekStartText)
        << day;
    EXPECT_EQ(built.cell("F4").value.asNumber(0), day.weekStart) << day;
    // The last Monday is 11 × 7 = 77 days after the first, and the last activity ends on day 76,
    // the Sunday before it. That is why column Q has no shaded cell.
    EXPECT_EQ(built.cell("Q4").value.asNumber(0), day.weekStart + 77) << day;
    EXPECT_EQ(built.cell("C5").value.asNumber(0), day.weekStart) << day;
    EXPECT_EQ(built.cell("D9").value.asNumber(0), day.weekStart + 76) << day;
    EXPECT_DOUBLE_EQ(built.number("E5"), 12) << day;

    // The style id is looked up in the template just built, since that is the one whose cells are
    // compared with it.
    const std::int32_t gantt = built.preset("gantt");
    for (int r = 5; r <= 13; ++r) {
      for (const char* column : kWeekColumns) {
        const std::string address = column + std::to_string(r);
        // Comparing two booleans checks both directions over the 9 × 12 grid: a listed cell that
        // lost its shading fails, and so does an unlisted cell that gained it.
        EXPECT_EQ(built.cell(address.c_str()).style == gantt, kShaded.contains(address)) << day << ' ' << address;
      }
    }
    // Once the dated cells are left out, the dump must equal the reference exactly, which catches
    // a build-day dependence in cells not checked one by one above.
    EXPECT_EQ(testing::dumpWithout(built.sheet(), dated), testing::dumpWithout(reference.sheet(), dated)) << day;
  }
}

}  // namespace
}  // namespace brivane::templates
