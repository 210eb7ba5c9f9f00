// The expense log. Serials and weekdays of the build days come from python3's datetime (build_days.h).
#include <gtest/gtest.h>

#include "build_days.h"
#include "built_template_fixture.h"
#include "templates/template_builders.h"

namespace brivane::templates {
namespace {

using core::Json;
using testing::BuiltTemplate;

class ControlGastos : public ::testing::Test {
 protected:
  BuiltTemplate built{&buildControlGastos, "control-gastos", TemplateDate{2025, 3, 15}};
};

TEST_F(ControlGastos, Layout) {
  TemplateSheet& sheet = built.sheet();
  EXPECT_EQ(sheet.name, "Gastos");
  EXPECT_EQ(built.cell("A1").value.stringValue(), "Control de gastos");
  EXPECT_EQ(built.cell("A2").value.stringValue(), "[Mes] de [Año] · última actualización: 15 de marzo de 2025");
  EXPECT_EQ(sheet.merges, (std::vector<std::string>{"A1:I1", "A2:I2"}));
  // The dump keeps the order in which widths were set, so F stands last here and a change of that
  // order alone would fail the check.
  EXPECT_EQ(sheet.colWidths.dump(-1), R"({"A":95,"B":200,"C":120,"D":120,"E":110,"G":120,"H":110,"I":100,"F":24})");
  EXPECT_EQ(sheet.toJson()["rowHeights"].dump(-1), R"({"1":32,"4":22})");
  EXPECT_EQ(sheet.freezeRows, 4);
  EXPECT_EQ(sheet.freezeCols, 0);
  EXPECT_TRUE(built.book.charts.empty());

  // The style table in the order the cells first asked for each preset.
  const char* presets[] = {"titulo", "subtitulo", "cabecera",    "fecha", "texto",
                           "moneda", "total",     "totalMoneda", "pct",   "totalPct"};
  // The size is asserted before any preset is looked up, so it describes the table as the builder
  // left it. The extra one is the entry at index 0, which none of these presets uses.
  ASSERT_EQ(sheet.styles.size(), std::size(presets) + 1);
  // Style numbers start at 1 for presets: titulo is 1 and totalPct is 10. A builder that styles
  // its cells in another order changes these numbers.
  for (std::size_t i = 0; i < std::size(presets); ++i) EXPECT_EQ(built.preset(presets[i]), i + 1) << presets[i];
}

TEST_F(ControlGastos, ExpenseTable) {
  // Days 6, 5, 3, 2, 1 and 0 before the build day 45731. The gap at 45727 is part of the sample.
  const double serials[] = {45725, 45726, 45728, 45729, 45730, 45731};
  for (int i = 0; i < 6; ++i) {
    const std::string address = "A" + std::to_string(5 + i);
    const TemplateCell& date = built.cell(address.c_str());
    EXPECT_EQ(date.type, "d") << address;
    EXPECT_EQ(date.value.asNumber(0), serials[i]) << address;
    EXPECT_EQ(date.style, built.preset("fecha")) << address;
  }
  // The empty rows keep the date look without a value.
  EXPECT_EQ(built.cell("A11").type, "s");
  EXPECT_EQ(built.cell("A11").value.kind(), Json::Kind::Null);
  EXPECT_EQ(built.cell("A16").style, built.preset("fecha"));
  EXPECT_EQ(built.cell("E16").style, built.preset("moneda"));
  EXPECT_EQ(built.cell("C8").value.stringValue(), "Servicios");
  EXPECT_EQ(built.cell("D8").value.stringValue(), "Domiciliación");

  EXPECT_EQ(built.cell("A17").value.stringValue(), "Total");
  EXPECT_EQ(built.cell("A17").style, built.preset("total"));
  EXPECT_EQ(built.cell("D17").style, built.preset("total"));
  EXPECT_EQ(built.cell("E17").formula.stringValue(), "=SUMA(E5:E16)");
  EXPECT_EQ(built.cell("E17").style, built.preset("totalMoneda"));
}

TEST_F(ControlGastos, SummaryByCategory) {
  const char* categories[] = {"Alimentación", "Transporte", "Servicios", "Salud", "Ocio", "Vivienda", "Otros"};
  for (int i = 0; i < 7; ++i) {
    const std::string r = std::to_string(5 + i);
    EXPECT_EQ(built.cell(("G" + r).c_str()).value.stringValue(), categories[i]);
    // Only the category in G moves with the row. The ranges carry $ signs and span all twelve
    // expense rows, blank ones included, so expenses added there are counted.
    EXPECT_EQ(built.cell(("H" + r).c_str()).formula.stringValue(), "=SUMAR.SI($C$5:$C$16;G" + r + ";$E$5:$E$16)");
    // Shares divide by the log's total in E17, not by the summary's own in H12. An expense whose
    // category is missing from the list would therefore leave I12 below 100 %.
    EXPECT_EQ(built.cell(("I" + r).c_str()).formula.stringValue(), "=SI.ERROR(H" + r + "/$E$17;0)");
  }
  EXPECT_EQ(built.cell("G12").value.stringValue(), "Total");
  EXPECT_EQ(built.cell("H12").formula.stringValue(), "=SUMA(H5:H11)");
  EXPECT_EQ(built.cell("I12").formula.stringValue(), "=SUMA(I5:I11)");
  EXPECT_EQ(built.cell("I12").style, built.preset("totalPct"));
  EXPECT_EQ(built.sheet().findCell("G13"), nullptr);
}

TEST_F(ControlGastos, ListsAndDataBar) {
  const Json& lists = built.sheet().dataValidations;
  // Both entries are read by position below, so a wrong count has to stop the test here.
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists.at(0).dump(-1),
            R"({"ranges":["C5:C16"],"rule":{"type":"list","list":["Alimentación","Transporte","Servicios","Salud",)"
            R"("Ocio","Vivienda","Otros"],"ignoreBlank":true,"showDropdown":true,"showInput":true,)"
            R"("inputTitle":"Categoría","inputMessage":"Elige la categoría del gasto.","showError":true,)"
            R"("errorStyle":"stop","errorTitle":"Valor no válido","errorMessage":"Selecciona un valor de la lista: )"
            R"(Alimentación, Transporte, Servicios, Salud, Ocio, Vivienda, Otros."}})");
  EXPECT_EQ(lists.at(1).dump(-1),
            R"({"ranges":["D5:D16"],"rule":{"type":"list","list":["Tarjeta","Efectivo","Transferencia",)"
            R"("Domiciliación"],"ignoreBlank":true,"showDropdown":true,"showInput":false,"inputTitle":"",)"
            R"("inputMessage":"","showError":true,"errorStyle":"stop","errorTitle":"Valor no válido",)"
            R"("errorMessage":"Selecciona un valor de la lista: Tarjeta, Efectivo, Transferencia, Domiciliación."}})");
  const Json& rules = built.sheet().conditionalFormats;
  ASSERT_EQ(rules.size(), 1u);
  // The bars cover the seven categories and stop at H11, which leaves the total in H12 out of
  // their scale.
  EXPECT_EQ(rules.at(0).dump(-1), R"({"id":"cf1","priority":1,"type":"dataBar","ranges":["H5:H11"],)"
                                  R"("bar":{"color":"#63BE7B","gradient":true}})");
}

