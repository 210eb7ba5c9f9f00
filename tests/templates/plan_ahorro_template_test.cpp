// The savings plan. Expected shares and months are worked from the sample goals by hand: 1250 / 3000,
// 1750 / 150 = 11.67 -> 12, 800 / 100 = 8, 600 / 75 = 8, 1950 / 5100.
#include <gtest/gtest.h>

#include "build_days.h"
#include "built_template_fixture.h"
#include "templates/template_builders.h"

namespace brivane::templates {
namespace {

using core::Json;
using testing::BuiltTemplate;

// Checks the savings sheet's layout, its formulas and their results, then rebuilds it on several
// days to prove what depends on the date. Goals take rows 5 to 11: D is what is still missing, E
// the share saved, F the contribution and G the months to go. Row 12 adds up the amounts but works
// out its share afresh from the totals.
class PlanAhorro : public ::testing::Test {
 protected:
  BuiltTemplate built{&buildPlanAhorro, "plan-ahorro", TemplateDate{2025, 3, 15}};
};

TEST_F(PlanAhorro, Layout) {
  TemplateSheet& sheet = built.sheet();
  EXPECT_EQ(sheet.name, "Ahorro");
  EXPECT_EQ(built.cell("A1").value.stringValue(), "Plan de ahorro");
  EXPECT_EQ(built.cell("A2").value.stringValue(), "Seguimiento de metas · 15 de marzo de 2025");
  EXPECT_EQ(sheet.merges, (std::vector<std::string>{"A1:G1", "A2:G2"}));
  EXPECT_EQ(sheet.colWidths.dump(-1), R"({"A":200,"B":110,"C":110,"D":110,"E":100,"F":120,"G":120})");
  EXPECT_EQ(sheet.toJson()["rowHeights"].dump(-1), R"({"1":32,"4":22})");
  EXPECT_EQ(sheet.freezeRows + sheet.freezeCols, 0);
  EXPECT_EQ(sheet.dataValidations.size(), 0u);
  EXPECT_TRUE(built.book.charts.empty());
  EXPECT_EQ(built.cell("A14").value.stringValue(),
            "Meses restantes = faltante ÷ aporte mensual (redondeado hacia arriba).");
  EXPECT_EQ(built.cell("A14").style, built.preset("nota"));

  const char* presets[] = {"titulo", "subtitulo", "cabecera",    "texto",    "moneda", "pct",
                           "centro", "total",     "totalMoneda", "totalPct", "nota"};
  // The extra entry is the default style at index 0. Presets take the following indexes in the
  // order the builder first uses them, so writing cells in another order can change the numbers
  // below.
  ASSERT_EQ(sheet.styles.size(), std::size(presets) + 1);
  for (std::size_t i = 0; i < std::size(presets); ++i) EXPECT_EQ(built.preset(presets[i]), i + 1) << presets[i];

  const Json& rules = sheet.conditionalFormats;
  ASSERT_EQ(rules.size(), 1u);
  // The bars stop at E11, which leaves the overall share in E12 without one.
  EXPECT_EQ(rules.at(0).dump(-1), R"({"id":"cf1","priority":1,"type":"dataBar","ranges":["E5:E11"],)"
                                  R"("bar":{"color":"#63BE7B","gradient":true}})");
}

TEST_F(PlanAhorro, Formulas) {
  EXPECT_EQ(built.cell("D5").formula.stringValue(), R"(=SI(B5="";"";B5-C5))");
  EXPECT_EQ(built.cell("E11").formula.stringValue(), "=SI.ERROR(C11/B11;0)");
  // The tests for a blank goal and for a contribution of zero or less come before the division, so
  // D9/F9 is reached only with a positive F.
  EXPECT_EQ(built.cell("G9").formula.stringValue(), R"(=SI(O(B9="";F9<=0);"—";REDONDEAR.MAS(D9/F9;0)))");
  EXPECT_EQ(built.cell("G9").style, built.preset("centro"));
  EXPECT_EQ(built.cell("B10").value.kind(), Json::Kind::Null);
  EXPECT_EQ(built.cell("B10").style, built.preset("moneda"));
  EXPECT_EQ(built.cell("A12").value.stringValue(), "Total");
  // E and G are left out of the loop: E12 is a ratio, and G12 has the total style but no formula.
  for (const char* column : {"B", "C", "D", "F"}) {
    const std::string address = std::string(column) + "12";
    EXPECT_EQ(built.cell(address.c_str()).formula.stringValue(),
              "=SUMA(" + std::string(column) + "5:" + column + "11)");
    EXPECT_EQ(built.cell(address.c_str()).style, built.preset("totalMoneda"));
  }
  // The share of the totals, not a sum of shares.
  EXPECT_EQ(built.cell("E12").formula.stringValue(), "=SI.ERROR(C12/B12;0)");
  EXPECT_EQ(built.cell("E12").style, built.preset("totalPct"));
  EXPECT_EQ(built.cell("G12").style, built.preset("total"));
  EXPECT_EQ(built.cell("G12").formula.kind(), Json::Kind::Null);
}

TEST_F(PlanAhorro, RecalculatedValues) {
  EXPECT_DOUBLE_EQ(built.number("D5"), 1750);
  EXPECT_NEAR(built.number("E5"), 0.4166666666666667, 1e-12);
  EXPECT_DOUBLE_EQ(built.number("G5"), 12);
  EXPECT_DOUBLE_EQ(built.number("G6"), 8);
  EXPECT_DOUBLE_EQ(built.number("G7"), 8);
  // A goal without a contribution, and the empty rows.
  EXPECT_DOUBLE_EQ(built.number("D8"), 0);
  // The division fails when B8 is zero or blank, and SI.ERROR turns that into 0. D8 shows 0 and
  // not "", so B8 is filled in, unlike B in rows 9 to 11.
  EXPECT_DOUBLE_EQ(built.number("E8"), 0);
  EXPECT_EQ(built.text("G8"), "—");
  for (const char* row : {"9", "10", "11"}) {
    EXPECT_EQ(built.text((std::string("D") + row).c_str()), "") << row;
    EXPECT_DOUBLE_EQ(built.number((std::string("E") + row).c_str()), 0) << row;
    // A blank B alone is enough for the dash, so D's "" never enters the division.
    EXPECT_EQ(built.text((std::string("G") + row).c_str()), "—") << row;
  }
  EXPECT_DOUBLE_EQ(built.number("B12"), 5100);
  EXPECT_DOUBLE_EQ(built.number("C12"), 1950);
  // 5100 - 1950 = 3150. The "" results in D9 to D11 are text, which SUMA skips.
  EXPECT_DOUBLE_EQ(built.number("D12"), 3150);
  EXPECT_NEAR(built.number("E12"), 0.38235294117647056, 1e-12);
  EXPECT_DOUBLE_EQ(built.number("F12"), 325);
}

// Uses plain TEST because it builds its own sheets: one reference and one more for each listed
// day. A2 is compared with the day's long label, then dropped from both dumps, so a date that
// leaked into another cell would show up as a difference.
TEST(PlanAhorroBuildDays, OnlyTheSubtitleFollowsTheDay) {
  BuiltTemplate reference{&buildPlanAhorro, "plan-ahorro", TemplateDate{2025, 3, 15}};
  for (const testing::BuildDay& day : testing::kBuildDays) {
    BuiltTemplate built{&buildPlanAhorro, "plan-ahorro", day.date};
    EXPECT_EQ(built.cell("A2").value.stringValue(), std::string("Seguimiento de metas · ") + day.longLabel) << day;
    EXPECT_EQ(testing::dumpWithout(built.sheet(), {"A2"}), testing::dumpWithout(reference.sheet(), {"A2"})) << day;
  }
}

}  // namespace
}  // namespace brivane::templates
