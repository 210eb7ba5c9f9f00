// The eval command, run as a process: formulas in a blank workbook, cells and formulas of a workbook file.
#include <gtest/gtest.h>

#include "cli_runner.h"

namespace brivane::cli::testing {
namespace {

struct Case {
  std::vector<std::string> args;
  std::string out;
  std::string err;  // ending in "*": only the start is compared
  int code;
};

void expectRuns(const std::vector<Case>& cases, const std::filesystem::path& dir = {}) {
  for (const Case& c : cases) {
    std::string where;
    for (const std::string& arg : c.args) where += arg + " ";
    const RunResult r = runCli(c.args, dir);
    EXPECT_EQ(r.out, c.out) << where;
    if (c.err.ends_with('*')) {
      // A message of the formula parser, which is not this command's text.
      EXPECT_TRUE(r.err.starts_with(c.err.substr(0, c.err.size() - 1))) << where << r.err;
    } else {
      EXPECT_EQ(r.err, c.err) << where;
    }
    EXPECT_EQ(r.code, c.code) << where;
  }
}

TEST(CliEval, FormulaInBlankWorkbook) {
  expectRuns({
      {{"eval", "=1+2"}, "3\n", "", 0},
      {{"eval", "--en", "=SUM(1,2)"}, "3\n", "", 0},
      {{"eval", "=SUMA(1;2)", "--en"}, "3\n", "", 0},
      // TEXT's format codes in the English form, as a file writes them.
      {{"eval", "--en", "=TEXT(3.14159,\"0.000\")"}, "3,142\n", "", 0},
      {{"eval", "--en", "=TEXT(1234.5,\"#,##0.00\")&TEXT(45352,\"yyyy-mm-dd\")"}, "1.234,502024-03-01\n", "", 0},
      {{"eval", "=TEXTO(3,14159;\"0,000\")"}, "3,142\n", "", 0},
      {{"eval", "=1/0"}, "#DIV/0!\n", "", 0},
      {{"eval", "=XFD1048576"}, "#\xC2\xA1" "CIRCULAR!\n", "", 0},
      // The scratch cell named for its position only is no read of itself.
      {{"eval", "=FILA(XFD1048576)+COLUMNA(XFD1048576)"}, "1064960\n", "", 0},
      {{"eval", "12"}, "12\n", "", 0},
      {{"eval", "--raw", "=1=1"}, "TRUE\n", "", 0},
      {{"eval", "--raw", "=1/3"}, "0.3333333333333333\n", "", 0},
      {{"eval", "--raw", "=\"a\"&\"b\""}, "ab\n", "", 0},
      {{"eval", "--", "-5"}, "-5\n", "", 0},
      {{"eval", "=\"\xFF\""}, "\xEF\xBF\xBD\n", "", 0},
  });
}

TEST(CliEval, UsageErrors) {
  expectRuns({
      {{"eval"}, "", usage("usage: brivane-cli eval <formula> | <file> <cell>..."), 2},
      {{"eval", "--now", "2024-13-01", "=1"}, "",
       usage("invalid --now '2024-13-01' (use YYYY-MM-DD or YYYY-MM-DDTHH:MM)"), 2},
      {{"eval", "--raw=1", "=1"}, "", usage("option '--raw' takes no value"), 2},
      {{"eval", "--json", "=1"}, "", usage("unknown option '--json'"), 2},
      {{"eval", "=1", "--now"}, "", usage("option '--now' needs a value"), 2},
  });
}

TEST(CliEval, FormulaThatDoesNotParseFails) {
  const RunResult r = runCli({"eval", "=1+"});
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("error: ")) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line, no usage hint: " << r.err;
  EXPECT_EQ(r.code, 1);
}

class CliEvalWorkbook : public ::testing::Test {
 protected:
  void SetUp() override {
    writeBytes(dir / "libro.json", R"({"version":1,"activeSheetId":"s1","sheets":[
      {"id":"s1","name":"Hoja1","cells":{
        "A1":{"t":"n","v":5},
        "A2":{"t":"n","v":0,"f":"=A1*2"},
        "B2":{"t":"s","v":"hola"},
        "C1":{"t":"n","v":0.25,"s":1}},
       "styles":[{},{"numFmt":"0%"}]},
      {"id":"s2","name":"Mi hoja","cells":{"B3":{"t":"b","v":true}}}]})");
  }
  TempDir dir;
};

TEST_F(CliEvalWorkbook, CellsAndFormulasOfTheActiveSheet) {
  expectRuns(
      {
          {{"eval", "libro.json", "A1", "B2", "A2", "=A1+1", "C1"}, "5\nhola\n10\n6\n25%\n", "", 0},
          {{"eval", "libro.json", "C1", "--raw"}, "0.25\n", "", 0},
          {{"eval", "libro.json", "'Mi hoja'!B3", "--raw"}, "TRUE\n", "", 0},
          {{"eval", "libro.json", "'MI HOJA '!B3", "--raw"}, "TRUE\n", "", 0},
          {{"eval", "libro.json", "Z99", "--raw"}, "\n", "", 0},
          {{"eval", "libro.json", "Z99"}, "\n", "", 0},
      },
      dir.path());
}

