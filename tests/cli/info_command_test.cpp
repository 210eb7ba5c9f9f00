// The info command, run as a process: the text and JSON reports of a workbook document and of an
// imported CSV file, load warnings inside the report, and its usage errors.
#include <gtest/gtest.h>

#include "cli_runner.h"
#include "core/json.h"

namespace brivane::cli::testing {
namespace {

// Checks the reports and errors of the info command against expected values. The fixture's
// constructor writes full.json into a temporary directory, run hands the arguments and that
// directory to runCli, and the tests inspect the returned out, err and code. JSON reports are
// parsed again before their members are checked. googletest builds a new fixture for each test, so
// files added by one test are not seen by another.
class CliInfo : public ::testing::Test {
 protected:
  // Two defects are planted for the two expected warnings: Hoja2 holds an object under "tables"
  // where an array belongs, and E1 asks for style 1 on a sheet that lists no styles. Changing
  // either one breaks both report tests.
  CliInfo() {
    writeBytes(dir / "full.json", R"({"name":"Ventas.xlsx","definedNames":{"Total":"Hoja1!$B$3","Tasa":0.21},
      "charts":[{"type":"bar"},{"type":"line"}],
      "createdAt":"2024-01-01T00:00:00.000Z","modifiedAt":"2024-02-01T00:00:00.000Z","activeSheetId":"s2",
      "sheets":[
        {"id":"s1","name":"Hoja1","merged":["A1:B1","C1:D2"],"comments":{"A1":{"text":"hola"}},
         "definedNames":{"Local":{"ref":"A1"}},
         "tables":[{"name":"T1","range":"A1:B3","style":"TableStyleMedium2"},{"name":"T2","range":"D1:D2"}],
         "cells":{"A1":{"t":"s","v":"x"},"B2":{"t":"n","v":1,"f":"=1"},"C5":{"t":"e","v":"#N/A"},
                  "D10":{"t":"e","v":"#DIV/0!","f":"=1/0"},"E1":{"t":null,"v":null,"s":1}}},
        {"id":"s2","name":"Hoja2","state":"hidden","tables":{"name":"no"},"cells":{}},
        {"id":"s3","name":"Datos","cells":{"C5":{"t":"n","v":1},"D10":{"t":"b","v":false}}}]})");
  }
  RunResult run(std::vector<std::string> args) { return runCli(args, dir.path()); }
  TempDir dir;
};

TEST_F(CliInfo, TextReport) {
  const RunResult r = run({"info", "full.json"});
  // For Hoja1, A1, B2, C5 and D10 make the 4 cells, B2 and D10 the 2 formulas, C5 and D10 the 2
  // errors. E1 has no value and is not counted, yet it stretches the used range to column E, while
  // D10 gives row 10. The merged and comment counts are left out for the other sheets, where both
  // are zero.
  EXPECT_EQ(r.out,
            "file:    full.json\n"
            "format:  .json\n"
            "name:    Ventas.xlsx\n"
            "sheets:  3\n"
            "  Hoja1  [visible]  used A1:E10  cells 4  formulas 2  errors 2  merged 2  comments 1\n"
            "  Hoja2  [hidden]  used -  cells 0  formulas 0  errors 0\n"
            "  Datos  [visible]  used C5:D10  cells 2  formulas 0  errors 0\n"
            "names:   3\n"
            "  Total = Hoja1!$B$3\n"
            "  Tasa = 0.21\n"
            "  Local = {\"ref\":\"A1\"}  (sheet Hoja1)\n"
            "tables:  2\n"
            "  T1  Hoja1!A1:B3  TableStyleMedium2\n"
            "  T2  Hoja1!D1:D2  \n"
            "charts:  2\n"
            "warnings: 2\n"
            "  Se ha ignorado \"tables\" en 1 hoja porque no es un array\n"
            "  Se ha aplicado el estilo predeterminado a 1 celda cuyo \xC3\xADndice de estilo no nombraba ning\xC3\xBAn "
            "estilo de su hoja\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 0);
}

TEST_F(CliInfo, JsonReport) {
  const RunResult r = run({"info", "full.json", "--json"});
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  auto parsed = core::Json::parse(r.out);
  ASSERT_TRUE(parsed.ok());
  const core::Json& doc = parsed.value();
  const std::vector<std::string> keys = memberKeys(doc);
  // Vectors compare in order, so this fixes the order of the members too. The locale is listed
  // although full.json sets none.
  const std::vector<std::string> expectedKeys = {"file",        "format", "name",   "locale",
                                                 "createdAt",   "modifiedAt", "activeSheet", "sheets",
                                                 "definedNames", "tables", "charts", "warnings"};
  EXPECT_EQ(keys, expectedKeys);
  EXPECT_EQ(doc["createdAt"].stringValue(), "2024-01-01T00:00:00.000Z");
  EXPECT_EQ(doc["modifiedAt"].stringValue(), "2024-02-01T00:00:00.000Z");
  EXPECT_EQ(doc["activeSheet"].stringValue(), "Hoja2");
  EXPECT_EQ(doc["sheets"].at(1).dump(-1),
            R"({"id":"s2","name":"Hoja2","state":"hidden","used":null,"rows":0,"cols":0,"cells":0,"formulas":0,)"
            R"("errors":0,"merged":0,"comments":0})");
  // Rows and columns count from A1 to the last used cell: C5:D10 gives 10 and 4, not its own size
  // of 6 by 2.
  EXPECT_EQ(doc["sheets"].at(2)["rows"].asNumber(0), 10);
  EXPECT_EQ(doc["sheets"].at(2)["cols"].asNumber(0), 4);
  // A ref is text whatever the stored type: the number 0.21 becomes "0.21", and Local's object
  // becomes its JSON with the quotes escaped. The scope is null for a workbook name.
  EXPECT_EQ(doc["definedNames"].dump(-1),
            R"([{"name":"Total","ref":"Hoja1!$B$3","scope":null},{"name":"Tasa","ref":"0.21","scope":null},)"
            R"({"name":"Local","ref":"{\"ref\":\"A1\"}","scope":"Hoja1"}])");
  EXPECT_EQ(doc["tables"].at(1).dump(-1), R"({"name":"T2","sheet":"Hoja1","range":"D1:D2","style":""})");
  EXPECT_EQ(doc["charts"].asNumber(0), 2);
  EXPECT_EQ(doc["warnings"].size(), 2u);
}

TEST_F(CliInfo, CsvImport) {
  // The semicolons are taken as separators without an option: 3 lines of 2 fields give A1:B3 and 6
  // cells, the heading line included.
  writeBytes(dir / "x.csv", "Producto;Precio\nPera;30\nUva;25\n");
  const RunResult r = run({"info", "x.csv", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  auto parsed = core::Json::parse(r.out);
  ASSERT_TRUE(parsed.ok());
  const core::Json& doc = parsed.value();
  EXPECT_EQ(doc["file"].stringValue(), "x.csv");
  EXPECT_EQ(doc["format"].stringValue(), ".csv");
  EXPECT_EQ(doc["activeSheet"].stringValue(), "x");
  EXPECT_EQ(doc["sheets"].dump(-1),
            R"([{"id":"s1","name":"x","state":"visible","used":"A1:B3","rows":3,"cols":2,"cells":6,"formulas":0,)"
            R"("errors":0,"merged":0,"comments":0}])");
}

TEST_F(CliInfo, LoadWarningsBelongToTheReport) {
  std::string wide = "a";
  // Builds a;c2;c3 up to c1030, which is 1030 fields, 6 past the limit of 1024. The six lost
  // columns still give a single warning.
  for (int i = 2; i <= 1030; ++i) wide += ";c" + std::to_string(i);
  wide += "\n";
  writeBytes(dir / "ancho.csv", wide);
  const std::string warning = "El archivo tiene m\xC3\xA1s de 1024 columnas: las sobrantes se han descartado";

  RunResult r = run({"info", "ancho.csv"});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 0);
  // Matching the end of the output also proves that nothing follows the warnings.
  EXPECT_TRUE(r.out.ends_with("charts:  0\nwarnings: 1\n  " + warning + "\n")) << r.out;

  r = run({"info", "ancho.csv", "--json"});
  EXPECT_EQ(r.err, "");
  auto parsed = core::Json::parse(r.out);
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed.value()["warnings"].dump(-1), "[\"" + warning + "\"]");
}

TEST_F(CliInfo, UsageAndOpenErrors) {
  const std::string text = "usage: brivane-cli info <file> [--json]";
  EXPECT_EQ(run({"info"}).err, usage(text));
  EXPECT_EQ(run({"info", "a.json", "b.json"}).err, usage(text));
  EXPECT_EQ(run({"info", "full.json", "--json=no"}).err, usage("option '--json' takes no value"));
  EXPECT_EQ(run({"info", "full.json", "--out", "x"}).err, usage("unknown option '--out'"));
  const RunResult missing = run({"info", "nope.json"});
  // A file that is not found gives a plain error line, without the usage helper's wording.
  EXPECT_EQ(missing.err, "error: file not found: nope.json\n");
  EXPECT_EQ(missing.code, 1);
}

// A file name is bytes; in a JSON report it becomes UTF-8 text (a stray byte as U+FFFD), so the
// document stays valid. The text report repeats the name as given.
TEST_F(CliInfo, FileNameThatIsNotUtf8InReports) {
  // The byte FF occurs nowhere in valid UTF-8. A hexadecimal digit right after the escape would be
  // read as part of it; the dot ends it.
  std::filesystem::copy_file(dir / "full.json", dir / "libro\xFF.json");
  RunResult r = run({"info", "libro\xFF.json", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("{\n  \"file\": \"libro\xEF\xBF\xBD.json\",\n")) << r.out.substr(0, 60);
  r = run({"recalc", "libro\xFF.json", "--json", "--out", "otro\xFF.json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("{\n  \"file\": \"libro\xEF\xBF\xBD.json\",\n  \"output\": \"otro\xEF\xBF\xBD.json\",\n"))
      << r.out.substr(0, 80);
  // Only the report's text is repaired: the file on disk keeps the raw byte in its name.
  EXPECT_TRUE(std::filesystem::exists(dir / "otro\xFF.json"));
  r = run({"info", "libro\xFF.json"});
  EXPECT_TRUE(r.out.starts_with("file:    libro\xFF.json\n")) << r.out.substr(0, 60);
}

}  // namespace
}  // namespace brivane::cli::testing
