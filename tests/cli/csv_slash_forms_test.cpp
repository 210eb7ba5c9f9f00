// Slash forms in CSV files passed through as a user does (.csv to .csv, and through .xlsx): days and
// months, expiry dates, scores and unreduced fractions keep their text, and a fraction written by one of
// the program's fraction looks writes the same text on every later save. Python's csv module splits the
// files, so a field is compared as any reader would see it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "cli_runner.h"

namespace brivane::cli::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

class CliCsvSlashForms : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("python3 -c 'import csv, json' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not available";
    writeBytes(dir / "leer.py",
               "import csv, json, sys\n"
               "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
               "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2])), ensure_ascii=True))\n");
  }

  RunResult run(std::vector<std::string> args) { return runCli(args, dir.path()); }

  void convert(const std::string& from, const std::string& to) {
    const RunResult r = run({"convert", from, to});
    ASSERT_EQ(r.code, 0) << from << " -> " << to << ": " << r.err;
  }

  // The fields of the file as Python's csv module reads them.
  Rows rowsOf(const std::string& name, char delimiter) {
    const std::string command = "python3 '" + (dir / "leer.py").string() + "' '" + (dir / name).string() + "' '" +
                                std::string(1, delimiter) + "' > '" + (dir / "filas.json").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << name;
    const core::Json rows = parseJson(readBytes(dir / "filas.json"));
    Rows out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      out.emplace_back();
      for (std::size_t f = 0; f < rows.at(r).size(); ++f) out.back().push_back(rows.at(r).at(f).asString("?"));
    }
    return out;
  }

  // in.csv written again as .csv, and through .xlsx: every field comes back as it was.
  void expectFieldsKept(char delimiter) {
    convert("in.csv", "out.csv");
    convert("in.csv", "x.xlsx");
    convert("x.xlsx", "y.csv");
    const Rows sent = rowsOf("in.csv", delimiter);
    EXPECT_EQ(rowsOf("out.csv", ';'), sent);
    EXPECT_EQ(rowsOf("y.csv", ';'), sent);
  }

  TempDir dir;
};

// Dates of day and month, expiry dates and marks in columns of their own, in a file of each delimiter.
TEST_F(CliCsvSlashForms, DateExpiryAndScoreColumnsKeepTheirFields) {
  for (const char delimiter : {';', ','}) {
    SCOPED_TRACE(std::string(1, delimiter));
    std::string text = "fecha;caducidad;nota\n10/12;06/26;6/8\n2/4;01/02;4/10\n15/12;12/25;3/4\n";
    std::replace(text.begin(), text.end(), ';', delimiter);
    writeBytes(dir / "in.csv", text);
    expectFieldsKept(delimiter);
  }
}

// One slash form a row: each comes back as its text, and those a fraction look writes are numbers.
TEST_F(CliCsvSlashForms, EachSlashFormComesBackAsItsText) {
  struct Form {
    const char* field;
    bool number;
  };
  const Form forms[] = {
      {"10/12", false},   {"31/12", false},    {"01/02", false},    {"3/2025", false},  {"12/2024", false},
      {"06/26", false},   {"12/30", false},    {"6/8", false},      {"4/10", false},    {"24/7", false},
      {"2/4", false},     {"1 2/4", false},    {"-2 6/8", false},   {"-2/4", false},    {"0 1/2", false},
      {"1 05/16", false}, {"1/100", false},    {"+3/4", false},     {"3/4", true},      {"1/2", true},
      {"12/25", true},    {"1 5/16", true},    {"-1 1/2", true},    {"- 3/4", true},    {"-3/4", true},
      {"-12/25", true},   {"99 98/99", true},
  };
  std::string text = "forma\n";
  for (const Form& form : forms) text += std::string(form.field) + "\n";
  writeBytes(dir / "in.csv", text);
  expectFieldsKept(';');

  convert("in.csv", "in.json");
  const core::Json cells = parseJson(readBytes(dir / "in.json"))["sheets"].at(0)["cells"];
  for (std::size_t i = 0; i < std::size(forms); ++i) {
    const std::string address = "A" + std::to_string(i + 2);
    EXPECT_EQ(cells[address]["t"].asString("none"), forms[i].number ? "n" : "s") << forms[i].field;
  }
}

// Looks of a fixed denominator write a fraction no "# ?/?" look writes ("10/12", "2 2/4"): read back as
// the text they show, the next save writes the same file.
TEST_F(CliCsvSlashForms, FixedDenominatorsWriteTheSameFileTwice) {
  writeBytes(dir / "book.json", R"({"version":1,"activeSheetId":"s1","sheets":[
      {"id":"s1","name":"Hoja1","cells":{
        "A1":{"t":"n","v":0.8333333333333334,"s":1},
        "B1":{"t":"n","v":2.5,"s":2}},
       "styles":[{},{"numFmt":"# ?/12"},{"numFmt":"# ?/4"}]}]})");
  convert("book.json", "a.csv");
  convert("a.csv", "b.csv");
  EXPECT_EQ(rowsOf("a.csv", ';'), (Rows{{"10/12", "2 2/4"}}));
  EXPECT_EQ(readBytes(dir / "b.csv"), readBytes(dir / "a.csv"));
}

}  // namespace
}  // namespace brivane::cli::testing
