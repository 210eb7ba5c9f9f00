// The recalc command, run as a process: reports, saving over the input or elsewhere, open failures of
// the native and JSON documents, and what a saved document holds.
#include <gtest/gtest.h>

#include "cli_runner.h"
#include "core/json.h"

namespace brivane::cli::testing {
namespace {

// Runs recalc as a separate process and checks its standard output, error output, exit code and
// the bytes it leaves on disk. A test writes its input into the temporary directory, runs the
// command there and then reads back the input or the saved target. Since the process works inside
// that directory, arguments and expected messages use bare file names. Three exit codes recur: 0
// for success, 1 when a document cannot be opened or saved, and 2 for a usage error or for formula
// errors under --strict. Tests that refuse a save also compare the input with its original bytes,
// because recalc writes over its input when no --out is given.
class CliRecalc : public ::testing::Test {
 protected:
  RunResult run(std::vector<std::string> args) { return runCli(args, dir.path()); }
  void write(std::string_view name, std::string_view bytes) { writeBytes(dir / name, bytes); }
  std::string read(std::string_view name) { return readBytes(dir / name); }
  TempDir dir;
};

// The order of the runs matters: both dry runs come first and must leave the file as it was, and
// only the last run rewrites it. The input has no version member and still opens; the saved file
// gains version 1.
TEST_F(CliRecalc, WorkbookWithoutFormulas) {
  write("ok.json", R"({"sheets":[{"id":"s1","name":"Hoja1","cells":{}}]})");
  const std::string before = read("ok.json");

  RunResult r = run({"recalc", "ok.json", "--dry-run", "--json"});
  EXPECT_EQ(r.out,
            "{\n  \"file\": \"ok.json\",\n  \"output\": null,\n  \"formulas\": 0,\n  \"errors\": 0,\n"
            "  \"circular\": 0,\n  \"cells\": []\n}\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 0);
  // Compared byte by byte, so even a rewrite with equal content would fail.
  EXPECT_EQ(read("ok.json"), before);

  r = run({"recalc", "ok.json", "--dry-run"});
  EXPECT_EQ(r.out, "recalculated 0 formulas: 0 with errors, 0 circular\n");

  r = run({"recalc", "ok.json"});
  EXPECT_EQ(r.out, "recalculated 0 formulas: 0 with errors, 0 circular\nsaved ok.json\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 0);
  const core::Json saved = parseJson(read("ok.json"));
  EXPECT_EQ(saved["version"].asNumber(0), 1);
  EXPECT_EQ(saved["sheets"].at(0)["name"].stringValue(), "Hoja1");
}

// Within a sheet the report goes by cell position, so A1 precedes B1 although the input lists B1
// first. Sheets keep their order in the document, whatever their ids.
TEST_F(CliRecalc, CircularAndErrorCellsInWorkbookOrder) {
  write("x.json", R"({"sheets":[{"id":"s1","name":"Hoja1","cells":{"B1":{"f":"=A1"},"A1":{"f":"=B1"}}}]})");
  RunResult r = run({"recalc", "x.json"});
  // The error text is split after \xA1 because a hex escape takes every hex digit that follows,
  // and the C of CIRCULAR is one.
  EXPECT_EQ(r.out,
            "recalculated 2 formulas: 2 with errors, 2 circular\n"
            "  Hoja1!A1  #\xC2\xA1" "CIRCULAR!  =B1\n"
            "  Hoja1!B1  #\xC2\xA1" "CIRCULAR!  =A1\n"
            "saved x.json\n");
  EXPECT_EQ(r.code, 0);

  // The previous run saved x.json over itself, so this one recalculates a saved document. With
  // --strict the errors change the exit code to 2, but the file is still saved.
  r = run({"recalc", "x.json", "--strict"});
  EXPECT_EQ(r.code, 2);
  EXPECT_TRUE(r.out.ends_with("saved x.json\n"));
  EXPECT_TRUE(std::filesystem::exists(dir / "x.json"));

  // Four cells hold formulas and three of them fail. A9 is a stored error without a formula, so it
  // is neither counted nor listed. The division errors count as errors but not as circular.
  write("y.json", R"({"sheets":[
      {"id":"s2","name":"O'Brien","cells":{"C2":{"f":"=1/0"},"A9":{"t":"e","v":"#N/A"},"B1":{"f":"=1+1"}}},
      {"id":"s1","name":"Mi hoja","cells":{"A1":{"f":"=1/0"}}},
      {"id":"s3","name":"2024","cells":{"A1":{"f":"=1/0"}}}]})");
  r = run({"recalc", "y.json", "--dry-run", "--strict", "--json"});
  EXPECT_EQ(r.code, 2);
  const core::Json report = parseJson(r.out);
  EXPECT_EQ(report["output"].kind(), core::Json::Kind::Null);
  EXPECT_EQ(report["formulas"].asNumber(0), 4);
  EXPECT_EQ(report["errors"].asNumber(0), 3);
  EXPECT_EQ(report["circular"].asNumber(-1), 0);
  // The expected list is parsed and dumped like the report, so the spacing of this literal has no
  // effect. Sheet names with a space, an apostrophe or only digits appear in quotes, unlike Hoja1
  // above.
  const core::Json expectedCells = parseJson(R"([
      {"cell":"'O'Brien'!C2","value":"#DIV/0!","formula":"=1/0"},
      {"cell":"'Mi hoja'!A1","value":"#DIV/0!","formula":"=1/0"},
      {"cell":"'2024'!A1","value":"#DIV/0!","formula":"=1/0"}])");
  EXPECT_EQ(report["cells"].dump(-1), expectedCells.dump(-1));
}

TEST_F(CliRecalc, NowFixesTheClockOfTheSavedValues) {
  // The j delimiter is needed because the formula ends in a parenthesis followed by a quote, which
  // would close a plain raw string early.
  write("t.json", R"j({"sheets":[{"id":"s1","name":"Hoja1","cells":{"A1":{"f":"=AHORA()"}}}]})j");
  const RunResult r = run({"recalc", "t.json", "--now", "2024-03-01T12:00", "--out", "u.json"});
  // Stops the test on failure, since the lines below need u.json to exist.
  ASSERT_EQ(r.code, 0) << r.err;
  const core::Json saved = parseJson(read("u.json"));
  // 2024-03-01 is serial 45352; noon adds one half.
  EXPECT_EQ(saved["sheets"].at(0)["cells"]["A1"]["v"].asNumber(0), 45352.5);

  // An hour without minutes is refused instead of being read as a full hour.
  EXPECT_EQ(run({"recalc", "t.json", "--now", "2024-03-01T12"}).err,
            usage("invalid --now '2024-03-01T12' (use YYYY-MM-DD or YYYY-MM-DDTHH:MM)"));
}

// Cells that read one another through INDIRECTO, which the order of written references does not see:
// the values saved are final, and recalculating the saved file gives them again.
TEST_F(CliRecalc, SavedValuesAreThoseOfAFullRecalculation) {
  // Each cell adds one to the cell before it: B1 is 7, so G1 to G4 are 8, 9, 10 and 11. The
  // references are text inside INDIRECTO, so a single pass in the wrong order could compute a cell
  // from one that has no final value yet.
  write("g.json", R"({"sheets":[{"id":"s1","name":"Hoja1","cells":{"B1":{"v":7},
      "G1":{"f":"=INDIRECTO(\"B1\")+1"},"G2":{"f":"=INDIRECTO(\"G1\")+1"},
      "G3":{"f":"=INDIRECTO(\"G2\")+1"},"G4":{"f":"=INDIRECTO(\"G3\")+1"}}}]})");
  const auto values = [&](const std::string& name) {
    const core::Json cells = parseJson(read(name))["sheets"].at(0)["cells"];
    std::vector<double> out;
    for (const char* cell : {"G1", "G2", "G3", "G4"}) out.push_back(cells[cell]["v"].asNumber(-1));
    return out;
  };
  ASSERT_EQ(run({"recalc", "g.json", "--out", "h.json"}).code, 0);
  EXPECT_EQ(values("h.json"), (std::vector<double>{8, 9, 10, 11}));
  // The second run starts from the saved results, and equal values show that the first run had
  // already settled.
  ASSERT_EQ(run({"recalc", "h.json", "--out", "i.json"}).code, 0);
  EXPECT_EQ(values("i.json"), (std::vector<double>{8, 9, 10, 11}));
}

