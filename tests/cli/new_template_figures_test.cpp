// Workbooks made by new from the built-in templates, read back by eval with a fixed clock; and the outputs
// new refuses for them. The figures are the ones each template promises (serials of dates from python3's
// datetime, days since 1899-12-30); numbers print as ECMAScript does.
#include <gtest/gtest.h>

#include "cli_runner.h"
#include "templates/template_catalogue.h"

namespace brivane::cli::testing {
namespace {

// Builds each template with new and checks what comes back: eval prints chosen cells under a fixed
// clock, and the saved JSON is parsed to inspect charts, styles and cell types. Tests that read a
// built workbook go through make, which runs new at most once per template and date, because the
// file name holds both. The name it returns is relative, so it only resolves from the temporary
// directory, where the commands also run. GoogleTest creates a new fixture for each test, so built
// files are shared between the rows of one test and not between tests. The refusal test skips make
// and calls new directly, since it needs the failures.
class CliNewTemplateFigures : public ::testing::Test {
 protected:
  // Builds the template into "<id>-<date>.json" once and returns that name.
  std::string make(const std::string& id, const std::string& date) {
    const std::string out = id + "-" + date + ".json";
    if (!std::filesystem::exists(dir / out)) {
      const RunResult r = runCli({"new", out, "--template", id, "--date", date}, dir.path());
      EXPECT_EQ(r.err, "") << id;
      EXPECT_EQ(r.code, 0) << id;
    }
    return out;
  }
  TempDir dir;
};

// Each row is one eval call, and the expected text has one line per requested cell, in request
// order; an empty cell gives an empty line. Serials can be checked by hand: 45731 is 2025-03-15
// and 45726 is Monday 2025-03-10, the start of that week. Thus lista-compra built on Sunday
// 2025-03-16 still shows 10/03/2025, and a build on the Monday itself keeps that Monday. March
// 2025 begins on a Saturday, so the calendar has 1 in F3 and needs a sixth week for 31 in A8,
// while February 2021 fills exactly four weeks and its notes move up to A8.
TEST_F(CliNewTemplateFigures, ReadBackWithAFixedClock) {
  const struct {
    const char* id;
    // The build date goes to new and the next field goes to eval as --now. Rows that differ only
    // in the second one read the same file: the task due on 2025-03-17 shows 2 on the 15th and -13
    // on the 30th.
    const char* built;
    const char* now;
    std::vector<std::string> read;  // "--raw" or not, then the cells
    const char* out;
  } cases[] = {
      {"presupuesto-mensual",
       "2025-03-15",
       "2025-03-15",
       {"--raw", "A2", "C8", "D6", "B19", "C19", "D19", "B21", "C21", "D21", "E8", "E19"},
       "[Mes] de [Año] · elaborado el 15 de marzo de 2025\n2550\n-150\n2030\n2085\n-55\n670\n465\n-205\n1\n"
       "0.8176470588235294\n"},
      {"calificaciones",
       "2025-03-15",
       "2025-03-15",
       {"--raw", "G6", "G7", "G8", "G9", "F10", "G10", "B18", "B19"},
       "Aprobado\nReprobado\nAprobado\nAprobado\n\n\n3\n1\n"},
      {"calificaciones", "2025-03-15", "2025-03-15", {"B17"}, "3,5\n"},
      // The days left count from the clock of the reading, not from the day the list was made.
      {"lista-tareas",
       "2025-03-15",
       "2025-03-15",
       {"--raw", "E6", "E9", "B3", "D3", "F3", "F6", "F7"},
       "45728\n45745\n1\n5\n0.2\n—\n2\n"},
      {"lista-tareas", "2025-03-15", "2025-03-30", {"--raw", "F7"}, "-13\n"},
      {"lista-compra", "2025-03-15", "2025-03-15", {"--raw", "E17", "B19"}, "22.6\n4\n"},
      {"lista-compra", "2025-03-16", "2025-03-15", {"--raw", "A2"}, "Semana del 10/03/2025\n"},
      {"cotizacion",
       "2025-03-15",
       "2025-03-15",
       {"--raw", "E18", "E20", "F6", "A28", "A29"},
       "3220\n3831.8\n45746\n[Nombre y firma]\n[Cargo · NIF]\n"},
      {"cuenta-cobro",
       "2025-03-15",
       "2025-03-15",
       {"--raw", "A2", "B11", "D15", "D16", "D18"},
       "N.º [001] · [Ciudad], 15 de marzo de 2025\n1200\n0\n\n1200\n"},
      {"nomina",
       "2025-03-15",
       "2025-03-15",
       {"--raw", "E7", "G7", "E9", "G14"},
       "2240\n2060.8\n0\n5556.8\n"},
      {"flujo-caja",
       "2025-03-15",
       "2025-03-15",
       {"--raw", "B17", "N8", "N15", "M17", "N17"},
       "5420\n129700\n116230\n18470\n18470\n"},
      // The templates that follow the build date.
      {"control-gastos",
       "2025-03-15",
       "2025-03-15",
       {"--raw", "A2", "A5", "A6", "A7", "A8", "A9", "A10", "A11", "E17", "H5", "H9", "I12", "H10"},
       "[Mes] de [Año] · última actualización: 15 de marzo de 2025\n45725\n45726\n45728\n45729\n45730\n45731\n\n"
       "273.4\n86.4\n60.5\n1\n0\n"},
      {"control-gastos",
       "2024-02-29",
       "2025-03-15",
       {"--raw", "A2", "A5", "A10", "E17"},
       "[Mes] de [Año] · última actualización: 29 de febrero de 2024\n45345\n45351\n273.4\n"},
      {"plan-ahorro",
       "2025-03-15",
       "2025-03-15",
       {"--raw", "A2", "D5", "E5", "G5", "G6", "G7", "D8", "E8", "G8", "D9", "G9", "B12", "C12", "D12", "E12", "F12"},
       "Seguimiento de metas · 15 de marzo de 2025\n1750\n0.4166666666666667\n12\n8\n8\n0\n0\n—\n\n—\n5100\n1950\n"
       "3150\n0.38235294117647056\n325\n"},
      {"cronograma",
       "2025-03-15",
       "2025-03-15",
       {"--raw", "A2", "F4", "Q4", "C5", "D5", "E5"},
       "Proyecto: [Nombre] · semana de inicio: 10/03/2025\n45726\n45803\n45726\n45737\n12\n"},
      {"cronograma", "2025-03-10", "2025-03-15", {"--raw", "F4"}, "45726\n"},
      {"asistencia",
       "2025-03-15",
       "2025-03-15",
       {"--raw", "C5", "L5", "M6", "M7", "M8", "M9", "N6", "N7", "N8", "N9", "M10", "N10"},
       "45731\n45794\n3\n2\n4\n3\n0.3\n0.2\n0.4\n0.3\n0\n0\n"},
      {"calendario-mensual",
       "2025-03-15",
       "2025-03-15",
       {"--raw", "A1", "F3", "G3", "F5", "A8", "A10"},
       "Calendario — marzo de 2025\n1\n2\n15\n31\nNotas\n"},
      {"calendario-mensual",
       "2021-02-10",
       "2025-03-15",
       {"--raw", "A1", "A3", "C4", "G6", "A8"},
       "Calendario — febrero de 2021\n1\n10\n28\nNotas\n"},
      {"horario-semanal",
       "2025-03-15",
       "2025-03-15",
       {"--raw", "A2", "A4", "A9", "A17", "B6"},
       "[Nombre] · semana del 10/03/2025\n0.2916666666666667\n0.5\n0.8333333333333334\nReunión de equipo\n"},
      {"horario-semanal", "2025-03-10", "2025-03-15", {"--raw", "A2"}, "[Nombre] · semana del 10/03/2025\n"},
  };
  for (const auto& c : cases) {
    // make runs while this list is being built, so the workbook is on disk before eval starts.
    std::vector<std::string> args = {"eval", "--now", c.now, make(c.id, c.built)};
    args.insert(args.end(), c.read.begin(), c.read.end());
    const RunResult r = runCli(args, dir.path());
    EXPECT_EQ(r.out, c.out) << c.id;
    EXPECT_EQ(r.err, "") << c.id;
    EXPECT_EQ(r.code, 0) << c.id;
  }
}

// The cash flow template must not depend on the build date: a March date and a leap day have to
// give identical sheets. Only the sheets member is compared between the two files.
TEST_F(CliNewTemplateFigures, CashFlowChartAndDateIndependence) {
  const core::Json march = parseJson(readBytes(dir / make("flujo-caja", "2025-03-15")));
  const core::Json leap = parseJson(readBytes(dir / make("flujo-caja", "2024-02-29")));
  // The chart is compared as compact text, so a changed member, value or member order fails here.
  EXPECT_EQ(march["charts"].dump(-1), R"([{"id":"c1","sheetId":"s1","type":"column","range":"'Flujo de caja'!A21:M22",)"
                                      R"("switchRC":true,"pos":{"x":540,"y":420,"w":520,"h":260},"title":"Flujo neto del mes"}])");
  EXPECT_EQ(march["sheets"].dump(-1), leap["sheets"].dump(-1));
  EXPECT_EQ(march["sheets"].at(0)["styles"].size(), 12u);
  EXPECT_EQ(march["sheets"].at(0)["cells"]["B4"]["s"].asNumber(-1), 8);
}

// Dates stay date cells in the saved file, hours stay numbers, and a styled empty cell stays a text cell.
TEST_F(CliNewTemplateFigures, SavedCellTypes) {
  const struct {
    const char* id;
    const char* address;
    const char* type;
  } cases[] = {
      {"control-gastos", "A5", "d"}, {"control-gastos", "A10", "d"}, {"control-gastos", "A11", "s"},
      {"lista-tareas", "E6", "d"},   {"lista-tareas", "E9", "d"},    {"lista-tareas", "E10", "s"},
      {"asistencia", "C5", "d"},     {"asistencia", "L5", "d"},      {"horario-semanal", "A4", "n"},
      {"horario-semanal", "A17", "n"},
  };
  for (const auto& c : cases) {
    // The date is the same for all rows, so rows that share a template parse the one file again
    // instead of building it again.
    const core::Json cells = parseJson(readBytes(dir / make(c.id, "2025-03-15")))["sheets"].at(0)["cells"];
    EXPECT_EQ(cells[c.address]["t"].stringValue(), c.type) << c.id << ' ' << c.address;
  }
  const core::Json timetable = parseJson(readBytes(dir / make("horario-semanal", "2025-03-15")));
  // The timetable's hours stop at A17. The row below must have no cell entry at all, unlike the
  // styled empty cells above, which are stored with type s.
  EXPECT_EQ(timetable["sheets"].at(0)["cells"].find("A18"), nullptr);
}

// Loops over the catalogue, so a template added there is covered without a change here. A refused
// output exits with 1 and a bad date with 2.
TEST_F(CliNewTemplateFigures, OutputsThatAreRefused) {
  // These bytes are not a workbook, and they are compared again after the loop to show that no
  // refused run touched the file.
  writeBytes(dir / "p.json", "old bytes");
  for (const templates::TemplateEntry& entry : templates::templateCatalog()) {
    const std::string& id = entry.id;
    RunResult r = runCli({"new", "p.json", "--template", id, "--date", "2025-03-15"}, dir.path());
    EXPECT_EQ(r.out, "") << id;
    EXPECT_EQ(r.err, "error: 'p.json' already exists (use --force to replace it)\n") << id;
    EXPECT_EQ(r.code, 1) << id;

    // /proc takes no new files, whoever asks.
    const std::string unwritable = "/proc/brivane-" + id + ".json";
    r = runCli({"new", unwritable, "--template", id, "--date", "2025-03-15"}, dir.path());
    EXPECT_EQ(r.out, "") << id;
    // Only the start of the message is fixed, because more text may follow the path. The next
    // check still holds the whole message to a single line.
    EXPECT_TRUE(r.err.starts_with("error: No se pudo guardar el archivo: " + unwritable)) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.code, 1) << id;
    EXPECT_FALSE(std::filesystem::exists(unwritable)) << id;
    EXPECT_TRUE(io::fixture::temporaryFilesIn("/proc").empty()) << id;
  }
  // A day past the month's end never reaches the calendar.
  const RunResult r = runCli({"new", "c.json", "--template", "calendario-mensual", "--date", "2025-02-31"}, dir.path());
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, usage("invalid --date '2025-02-31' (use YYYY-MM-DD)"));
  EXPECT_EQ(r.code, 2);

  // Checked once at the end, this covers the refused runs of every template together.
  EXPECT_EQ(readBytes(dir / "p.json"), "old bytes");
  std::vector<std::string> left;
  // The listing must hold p.json alone, which also rules out c.json and leftover temporary files.
  // With one expected name, the unspecified order of directory_iterator does not matter.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"p.json"});
}

}  // namespace
}  // namespace brivane::cli::testing
