// Tables the import renames are followed by every structured reference to them: cells, defined names,
// table formulas, rules and validations; texts for people stay as written, and INDIRECT, whose texts
// cannot follow, brings a warning. Names the file form allows are kept.
#include "io/xlsx/read/table_renames.h"

#include <gtest/gtest.h>

#include "io/xlsx/export_test_util.h"
#include "io/xlsx/read/sheet_parts.h"
#include "model/sheet_objects.h"

namespace brivane::io {
namespace {

using core::Json;

model::Cell formulaCell(const std::string& formula) {
  model::Cell cell = model::Cell::number(0);
  cell.formula = formula;
  return cell;
}

TEST(XlsxTableRenames, EveryReferenceFollowsTheTable) {
  model::Workbook workbook("Libro");
  auto sheet = std::make_unique<model::Sheet>("s1", "Hoja1");
  sheet->tables = test::parse(R"j([{"name":"Umsätze","range":"A1:B3"},{"name":"T1","range":"D1:E3"},
      {"name":"\\_Prime.1","range":"G1:H3"},{"name":"_T1","range":"J1:J3"},{"name":"Mi tabla","range":"L1:L3"},
      {"name":"t1","range":"N1:N3"}])j");
  model::TableDetails details;
  details.columns.resize(2);
  details.columns[1].calculatedFormula = model::TableFormula{"T1[[#This Row],[Betrag]]*2", false};
  details.columns[0].totalsFunction = model::TotalsFunction::Custom;
  details.columns[0].totalsFormula = model::TableFormula{"SUBTOTAL(109,_T1[x])", false};
  model::setTableDetails(sheet->tables.arrayElements()[1], details);
  sheet->setCell(6, 1, formulaCell("=SUMA(T1[Betrag])+SUMA(Umsätze[Betrag])+\\_Prime.1[@x]+_T1[x]+t1[x]+T1"));
  sheet->definedNames = test::parse(R"j({"Lokal":"=SUMA(T1[Betrag])"})j");
  sheet->conditionalFormatting =
      test::parse(R"j([{"ranges":["A1"],"type":"formula","formula":"T1[x]>1","text":"T1[x]"}])j");
  sheet->dataValidations = test::parse(
      R"j([{"ranges":["A1"],"rule":{"type":"custom","v1":"=CONTAR.SI(T1[x];A1)","inputMessage":"T1[x]"}}])j");
  workbook.adoptSheet(std::move(sheet));
  workbook.definedNames = test::parse(R"j({"Gesamt":"=SUMA(T1[Betrag];_T1[x])"})j");

  std::vector<std::string> warnings;
  std::vector<std::pair<std::string, std::string>> renamed;
  nameImportedTables(workbook, &warnings, &renamed);
  // Names the file form allows stay; T1 reads as a cell, and takes the name "_T1", which pushes the
  // table called so on; "t1" is the first T1's name again, whose references stay with it.
  const model::Sheet& read = *workbook.sheetAt(0);
  std::vector<std::string> names;
  for (const Json& table : read.tables.elements()) names.push_back(table["name"].asString(""));
  EXPECT_EQ(names, (std::vector<std::string>{"Umsätze", "_T1", "\\_Prime.1", "_T1_2", "Tabla5", "_t1_3"}));
  EXPECT_EQ(renamed, (std::vector<std::pair<std::string, std::string>>{
                         {"T1", "_T1"}, {"_T1", "_T1_2"}, {"Mi tabla", "Tabla5"}}));
  const std::size_t before = warnings.size();
  followTableRenames(workbook, renamed, &warnings);
  EXPECT_EQ(warnings.size(), before);  // no INDIRECT

  model::Cell scratch;
  EXPECT_EQ(*read.peekCell(6, 1, scratch)->formula,
            "=SUMA(_T1[Betrag])+SUMA(Umsätze[Betrag])+\\_Prime.1[@x]+_T1_2[x]+_T1[x]+T1");
  EXPECT_EQ(workbook.definedNames["Gesamt"].asString(""), "=SUMA(_T1[Betrag];_T1_2[x])");
  EXPECT_EQ(read.definedNames["Lokal"].asString(""), "=SUMA(_T1[Betrag])");
  EXPECT_EQ(read.conditionalFormatting.elements()[0].dump(-1),
            R"j({"ranges":["A1"],"type":"formula","formula":"_T1[x]>1","text":"T1[x]"})j");
  EXPECT_EQ(read.dataValidations.elements()[0]["rule"].dump(-1),
            R"j({"type":"custom","v1":"=CONTAR.SI(_T1[x];A1)","inputMessage":"T1[x]"})j");
  const model::TableDetails followed = model::tableDetailsFromJson(read.tables.elements()[1]);
  ASSERT_EQ(followed.columns.size(), 2u);
  EXPECT_EQ(followed.columns[1].calculatedFormula->text, "_T1[[#This Row],[Betrag]]*2");
  EXPECT_EQ(followed.columns[0].totalsFormula->text, "SUBTOTAL(109,_T1_2[x])");

  // A formula calling INDIRECT: each renamed table is named in a warning, since its texts do not follow.
  workbook.sheetAt(0)->setCell(7, 1, formulaCell("=INDIRECTO(\"T1[x]\")"));
  std::vector<std::string> indirect;
  followTableRenames(workbook, {{"T1", "_T1"}}, &indirect);
  EXPECT_EQ(indirect, std::vector<std::string>{
                          "Tabla \"T1\" renombrada a \"_T1\": las fórmulas la siguen, pero no los textos que lee INDIRECTO"});
}

}  // namespace
}  // namespace brivane::io
