#include "formula/sheet_rename.h"

#include <gtest/gtest.h>

#include <memory>

#include "model/workbook.h"

namespace brivane::formula {
namespace {

// A workbook of the sheets named, as a reader hands them in (no name rules applied).
model::Workbook workbookOf(std::initializer_list<std::string> names) {
  model::Workbook workbook("x");
  for (const std::string& name : names) workbook.adoptSheet(std::make_unique<model::Sheet>("", name));
  return workbook;
}

TEST(SheetRenames, ReferencesFollowTheirSheets) {
  const model::Workbook workbook = workbookOf({"Hoja1", "Ventas 1/2", std::string(40, 'L'), "#DIV/0", "A/B",
                                               "Ventas:2024", "O'Brien/1", "Otra", "Hoja3"});
  SheetRenames renames(workbook);
  const std::pair<std::size_t, std::string> given[] = {
      {1, "Ventas 1_2"}, {2, std::string(31, 'L')}, {3, "#DIV_0"}, {4, "It's"}, {5, "Ventas_2024"}, {6, "O'Brien_1"}};
  for (const auto& [index, to] : given) renames.add(*workbook.sheetAt(index), to);
  const std::string longName(40, 'L');
  const std::string shortName = "'" + std::string(31, 'L') + "'!";
  const struct {
    std::string given;
    std::string expected;
  } cases[] = {
      {"=SUMA('Ventas 1/2'!A1:B2;1,5)", "=SUMA('Ventas 1_2'!A1:B2;1,5)"},
      {"='VENTAS 1/2'!$A$1*2", "='Ventas 1_2'!$A$1*2"},  // sheet names match without regard to case
      {"=SUMA('Ventas 1/2'!A:A;'Ventas 1/2'!3:4)", "=SUMA('Ventas 1_2'!A:A;'Ventas 1_2'!3:4)"},
      {"=\"'Ventas 1/2'!A1\"&'Ventas 1/2'!A1", "=\"'Ventas 1/2'!A1\"&'Ventas 1_2'!A1"},
      {"=" + longName + "!B2+Hoja1!B2", "=" + shortName + "B2+Hoja1!B2"},
      {"=" + longName + "!Total", "=" + shortName + "Total"},  // a name the sheet qualifies
      {"='Ventas 1/2'!#REF!", "='Ventas 1_2'!#REF!"},
      {"=#DIV/0!+1", "=#DIV/0!+1"},  // an error value, not a sheet called "#DIV/0"
      {"='A/B'!C3", "='It''s'!C3"},
      {"'Ventas 1/2'!A1", "'Ventas 1_2'!A1"},
      {"=Hoja1!A1+Otra!A1", "=Hoja1!A1+Otra!A1"},
      {"=SUMA(A1:A3)", "=SUMA(A1:A3)"},
      // A name through a quoted sheet, which does not tokenize: the quoted prefixes still follow, texts
      // stay, and an unquoted prefix needs the tokens it does not have.
      {"='Ventas 1/2'!Loc+0", "='Ventas 1_2'!Loc+0"},
      {"=SUMA('A/B'!Loc;\"'A/B'!Loc\";'O''Brien/1'!B2)", "=SUMA('It''s'!Loc;\"'A/B'!Loc\";'O''Brien_1'!B2)"},
      {"=" + longName + "!A1+'Ventas 1/2'!Loc", "=" + longName + "!A1+'Ventas 1_2'!Loc"},
      {"='Ventas 1/2'!A1+[", "='Ventas 1_2'!A1+["},
      {"='Ventas 1/2'+1", "='Ventas 1/2'+1"},
      {"='Ventas 1/2", "='Ventas 1/2"},
      // Either end of a range of sheets; a model name may hold the ":" itself.
      {"=SUMA('Ventas 1/2:Hoja3'!A1)", "=SUMA('Ventas 1_2:Hoja3'!A1)"},
      {"=SUMA('Hoja1:a/b'!A1:B2)", "=SUMA('Hoja1:It''s'!A1:B2)"},
      {"='Ventas:2024'!A1+'Ventas:2024:A/B'!A1", "='Ventas_2024'!A1+'Ventas_2024:It''s'!A1"},
      {"=SUMA('Hoja1:Hoja3'!A1)", "=SUMA('Hoja1:Hoja3'!A1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(renameSheetReferences(c.given, renames), c.expected) << c.given;
  EXPECT_EQ(renameSheetReferences("='Ventas 1/2'!A1", SheetRenames(workbook)), "='Ventas 1/2'!A1");
  EXPECT_EQ(renameSheetReferences("=SUM('Ventas 1/2'!A1,1.5)", renames, FormulaLocale::English),
            "=SUM('Ventas 1_2'!A1,1.5)");
  ASSERT_NE(renames.find(" ventas 1/2 "), nullptr);
  EXPECT_EQ(*renames.find(" ventas 1/2 "), "Ventas 1_2");
  EXPECT_EQ(renames.find("Ventas"), nullptr);
}

// Two sheets whose names differ only by a blank at an end are two sheets: each reference follows the
// one it names as written, and a name asked with blanks no sheet holds follows the sheet without them.
TEST(SheetRenames, NamesWithBlanksAtTheirEndsFollowTheirOwnSheet) {
  const model::Workbook workbook = workbookOf({"Ventas/1", "Ventas/1 ", "Hoja3"});
  SheetRenames renames(workbook);
  renames.add(*workbook.sheetAt(0), "Ventas_1");
  renames.add(*workbook.sheetAt(1), "Ventas_1_2");
  const struct {
    const char* given;
    const char* expected;
  } cases[] = {
      {"='Ventas/1'!A1", "='Ventas_1'!A1"},
      {"='Ventas/1 '!A1", "='Ventas_1_2'!A1"},
      {"='VENTAS/1 '!A1:B2", "='Ventas_1_2'!A1:B2"},
      {"=' Ventas/1'!A1", "='Ventas_1'!A1"},
      {"='Ventas/1  '!A1", "='Ventas_1'!A1"},
      {"=SUMA('Ventas/1 :Hoja3'!A1)", "=SUMA('Ventas_1_2:Hoja3'!A1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(renameSheetReferences(c.given, renames), c.expected) << c.given;
}

}  // namespace
}  // namespace brivane::formula