// a.json is never created, yet the errors are about usage, so the arguments are checked before any
// file is opened. The --raw option, which eval takes, is unknown here.
TEST_F(CliRecalc, UsageErrors) {
  const std::string text = "usage: brivane-cli recalc <file> [--out FILE] [--now DATE] [--strict]";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"recalc"}, usage(text)},
      {{"recalc", "a.json", "b.json"}, usage(text)},
      {{"recalc", "a.json", "--out"}, usage("option '--out' needs a value")},
      {{"recalc", "a.json", "--strict=yes"}, usage("option '--strict' takes no value")},
      {{"recalc", "a.json", "--raw"}, usage("unknown option '--raw'")},
  };
  for (const Case& c : cases) {
    const RunResult r = run(c.args);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.code, 2);
  }
}

// Each document must fail with its exact message, print nothing on standard output and keep its
// bytes. A version that is present must be a whole number: 1.5, a text and null are refused alike,
// and 2 gets its own message. The empty object is refused for its sheets and not for the missing
// version.
TEST_F(CliRecalc, DocumentsThatDoNotOpen) {
  const std::string invalid = "El archivo no es un libro de Brivane v\xC3\xA1lido: ";
  const std::string version = invalid + "Falta \"version\" num\xC3\xA9rica";
  struct Case {
    std::string name;
    std::string bytes;
    std::string message;
  };
  // The length 12 is given because the data contains zero bytes; without it the string would end
  // after the first three. In the message below it, the literal is split so that the a and d of
  // "ado" are not read as part of the hex escape.
  const Case cases[] = {
      {"empty.json", "", "El archivo est\xC3\xA1 vac\xC3\xADo"},
      {"object.json", "{}", invalid + "\"sheets\" debe ser un array no vac\xC3\xADo"},
      {"v15.json", R"({"version":1.5,"sheets":[{"id":"s1","name":"H","cells":{}}]})", version},
      {"vtext.json", R"({"version":"1","sheets":[{"id":"s1","name":"H","cells":{}}]})", version},
      {"vnull.json", R"({"version":null,"sheets":[{"id":"s1","name":"H","cells":{}}]})", version},
      {"v2.json", R"({"version":2,"sheets":[{"id":"s1","name":"H","cells":{}}]})",
       invalid + "Este libro se cre\xC3\xB3 con una versi\xC3\xB3n m\xC3\xA1s reciente de Brivane"},
      {"sheet5.json", R"({"sheets":[5]})", invalid + "La hoja 0 no es un objeto"},
      {"short.brivane", std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03\x01\x02", 12),
       "El archivo est\xC3\xA1 da\xC3\xB1" "ado: los datos comprimidos no son v\xC3\xA1lidos"},
  };
  for (const Case& c : cases) {
    write(c.name, c.bytes);
    const RunResult r = run({"recalc", c.name});
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, "error: " + c.message + "\n") << c.name;
    EXPECT_EQ(r.code, 1) << c.name;
    EXPECT_EQ(read(c.name), c.bytes) << c.name;
  }
  std::filesystem::create_directory(dir / "dir");
  // A missing path and a directory get different messages, and both name the path as it was typed.
  EXPECT_EQ(run({"recalc", "nope.json"}).err, "error: file not found: nope.json\n");
  EXPECT_EQ(run({"recalc", "dir"}).err, "error: not a file: dir\n");
}

