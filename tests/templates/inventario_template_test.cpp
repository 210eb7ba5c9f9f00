// The inventory template built for 15 March 2025.
#include <gtest/gtest.h>

#include "built_template_fixture.h"
#include "templates/template_builders.h"

namespace brivane::templates {
namespace {

using core::Json;
using testing::BuiltTemplate;

// Builds the stock sheet for a fixed date and checks it at two levels: what the builder stored
// (texts, formulas, styles, colour rules) and what the formulas then compute. Googletest makes a
// new fixture for each test, so no test sees a sheet another one has touched. Items sit in rows 5
// to 14 under the header in row 4, row 15 totals them, and B17 counts the statuses that column H
// derives.
class Inventario : public ::testing::Test {
 protected:
  BuiltTemplate built{&buildInventario, "inventario", TemplateDate{2025, 3, 15}};
};

TEST_F(Inventario, Layout) {
  TemplateSheet& sheet = built.sheet();
  EXPECT_EQ(sheet.name, "Inventario");
  EXPECT_EQ(sheet.merges, (std::vector<std::string>{"A1:H1", "A2:H2"}));
  EXPECT_EQ(built.cell("A2").value.stringValue(), "[Almacén o sede] · actualizado el 15 de marzo de 2025");
  EXPECT_EQ(sheet.freezeRows, 4);
  EXPECT_EQ(sheet.freezeCols, 0);
  EXPECT_EQ(sheet.colWidths.dump(-1), R"({"A":80,"B":220,"C":120,"D":80,"E":80,"F":110,"G":120,"H":100})");
  EXPECT_EQ(sheet.toJson()["rowHeights"].dump(-1), R"({"1":32,"4":22})");
  EXPECT_EQ(built.cell("B8").value.stringValue(), "Monitor 24\"");
  // A blank A gives an empty status before the amounts are compared. Otherwise D must be strictly
  // below E to give "Reponer", so equal amounts give "OK".
  EXPECT_EQ(built.cell("H14").formula.stringValue(), R"(=SI(A14="";"";SI(D14<E14;"Reponer";"OK")))");
  EXPECT_EQ(built.cell("G10").formula.stringValue(), R"(=SI(A10="";"";D10*F10))");
  EXPECT_EQ(built.cell("B17").formula.stringValue(), R"(=CONTAR.SI(H5:H14;"Reponer"))");
  EXPECT_EQ(built.cell("B17").style, built.preset("enteroLibre"));
}

TEST_F(Inventario, TotalRow) {
  EXPECT_EQ(built.cell("A15").value.stringValue(), "TOTAL");
  EXPECT_EQ(built.cell("A15").style, built.preset("total"));
  EXPECT_EQ(built.cell("D15").formula.stringValue(), "=SUMA(D5:D14)");
  EXPECT_EQ(built.cell("D15").style, built.preset("totalEntero"));
  EXPECT_EQ(built.cell("G15").formula.stringValue(), "=SUMA(G5:G14)");
  EXPECT_EQ(built.cell("G15").style, built.preset("totalMoneda"));
  // Columns without a sum still hold cells in the total style with a null value, which keeps the
  // band unbroken from A to H.
  for (const char* address : {"B15", "C15", "E15", "F15", "H15"}) {
    EXPECT_EQ(built.cell(address).style, built.preset("total")) << address;
    EXPECT_EQ(built.cell(address).value.kind(), Json::Kind::Null) << address;
  }
}

TEST_F(Inventario, StatusColours) {
  // Both rules compare with words the H formulas return, so a change of wording has to reach the
  // formula, B17's count and these rules together.
  const Json& rules = built.sheet().conditionalFormats;
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules.at(0).dump(-1),
            R"({"id":"cf1","priority":1,"type":"cellIs","operator":"eq","ranges":["H5:H14"],"values":["Reponer"],)"
            R"("format":{"fill":"#FFC7CE","fontColor":"#9C0006"}})");
  EXPECT_EQ(rules.at(1).dump(-1),
            R"({"id":"cf2","priority":2,"type":"cellIs","operator":"eq","ranges":["H5:H14"],"values":["OK"],)"
            R"("format":{"fill":"#C6EFCE","fontColor":"#006100"}})");
}

TEST_F(Inventario, RecalculatedValues) {
  const char* statuses[] = {"OK", "Reponer", "OK", "Reponer", "OK"};
  const double values[] = {108, 116, 137.4, 139, 99.2};
  for (int i = 0; i < 5; ++i) {
    const std::string row = std::to_string(5 + i);
    EXPECT_EQ(built.text(("H" + row).c_str()), statuses[i]) << row;
    EXPECT_NEAR(built.number(("G" + row).c_str()), values[i], 1e-9) << row;
  }
  EXPECT_EQ(built.text("H10"), "");  // empty rows give an empty status, which neither colour matches
  EXPECT_EQ(built.text("G14"), "");
  // 108 + 116 + 137.4 + 139 + 99.2 = 599.6; the empty rows hold "" and SUMA skips text.
  EXPECT_NEAR(built.number("G15"), 599.6, 1e-9);
  EXPECT_DOUBLE_EQ(built.number("D15"), 41);
  EXPECT_DOUBLE_EQ(built.number("B17"), 2);
}

}  // namespace
}  // namespace brivane::templates
