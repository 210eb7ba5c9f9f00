/*
 * Checks how a worksheet's conditional formats, data validations and autofilter become JSON, and
 * which warnings come out along the way. Small cases hand an XML fragment to readRules and compare
 * compact dumps, so member order counts as well as values. The package case sends one sheet
 * through both readXlsxSheetRules and readWorksheet and expects equal results. Flood cases go
 * through readWorksheet, where equal rules are merged and the limits of a sheet apply, while the
 * hostile ones feed readRules very large input. Most warnings are compared as exact Spanish text,
 * so a change of wording shows up here.
 */
#include "io/xlsx/read/sheet_rules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "io/xlsx/package/zip_reader.h"
#include "io/xlsx/read/worksheet.h"
#include "io/xlsx/rules_fixture.h"
#include "io/xlsx/xlsx_fixture.h"
#include "io/xml/parse.h"

namespace brivane::io {
namespace {

using fixture::readRules;

TEST(XlsxSheetRules, NothingToRead) {
  const auto read = readRules("<sheetData/>");
  // With nothing to read the two lists are empty arrays, but the filter is Null: a sheet has any
  // number of rules and at most one filter.
  EXPECT_EQ(read.rules.conditionalFormats.dump(-1), "[]");
  EXPECT_EQ(read.rules.validations.dump(-1), "[]");
  EXPECT_EQ(read.rules.autoFilter.kind(), core::Json::Kind::Null);
  EXPECT_TRUE(read.warnings.empty());
}

TEST(XlsxSheetRules, WarningsInOrderOncePerText) {
  // Validations and the filter come before the formats in the file; their warnings still follow.
  const auto read = readRules(
      R"(<autoFilter ref="A1:B9"><filterColumn colId="0"><top10/></filterColumn></autoFilter>)"
      R"(<autoFilter ref="C1:D9"><filterColumn colId="5"><top10/></filterColumn></autoFilter>)"
      R"(<dataValidations><dataValidation type="any" sqref="A1"/></dataValidations>)"
      R"(<dataValidations><dataValidation type="other" sqref="A1"/></dataValidations>)"
      R"(<conditionalFormatting sqref="A1"><cfRule type="bogusType"/><cfRule type="top10"/></conditionalFormatting>)"
      R"(<conditionalFormatting sqref="A2"><cfRule type="bogusType"/><cfRule type="iconSet"><iconSet iconSet="3Arrows"/></cfRule></conditionalFormatting>)",
      {"Hoja anterior", "Regla de formato condicional de tipo \"bogusType\" no soportada: descartada"});
  // The second argument of readRules seeds the list, so the first two texts were there before
  // reading and neither bogusType rule adds one. After them come formats, validations and filter,
  // in that order. Only the first autoFilter and the first dataValidations element are read: colId
  // 5 and type "other" leave no trace. The text counts columns from 1, so colId 0 is named as
  // column 1.
  EXPECT_EQ(read.warnings, (std::vector<std::string>{
                               "Hoja anterior",
                               "Regla de formato condicional de tipo \"bogusType\" no soportada: descartada",
                               "Regla de formato condicional de tipo \"iconSet\" importada de forma aproximada",
                               "Validación de datos de tipo \"any\" no soportada: descartada",
                               "Criterio de autofiltro de la columna 1 no soportado: descartado",
                           }));
  // The top10 and iconSet rules stay, the latter only approximately; both bogusType rules are
  // gone.
  EXPECT_EQ(read.rules.conditionalFormats.size(), 2u);
  EXPECT_EQ(read.rules.autoFilter["range"].stringValue(), "A1:B9");
}

TEST(XlsxSheetRules, OnlyTheWorksheetsOwnElements) {
  const auto read = readRules(
      R"(<extLst><ext uri="{78C0D931-6437-407d-A8EE-F0AAD7539E65}"><x14:conditionalFormattings xmlns:x14="urn:x14" xmlns:xm="urn:xm">)"
      R"(<x14:conditionalFormatting><x14:cfRule type="bogusType"/><xm:sqref>A1</xm:sqref></x14:conditionalFormatting>)"
      R"(</x14:conditionalFormattings><x14:dataValidations><x14:dataValidation type="any"/></x14:dataValidations></ext></extLst>)"
      R"(<x:conditionalFormatting xmlns:x="urn:x" sqref="A1"><x:cfRule type="uniqueValues"/></x:conditionalFormatting>)");
  // The x14 elements sit inside extLst, not directly under the worksheet, and are passed over
  // silently, although a bogusType rule of the sheet's own would warn. The last element is a
  // direct child and is matched by its local name, whatever its prefix is bound to. It has no
  // priority attribute and gets 1.
  EXPECT_EQ(read.rules.conditionalFormats.dump(-1), R"([{"id":"cf1","ranges":["A1"],"type":"unique","priority":1}])");
  EXPECT_EQ(read.rules.validations.dump(-1), "[]");
  EXPECT_TRUE(read.warnings.empty());
}

// A package written by Python's zipfile from hand-written XML, against expectations written by hand.
TEST(XlsxSheetRules, Package) {
  // Binary mode keeps the zip bytes unchanged on platforms that translate line ends in text mode.
  std::ifstream in(BRIVANE_TEST_DATA_DIR "/xlsx/sheet_rules.xlsx", std::ios::binary);
  // The extra parentheses around the first iterator are needed: without them this line would
  // declare a function named bytes instead of a string.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ifstream expectedIn(BRIVANE_TEST_DATA_DIR "/xlsx/sheet_rules.expected.json");
  const std::string expectedText((std::istreambuf_iterator<char>(expectedIn)), std::istreambuf_iterator<char>());
  const auto expected = core::Json::parse(expectedText);
  ASSERT_TRUE(expected.ok());
  const auto package = ZipPackage::open(bytes, kXlsxImportZipLimits);
  ASSERT_NE(package, nullptr);
  const auto styles = package->read("xl/styles.xml");
  const auto sheet = package->read("xl/worksheets/sheet1.xml");
  ASSERT_TRUE(styles && sheet);
  const XmlParseResult root = parseXml(*sheet, XmlParseLimits{512, true});
  ASSERT_NE(root.root, nullptr);
  XlsxReadContext context;
  // Has to be filled before either reading, since a rule names its format by dxfId, a position in
  // differentialStyles. Both readings use this one context, so they can differ only in how they
  // reach the elements.
  context.styles = readXlsxStyles(*styles, nullptr);
  std::vector<std::string> expectedWarnings;
  for (const core::Json& text : expected.value()["warnings"].elements()) expectedWarnings.push_back(text.stringValue());

  // From the whole parsed tree.
  std::vector<std::string> warnings;
  const SheetRules rules = readXlsxSheetRules(*root.root, context.styles.differentialStyles, context.theme, warnings);
  EXPECT_EQ(rules.conditionalFormats.dump(2), expected.value()["conditionalFormatting"].dump(2));
  EXPECT_EQ(rules.validations.dump(2), expected.value()["dataValidations"].dump(2));
  EXPECT_EQ(rules.autoFilter.dump(2), expected.value()["autofilter"].dump(2));
  EXPECT_EQ(warnings, expectedWarnings);

  // From the elements the worksheet scanner keeps: the same.
  model::Sheet scanned("s1", "Reglas");
  XlsxWarningList scannedWarnings;
  // This path starts again from the XML text, puts the rules into the sheet and collects warnings
  // in an XlsxWarningList rather than a plain vector.
  ASSERT_NE(readWorksheet(*sheet, scanned, context, scannedWarnings).root, nullptr);
  EXPECT_EQ(scanned.conditionalFormatting.dump(2), rules.conditionalFormats.dump(2));
  EXPECT_EQ(scanned.dataValidations.dump(2), rules.validations.dump(2));
  EXPECT_EQ(scanned.autofilter.dump(2), rules.autoFilter.dump(2));
  EXPECT_EQ(scannedWarnings.texts(), expectedWarnings);
}

// A flood of copies, read from the worksheet part as the import reads it: what the sheet keeps.
struct Flood {
  // The limit warnings quote this name, as in Hoja "Reglas", so the expected texts depend on it.
  model::Sheet sheet{"s1", "Reglas"};
  std::vector<std::string> warnings;
};

Flood readFlood(const std::string& rules) {
  Flood flood;
  XlsxReadContext context;
  context.styles.differentialStyles = fixture::ruleStyles();
  XlsxWarningList warnings;
  const std::string part = fixture::worksheetXml("<sheetData/>" + rules);
  // EXPECT and not ASSERT, because gtest's fatal checks return without a value and this function
  // has to return a Flood. After a failure the caller still goes on with whatever was read.
  EXPECT_NE(readWorksheet(part, flood.sheet, context, warnings).root, nullptr);
  flood.warnings = warnings.texts();
  return flood;
}

TEST(XlsxSheetRulesFlood, CopiesAreKeptOnceAndCellsOfOneRuleShareIt) {
  constexpr int kCopies = 20'000;
  std::string same;
  std::string cells;
  std::string validations;
  std::string expectedRanges;
  for (int i = 1; i <= kCopies; ++i) {
    // The same rule on the same range 20,000 times: one rule with a single range must remain. Its
    // dxfId 0 resolves to the bold format of fixture::ruleStyles().
    same += R"(<conditionalFormatting sqref="A1:A10"><cfRule type="cellIs" dxfId="0" priority="1" operator="greaterThan">)"
            R"(<formula>5</formula></cfRule></conditionalFormatting>)";
    const std::string cell = "B" + std::to_string(i);
    // The formulas differ in text, each naming its own cell, but ask the same of that cell. The
    // rules therefore join into one whose ranges run from B1 to B20000 in file order.
    cells += R"(<conditionalFormatting sqref=")" + cell + R"("><cfRule type="containsText" operator="containsText" )"
             R"(text="x" priority="2"><formula>NOT(ISERROR(SEARCH("x",)" + cell + ")))</formula></cfRule></conditionalFormatting>";
    // The two kinds of validation alternate, so merging has to find an equal rule further back
    // than the one just before.
    validations += R"(<dataValidation type="whole" sqref="A1:A10"><formula1>1</formula1></dataValidation>)"
                   R"(<dataValidation type="list" sqref=")" + cell + R"("><formula1>"a,b"</formula1></dataValidation>)";
    // The inner parentheses make the right side a std::string first. Without them the char would
    // be added to a const char pointer, which is pointer arithmetic and not joining.
    expectedRanges += (i > 1 ? "," : "") + ('"' + cell + '"');
  }
  const Flood flood = readFlood(same + cells + "<dataValidations>" + validations + "</dataValidations>");
  EXPECT_EQ(flood.sheet.conditionalFormatting.dump(-1),
            R"([{"id":"cf1","ranges":["A1:A10"],"type":"cellIs","operator":"gt","values":[5],"format":{"bold":true},"priority":1},)"
            R"({"id":"cf2","ranges":[)" + expectedRanges + R"(],"type":"text","operator":"contains","values":["x"],"priority":2}])");
  const core::Json& kept = flood.sheet.dataValidations;
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept.at(0)["ranges"].dump(-1), R"(["A1:A10"])");
  EXPECT_EQ(kept.at(0)["rule"]["type"].stringValue(), "whole");
  EXPECT_EQ(kept.at(1)["ranges"].dump(-1), "[" + expectedRanges + "]");
  // The commas of the quoted list become semicolons in the model.
  EXPECT_EQ(kept.at(1)["rule"]["list"].stringValue(), "a;b");
  EXPECT_TRUE(flood.warnings.empty());
}

TEST(XlsxSheetRulesFlood, PastTheLimitTheRestIsLeftOutWithAWarning) {
  // Rules that each look at their own cells cannot share: one rule a cell, up to the limit.
  constexpr std::size_t kRules = edit::kMaxSheetRules + 3;
  std::string rules;
  for (std::size_t i = 1; i <= kRules; ++i) {
    rules += R"(<conditionalFormatting sqref="A)" + std::to_string(i) + R"("><cfRule type="uniqueValues" priority="1"/>)"
             "</conditionalFormatting>";
  }
  // Past the limit: a rule unlike the others, one whose place among the rules is no longer known (it has
  // no priority), and a copy of a kept rule, which costs nothing.
  rules += R"(<conditionalFormatting sqref="A1"><cfRule type="cellIs" operator="lessThan"><formula>1</formula></cfRule>)"
           R"(<cfRule type="uniqueValues"/></conditionalFormatting>)"
           R"(<conditionalFormatting sqref="A2"><cfRule type="uniqueValues" priority="5"/></conditionalFormatting>)";
  // One validation over more ranges than a sheet keeps, and one more that still fits.
  std::string ranges;
  // The test is <= on purpose: it gives one range more than the limit, so this validation is
  // dropped whole instead of being cut short.
  for (std::size_t i = 0; i <= edit::kMaxSheetRuleRanges; ++i) ranges += "A1 ";
  const Flood flood = readFlood(rules + R"(<dataValidations><dataValidation type="custom" sqref=")" + ranges +
                                R"("><formula1>A1&gt;0</formula1></dataValidation><dataValidation type="custom" sqref="B1">)"
                                R"(<formula1>A1&gt;0</formula1></dataValidation></dataValidations>)");
  EXPECT_EQ(flood.sheet.conditionalFormatting.size(), edit::kMaxSheetRules);
  // Rules are kept in file order until the limit, so the last one is for A100000 and those for
  // A100001 to A100003 are out.
  EXPECT_EQ(flood.sheet.conditionalFormatting.at(edit::kMaxSheetRules - 1)["ranges"].dump(-1), R"(["A100000"])");
  // The first 40 characters end just before the closing quote of "custom". They show that the
  // validation for B1 comes first, so the oversized one before it took up none of the allowance.
  EXPECT_EQ(flood.sheet.dataValidations.dump(-1).substr(0, 40), R"([{"ranges":["B1"],"rule":{"type":"custom)");
  // Five formats are counted: the three beyond 100,000, the lessThan rule and the uniqueValues
  // rule without priority. The copy for A2 joins a kept rule and is not counted. Each kind gets a
  // single warning with its total, in the singular when that is 1.
  EXPECT_EQ(flood.warnings,
            (std::vector<std::string>{"Hoja \"Reglas\": 5 reglas de formato condicional pasan el límite de una hoja "
                                      "(100.000 reglas, 2.000.000 rangos): descartadas",
                                      "Hoja \"Reglas\": 1 validación de datos pasa el límite de una hoja "
                                      "(100.000 validaciones, 2.000.000 rangos): descartada"}));
}