// One untidy input covers several rules of the saved form. Known members come first in a fixed
// order, followed by the unknown ones, which are kept. The app name is replaced, while modifiedAt
// keeps its old value.
TEST_F(CliRecalc, SavedDocumentIsNormalised) {
  write("in.json", R"({"extra1":{"a":[1,2]},"sheets":[
      {"id":"s1","name":"Uno","cells":{"$C$3":{"t":"n","v":4}},"hiddenRows":[3,2.5,0,-1,5,3,"4","x"]},
      {"id":"s1","name":"Dos","cells":{}},
      {"id":"s2","name":"Tres","cells":{}}],
    "app":"otra","modifiedAt":"2020-01-02T03:04:05.000Z","version":1,"zeta":"z","activeSheetId":"s2"})");
  const RunResult r = run({"recalc", "in.json", "--out", "out.json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "recalculated 0 formulas: 0 with errors, 0 circular\nsaved out.json\n");
  const core::Json saved = parseJson(read("out.json"));
  const std::vector<std::string> keys = memberKeys(saved);
  const std::vector<std::string> expectedKeys = {"version", "app",          "locale",        "name",
                                                 "createdAt", "modifiedAt", "sheets",        "charts",
                                                 "definedNames", "activeSheetId", "extra1", "zeta"};
  EXPECT_EQ(keys, expectedKeys);
  EXPECT_EQ(saved["app"].stringValue(), "brivane-excel");
  EXPECT_EQ(saved["modifiedAt"].stringValue(), "2020-01-02T03:04:05.000Z");
  const core::Json& sheets = saved["sheets"];
  // The absolute address $C$3 is saved as plain C3, and the old key must not remain beside it.
  EXPECT_EQ(sheets.at(0)["cells"]["C3"]["v"].asNumber(0), 4);
  EXPECT_EQ(sheets.at(0)["cells"].find("$C$3"), nullptr);
  // From [3,2.5,0,-1,5,3,"4","x"] the fraction, the zero, the negative number, the repeated 3 and
  // the text x are dropped. The text "4" becomes a number, and the rest is sorted.
  EXPECT_EQ(sheets.at(0)["hiddenRows"].dump(-1), "[3,4,5]");
  EXPECT_EQ(sheets.at(0)["id"].stringValue(), "s1");
  // The second sheet repeats s1 and needs a new id. It becomes s3 because the third sheet already
  // holds s2, which must stay valid as the active sheet.
  EXPECT_EQ(sheets.at(1)["id"].stringValue(), "s3");
  EXPECT_EQ(sheets.at(2)["id"].stringValue(), "s2");
  EXPECT_EQ(saved["extra1"].dump(-1), R"({"a":[1,2]})");
}

// The formula fails and --strict is set, yet the exit code is 1 and not 2: a failed save takes
// precedence and no report is printed. The first target has an unsupported extension, the second a
// directory that does not exist.
TEST_F(CliRecalc, SaveFailureIsReportedWithoutAReport) {
  write("ok.json", R"({"sheets":[{"id":"s1","name":"Hoja1","cells":{"A1":{"f":"=1/0"}}}]})");
  RunResult r = run({"recalc", "ok.json", "--out", "salida.txt", "--strict"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "error: Formato no soportado: use .brivane, .json, .xlsx, .xml o .csv\n");
  EXPECT_EQ(r.code, 1);
  r = run({"recalc", "ok.json", "--out", "no/such/dir/out.json"});
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("error: No se pudo guardar el archivo: ")) << r.err;
  EXPECT_EQ(r.code, 1);
}

// A file that an import limit cut short is not written back over itself: that would drop every row or
// column beyond the limit. Saving elsewhere is fine.
TEST_F(CliRecalc, WorkbookCutShortIsNotSavedOverItsInput) {
  // Builds two rows of 1030 columns, six more than the limit of 1024, separated by semicolons.
  std::string wide = "a";
  for (int i = 2; i <= 1030; ++i) wide += ";" + std::to_string(i);
  wide += "\n1";
  for (int i = 2; i <= 1030; ++i) wide += ";" + std::to_string(i);
  wide += "\n";
  write("ancho.csv", wide);
  const std::string warning = "warning: El archivo tiene m\xC3\xA1s de 1024 columnas: las sobrantes se han descartado\n";

  // The second call names the input as ./ancho.csv, so the check has to recognise the same file
  // under another spelling. Naming it with --out does not lift the refusal as it does for a data
  // file loaded whole. The first list spells out its type because the loop deduces the element
  // type from it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"recalc", "ancho.csv"}, {"recalc", "ancho.csv", "--out", "./ancho.csv"}}) {
    const RunResult r = run(args);
    EXPECT_EQ(r.out, "");
    // The warning about the import comes first, then the error. Without --out this file is also a
    // data file, but the message about the missing columns is the one reported.
    EXPECT_EQ(r.err, warning +
                         "error: 'ancho.csv' was not loaded whole: its columns past the limit in sheet 'ancho' were "
                         "left out; use --out to save the result elsewhere\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(read("ancho.csv"), wide);
  }
  const RunResult dry = run({"recalc", "ancho.csv", "--dry-run"});
  EXPECT_EQ(dry.code, 0);
  // Saving under another name succeeds with exit code 0, and the warning about dropped columns is
  // still printed.
  const RunResult elsewhere = run({"recalc", "ancho.csv", "--out", "recortado.csv"});
  EXPECT_EQ(elsewhere.out, "recalculated 0 formulas: 0 with errors, 0 circular\nsaved recortado.csv\n");
  EXPECT_EQ(elsewhere.err, warning);
  EXPECT_EQ(elsewhere.code, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "recortado.csv"));
}

