// CSV files passed through as a user does (.csv to .csv, and through .xlsx), their fields compared as
// Python's csv module splits them, so that a field is seen as any reader would see it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli_runner.h"

namespace brivane::cli::testing {

using Rows = std::vector<std::vector<std::string>>;

class CsvFieldsTest : public ::testing::Test {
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

  // What the Python script prints for the file and the arguments, parsed as JSON.
  core::Json pythonOutput(const std::string& script, const std::string& name, char delimiter) {
    const std::string command = "python3 '" + (dir / script).string() + "' '" + (dir / name).string() + "' '" +
                                std::string(1, delimiter) + "' > '" + (dir / "python.json").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << script << " " << name;
    return parseJson(readBytes(dir / "python.json"));
  }

  // The fields of the file as Python's csv module reads them.
  Rows rowsOf(const std::string& name, char delimiter) {
    const core::Json rows = pythonOutput("leer.py", name, delimiter);
    Rows out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      out.emplace_back();
      for (std::size_t f = 0; f < rows.at(r).size(); ++f) out.back().push_back(rows.at(r).at(f).asString("?"));
    }
    return out;
  }

  // in.csv written again as .csv, and through .xlsx: every field comes back as `expected` (by default as
  // it was).
  void expectFieldsKept(char delimiter, const Rows* expected = nullptr) {
    convert("in.csv", "out.csv");
    convert("in.csv", "x.xlsx");
    convert("x.xlsx", "y.csv");
    const Rows sent = expected ? *expected : rowsOf("in.csv", delimiter);
    EXPECT_EQ(rowsOf("out.csv", ';'), sent);
    EXPECT_EQ(rowsOf("y.csv", ';'), sent);
  }

  TempDir dir;
};

}  // namespace brivane::cli::testing