TEST(XlsxSheetRulesFlood, ARuleOfTooManyElementsIsLeftOut) {
  std::string formulas;
  for (std::uint64_t i = 0; i <= kMaxRuleElementChildren; ++i) formulas += "<formula>1</formula>";
  const Flood flood = readFlood(R"(<conditionalFormatting sqref="A1"><cfRule type="expression">)" + formulas +
                                R"(</cfRule><cfRule type="expression" priority="2"><formula>1</formula></cfRule>)"
                                R"(</conditionalFormatting><dataValidations><dataValidation type="custom" sqref="A1">)" +
                                formulas + "</dataValidation></dataValidations>");
  // The crowded rule is dropped alone. Its neighbour in the same element is kept and gets the id
  // cf1, so dropped rules use up no number.
  EXPECT_EQ(flood.sheet.conditionalFormatting.dump(-1),
            R"([{"id":"cf1","ranges":["A1"],"type":"formula","formula":"=1","priority":2}])");
  EXPECT_EQ(flood.sheet.dataValidations.dump(-1), "[]");
  ASSERT_EQ(flood.warnings.size(), 2u);
  EXPECT_TRUE(flood.warnings[0].starts_with("Hoja \"Reglas\": 1 regla de formato condicional pasa el ")) << flood.warnings[0];
  EXPECT_TRUE(flood.warnings[1].starts_with("Hoja \"Reglas\": 1 validación de datos pasa el ")) << flood.warnings[1];
}

