// The simple payroll. Expected pay from python3 (salary * days / 30, then 8 % of it).
#include <gtest/gtest.h>

#include "template_checks.h"
#include "templates/template_builders.h"

namespace brivane::templates {
namespace {

using core::Json;
using namespace testing;

// Checks the payroll sheet as stored and as calculated, then changes one parameter to see the
// result move. Employees take rows 6 to 13: E scales the salary in C by the days in D over the
// period in E3, F takes the share in B3 from E, and G is E minus F. Row 14 sums the money columns.
class Nomina : public ::testing::Test {
 protected:
  BuiltTemplate built{&buildNomina, "nomina", TemplateDate{2025, 3, 15}};
};

TEST_F(Nomina, Document) {
  expectStored(
      built,
      {
          {"A1", "Nómina sencilla", "titulo"},
          {"A2", "[Empresa] · periodo: [mes de año]", "subtitulo"},
          {"A3", "Deducciones (%)", "etiqueta"},
          {"B3", 0.08, "parametroPct"},
          {"D3", "Días del periodo", "etiqueta"},
          {"E3", 30, "parametro"},
          {"A5", "Empleado", "cabecera"},
          {"G5", "Neto a pagar", "cabecera"},
          {"A6", "Noa Ferrer", "texto"},
          {"B6", "Analista", "texto"},
          {"C6", 1800, "moneda"},
          {"D6", 30, "entero"},
          {"E6", R"(=SI(C6="";"";C6*D6/$E$3))", "moneda"},
          {"F6", R"(=SI(C6="";"";E6*$B$3))", "moneda"},
          {"G6", R"(=SI(C6="";"";E6-F6))", "moneda"},
          {"A9", "[Empleado]", "texto"},
          {"B9", "[Cargo]", "texto"},
          {"C9", 0, "moneda"},
          {"D9", 0, "entero"},
          {"A13", nullptr, "texto"},
          {"D13", nullptr, "entero"},
          {"G13", R"(=SI(C13="";"";E13-F13))", "moneda"},
          {"A14", "TOTAL", "total"},
          {"B14", nullptr, "total"},
          {"C14", "=SUMA(C6:C13)", "totalMoneda"},
          {"D14", nullptr, "total"},
          {"E14", "=SUMA(E6:E13)", "totalMoneda"},
          {"F14", "=SUMA(F6:F13)", "totalMoneda"},
          {"G14", "=SUMA(G6:G13)", "totalMoneda"},
          {"A16", "Las celdas amarillas son parámetros: cambia el % de deducciones y los días del periodo.", "nota"},
      });
  // The yellow parameter cells are exactly the two the note speaks of.
  std::vector<std::string> parameters;
  for (const TemplateCell& cell : built.sheet().cells) {
    // Yellow comes from two presets, one for plain numbers and one for percentages, so both style
    // indexes are compared.
    if (cell.style == presetIndex(built, "parametro") || cell.style == presetIndex(built, "parametroPct")) {
      parameters.push_back(cell.address);
    }
  }
  // Vector equality also checks order, so B3 has to come before E3 in the sheet's cell list.
  EXPECT_EQ(parameters, (std::vector<std::string>{"B3", "E3"}));
  expectShape(built, {.name = "Nómina",
                      .merges = {"A1:G1", "A2:G2"},
                      .colWidths = R"({"A":200,"B":140,"C":110,"D":100,"E":110,"F":110,"G":120})",
                      .rowHeights = R"({"1":32,"5":22})"});
}

TEST_F(Nomina, RecalculatedValues) {
  // F7 is 2240 * 0.08 = 179.2 and G7 is 2240 - 179.2 = 2060.8. C14 adds the full salaries and E14
  // the pay for the days worked, which is why they differ, 6200 against 6040.
  expectValues(built, {
                          {"E6", 1800},
                          {"E7", 2240},
                          {"F7", 179.2},
                          {"G7", 2060.8},
                          {"E9", 0},  // the placeholder's zero salary is not an empty one
                          {"F9", 0},
                          {"G9", 0},
                          {"E10", ""},
                          {"C14", 6200},
                          {"E14", 6040},
                          {"F14", 483.2},
                          {"G14", 5556.8},
                      });
  // The days of the period enter through the formulas only.
  model::CellValue fifteen = 15.0;
  // Row 3, column 5, both counted from 1, is E3. Halving the period doubles the pay: 1800 * 30 /
  // 15 = 3600, and 8 % of that is 288.
  built.session->engine().setCellInput(*built.session->workbook().sheetAt(0), 3, 5, &fifteen);
  expectValues(built, {{"E6", 3600}, {"F6", 288}});
}

}  // namespace
}  // namespace brivane::templates
