// An .xlsx file with conditional formats, data validations and autofilters of every kind, opened by
// the info and convert commands: the sheets' rules and the warnings, in the order first raised.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli_runner.h"
#include "core/json.h"

namespace brivane::cli::testing {
namespace {

const std::filesystem::path kData = std::filesystem::path(BRIVANE_TEST_DATA_DIR) / "xlsx";

core::Json expected() { return parseJson(readBytes(kData / "sheet_rules.expected.json")); }

TEST(CliXlsxSheetRules, InfoListsTheWarnings) {
  const RunResult r = runCli({"info", (kData / "sheet_rules.xlsx").string(), "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The rules' warnings, after the one for the file's default font, which the writer does not keep.
  core::Json warnings = core::Json::array();
  warnings.pushBack("La fuente predeterminada del libro (Calibri 11) no se conserva: al guardar se usa Aptos 11 (cada "
                    "celda conserva la suya)");
  const core::Json want = expected();
  for (const core::Json& text : want["warnings"].elements()) warnings.pushBack(text);
  EXPECT_EQ(parseJson(r.out)["warnings"].dump(2), warnings.dump(2));
}

TEST(CliXlsxSheetRules, ConvertCarriesTheRules) {
  TempDir dir;
  const RunResult r = runCli({"convert", (kData / "sheet_rules.xlsx").string(), "y.json"}, dir.path());
  ASSERT_EQ(r.code, 0) << r.err;
  const core::Json document = parseJson(readBytes(dir / "y.json"));
  const core::Json& sheets = document["sheets"];
  ASSERT_EQ(sheets.size(), 2u);
  const core::Json want = expected();
  const core::Json& first = sheets.at(0);
  EXPECT_EQ(first["conditionalFormatting"].dump(2), want["conditionalFormatting"].dump(2));
  EXPECT_EQ(first["dataValidations"].dump(2), want["dataValidations"].dump(2));
  EXPECT_EQ(first["autofilters"].dump(2), core::Json(std::vector<core::Json>{want["autofilter"]}).dump(2));
  // A blank filter range: no filter, and its sort state is not warned about.
  EXPECT_EQ(sheets.at(1)["autofilters"].dump(-1), "[]");
  EXPECT_EQ(sheets.at(1)["conditionalFormatting"].dump(-1), "[]");
}

}  // namespace
}  // namespace brivane::cli::testing