TEST_F(CliEvalWorkbook, EveryItemRunsAndTheLastFailureIsTheExitCode) {
  expectRuns(
      {
          {{"eval", "libro.json", "A1", "Hoja9!A1", "B2"}, "5\nhola\n", "error: no sheet called 'Hoja9'\n", 1},
          {{"eval", "libro.json", "A1:B2", "A1"}, "5\n", usage("'A1:B2' is a range; give one cell"), 2},
          {{"eval", "libro.json", "Hoja9!A1", "A1:B2", "A1"}, "5\n",
           "error: no sheet called 'Hoja9'\n" + usage("'A1:B2' is a range; give one cell"), 2},
          {{"eval", "libro.json", "=", "A1"}, "5\n", usage("'=' is neither a cell nor a formula"), 2},
      },
      dir.path());
}

// With both streams in one file, each item's line stands where the item is.
TEST_F(CliEvalWorkbook, ResultsAndErrorsKeepTheirOrderInOneStream) {
  const RunResult r = runCli({"eval", "libro.json", "A1", "Hoja9!A1", "B2", "A1:B2", "=1+", "A1"}, dir.path(), {}, true);
  EXPECT_TRUE(r.err.starts_with("5\nerror: no sheet called 'Hoja9'\nhola\n" + usage("'A1:B2' is a range; give one cell") +
                                "error: "))
      << r.err;
  EXPECT_TRUE(r.err.ends_with("\n5\n")) << r.err;
  EXPECT_EQ(r.code, 1);
}

TEST(CliEval, WholeColumnsAnswerAsInACell) {
  // The scratch cell of eval sits in the sheet's last row and column; it must not stretch what a whole
  // column or row measures, so a formula answers as it does in D1:D4 of the workbook.
  TempDir dir;
  writeBytes(dir / "col.json", R"json({"version":1,"sheets":[{"id":"s1","name":"Hoja1","cells":{
    "A1":{"t":"n","v":1},"A2":{"t":"n","v":2},"A3":{"t":"n","v":3},
    "D1":{"t":"n","v":0,"f":"=FILAS(A:A)"},"D2":{"t":"n","v":0,"f":"=COLUMNAS(1:1)"},
    "D3":{"t":"n","v":0,"f":"=CONTAR.BLANCO(A:A)"},"D4":{"t":"n","v":0,"f":"=INDICE(A:A;10)"}}}]})json");
  const std::string answers = "1048576\n16384\n1048573\n0\n";
  expectRuns({{{"eval", "col.json", "D1", "D2", "D3", "D4"}, answers, "", 0},
              {{"eval", "col.json", "=FILAS(A:A)", "=COLUMNAS(1:1)", "=CONTAR.BLANCO(A:A)", "=INDICE(A:A;10)"}, answers, "", 0}},
             dir.path());
}

TEST_F(CliEvalWorkbook, OpenFailures) {
  std::filesystem::create_directory(dir / "carpeta");
  expectRuns(
      {
          {{"eval", "nope.json", "A1"}, "", "error: file not found: nope.json\n", 1},
          {{"eval", "carpeta", "A1"}, "", "error: not a file: carpeta\n", 1},
          {{"eval", "./carpeta/../libro.json", "A1"}, "5\n", "", 0},
      },
      dir.path());
}

TEST_F(CliEvalWorkbook, FileNameThatIsNotUtf8StillOpens) {
  std::filesystem::copy_file(dir / "libro.json", dir / "libro\xFF.json");
  expectRuns({{{"eval", "libro\xFF.json", "A1"}, "5\n", "", 0}}, dir.path());
}

// The scratch cell is the workbook's own last cell: a formula that fails to parse must not leave its
// text there, and a cell the workbook keeps there must come back with what depends on it.
TEST_F(CliEvalWorkbook, ScratchCellIsLeftAsItWas) {
  expectRuns({{{"eval", "libro.json", "=1+", "XFD1048576", "=A1"}, "\n5\n", "error: *", 1}}, dir.path());

  writeBytes(dir / "propia.json", R"({"version":1,"sheets":[{"id":"s1","name":"Hoja1","cells":{
      "A1":{"t":"n","v":5},
      "A2":{"t":"n","v":0,"f":"=XFD1048576*2"},
      "XFD1048576":{"t":"n","v":7,"s":1}},
     "styles":[{},{"numFmt":"0%"}]}]})");
  writeBytes(dir / "propia_formula.json", R"({"version":1,"sheets":[{"id":"s1","name":"Hoja1","cells":{
      "A1":{"t":"n","v":5},
      "A2":{"t":"n","v":0,"f":"=XFD1048576*2"},
      "XFD1048576":{"t":"n","v":0,"f":"=A1+1"}}}]})");
  expectRuns(
      {
          {{"eval", "propia.json", "=1+", "XFD1048576", "=40+2", "XFD1048576", "A2"}, "700%\n42\n700%\n14\n", "error: *", 1},
          {{"eval", "propia_formula.json", "=3", "XFD1048576", "A2", "=1+", "A2"}, "3\n6\n12\n12\n", "error: *", 1},
      },
      dir.path());
}

}  // namespace
}  // namespace brivane::cli::testing
