// A table written by openpyxl with a totals row (a label, functions, a custom formula), calculated
// columns, its column options, a comment and a filter (tools/xlsx_table_fixture.py) comes back from
// `convert`, straight and through a workbook JSON document, as openpyxl read it in the original.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cli_runner.h"

namespace brivane::cli::testing {
namespace {

TEST(CliXlsxTables, TotalsFormulasAndOptionsComeBackAsOpenpyxlReadThem) {
  if (std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") != 0) GTEST_SKIP() << "openpyxl missing";
  TempDir dir;
  const auto python = [&](const std::string& args) {
    const std::string command = "cd '" + dir.path().string() + "' && /usr/bin/python3 '" +
                                std::string(BRIVANE_SOURCE_DIR) + "/tools/xlsx_table_fixture.py' " + args +
                                " > salida.txt 2>&1";
    const int code = std::system(command.c_str());
    return std::make_pair(code, readBytes(dir / "salida.txt"));
  };
  const auto made = python("make original.xlsx");
  ASSERT_EQ(made.first, 0) << made.second;

  for (const auto& [from, to] : {std::pair{"original.xlsx", "directo.xlsx"}, {"original.xlsx", "libro.json"},
                                 {"libro.json", "por_json.xlsx"}}) {
    const RunResult converted = runCli({"convert", from, to}, dir.path());
    EXPECT_EQ(converted.code, 0) << from << " -> " << to << ": " << converted.err;
  }
  const auto read = python("read original.xlsx directo.xlsx por_json.xlsx");
  ASSERT_EQ(read.first, 0) << read.second;
  const core::Json tables = parseJson(read.second);
  ASSERT_EQ(tables.size(), 3u) << read.second;
  const core::Json& original = tables.at(0);
  // What openpyxl reads in its own file, so that the comparisons below compare something.
  EXPECT_EQ(original["columns"].at(3).dump(-1),
            R"(["Importe",null,"custom",["SUBTOTAL(109,Ventas[Importe])/2",false],)"
            R"(["Ventas[[#This Row],[Cantidad]]*Ventas[[#This Row],[Precio]]",false]])");
  EXPECT_EQ(original["style"].dump(-1), R"(["TableStyleMedium7",true,true,false,true])");
  EXPECT_EQ(tables.at(1).dump(-1), original.dump(-1));
  EXPECT_EQ(tables.at(2).dump(-1), original.dump(-1));
}

}  // namespace
}  // namespace brivane::cli::testing