// Hostile sheets: each must come back whole, with a warning or a dropped rule, in linear time (the
// sanitizer build runs these too).
TEST(XlsxSheetRulesHostile, DistinctUnsupportedTypes) {
  std::string xml = R"(<conditionalFormatting sqref="A1">)";
  for (int i = 0; i < 100000; ++i) xml += R"(<cfRule type="t)" + std::to_string(i) + R"("/>)";
  const auto read = readRules(xml + "</conditionalFormatting>");
  // All 100,000 texts differ, so none may be merged. Looking for repeats by scanning the list
  // would take about five billion comparisons here, hence the need for a lookup that does not grow
  // with it.
  ASSERT_EQ(read.warnings.size(), 100000u);
  EXPECT_EQ(read.warnings.back(), "Regla de formato condicional de tipo \"t99999\" no soportada: descartada");
}

TEST(XlsxSheetRulesHostile, TenMegabyteRangeList) {
  std::string sqref;
  while (sqref.size() < 10'000'000) sqref += "a1:b2 ";
  // Dividing by 60 before multiplying by 6 gives a multiple of 6, the length of "a1:b2 ", so the
  // cut falls between two ranges. From 10,000,002 characters it takes 999,996, which is 166,666
  // ranges.
  const std::string_view tenth = std::string_view(sqref).substr(0, sqref.size() / 60 * 6);
  const auto read = readRules(R"(<conditionalFormatting sqref=")" + sqref + R"("><cfRule type="uniqueValues"/></conditionalFormatting>)"
                              R"(<dataValidations><dataValidation type="custom" sqref=")" + std::string(tenth) +
                              R"("/></dataValidations>)");
  ASSERT_EQ(read.rules.conditionalFormats.size(), 1u);
  // Repeats within one sqref are not thinned out: all 1,666,667 equal ranges are expected back.
  EXPECT_EQ(read.rules.conditionalFormats.at(0)["ranges"].size(), sqref.size() / 6);
  EXPECT_EQ(read.rules.validations.at(0)["ranges"].size(), tenth.size() / 6);
}

