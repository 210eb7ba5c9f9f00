// The collection account built for 15 March 2025.
#include <gtest/gtest.h>

#include "template_checks.h"
#include "templates/template_builders.h"

namespace brivane::templates {
namespace {

using core::Json;
using namespace testing;

// Each test gets its own freshly built document. The date shows up as words in the subtitle, "15
// de marzo de 2025", and not as a serial in a cell of its own, so it takes no part in the
// calculations.
class CuentaCobro : public ::testing::Test {
 protected:
  BuiltTemplate built{&buildCuentaCobro, "cuenta-cobro", TemplateDate{2025, 3, 15}};
};

TEST_F(CuentaCobro, Document) {
  // The amount near the top, B11, only refers to the total in D18, so the sum is worked out in one
  // place. C11 and D11 are stored without a value but with the style of B11, because the three
  // cells are merged. B18 and C18 likewise carry the total style across the row up to the figure
  // in D18.
  expectStored(built, {
                          {"A1", "CUENTA DE COBRO", "titulo"},
                          {"A2", "N.º [001] · [Ciudad], 15 de marzo de 2025", "subtitulo"},
                          {"A4", "[NOMBRE DE LA EMPRESA O PERSONA QUE PAGA]", "grande"},
                          {"A5", "[NIF / CIF]", ""},
                          {"A7", "DEBE A:", "etiqueta"},
                          {"A8", "[Nombre de quien cobra]", "grande"},
                          {"A9", "[NIF] · [Dirección] · [Teléfono] · [correo]", ""},
                          {"A11", "La suma de:", "etiqueta"},
                          {"B11", "=D18", "monedaGrande"},
                          {"C11", nullptr, "monedaGrande"},
                          {"D11", nullptr, "monedaGrande"},
                          {"A13", "Concepto", "cabecera"},
                          {"D13", "Valor total", "cabecera"},
                          {"A14", "Servicios profesionales de [descripción] prestados en [periodo]", "texto"},
                          {"B14", 1, "entero"},
                          {"C14", 1200, "moneda"},
                          {"D14", R"(=SI(B14="";"";B14*C14))", "moneda"},
                          {"A15", "[Otro concepto]", "texto"},
                          {"C15", 0, "moneda"},
                          {"A16", nullptr, "texto"},
                          {"D17", R"(=SI(B17="";"";B17*C17))", "moneda"},
                          {"A18", "TOTAL", "total"},
                          {"B18", nullptr, "total"},
                          {"C18", nullptr, "total"},
                          {"D18", "=SUMA(D14:D17)", "totalMoneda"},
                          {"A20", "Forma de pago: [transferencia a la cuenta IBAN …]", ""},
                          {"A21", "Fecha de pago: [dd/mm/aaaa]", ""},
                          {"A24", "[Nombre y firma]", "firma"},
                          {"A25", "[Cargo · NIF]", "nota"},
                      });
  TemplateSheet& sheet = built.sheet();
  // Gap rows hold no cell in column A, not even a blank styled one. A16 is different: it is an
  // unused item row, so it exists with its text style.
  for (const char* empty : {"A6", "A10", "A12", "A19", "A22", "A23"}) {
    EXPECT_EQ(sheet.findCell(empty), nullptr) << empty;
  }
  // B11:D11 is merged to give the large amount the width of three columns: 90 + 110 + 120 = 320.
  // Row 13, the taller one, is the heading row of the items.
  expectShape(built, {.name = "Cuenta de cobro",
                      .merges = {"A1:D1", "A2:D2", "B11:D11"},
                      .colWidths = R"({"A":330,"B":90,"C":110,"D":120})",
                      .rowHeights = R"({"1":36,"13":22})"});
}

TEST_F(CuentaCobro, RecalculatedValues) {
  // D15 is 0 and not empty, because a quantity is present and the unit price is 0; D16 and D17
  // have no quantity and give empty text. SUMA skips those texts, so D18 is 1200 + 0 = 1200, and
  // B11 shows the same figure through its reference.
  expectValues(built, {
                          {"B11", 1200},
                          {"D14", 1200},
                          {"D15", 0},
                          {"D16", ""},
                          {"D17", ""},
                          {"D18", 1200},
                      });
}

}  // namespace
}  // namespace brivane::templates
