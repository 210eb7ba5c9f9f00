// The quotation built for 15 March 2025 (serial 45731, from python3's datetime).
#include <gtest/gtest.h>

#include "template_checks.h"
#include "templates/template_builders.h"

namespace brivane::templates {
namespace {

using core::Json;
using namespace testing;

// GoogleTest makes a new fixture object for each TEST_F, so the quotation is built afresh from the
// same fixed date and the stored-content test and the recalculation test cannot affect one
// another.
class Cotizacion : public ::testing::Test {
 protected:
  BuiltTemplate built{&buildCotizacion, "cotizacion", TemplateDate{2025, 3, 15}};
};

TEST_F(Cotizacion, Document) {
  // Entries give an address, the stored value or formula, and a style name. A nullptr value, as in
  // A14, stands for a cell that exists with a style but holds nothing. Formulas are compared as
  // text, with Spanish function names and semicolons, so results are left to the other test.
  expectStored(
      built,
      {
          {"A1", "COTIZACIÓN", "titulo"},
          {"A2", "[Nombre de la empresa] · [NIF/CIF] · [Dirección] · [Teléfono] · [info@empresa.example]", "subtitulo"},
          {"A4", "Datos del cliente", "etiqueta"},
          {"E4", "N.º de cotización", "etiquetaDer"},
          {"F4", "[2026-001]", "centro"},
          {"F5", 45731, "fecha"},
          {"E6", "Válida hasta", "etiquetaDer"},
          {"F6", "=F5+15", "fecha"},
          {"A10", "Ítem", "cabecera"},
          {"E10", "Valor total", "cabecera"},
          {"A11", 1, "centro"},
          {"B11", "Diseño e implementación de [producto o servicio]", "texto"},
          {"C11", 1, "entero"},
          {"D11", 1800, "moneda"},
          {"E11", R"(=SI(C11="";"";C11*D11))", "moneda"},
          {"A14", nullptr, "centro"},
          {"D16", nullptr, "moneda"},
          {"E16", R"(=SI(C16="";"";C16*D16))", "moneda"},
          {"D18", "Subtotal", "etiquetaDer"},
          {"E18", "=SUMA(E11:E16)", "monedaLibre"},
          {"D19", "IVA (19 %)", "etiquetaDer"},
          {"E19", "=E18*19%", "monedaLibre"},
          {"D20", "TOTAL", "total"},
          {"E20", "=E18+E19", "totalMoneda"},
          {"A22", "Condiciones comerciales", "etiqueta"},
          {"A23", "Forma de pago: [50 % anticipo, 50 % contra entrega]", ""},
          {"A24", "Tiempo de entrega: [15 días hábiles tras la aprobación]", ""},
          {"A25", "Validez de la oferta: 15 días a partir de la fecha", ""},
          {"A28", "[Nombre y firma]", "firma"},
          {"A29", "[Cargo · NIF]", "nota"},
      });
  TemplateSheet& sheet = built.sheet();
  // The list above gives F5 its serial and style; the cell type is a separate property and needs
  // its own check.
  EXPECT_EQ(built.cell("F5").type, "d");
  // These addresses must have no cell at all, which is stricter than the blank but styled A14:
  // adding even an empty styled cell here would fail.
  for (const char* empty : {"F11", "F18", "E17", "A21", "A26", "A27"}) {
    EXPECT_EQ(sheet.findCell(empty), nullptr) << empty;
  }
  expectShape(built, {.name = "Cotización",
                      .merges = {"A1:F1", "A2:F2"},
                      .colWidths = R"({"A":60,"B":280,"C":80,"D":110,"E":120,"F":110})",
                      .rowHeights = R"({"1":36,"10":22})"});
}

TEST_F(Cotizacion, RecalculatedValues) {
  expectValues(built, {
                          {"E11", 1800},
                          {"E12", 700},
                          {"E13", 720},
                          {"E14", ""},
                          {"E18", 3220},
                          {"E19", 611.8},
                          {"E20", 3831.8},
                          {"F6", 45746},
                      });
}

}  // namespace
}  // namespace brivane::templates
