#include "formula/sheet_rename.h"

#include <gtest/gtest.h>

namespace brivane::formula {
namespace {

TEST(SheetRenames, ReferencesFollowTheirSheets) {
  SheetRenames renames;
  renames.add("Ventas 1/2", "Ventas 1_2");
  renames.add(std::string(40, 'L'), std::string(31, 'L'));
  renames.add("#DIV/0", "#DIV_0");
  renames.add("A/B", "It's");
  renames.add("Ventas:2024", "Ventas_2024");
  renames.add("O'Brien/1", "O'Brien_1");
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
  EXPECT_EQ(renameSheetReferences("='Ventas 1/2'!A1", SheetRenames()), "='Ventas 1/2'!A1");
  EXPECT_EQ(renameSheetReferences("=SUM('Ventas 1/2'!A1,1.5)", renames, FormulaLocale::English),
            "=SUM('Ventas 1_2'!A1,1.5)");
  ASSERT_NE(renames.find(" ventas 1/2 "), nullptr);
  EXPECT_EQ(*renames.find(" ventas 1/2 "), "Ventas 1_2");
  EXPECT_EQ(renames.find("Ventas"), nullptr);
}

}  // namespace
}  // namespace brivane::formula
