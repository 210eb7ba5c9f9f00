// The invoice template built for 15 March 2025 (serial 45731, from python3's datetime).
#include <gtest/gtest.h>

#include "built_template_fixture.h"
#include "templates/template_builders.h"

namespace brivane::templates {
namespace {

using core::Json;
using testing::BuiltTemplate;

// The invoice is rebuilt for each test with 15 March 2025 as its issue date; the due date and the
// amounts are formulas, so one test reads their text and another their results.
class Factura : public ::testing::Test {
 protected:
  BuiltTemplate built{&buildFactura, "factura", TemplateDate{2025, 3, 15}};
};

TEST_F(Factura, Layout) {
  TemplateSheet& sheet = built.sheet();
  EXPECT_EQ(sheet.name, "Factura");
  EXPECT_EQ(sheet.merges, (std::vector<std::string>{"A1:F1", "A2:F2"}));
  EXPECT_EQ(built.cell("A1").value.stringValue(), "FACTURA");
  EXPECT_EQ(built.cell("A2").value.stringValue(),
            "[Nombre de la empresa] · [NIF/CIF] · [Dirección] · [Teléfono] · [info@empresa.example]");
  EXPECT_EQ(sheet.colWidths.dump(-1), R"({"A":70,"B":260,"C":80,"D":110,"E":70,"F":120})");
  EXPECT_EQ(sheet.toJson()["rowHeights"].dump(-1), R"({"1":36,"10":22})");
  // Both counts are zero or more, so a zero sum means that neither rows nor columns are frozen.
  EXPECT_EQ(sheet.freezeRows + sheet.freezeCols, 0);
  EXPECT_EQ(sheet.conditionalFormats.size(), 0u);
  EXPECT_EQ(sheet.dataValidations.size(), 0u);
  EXPECT_TRUE(built.book.charts.empty());
}

TEST_F(Factura, DatesAndFormulas) {
  EXPECT_EQ(built.cell("F5").type, "d");
  EXPECT_EQ(built.cell("F5").value.asNumber(0), 45731);
  EXPECT_EQ(built.cell("F5").style, built.preset("fecha"));
  // The due date is stored as a formula on F5, so changing the issue date moves it along; a fixed
  // serial would stay behind.
  EXPECT_EQ(built.cell("F6").formula.stringValue(), "=F5+30");
  EXPECT_EQ(built.cell("E6").value.stringValue(), "Vencimiento");
  // The amount is quantity × price × (1 − discount), with the discount as a fraction. Rows 11 and
  // 16 are the first and last item rows, the same bounds that the subtotal in F18 adds up.
  EXPECT_EQ(built.cell("F11").formula.stringValue(), R"(=SI(C11="";"";C11*D11*(1-E11)))");
  EXPECT_EQ(built.cell("F16").formula.stringValue(), R"(=SI(C16="";"";C16*D16*(1-E16)))");
  EXPECT_EQ(built.cell("A14").style, built.preset("centro"));
  // An unused item row keeps its formats, here a percentage for the discount, while row 17 below
  // has no cells and separates the items from the totals.
  EXPECT_EQ(built.cell("E14").value.kind(), Json::Kind::Null);
  EXPECT_EQ(built.cell("E14").style, built.preset("pct0"));
  for (const char* empty : {"A17", "E17", "F17"}) EXPECT_EQ(built.sheet().findCell(empty), nullptr) << empty;
  EXPECT_EQ(built.cell("F18").formula.stringValue(), "=SUMA(F11:F16)");
  EXPECT_EQ(built.cell("F19").formula.stringValue(), "=F18*19%");
  EXPECT_EQ(built.cell("F20").formula.stringValue(), "=F18+F19");
  EXPECT_EQ(built.cell("E18").value.stringValue(), "Subtotal");
  EXPECT_EQ(built.cell("E20").value.stringValue(), "TOTAL");
  EXPECT_EQ(built.cell("A22").value.stringValue(),
            "Condiciones: pago a 30 días mediante transferencia a la cuenta [IBAN].");
  EXPECT_EQ(built.cell("A23").value.stringValue(), "Gracias por su confianza.");
}

TEST_F(Factura, RecalculatedAmounts) {
  // The subtotal is 450 + 315 + 240 = 1005, as the empty text of unused rows is skipped. Tax is
  // 1005 × 0.19 = 190.95 and the total 1195.95; 0.19 has no exact binary form, hence the tolerance
  // on those two.
  EXPECT_DOUBLE_EQ(built.number("F11"), 450);
  EXPECT_DOUBLE_EQ(built.number("F12"), 315);
  EXPECT_DOUBLE_EQ(built.number("F13"), 240);
  EXPECT_EQ(built.text("F14"), "");  // an empty row leaves its amount empty
  EXPECT_DOUBLE_EQ(built.number("F18"), 1005);
  EXPECT_NEAR(built.number("F19"), 190.95, 1e-9);
  EXPECT_NEAR(built.number("F20"), 1195.95, 1e-9);
  EXPECT_DOUBLE_EQ(built.number("F6"), 45761);
}

}  // namespace
}  // namespace brivane::templates
