// What the XLSX writer cuts or leaves out comes back as typed records beside its warnings, each naming
// the sheet it was in, so that a save over the input can refuse before the file is replaced; what the
// file keeps in another form (a sheet or a table saved under a name it can hold, whose references follow) is no
// loss.
#include "io/xlsx/write/package.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "io/xlsx/export_test_util.h"

namespace brivane::io {
namespace {

using Kind = LeftOut::Kind;

// The single sheet takes the name as given, with no check here that an .xlsx file can hold it.
// Cases rely on this: "Ventas 1/2" has a slash, which Excel forbids in sheet names, so the writer
// has to rename the sheet.
model::Workbook oneSheet(const std::string& name) {
  model::Workbook workbook("Libro");
  std::vector<std::unique_ptr<model::Sheet>> sheets;
  sheets.push_back(std::make_unique<model::Sheet>("s1", name));
  workbook.adoptSheets(std::move(sheets));
  return workbook;
}

// Runs a whole export into a sink that is dropped on return, so that only the records and warnings
// matter. A failed write is reported without stopping, and whatever was recorded by then is still
// returned. A null `warnings` is passed straight to the writer.
std::vector<LeftOut> recordsOf(const model::Workbook& workbook, std::vector<std::string>* warnings) {
  StringSink sink;
  std::vector<LeftOut> leftOut;
  const auto written = writeXlsxPackage(workbook, warnings, XlsxExportOptions{}, sink, &leftOut);
  EXPECT_TRUE(written.ok()) << written.message();
  return leftOut;
}

// A sheet with a table T1, which is saved as _T1, and a formula in C1.
std::function<void(model::Workbook&, model::Sheet&)> tableT1And(const char* formula) {
  // The lambda captures the pointer, not the text, so `formula` must outlive the call to it; the
  // cases pass string literals.
  return [formula](model::Workbook&, model::Sheet& s) {
    // T1 is also the address of column T, row 1, so it cannot stand as a table name in the file.
    s.tables = test::parse(R"([{"name":"T1","range":"A1:A3"}])");
    model::Cell cell = model::Cell::number(1);
    cell.formula = std::string(formula);
    // Row comes first, then column: (1, 3) is C1, outside the table's A1:A3.
    s.setCell(1, 3, std::move(cell));
  };
}

// Each case builds one workbook and lists the exact records expected, so an unexpected record
// fails as much as a missing one. Cases with an empty list pin down what must not count as a loss.
TEST(XlsxWriterLosses, EveryRefusalHasItsRecord) {
  const struct {
    const char* what;
    const char* sheetName;
    // Takes the workbook as well as the sheet because defined names and charts belong to the
    // workbook; their records carry no sheet name.
    std::function<void(model::Workbook&, model::Sheet&)> make;
    std::vector<LeftOut> expected;
  } cases[] = {
      {"nothing lost", "Hoja1", [](model::Workbook&, model::Sheet& s) { s.setCell(1, 1, model::Cell::text("hola")); }, {}},
      {"a text of 40,000 characters", "Hoja1",
       [](model::Workbook&, model::Sheet& s) { s.setCell(1, 1, model::Cell::text(std::string(40'000, 'x'))); },
       {LeftOut::inSheet(Kind::LongTexts, "Hoja1")}},
      {"a NUL in a text", "Hoja1",
       [](model::Workbook&, model::Sheet& s) { s.setCell(1, 1, model::Cell::text(std::string("a\0b", 3))); },
       {LeftOut::inSheet(Kind::Characters, "Hoja1")}},
      {"a list validation of 399 characters", "Hoja1",
       [](model::Workbook&, model::Sheet& s) {
         // Excel takes at most 255 characters for a list typed into the rule itself, and this one
         // has 399.
         s.dataValidations = core::Json(std::vector<core::Json>{core::Json{
             {"ranges", core::Json(std::vector<core::Json>{core::Json("A1")})},
             {"rule", core::Json{{"type", core::Json("list")}, {"list", core::Json(std::string(399, 'a'))}}}}});
       },
       {LeftOut::inSheet(Kind::Validations, "Hoja1")}},
      {"a rule with an empty formula", "Hoja1",
       [](model::Workbook&, model::Sheet& s) {
         // Nothing is left of the formula once the equals sign and the blanks are taken away.
         s.conditionalFormatting = test::parse(R"j([{"ranges":["A1"],"type":"formula","formula":" = "}])j");
       },
       {LeftOut::inSheet(Kind::ConditionalFormats, "Hoja1")}},
      {"a defined name the file forbids", "Hoja1",
       [](model::Workbook& w, model::Sheet&) { w.definedNames.set("a b", core::Json("=1")); },
       {LeftOut{Kind::DefinedNames, {}, {}}}},
      {"overlapping tables", "Hoja1",
       [](model::Workbook&, model::Sheet& s) {
         // The ranges share B2:B3. Neither table has a header row, so no header record can join
         // the expected one.
         s.tables = test::parse(R"([{"name":"Uno","range":"A1:B3","headerRow":false},
                                    {"name":"Dos","range":"B2:C4","headerRow":false}])");
       },
       {LeftOut::inSheet(Kind::UnwrittenTables, "Hoja1")}},
      {"a table header that is not its column's name", "Hoja1",
       [](model::Workbook&, model::Sheet& s) {
         // A1 is the header cell of A1:A3, and it holds a number where the file needs the column's
         // name as text.
         s.setCell(1, 1, model::Cell::number(5));
         s.tables = test::parse(R"([{"name":"Uno","range":"A1:A3"}])");
       },
       {LeftOut::inSheet(Kind::TableHeaders, "Hoja1")}},
      {"a table whose empty header cells take its column names", "Hoja1",
       [](model::Workbook&, model::Sheet& s) { s.tables = test::parse(R"([{"name":"Uno","range":"A1:B3"}])"); },
       {}},
      {"two tables of one name", "Hoja1",
       [](model::Workbook&, model::Sheet& s) {
         // Table names are compared without regard to case, so these two clash, while their ranges
         // stay apart. Saving one under another name loses nothing.
         s.tables = test::parse(R"([{"name":"Uno","range":"A1:A3","headerRow":false},
                                    {"name":"uno","range":"C1:C3","headerRow":false}])");
       },
       {}},
      {"a renamed table and INDIRECT", "Hoja1", tableT1And("=SUMA(INDIRECTO(\"T1[Cant]\"))"),
       {LeftOut::inSheet(Kind::RenamedTables, "Hoja1")}},
      {"a renamed table without INDIRECT", "Hoja1", tableT1And("=SUMA(T1[Cant])"), {}},
      {"overlapping merged ranges", "Hoja1",
       [](model::Workbook&, model::Sheet& s) { s.merged = {"A1:B2", "B2:C3"}; },
       {LeftOut::inSheet(Kind::MergedRanges, "Hoja1")}},
      {"a chart", "Hoja1", [](model::Workbook& w, model::Sheet&) { w.charts.pushBack(test::parse(R"({"type":"bar"})")); },
       {LeftOut{Kind::Charts, {}, {}}}},
      {"a renamed sheet and INDIRECT", "Ventas 1/2",
       [](model::Workbook&, model::Sheet& s) {
         s.setCell(1, 1, model::Cell::number(1));
         model::Cell cell = model::Cell::number(1);
         // The sheet name sits inside a text, which is only resolved when the formula is
         // calculated, so renaming the sheet does not carry over to it. The next case has the same
         // name as a plain reference, which can follow.
         cell.formula = std::string("=INDIRECTO(\"'Ventas 1/2'!A1\")");
         s.setCell(1, 2, std::move(cell));
       },
       {LeftOut::inSheet(Kind::IndirectTexts, "Ventas 1/2")}},
      {"a renamed sheet without INDIRECT", "Ventas 1/2",
       [](model::Workbook&, model::Sheet& s) {
         model::Cell cell = model::Cell::number(1);
         cell.formula = std::string("='Ventas 1/2'!B1");
         s.setCell(1, 1, std::move(cell));
       },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new workbook for each case keeps one case's changes out of the next.
    model::Workbook workbook = oneSheet(c.sheetName);
    c.make(workbook, *workbook.sheetAt(0));
    std::vector<std::string> warnings;
    EXPECT_EQ(recordsOf(workbook, &warnings), c.expected);
    // A record always comes with a warning that says what it is.
    if (!c.expected.empty()) {
      // Checked in one direction only: a case without records may still give warnings.
      EXPECT_FALSE(warnings.empty());
    }
    // Without a warning list the records still come.
    EXPECT_EQ(recordsOf(workbook, nullptr), c.expected);
  }
}

}  // namespace
}  // namespace brivane::io