// A data file saved over itself would come back in the exporter's own form (its delimiter, quoting,
// encoding and element structure), so only a target named with --out receives the result. What the file
// was read as decides, not its name.
TEST_F(CliRecalc, DataFilesAreNotSavedOverThemselves) {
  const std::string xml = "<catalogo><libro><titulo>A</titulo></libro><libro><titulo>B</titulo></libro></catalogo>";
  const std::string csv = "a,b\n1,\"x;y\"\n";
  // The same comma-separated bytes are stored under three names, one with a tsv extension and one
  // with none, and all three must be refused as data files.
  write("a.xml", xml);
  write("p.csv", csv);
  write("p.tsv", csv);
  write("datos", csv);
  for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"a.xml", xml}, {"p.csv", csv}, {"p.tsv", csv}, {"datos", csv}}) {
    SCOPED_TRACE(name);
    // The refusal must be the same with --json and --strict: no JSON report appears and the exit
    // code stays 1.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"recalc", name}, {"recalc", name, "--json", "--strict"}}) {
      const RunResult r = run(args);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "error: '" + name +
                           "' is a data file; recalc would rewrite it in its own form. Use --out FILE to save the "
                           "result, or --dry-run\n");
      EXPECT_EQ(r.code, 1);
      EXPECT_EQ(read(name), bytes);
      EXPECT_TRUE(io::fixture::temporaryFilesIn(dir.path()).empty());
    }
    const RunResult dry = run({"recalc", name, "--dry-run"});
    EXPECT_EQ(dry.out, "recalculated 0 formulas: 0 with errors, 0 circular\n");
    EXPECT_EQ(dry.code, 0);
    EXPECT_EQ(read(name), bytes);
  }
  // Naming the target, the input itself included, saves as before.
  RunResult r = run({"recalc", "a.xml", "--out", "b.xml"});
  EXPECT_EQ(r.out, "recalculated 0 formulas: 0 with errors, 0 circular\nsaved b.xml\n");
  EXPECT_EQ(r.code, 0);
  r = run({"recalc", "p.csv", "--out", "p.csv"});
  EXPECT_EQ(r.out, "recalculated 0 formulas: 0 with errors, 0 circular\nsaved p.csv\n");
  EXPECT_EQ(r.code, 0);
  // The exporter's form differs from the input in its byte order mark, semicolons and CRLF line
  // ends. The field x;y stays quoted because it contains the new delimiter. The literal is split
  // after the mark so that the letter a is not taken into the hex escape.
  EXPECT_EQ(read("p.csv"), "\xEF\xBB\xBF" "a;b\r\n1;\"x;y\"\r\n");
}

// The same holds when the XML import left deep branches out of its records.
TEST_F(CliRecalc, XmlWithOmittedBranchesIsNotSavedOverItsInput) {
  // The chain from a to j is ten elements deep, beyond the eight levels the import keeps. The
  // shallow n elements load normally, so the workbook opens with a part missing instead of
  // failing.
  const std::string deep = "<a><b><c><d><e><f><g><h><i><j>x</j></i></h></g></f></e></d></c></b></a>";
  const std::string xml = "<datos><fila><n>1</n>" + deep + "</fila><fila><n>2</n>" + deep + "</fila></datos>";
  write("hondo.xml", xml);
  const RunResult r = run({"recalc", "hondo.xml"});
  EXPECT_EQ(r.out, "");
  // As with the wide CSV, the message about the incomplete load is given and not the one about
  // data files.
  EXPECT_EQ(r.err,
            "warning: Anidamiento de m\xC3\xA1s de 8 niveles: las ramas m\xC3\xA1s profundas se han omitido\n"
            "error: 'hondo.xml' was not loaded whole: its elements nested too deep were left out; use --out to save "
            "the result elsewhere\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(read("hondo.xml"), xml);
}

}  // namespace
}  // namespace brivane::cli::testing
