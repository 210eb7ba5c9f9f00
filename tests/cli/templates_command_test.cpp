// The templates command, run as a process. The expected tables were laid out with python3's
// b"%-*s  %-*s  %s\n" over the catalogue's texts as UTF-8 bytes, so accented titles get one blank less.
#include <gtest/gtest.h>

#include "cli/templates_command.h"
#include "cli_runner.h"

namespace brivane::cli::testing {
namespace {

// Runs the templates command as a process and compares its output with fixed texts, then calls the
// filter and label functions directly. Both tables are compared byte for byte, so a changed title,
// row order or padding fails the test. The JSON test reads the same catalogue through the parser,
// and the usage test covers arguments that must end with code 2.
constexpr const char* kAllTemplates =
    "presupuesto-mensual  Presupuesto mensual         Finanzas personales\n"
    "control-gastos       Control de gastos           Finanzas personales\n"
    "plan-ahorro          Plan de ahorro              Finanzas personales\n"
    "factura              Factura                     Negocio\n"
    "cotizacion           Cotización                 Negocio\n"
    "cuenta-cobro         Cuenta de cobro             Negocio\n"
    "inventario           Inventario                  Negocio\n"
    "nomina               Nómina sencilla            Negocio\n"
    "flujo-caja           Flujo de caja mensual       Negocio\n"
    "lista-tareas         Lista de tareas             Planificación\n"
    "cronograma           Cronograma de proyecto      Planificación\n"
    "calendario-mensual   Calendario mensual          Planificación\n"
    "horario-semanal      Horario semanal             Planificación\n"
    "calificaciones       Registro de calificaciones  Académico\n"
    "asistencia           Lista de asistencia         Académico\n"
    "lista-compra         Lista de la compra          Personal\n";

// Column widths come from the listed rows, not the whole catalogue: here 12 for cuenta-cobro and
// 21 for Flujo de caja mensual, against 19 and 26 in the full table.
constexpr const char* kBusinessTemplates =
    "factura       Factura                Negocio\n"
    "cotizacion    Cotización            Negocio\n"
    "cuenta-cobro  Cuenta de cobro        Negocio\n"
    "inventario    Inventario             Negocio\n"
    "nomina        Nómina sencilla       Negocio\n"
    "flujo-caja    Flujo de caja mensual  Negocio\n";

TEST(CliTemplates, TextTables) {
  RunResult r = runCli({"templates"});
  EXPECT_EQ(r.out, kAllTemplates);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 0);

  r = runCli({"templates", "--category", "negocio"});
  EXPECT_EQ(r.out, kBusinessTemplates);
  EXPECT_EQ(r.code, 0);
  // With one row left each column is as wide as its own text, so just the two separating blanks
  // remain.
  EXPECT_EQ(runCli({"templates", "--category=personal"}).out, "lista-compra  Lista de la compra  Personal\n");
}

TEST(CliTemplates, JsonArray) {
  const RunResult r = runCli({"templates", "--json", "--category", "academico"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("[\n  {\n    \"id\": \"calificaciones\",")) << r.out;
  EXPECT_TRUE(r.out.ends_with("]\n"));
  const core::Json list = parseJson(r.out);
  ASSERT_EQ(list.kind(), core::Json::Kind::Array);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(memberKeys(list.at(0)),
            (std::vector<std::string>{"id", "name", "category", "categoryLabel", "description", "featured"}));
  EXPECT_EQ(list.at(0)["name"].stringValue(), "Registro de calificaciones");
  EXPECT_EQ(list.at(0)["categoryLabel"].stringValue(), "Académico");
  EXPECT_EQ(list.at(1)["description"].stringValue(),
            "Asistencia por sesión (P/A/J) con total de asistencias y porcentaje por participante.");
  // Each asBool below gets the opposite of the expected answer, so a call that merely handed back
  // its argument would fail.
  EXPECT_EQ(list.at(0)["featured"].kind(), core::Json::Kind::Bool);
  EXPECT_TRUE(list.at(0)["featured"].asBool(false));
  EXPECT_FALSE(list.at(1)["featured"].asBool(true));

  const core::Json all = parseJson(runCli({"templates", "--json"}).out);
  // As many as the rows of kAllTemplates; index 8 is the ninth row there, so both forms keep one
  // order.
  ASSERT_EQ(all.size(), 16u);
  EXPECT_EQ(all.at(8)["id"].stringValue(), "flujo-caja");
  EXPECT_EQ(all.at(8)["category"].stringValue(), "negocio");
}

// Ids are matched by exact case, so Negocio is refused though negocio works. An empty value after
// = is an unknown category, while a missing value is an error of its own.
TEST(CliTemplates, UsageErrors) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"templates", "--category", "Negocio"},
       "unknown category 'Negocio' (use one of: finanzas, negocio, planificacion, academico, personal)"},
      {{"templates", "--category="},
       "unknown category '' (use one of: finanzas, negocio, planificacion, academico, personal)"},
      {{"templates", "x"}, "usage: brivane-cli templates [--category ID] [--json]"},
      {{"templates", "--category"}, "option '--category' needs a value"},
      {{"templates", "--json=1"}, "option '--json' takes no value"},
      {{"templates", "--search", "x"}, "unknown option '--search'"},
  };
  for (const auto& c : cases) {
    const RunResult r = runCli(c.args);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, usage(c.message));
    EXPECT_EQ(r.code, 2);
  }
}

// keepTemplateCategory shortens the list it is given and returns how many it took out: 16 less the
// 4 of planificacion is 12. Those left keep their order.
TEST(TemplateListing, CategoryFilterAndLabels) {
  std::vector<templates::TemplateInfo> list = templates::listTemplates();
  EXPECT_EQ(keepTemplateCategory(list, "planificacion"), 12u);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list.front().id, "lista-tareas");
  EXPECT_EQ(list.back().id, "horario-semanal");
  EXPECT_EQ(templateCategoryLabel("planificacion"), "Planificación");
  // An id without a label comes back unchanged.
  EXPECT_EQ(templateCategoryLabel("otra"), "otra");
}

}  // namespace
}  // namespace brivane::cli::testing