TEST(XlsxSheetRulesHostile, TenThousandPoints) {
  std::string points;
  for (int i = 0; i < 10000; ++i) points += R"(<cfvo type="percent" val=")" + std::to_string(i) + R"("/>)";
  const auto read = readRules(R"(<conditionalFormatting sqref="A1"><cfRule type="iconSet"><iconSet>)" + points +
                              "</iconSet></cfRule><cfRule type=\"colorScale\"><colorScale>" + points +
                              "</colorScale></cfRule></conditionalFormatting>");
  EXPECT_EQ(read.rules.conditionalFormats.size(), 2u);
  // One warning for each rule, not one for each of the 10,000 points.
  EXPECT_EQ(read.warnings.size(), 2u);
}

TEST(XlsxSheetRulesHostile, ManyFilterColumns) {
  std::string columns;
  for (int i = 0; i < 10000; ++i) {
    // Every entry is for column 3, and a later one replaces the earlier, so only v9999 is left at
    // the end.
    columns += R"(<filterColumn colId="3"><filters><filter val="v)" + std::to_string(i) + R"("/></filters></filterColumn>)";
  }
  // The ids run from 10 to 16393, past the last column of the range (XFD, id 16383). Those outside
  // still give a warning each, which makes 16,384.
  for (int i = 0; i < 16384; ++i) columns += R"(<filterColumn colId=")" + std::to_string(i + 10) + R"("><top10/></filterColumn>)";
  const auto read = readRules(R"(<autoFilter ref="A1:XFD9">)" + columns + "</autoFilter>");
  EXPECT_EQ(read.rules.autoFilter["filters"].dump(-1), R"({"3":{"type":"values","values":["v9999"]}})");
  EXPECT_EQ(read.warnings.size(), 16384u);
}

TEST(XlsxSheetRulesHostile, DeepAndCrowdedFormulas) {
  // Nesting past any limit a translator might have, and one formula naming 100,000 unknown functions.
  const std::string deep = std::string(200000, '(') + "1" + std::string(200000, ')');
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "ZZ_" + std::to_string(i) + "()+";
  many += "1";
  const auto read = readRules(R"(<conditionalFormatting sqref="A1"><cfRule type="expression"><formula>)" + deep +
                              R"(</formula></cfRule><cfRule type="cellIs"><formula>)" + many +
                              "</formula></cfRule></conditionalFormatting>");
  ASSERT_EQ(read.rules.conditionalFormats.size(), 2u);
  // The formula comes back whole with a leading "=" added: 400,001 characters become 400,002.
  EXPECT_EQ(read.rules.conditionalFormats.at(0)["formula"].stringValue().size(), deep.size() + 1);
  // One warning for each unknown function name in the second formula; the deeply nested one adds
  // none.
  EXPECT_EQ(read.warnings.size(), 100000u);
}

}  // namespace
}  // namespace brivane::io
