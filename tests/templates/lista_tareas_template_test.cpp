// The task list built for 15 March 2025 (serial 45731 from python3's datetime; 30 March is 45746). The
// days left follow the engine's clock, fixed here on a chosen day.
#include <gtest/gtest.h>

#include "template_checks.h"
#include "templates/template_builders.h"

namespace brivane::templates {
namespace {

using core::Json;
using namespace testing;

// Checks the task sheet as stored, then recalculates it on two chosen days to show that the days
// left depend on HOY() and not on the build date. The build date fixes the sample due dates in
// column E; F subtracts the current day from them unless the task is done. Row 3 summarises
// progress from columns A and D, and the colour rules react to the status, the priority and a
// negative F. A test has to call recalculateOn before it reads F, since those results follow the
// clock.
constexpr core::LocalTime kBuildDay{2025, 3, 15, 6, 9, 0, 0};
// The fourth member is the weekday counted from Sunday as 0: 30 March 2025 is a Sunday, and 15
// March, a Saturday, has 6. The 9 is the hour.
constexpr core::LocalTime kLaterDay{2025, 3, 30, 0, 9, 0, 0};

class ListaTareas : public ::testing::Test {
 protected:
  BuiltTemplate built{&buildListaTareas, "lista-tareas", TemplateDate{2025, 3, 15}};
};

TEST_F(ListaTareas, Document) {
  // The sample due dates are offsets from serial 45731: 45728 is three days before the build day,
  // 45733 two after, 45736 five after and 45745 fourteen after. In F the status is tested before
  // the date, so a finished task shows a dash even when its date has passed.
  expectStored(built, {
                          {"A1", "Lista de tareas", "titulo"},
                          {"A2", "Proyecto: [Nombre] · responsable: [Nombre]", "subtitulo"},
                          {"A3", "Completadas", "etiqueta"},
                          {"B3", R"(=CONTAR.SI(D6:D15;"Hecha"))", "enteroLibre"},
                          {"D3", "=CONTARA(A6:A15)", "enteroLibre"},
                          {"E3", "Avance", "etiquetaDer"},
                          {"F3", "=SI.ERROR(B3/D3;0)", "pctLibre"},
                          {"A5", "Tarea", "cabecera"},
                          {"F5", "Días restantes", "cabecera"},
                          {"A6", "Definir el alcance del proyecto", "texto"},
                          {"B6", "Lucía", "texto"},
                          {"C6", "Alta", "centro"},
                          {"D6", "Hecha", "centro"},
                          {"E6", 45728, "fecha"},
                          {"F6", R"(=SI(D6="Hecha";"—";SI(E6="";"";E6-HOY())))", "centro"},
                          {"G6", "Aprobado por el cliente", "texto"},
                          {"B7", "Martín", "texto"},
                          {"E7", 45733, "fecha"},
                          {"G7", nullptr, "texto"},
                          {"B8", "Elena", "texto"},
                          {"E8", 45736, "fecha"},
                          {"B9", "Lucía", "texto"},
                          {"E9", 45745, "fecha"},
                          {"A10", "[Nueva tarea]", "texto"},
                          {"B10", nullptr, "texto"},
                          {"C10", nullptr, "centro"},
                          {"D10", "Pendiente", "centro"},
                          {"E10", nullptr, "fecha"},
                          {"A15", nullptr, "texto"},
                          {"F15", R"(=SI(D15="Hecha";"—";SI(E15="";"";E15-HOY())))", "centro"},
                      });
  // Filled due dates are stored with the date type, while the blank E10 has type "s" although it
  // carries the same "fecha" style.
  for (const char* due : {"E6", "E7", "E8", "E9"}) EXPECT_EQ(built.cell(due).type, "d") << due;
  EXPECT_EQ(built.cell("E10").type, "s");
  // "de" is centred, without the border of the table's centred cells.
  TemplateSheet& sheet = built.sheet();
  EXPECT_EQ(built.cell("C3").value.stringValue(), "de");
  EXPECT_EQ(sheet.styles.at(built.cell("C3").style)["align"]["h"].stringValue(), "center");
  // Style 0 is the sheet's default, so equal borders mean that "de" adds none of its own. It
  // stands between B3 and D3, so the line reads "1 de 5".
  EXPECT_EQ(sheet.styles.at(built.cell("C3").style)["border"].dump(-1), sheet.styles.at(0)["border"].dump(-1));

  // The rules colour the very words offered in the dropdowns, so renaming a status or priority
  // means changing both. D3's count and the ranges here end at row 15, the last task row.
  expectShape(built, {.name = "Tareas",
                      .merges = {"A1:G1", "A2:G2"},
                      .colWidths = R"({"A":280,"B":130,"C":90,"D":100,"E":95,"F":110,"G":200})",
                      .rowHeights = R"({"1":32,"5":22})",
                      .freezeRows = 5,
                      .rules = R"([{"id":"cf1","priority":1,"type":"cellIs","operator":"eq","ranges":["D6:D15"],)"
                               R"("values":["Hecha"],"format":{"fill":"#C6EFCE","fontColor":"#006100"}},)"
                               R"({"id":"cf2","priority":2,"type":"cellIs","operator":"eq","ranges":["D6:D15"],)"
                               R"("values":["En curso"],"format":{"fill":"#FFEB9C","fontColor":"#9C5700"}},)"
                               R"({"id":"cf3","priority":3,"type":"cellIs","operator":"eq","ranges":["C6:C15"],)"
                               R"("values":["Alta"],"format":{"fill":"#FFC7CE","fontColor":"#9C0006"}},)"
                               R"({"id":"cf4","priority":4,"type":"cellIs","operator":"lt","ranges":["F6:F15"],)"
                               R"("values":[0],"format":{"fontColor":"#C00000","bold":true}}])",
                      .validations = "[" +
                                     listValidation("C6:C15", R"(["Alta","Media","Baja"])",
                                                    "Selecciona un valor de la lista: Alta, Media, Baja.") +
                                     "," +
                                     listValidation("D6:D15", R"(["Pendiente","En curso","Hecha"])",
                                                    "Selecciona un valor de la lista: Pendiente, En curso, Hecha.") +
                                     "]"});

  // The due dates move with the build date: 29 February 2024 is 45351.
  BuiltTemplate leap{&buildListaTareas, "lista-tareas", TemplateDate{2024, 2, 29}};
  // 45351 - 3 = 45348 and 45351 + 14 = 45365, the same offsets as above, here running past 29
  // February into March.
  expectStored(leap, {{"E6", 45348, "fecha"}, {"E9", 45365, "fecha"}});
}

TEST_F(ListaTareas, RecalculatedValues) {
  recalculateOn(built, kBuildDay);
  // D3 counts five filled names in A, the "[Nueva tarea]" placeholder among them, so one finished
  // task gives 1 / 5 = 0.2. F10 is empty because its task has no due date.
  expectValues(built, {
                          {"B3", 1},
                          {"D3", 5},
                          {"F3", 0.2},
                          {"F6", "—"},
                          {"F7", 2},
                          {"F8", 5},
                          {"F9", 14},
                          {"F10", ""},
                          {"F15", ""},
                      });
  // F7 is 2 on this day, and the rule asks for less than 0. The day is passed along because the
  // value under the rule depends on it; the status and priority rules below do not need it.
  EXPECT_TRUE(conditionalLook(built, "F7", kBuildDay).isEmpty());
  EXPECT_EQ(conditionalLook(built, "D6").fill.value_or(""), "#C6EFCE");
  EXPECT_EQ(conditionalLook(built, "D7").fill.value_or(""), "#FFEB9C");
  EXPECT_EQ(conditionalLook(built, "C7").fill.value_or(""), "#FFC7CE");
  EXPECT_TRUE(conditionalLook(built, "D8").isEmpty());

  // Two weeks later the running task is overdue: negative, dark red and bold.
  recalculateOn(built, kLaterDay);
  // 45733 - 45746 = -13 and 45745 - 45746 = -1. F6 keeps its dash, as its task is done.
  expectValues(built, {{"F6", "—"}, {"F7", -13}, {"F9", -1}});
  const edit::CfFormat overdue = conditionalLook(built, "F7", kLaterDay);
  EXPECT_EQ(overdue.fontColor.value_or(""), "#C00000");
  EXPECT_TRUE(overdue.bold.value_or(false));
}

}  // namespace
}  // namespace brivane::templates
