// The grade book. Averages from python3 (sum of the three grades / 3) and their mean.
#include <gtest/gtest.h>

#include "template_checks.h"
#include "templates/template_builders.h"

namespace brivane::templates {
namespace {

using core::Json;
using namespace testing;

// Checks the grade book in three stages: the stored cells and sheet settings, the recalculated
// averages and verdicts, and the effect of changing the passing grade. Grades in C to E feed an
// average in F, which is compared with B3 to give the verdict in G, and the group figures in rows
// 17 to 19 are drawn from F and G. The colour rules depend on the same cells, so the edit of B3 at
// the end must reach verdicts, counts and colours alike.
class Calificaciones : public ::testing::Test {
 protected:
  BuiltTemplate built{&buildCalificaciones, "calificaciones", TemplateDate{2025, 3, 15}};
};

TEST_F(Calificaciones, Document) {
  // Each entry gives an address, the stored value or formula, and the name of the style preset. A
  // nullptr stands for a cell that has a style but no value, such as C10, which awaits a grade.
  expectStored(built, {
                          {"A1", "Registro de calificaciones", "titulo"},
                          {"A2", "[Asignatura] · [Grupo] · [Periodo]", "subtitulo"},
                          {"A3", "Nota mínima para aprobar", "etiqueta"},
                          {"B3", 3, "parametroNota"},
                          {"D3", "Escala", "etiqueta"},
                          {"E3", "0 – 5", "parametro"},
                          {"A5", "N.º", "cabecera"},
                          {"H5", "Observaciones", "cabecera"},
                          {"A6", 1, "centro"},
                          {"B6", "Alonso, Irene", "texto"},
                          {"C6", 4.2, "nota1"},
                          {"E6", 4.5, "nota1"},
                          {"F6", R"(=SI(CONTAR(C6:E6)=0;"";PROMEDIO(C6:E6)))", "nota1"},
                          {"G6", R"(=SI(F6="";"";SI(F6>=$B$3;"Aprobado";"Reprobado")))", "centro"},
                          {"H6", nullptr, "texto"},
                          {"B9", "Duarte, Bruno", "texto"},
                          {"A10", 5, "centro"},
                          {"B10", "[Alumno]", "texto"},
                          {"C10", nullptr, "nota1"},
                          {"F10", R"(=SI(CONTAR(C10:E10)=0;"";PROMEDIO(C10:E10)))", "nota1"},
                          {"A15", nullptr, "centro"},
                          {"F15", R"(=SI(CONTAR(C15:E15)=0;"";PROMEDIO(C15:E15)))", "nota1"},
                          {"G15", R"(=SI(F15="";"";SI(F15>=$B$3;"Aprobado";"Reprobado")))", "centro"},
                          {"A17", "Promedio del grupo", "etiqueta"},
                          {"A18", "Aprobados", "etiqueta"},
                          {"B18", R"(=CONTAR.SI(G6:G15;"Aprobado"))", "enteroLibre"},
                          {"A19", "Reprobados", "etiqueta"},
                          {"B19", R"(=CONTAR.SI(G6:G15;"Reprobado"))", "enteroLibre"},
                      });
  TemplateSheet& sheet = built.sheet();
  // The group's average: one decimal, no border.
  EXPECT_EQ(built.cell("B17").formula.stringValue(), R"(=SI.ERROR(PROMEDIO(F6:F15);""))");
  const std::size_t styleCount = sheet.styles.size();
  // This style has no preset name to list above, so it is looked up by content. An unchanged table
  // size afterwards proves that the builder had already stored it.
  EXPECT_EQ(built.cell("B17").style, sheet.addStyle(Json{{"numFmt", "0,0"}}));
  EXPECT_EQ(sheet.styles.size(), styleCount);
  EXPECT_EQ(sheet.findCell("A16"), nullptr);

  // The third rule compares with =$B$3 instead of a fixed 3, so the red grades follow the passing
  // grade. Its range C6:F15 takes in the averages as well as the grades.
  expectShape(built, {.name = "Calificaciones",
                      .merges = {"A1:H1", "A2:H2"},
                      .colWidths = R"({"A":46,"B":220,"C":80,"D":80,"E":80,"F":90,"G":110,"H":200})",
                      .rowHeights = R"({"1":32,"5":22})",
                      .freezeRows = 5,
                      .freezeCols = 2,
                      .rules = R"([{"id":"cf1","priority":1,"type":"cellIs","operator":"eq","ranges":["G6:G15"],)"
                               R"("values":["Aprobado"],"format":{"fill":"#C6EFCE","fontColor":"#006100"}},)"
                               R"({"id":"cf2","priority":2,"type":"cellIs","operator":"eq","ranges":["G6:G15"],)"
                               R"("values":["Reprobado"],"format":{"fill":"#FFC7CE","fontColor":"#9C0006"}},)"
                               R"({"id":"cf3","priority":3,"type":"cellIs","operator":"lt","ranges":["C6:F15"],)"
                               R"("values":["=$B$3"],"format":{"fontColor":"#C00000"}}])"});
}

TEST_F(Calificaciones, RecalculatedValues) {
  // Rows without grades give empty text in F and G, which keeps them out of the group figures. B17
  // is the mean of the four averages, 14.1333 / 4 = 3.5333, and the verdicts split into 3 passed
  // and 1 failed.
  expectValues(built, {
                          {"F6", 4.166666666666667},
                          {"F7", 2.7999999999999994},
                          {"F8", 4.133333333333334},
                          {"F9", 3.033333333333333},
                          {"G6", "Aprobado"},
                          {"G7", "Reprobado"},
                          {"G8", "Aprobado"},
                          {"G9", "Aprobado"},
                          {"F10", ""},
                          {"G10", ""},
                          {"G15", ""},
                          {"B17", 3.5333333333333337},
                          {"B18", 3},
                          {"B19", 1},
                      });
  // Only the display is rounded to one decimal, with a decimal comma; the value stays 3.5333.
  EXPECT_EQ(displayed(built, "B17"), "3,5");
  EXPECT_EQ(conditionalLook(built, "G6").fill.value_or(""), "#C6EFCE");
  EXPECT_EQ(conditionalLook(built, "G7").fill.value_or(""), "#FFC7CE");
  EXPECT_EQ(conditionalLook(built, "C7").fontColor.value_or(""), "#C00000");  // 2.5 below 3
  EXPECT_TRUE(conditionalLook(built, "C9").isEmpty());                        // 3 is not below 3
  // The empty verdict equals neither Aprobado nor Reprobado, so no fill applies.
  EXPECT_TRUE(conditionalLook(built, "G10").isEmpty());

  // A stricter passing grade moves row 9 to failed and reddens its grades below it.
  model::CellValue stricter = 3.5;
  // Row 3, column 2 is B3, both counted from 1. The edit goes through the engine so that dependent
  // formulas are recalculated; the stored book keeps its 3.
  built.session->engine().setCellInput(*built.session->workbook().sheetAt(0), 3, 2, &stricter);
  // Row 9 averages 3.0333, which passed at 3 but fails at 3.5. One verdict changes sides, so 3 and
  // 1 become 2 and 2.
  expectValues(built, {{"G9", "Reprobado"}, {"B18", 2}, {"B19", 2}});
  for (const char* address : {"C9", "D9", "E9", "F9"}) {
    const edit::CfFormat look = conditionalLook(built, address);
    EXPECT_EQ(look.fontColor.value_or(""), "#C00000") << address;
    // The rule sets a font colour and nothing else, so bold must not come along with it.
    EXPECT_FALSE(look.bold.value_or(false)) << address;
  }
  // The grade 4.5 is still above 3.5, which shows that the new limit does not colour the whole
  // range.
  EXPECT_TRUE(conditionalLook(built, "E6").isEmpty());
}

}  // namespace
}  // namespace brivane::templates