TEST_F(ControlGastos, RecalculatedValues) {
  EXPECT_NEAR(built.number("E17"), 273.4, 1e-9);
  // Alimentación .. Otros: Ocio gathers the cinema and the restaurant; nothing was spent on housing.
  const double totals[] = {86.4, 50, 64.2, 12.3, 60.5, 0, 0};
  for (int i = 0; i < 7; ++i) {
    const std::string r = std::to_string(5 + i);
    EXPECT_NEAR(built.number(("H" + r).c_str()), totals[i], 1e-9) << r;
    // Alimentación gives 86.4 / 273.4, about 0.316. The two categories without expenses give a
    // plain 0.
    EXPECT_NEAR(built.number(("I" + r).c_str()), totals[i] / 273.4, 1e-12) << r;
  }
  EXPECT_NEAR(built.number("H12"), 273.4, 1e-9);
  // The shares sum to 1 only because each sample expense falls in a listed category.
  EXPECT_NEAR(built.number("I12"), 1, 1e-12);
}

// Only the subtitle's date and the six sample dates follow the build day; the totals stay.
TEST(ControlGastosBuildDays, OnlyTheDatesFollowTheDay) {
  // These cells are removed from both dumps. A11 to A16 are not among them, since blank rows hold
  // no date and must stay the same.
  const std::vector<std::string> dated = {"A2", "A5", "A6", "A7", "A8", "A9", "A10"};
  BuiltTemplate reference{&buildControlGastos, "control-gastos", TemplateDate{2025, 3, 15}};
  for (const testing::BuildDay& day : testing::kBuildDays) {
    BuiltTemplate built{&buildControlGastos, "control-gastos", day.date};
    EXPECT_EQ(built.cell("A2").value.stringValue(),
              std::string("[Mes] de [Año] · última actualización: ") + day.longLabel)
        << day;
    // Distances from the build day, oldest first. Built on 1 January 2026, serial 46023, A5 is
    // 46017, which is 26 December 2025, so the sample may cross into the previous month and year.
    const double daysBefore[] = {6, 5, 3, 2, 1, 0};
    for (int i = 0; i < 6; ++i) {
      const std::string address = "A" + std::to_string(5 + i);
      EXPECT_EQ(built.cell(address.c_str()).type, "d") << day << ' ' << address;
      // The type above comes from the stored book, whereas this date is read from the recalculated
      // workbook, so both copies are checked.
      EXPECT_EQ(built.number(address.c_str()), day.serial - daysBefore[i]) << day << ' ' << address;
    }
    EXPECT_EQ(testing::dumpWithout(built.sheet(), dated), testing::dumpWithout(reference.sheet(), dated)) << day;
    EXPECT_NEAR(built.number("E17"), 273.4, 1e-9) << day;
    // H9 is the row for Ocio. Its sum selects by category and not by date, so it is the same for
    // all build days.
    EXPECT_NEAR(built.number("H9"), 60.5, 1e-9) << day;
  }
}

}  // namespace
}  // namespace brivane::templates
