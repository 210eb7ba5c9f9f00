// What the writer would cut or leave out keeps a save off its input as the import's losses do: recalc
// and convert over the file refuse, naming it, before the file is replaced (nothing written, no temporary
// file left), while a copy elsewhere is written with the warnings. A workbook JSON document's cells
// keyed past the grid are left out by its reader, and keep the save off the document too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_runner.h"
#include "io/xlsx/xlsx_fixture.h"

namespace brivane::cli::testing {
namespace {

using io::fixture::worksheetXml;
using io::fixture::XlsxFixture;

class CliWriterLosses : public ::testing::Test {
 protected:
  RunResult run(const std::vector<std::string>& args) { return runCli(args, dir.path()); }
  void write(const std::string& name, const std::string& worksheet) {
    XlsxFixture book;
    book.sheets = {{"Hoja1", worksheetXml(worksheet)}};
    writeBytes(dir / name, book.zip());
  }
  // The run refused with `error`, wrote nothing and left the file as it was, byte for byte.
  void expectRefused(const std::vector<std::string>& args, const std::string& file, const std::string& error) {
    const std::string before = readBytes(dir / file);
    const RunResult r = run(args);
    EXPECT_EQ(r.code, 1) << args[0] << " " << file;
    EXPECT_EQ(r.out, "") << file;
    EXPECT_TRUE(r.err.ends_with("error: " + error + "\n")) << r.err;
    EXPECT_EQ(readBytes(dir / file), before) << file;
    EXPECT_TRUE(io::fixture::temporaryFilesIn(dir.path()).empty()) << file;
  }
  TempDir dir;
};

TEST_F(CliWriterLosses, ATextPastTheCellLimitAndALongListKeepTheSaveOffTheInput) {
  const std::string text = std::string(40'000, 'x');
  write("largo.xlsx", "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + text +
                          "</t></is></c><c r=\"B1\"><f>LEN(A1)</f><v>40000</v></c></row></sheetData>");
  // 80 items of four characters and their commas: 399 characters between the quotes.
  std::string items;
  for (int i = 0; i < 80; ++i) items += (i > 0 ? "," : "") + std::string("i") + std::to_string(100 + i);
  ASSERT_EQ(items.size(), 399u);
  write("lista.xlsx", "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData><dataValidations count=\"1\">"
                      "<dataValidation type=\"list\" allowBlank=\"1\" sqref=\"A1\"><formula1>\"" + items +
                          "\"</formula1></dataValidation></dataValidations>");
  const struct {
    const char* file;
    const char* named;
    const char* warning;
  } cases[] = {
      {"largo.xlsx", "its text ends past 32,767 characters in sheet 'Hoja1'",
       "El texto de 1 celda pasaba de 32.767 caracteres, el m\xC3\xA1ximo de .xlsx, y se ha recortado"},
      {"lista.xlsx", "its data validations in sheet 'Hoja1'",
       "Lista de validaci\xC3\xB3n de m\xC3\xA1s de 255 caracteres: no se exporta (use un rango)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string lost = "'" + std::string(c.file) + "' would not be saved whole: " + c.named + " would be left out; ";
    expectRefused({"recalc", c.file}, c.file, lost + "use --out to save the result elsewhere");
    expectRefused({"convert", c.file, std::string("./") + c.file}, c.file, lost + "choose another output file");
    const RunResult elsewhere = run({"recalc", c.file, "--out", "copia.xlsx"});
    EXPECT_EQ(elsewhere.code, 0) << elsewhere.err;
    EXPECT_NE(elsewhere.err.find("warning: " + std::string(c.warning) + "\n"), std::string::npos) << elsewhere.err;
  }
}

TEST_F(CliWriterLosses, ACellKeyedPastTheGridKeepsTheSaveOffAJsonDocument) {
  writeBytes(dir / "off.json", R"({"sheets":[{"id":"s1","name":"Hoja1","cells":{"A1":{"t":"n","v":1},)"
                               R"("XFE1":{"t":"n","v":2},"B1":{"f":"=A1*2"}}}]})");
  expectRefused({"recalc", "off.json"}, "off.json",
                "'off.json' was not loaded whole: its cells past the grid were left out; use --out to save the result "
                "elsewhere");
  const RunResult elsewhere = run({"recalc", "off.json", "--out", "otro.json"});
  EXPECT_EQ(elsewhere.code, 0) << elsewhere.err;
  EXPECT_NE(elsewhere.err.find("descartado 1 celda"), std::string::npos) << elsewhere.err;
  // A document this program wrote reads back whole and saves over itself.
  const RunResult again = run({"recalc", "otro.json"});
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.err, "");
}

}  // namespace
}  // namespace brivane::cli::testing
