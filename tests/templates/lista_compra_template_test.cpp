// The shopping list built for Saturday 15 March 2025, whose week starts on Monday 10 March. Amounts from
// python3 (quantity * price).
#include <gtest/gtest.h>

#include "template_checks.h"
#include "templates/template_builders.h"

namespace brivane::templates {
namespace {

using core::Json;
using namespace testing;

// Checks the shopping sheet as stored and as calculated, and rebuilds it for other dates to test
// the week named in A2. Rows 5 to 16 take the items, E multiplies quantity by price, row 17 sums
// E, and B19 counts the "No" answers in F. The base class is spelled ::testing::Test because plain
// testing finds brivane::templates::testing first inside this namespace.
class ListaCompra : public ::testing::Test {
 protected:
  BuiltTemplate built{&buildListaCompra, "lista-compra", TemplateDate{2025, 3, 15}};
};

TEST_F(ListaCompra, Document) {
  // Entries give address, content and style preset; nullptr stands for a cell that has its style
  // but no content, as in the unused row 16.
  expectStored(built, {
                          {"A1", "Lista de la compra", "titulo"},
                          {"A2", "Semana del 10/03/2025", "subtitulo"},
                          {"A4", "Artículo", "cabecera"},
                          {"F4", "Comprado", "cabecera"},
                          {"A5", "Leche", "texto"},
                          {"B5", 6, "centro"},
                          {"C5", "l", "centro"},
                          {"D5", 0.95, "moneda"},
                          {"E5", R"(=SI(B5="";"";B5*D5))", "moneda"},
                          {"F5", "Sí", "centro"},
                          {"B8", 1.5, "centro"},
                          {"A10", "Detergente", "texto"},
                          {"F10", "No", "centro"},
                          {"A16", nullptr, "texto"},
                          {"E16", R"(=SI(B16="";"";B16*D16))", "moneda"},
                          {"F16", nullptr, "centro"},
                          {"A17", "TOTAL", "total"},
                          {"B17", nullptr, "total"},
                          {"D17", nullptr, "total"},
                          {"E17", "=SUMA(E5:E16)", "totalMoneda"},
                          {"F17", nullptr, "total"},
                          {"A19", "Pendientes de comprar", "etiqueta"},
                          {"B19", R"(=CONTAR.SI(F5:F16;"No"))", "enteroLibre"},
                      });
  // "Sí" has to be spelled alike, accent included, in the dropdown list and in the colour rule, or
  // a chosen answer would not turn green. Shape fields left out of the initializer keep their
  // defaults.
  expectShape(built,
              {.name = "Compra",
               .merges = {"A1:F1", "A2:F2"},
               .colWidths = R"({"A":200,"B":80,"C":80,"D":100,"E":100,"F":90})",
               .rowHeights = R"({"1":32,"4":22})",
               .rules = R"([{"id":"cf1","priority":1,"type":"cellIs","operator":"eq","ranges":["F5:F16"],)"
                        R"("values":["Sí"],"format":{"fill":"#C6EFCE","fontColor":"#006100"}}])",
               .validations =
                   "[" + listValidation("F5:F16", R"(["Sí","No"])", "Selecciona un valor de la lista: Sí, No.") + "]"});

  // Built on the Sunday, or on a day of the next year's first week, the subtitle names that week's Monday.
  const struct {
    TemplateDate day;
    const char* subtitle;
  } weeks[] = {{{2025, 3, 16}, "Semana del 10/03/2025"},
               {{2025, 3, 17}, "Semana del 17/03/2025"},
               {{2025, 1, 1}, "Semana del 30/12/2024"}};
  // The date is fixed when a template is built, so each day needs its own. Wednesday 1 January
  // 2025 goes back two days, into the previous year, while Monday 17 March stays where it is.
  for (const auto& week : weeks) {
    BuiltTemplate other{&buildListaCompra, "lista-compra", week.day};
    EXPECT_EQ(other.cell("A2").value.stringValue(), week.subtitle);
  }
}

TEST_F(ListaCompra, RecalculatedValues) {
  // E5 is 6 * 0.95 = 5.7. A blank quantity gives "" instead of 0, and SUMA skips it, so the total
  // stays 22.6. B19 looks for the word "No", so rows with a blank F do not count as pending.
  expectValues(built, {
                          {"E5", 5.7},
                          {"E6", 2.4},
                          {"E7", 3},
                          {"E8", 3.15},
                          {"E9", 1.45},
                          {"E10", 6.9},
                          {"E11", ""},
                          {"E16", ""},
                          {"E17", 22.6},
                          {"B19", 4},
                      });
  EXPECT_EQ(conditionalLook(built, "F5").fill.value_or(""), "#C6EFCE");
  // F6 belongs to a filled row and F11 to an unused one; the rule matches "Sí" alone, so both keep
  // their plain look.
  EXPECT_TRUE(conditionalLook(built, "F6").isEmpty());
  EXPECT_TRUE(conditionalLook(built, "F11").isEmpty());
}

}  // namespace
}  // namespace brivane::templates
