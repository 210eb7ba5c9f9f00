// The monthly budget built for 15 March 2025. Expected shares from python3 (2085 / 2550 and so on).
#include <gtest/gtest.h>

#include "template_checks.h"
#include "templates/template_builders.h"

namespace brivane::templates {
namespace {

using core::Json;
using namespace testing;

// Checks the budget sheet as stored, its results and the cells that turn red. Income fills rows 5
// to 7 with its total in row 8, expenses rows 11 to 18 with theirs in row 19, and row 21 subtracts
// one total from the other. C8, the actual income, is the divisor for the shares in both blocks,
// so a change there moves the whole of column E.
class PresupuestoMensual : public ::testing::Test {
 protected:
  BuiltTemplate built{&buildPresupuestoMensual, "presupuesto-mensual", TemplateDate{2025, 3, 15}};
};

TEST_F(PresupuestoMensual, Document) {
  // The difference is turned round between the blocks: income uses C - B and expenses B - C, so a
  // negative D means a worse result than planned in both. SI.ERROR gives a share of 0 while C8 is
  // still zero.
  expectStored(
      built, {
                 {"A1", "Presupuesto mensual", "titulo"},
                 {"A2", "[Mes] de [Año] · elaborado el 15 de marzo de 2025", "subtitulo"},
                 {"A4", "Ingresos", "cabecera"},
                 {"E4", "% del total", "cabecera"},
                 {"A5", "Salario", "texto"},
                 {"B5", 2400, "moneda"},
                 {"D5", "=C5-B5", "moneda"},
                 {"E5", "=SI.ERROR(C5/$C$8;0)", "pct"},
                 {"A7", "[Otro ingreso]", "texto"},
                 {"C7", 0, "moneda"},
                 {"A8", "Total ingresos", "total"},
                 {"B8", "=SUMA(B5:B7)", "totalMoneda"},
                 {"D8", "=SUMA(D5:D7)", "totalMoneda"},
                 {"E8", "=SUMA(E5:E7)", "totalPct"},
                 {"A10", "Gastos", "cabecera"},
                 {"E10", "% de ingresos", "cabecera"},
                 {"A11", "Vivienda", "texto"},
                 {"D11", "=B11-C11", "moneda"},
                 {"E11", "=SI.ERROR(C11/$C$8;0)", "pct"},
                 {"A18", "[Otro gasto]", "texto"},
                 {"E18", "=SI.ERROR(C18/$C$8;0)", "pct"},
                 {"A19", "Total gastos", "total"},
                 {"C19", "=SUMA(C11:C18)", "totalMoneda"},
                 {"D19", "=SUMA(D11:D18)", "totalMoneda"},
                 {"E19", "=SI.ERROR(C19/$C$8;0)", "totalPct"},
                 {"A21", "Saldo del mes", "total"},
                 {"B21", "=B8-B19", "totalMoneda"},
                 {"C21", "=C8-C19", "totalMoneda"},
                 {"D21", "=C21-B21", "totalMoneda"},
                 {"E21", "=SI.ERROR(C21/$C$8;0)", "totalPct"},
                 {"A23", "Sustituye los importes de ejemplo por los tuyos; las fórmulas se recalculan solas.", "nota"},
             });
  // The rules cover the expense differences with their total and the balance row. Income
  // differences in D5 to D8 lie outside, so D6 at -150 gets no colour from them. Row 10 is as tall
  // as row 4 because it is the second header.
  expectShape(built, {.name = "Presupuesto",
                      .merges = {"A1:E1", "A2:E2"},
                      .colWidths = R"({"A":200,"B":120,"C":120,"D":120,"E":110})",
                      .rowHeights = R"({"1":32,"4":22,"10":22})",
                      .rules = R"([{"id":"cf1","priority":1,"type":"cellIs","operator":"lt","ranges":["D11:D19"],)"
                               R"("values":[0],"format":{"fontColor":"#C00000","bold":true}},)"
                               R"({"id":"cf2","priority":2,"type":"cellIs","operator":"lt","ranges":["B21:D21"],)"
                               R"("values":[0],"format":{"fontColor":"#C00000","bold":true}}])"});
  // The order follows the first use of each preset while the sheet is built, so moving a write can
  // renumber the styles.
  expectStyleOrder(
      built, {"titulo", "subtitulo", "cabecera", "texto", "moneda", "pct", "total", "totalMoneda", "totalPct", "nota"});
  TemplateSheet& sheet = built.sheet();
  // The separator rows are not written at all; a null result from findCell differs from a styled
  // cell without content.
  for (const char* empty : {"A9", "E9", "A20", "E20", "A22"}) EXPECT_EQ(sheet.findCell(empty), nullptr) << empty;

  // Another day changes the subtitle and nothing else.
  BuiltTemplate leap{&buildPresupuestoMensual, "presupuesto-mensual", TemplateDate{2024, 2, 29}};
  EXPECT_EQ(leap.cell("A2").value.stringValue(), "[Mes] de [Año] · elaborado el 29 de febrero de 2024");
  // Copying the March subtitle over the leap-year one lets the whole sheets be compared as text.
  // A2 has to be checked before this line, since its own text is lost here.
  leap.sheet().findCell("A2")->value = sheet.findCell("A2")->value;
  EXPECT_EQ(leap.sheet().toJson().dump(-1), sheet.toJson().dump(-1));
}

TEST_F(PresupuestoMensual, RecalculatedValues) {
  // D21 is 465 - 670 = -205, which is also D8 + D19 = -150 - 55. E19 is 2085 / 2550, while E8 adds
  // the income shares and so comes to 1.
  expectValues(built, {
                          {"C8", 2550},
                          {"D6", -150},
                          {"D8", -150},
                          {"B19", 2030},
                          {"C19", 2085},
                          {"D19", -55},
                          {"B21", 670},
                          {"C21", 465},
                          {"D21", -205},
                          {"E8", 1},
                          {"E11", 0.3137254901960784},  // expenses divide by the income total
                          {"E19", 0.8176470588235294},
                          {"E21", 0.18235294117647058},
                      });
  // Negative differences and balances are dark red and bold; favourable ones keep their look.
  for (const char* address : {"D12", "D14", "D16", "D19", "D21"}) {
    const edit::CfFormat look = conditionalLook(built, address);
    // The format's fields are optional; value_or makes a missing colour or bold flag fail the
    // comparison instead of being read unset.
    EXPECT_EQ(look.fontColor.value_or(""), "#C00000") << address;
    EXPECT_TRUE(look.bold.value_or(false)) << address;
  }
  // B21 is 670 and C21 is 465, both above zero. The rules ask for strictly less than 0, so a
  // difference of exactly 0 would stay plain too.
  for (const char* address : {"D13", "D15", "D11", "B21", "C21"}) {
    EXPECT_TRUE(conditionalLook(built, address).isEmpty()) << address;
  }
}

}  // namespace
}  // namespace brivane::templates
