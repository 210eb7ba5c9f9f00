/*
 * Pins down how conditionalFormatting blocks become the model's JSON rules, and which Spanish
 * warnings tell of what was lost. Most tests pass tables of XML, expected JSON and expected
 * warnings through check(). Import runs in two stages, called directly near the end:
 * readXlsxCfRule turns an element into a record that keeps the file's names, and xlsxCfRuleToModel
 * turns that record into a model rule or refuses it. A rule is kept exactly, kept with an
 * approximation warning, or dropped with a warning, and dropped rules use up no id. Formulas come
 * out in Spanish form, with translated function names, semicolons and decimal commas.
 */
#include "io/xlsx/read/conditional_format_records.h"
#include "io/xlsx/read/conditional_formats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/xlsx/rules_fixture.h"

namespace brivane::io {
namespace {

// For cellIs the type carries the operator after a slash, as in "cellIs/between", so the user can
// tell which comparison was dropped. Other types appear as the file wrote them, even when empty.
std::string unsupported(const std::string& type) {
  return "Regla de formato condicional de tipo \"" + type + "\" no soportada: descartada";
}
// The rule is still imported in this case; the warning says that some detail of it, such as a
// threshold, did not survive.
std::string approximate(const std::string& type) {
  return "Regla de formato condicional de tipo \"" + type + "\" importada de forma aproximada";
}
// Comes from translating the formula, before the rule's type is judged, so it is expected ahead of
// unsupported() or approximate() for the same rule.
std::string unknownFunction(const std::string& name) {
  return "Función desconocida \"" + name + "\": la fórmula se conserva pero dará #NAME? al recalcular";
}

// One block on A1:A9 holding the rules.
std::string block(const std::string& rules) { return R"(<conditionalFormatting sqref="A1:A9">)" + rules + "</conditionalFormatting>"; }

// The one rule expected from a block of block(), with "id" cf1 and priority 1 around `members`.
std::string rule(const std::string& members) {
  // Priority 1 fits rules that state none, because the running number of the first imported rule
  // takes its place. Cases with another priority or several rules write their whole array out.
  return R"([{"id":"cf1","ranges":["A1:A9"],)" + members + R"(,"priority":1}])";
}

// The cases' conditional formats: the sheet's whole list of model rules.
void check(const std::vector<fixture::RuleCase>& cases) {
  // An expected "[]" therefore means that every rule of the sheet was dropped.
  fixture::checkRuleCases(cases, [](const SheetRules& rules) { return rules.conditionalFormats; });
}

// A missing or empty operator counts as greaterThan, and the warning for a rule without formulas
// names that default too.
TEST(XlsxCfImport, CellIsRules) {
  // Operands are typed by what the formula holds: 5 and 1E3 become numbers, a quoted literal text,
  // TRUE a boolean, and the rest a formula string with a single leading "=". SUM(A1:A3,1.5) thus
  // ends as "=SUMA(A1:A3;1,5)", while a lone 0.5 stays the JSON number 0.5. The case holding it
  // needs the R"j( delimiter, since its text contains the )" that would close a plain raw string.
  // Between and notBetween need two formulas; further ones are ignored.
  check({
      {"no operator: greater than", block(R"(<cfRule type="cellIs" dxfId="0"><formula>5</formula></cfRule>)"),
       R"([{"id":"cf1","ranges":["A1:A9"],"type":"cellIs","operator":"gt","values":[5],"format":{"bold":true},"priority":1}])",
       {}},
      {"empty operator", block(R"(<cfRule type="cellIs" operator=""><formula>5</formula></cfRule>)"),
       rule(R"("type":"cellIs","operator":"gt","values":[5])"), {}},
      {"decimal point", block(R"(<cfRule type="cellIs" operator="lessThan"><formula>0.5</formula></cfRule>)"),
       rule(R"("type":"cellIs","operator":"lt","values":[0.5])"), {}},
      {"text literal", block(R"(<cfRule type="cellIs" operator="equal"><formula>"abc"</formula></cfRule>)"),
       rule(R"("type":"cellIs","operator":"eq","values":["abc"])"), {}},
      {"boolean", block(R"(<cfRule type="cellIs" operator="notEqual"><formula>TRUE</formula></cfRule>)"),
       rule(R"("type":"cellIs","operator":"neq","values":[true])"), {}},
      {"reference", block(R"(<cfRule type="cellIs" operator="greaterThanOrEqual"><formula>A1</formula></cfRule>)"),
       rule(R"("type":"cellIs","operator":"gte","values":["=A1"])"), {}},
      {"leading = and a function",
       block(R"(<cfRule type="cellIs" operator="lessThanOrEqual"><formula>=SUM(A1:A3,1.5)</formula></cfRule>)"),
       rule(R"j("type":"cellIs","operator":"lte","values":["=SUMA(A1:A3;1,5)"])j"), {}},
      {"between takes two, the third ignored",
       block(R"(<cfRule type="cellIs" operator="between"><formula>1</formula><formula>10</formula><formula>99</formula></cfRule>)"),
       rule(R"("type":"cellIs","operator":"between","values":[1,10])"), {}},
      {"notBetween",
       block(R"(<cfRule type="cellIs" operator="notBetween"><formula>-1</formula><formula>1E3</formula></cfRule>)"),
       rule(R"("type":"cellIs","operator":"notBetween","values":[-1,1000])"), {}},
      {"between with one formula", block(R"(<cfRule type="cellIs" operator="between"><formula>1</formula></cfRule>)"),
       "[]", {unsupported("cellIs/between")}},
      {"unknown operator", block(R"(<cfRule type="cellIs" operator="foo"><formula>1</formula></cfRule>)"), "[]",
       {unsupported("cellIs/foo")}},
      {"no formula", block(R"(<cfRule type="cellIs"/>)"), "[]", {unsupported("cellIs/greaterThan")}},
  });
}

// Several types have a formula to fall back on. When the attribute they rely on is missing or
// unknown, the rule is imported as type "formula", and it is dropped if there is no formula
// either.
TEST(XlsxCfImport, TextDateAndFormulaRules) {
  // A text attribute that is present but empty still counts as text, so beginsWith with text=""
  // keeps its type and the value "". Only a missing attribute leads to the formula. When the text
  // is there, the formula beside it is not used. Period names must match exactly: "Today" is
  // refused for want of a formula, while lastYear with YEAR(A1)=2025 survives as "=AÑO(A1)=2025".
  // The flag stopIfTrue accepts "1" but not "True".
  check({
      {"contains text, with its format",
       block(R"(<cfRule type="containsText" operator="containsText" text="abc" dxfId="1"><formula>NOT(ISERROR(SEARCH("abc",A1)))</formula></cfRule>)"),
       rule(R"("type":"text","operator":"contains","values":["abc"],"format":{"fill":"#FFC7CE","fontColor":"#9C0006","bold":true})"),
       {}},
      {"does not contain", block(R"(<cfRule type="notContainsText" text="x y"/>)"),
       rule(R"("type":"text","operator":"notContains","values":["x y"])"), {}},
      {"begins with", block(R"(<cfRule type="beginsWith" text=""/>)"), rule(R"("type":"text","operator":"begins","values":[""])"), {}},
      {"ends with", block(R"(<cfRule type="endsWith" text="z"/>)"), rule(R"("type":"text","operator":"ends","values":["z"])"), {}},
      {"text rule without text: its formula",
       block(R"(<cfRule type="containsText"><formula>A1&gt;0.5</formula></cfRule>)"),
       rule(R"("type":"formula","formula":"=A1>0,5")"), {}},
      {"text rule without text or formula", block(R"(<cfRule type="endsWith"/>)"), "[]", {unsupported("endsWith")}},
      {"expression", block(R"(<cfRule type="expression"><formula>B1&gt;0</formula></cfRule>)"),
       rule(R"("type":"formula","formula":"=B1>0")"), {}},
      {"expression without formula", block(R"(<cfRule type="expression"><formula></formula></cfRule>)"), "[]",
       {unsupported("expression")}},
      {"blanks and errors by formula",
       block(R"(<cfRule type="containsBlanks"><formula>LEN(TRIM(A1))=0</formula></cfRule>)"),
       rule(R"("type":"formula","formula":"=LARGO(ESPACIOS(A1))=0")"), {}},
      {"errors without formula", block(R"(<cfRule type="notContainsErrors"/>)"), "[]", {unsupported("notContainsErrors")}},
      {"last 7 days", block(R"(<cfRule type="timePeriod" timePeriod="last7Days"/>)"),
       rule(R"("type":"date","operator":"last7Days")"), {}},
      {"period names are case-sensitive", block(R"(<cfRule type="timePeriod" timePeriod="Today"/>)"), "[]",
       {unsupported("timePeriod")}},
      {"last year without formula", block(R"(<cfRule type="timePeriod" timePeriod="lastYear"/>)"), "[]",
       {unsupported("timePeriod")}},
      {"last year with formula",
       block(R"(<cfRule type="timePeriod" timePeriod="lastYear"><formula>YEAR(A1)=2025</formula></cfRule>)"),
       rule(R"("type":"formula","formula":"=AÑO(A1)=2025")"), {}},
      {"duplicates and unique",
       block(R"(<cfRule type="duplicateValues" stopIfTrue="1"/><cfRule type="uniqueValues" stopIfTrue="True"/>)"),
       R"([{"id":"cf1","ranges":["A1:A9"],"type":"duplicates","priority":1,"stopIfTrue":true},
           {"id":"cf2","ranges":["A1:A9"],"type":"unique","priority":2}])",
       {}},
  });
}

// Nothing here is dropped: unreadable attributes fall back to a default, without a warning.
TEST(XlsxCfImport, RankingRules) {
  // A rank that is no number, or that overflows 64 bits, becomes 10, while " 3 " is read as 3
  // despite its spaces. Flags are on for "1" and "true" alone, so percent="TRUE" is off. The
  // aboveAverage flag works the other way round: it is on unless it says "0" or "false", so
  // "FALSE" still means above. False flags are left out of the JSON except "above", which is
  // written either way.
  check({
      {"rank not a number", block(R"(<cfRule type="top10" rank="abc"/>)"), rule(R"("type":"top10","rank":10)"), {}},
      {"rank beyond 64 bits", block(R"(<cfRule type="top10" rank="99999999999999999999"/>)"),
       rule(R"("type":"top10","rank":10)"), {}},
      {"percent and bottom", block(R"(<cfRule type="top10" rank="5" percent="1" bottom="true"/>)"),
       rule(R"("type":"top10","rank":5,"percent":true,"bottom":true)"), {}},
      {"flags other than 1 and true", block(R"(<cfRule type="top10" rank=" 3 " percent="TRUE" bottom="0"/>)"),
       rule(R"("type":"top10","rank":3)"), {}},
      {"below average", block(R"(<cfRule type="aboveAverage" aboveAverage="0"/>)"),
       rule(R"("type":"aboveAverage","above":false)"), {}},
      {"above by default, equal", block(R"(<cfRule type="aboveAverage" equalAverage="1"/>)"),
       rule(R"("type":"aboveAverage","above":true,"equal":true)"), {}},
      {"only 0 and false mean below", block(R"(<cfRule type="aboveAverage" aboveAverage="FALSE"/>)"),
       rule(R"("type":"aboveAverage","above":true)"), {}},
      {"standard deviations: approximate", block(R"(<cfRule type="aboveAverage" aboveAverage="false" stdDev="1"/>)"),
       rule(R"("type":"aboveAverage","above":false)"), {approximate("aboveAverage")}},
      {"zero standard deviations: exact", block(R"(<cfRule type="aboveAverage" stdDev="0"/>)"),
       rule(R"("type":"aboveAverage","above":true)"), {}},
  });
}

// dxfId is an index into the differential styles of the fixture. A bad index costs the rule its
// format, not its place in the list, and raises no warning.
TEST(XlsxCfImport, DifferentialFormats) {
  // Held apart from the format so that a case without one can pass it to rule() as it is.
  const std::string cellIs = R"("type":"cellIs","operator":"gt","values":[1])";
  // Takes the id as text, because the cases also need values such as "x" and "-1".
  const auto withDxf = [](const std::string& id) {
    return block(R"(<cfRule type="cellIs" dxfId=")" + id + R"("><formula>1</formula></cfRule>)");
  };
  // Style 3 holds just a number format, which a rule cannot carry: the rule then has no "format"
  // member at all, and the warning reports the loss. In the border case the sides without a line
  // stay in the JSON as null.
  check({
      {"border", withDxf("2"),
       rule(cellIs + R"(,"format":{"border":{"top":{"style":"thin","color":"#0000FF"},"bottom":null,"left":null,"right":null,"diagonal":null}})"),
       {}},
      {"italic and underline", withDxf("4"), rule(cellIs + R"(,"format":{"italic":true,"underline":true})"), {}},
      {"nothing a rule format holds", withDxf("3"), rule(cellIs),
       {"Formatos de número de reglas de formato condicional descartados"}},
      {"beyond the styles", withDxf("7"), rule(cellIs), {}},
      {"negative", withDxf("-1"), rule(cellIs), {}},
      {"not a number", withDxf("x"), rule(cellIs), {}},
  });
  // Direct: a fill of type none is no fill, a font colour alone is kept, null borders are none.
  EXPECT_EQ(cfFormatFromDxf(core::Json::parse(R"({"fill":{"type":"none","color":"#FF0000"},"font":{"color":"#00FF00","bold":"yes"},
                                                  "border":{"top":null,"bottom":null}})")
                                .value())
                .dump(-1),
            R"({"fontColor":"#00FF00"})");
  // Input that is not an object gives an empty format rather than an error.
  EXPECT_EQ(cfFormatFromDxf(core::Json("text")).dump(-1), "{}");
}

// The bar stores its ends only when both are plain numbers. Otherwise "min" and "max" are absent
// and the ends are automatic.
TEST(XlsxCfImport, DataBars) {
  // Without a dxfId or priority, so the rule() wrapper fits the result as it stands.
  const auto bar = [](const std::string& inside) {
    return block(R"(<cfRule type="dataBar"><dataBar>)" + inside + "</dataBar></cfRule>");
  };
  // Ends of type min then max, or autoMin then autoMax, are exact. Percentages, a num end holding
  // the reference A1 and swapped ends lose their meaning and give the approximate warning. An
  // empty dataBar element is exact but a missing one is approximate. A missing colour becomes
  // #638EC6, and theme colour 4 resolves to #4472C4. FOO occurs in both ends of the last case, yet
  // its warning is expected once.
  check({
      {"min and max with a colour", bar(R"(<cfvo type="min"/><cfvo type="max"/><color rgb="FF112233"/>)"),
       rule(R"("type":"dataBar","bar":{"color":"#112233","gradient":true})"), {}},
      {"automatic ends, theme colour", bar(R"(<cfvo type="autoMin"/><cfvo type="autoMax"/><color theme="4"/>)"),
       rule(R"("type":"dataBar","bar":{"color":"#4472C4","gradient":true})"), {}},
      {"numbers", bar(R"(<cfvo type="num" val="0"/><cfvo type="num" val="100.5"/>)"),
       rule(R"("type":"dataBar","bar":{"color":"#638EC6","gradient":true,"min":0,"max":100.5})"), {}},
      {"percent ends", bar(R"(<cfvo type="percent" val="10"/><cfvo type="percent" val="90"/>)"),
       rule(R"("type":"dataBar","bar":{"color":"#638EC6","gradient":true})"), {approximate("dataBar")}},
      {"a number that is a formula", bar(R"(<cfvo type="num" val="A1"/><cfvo type="max"/>)"),
       rule(R"("type":"dataBar","bar":{"color":"#638EC6","gradient":true})"), {approximate("dataBar")}},
      {"ends swapped", bar(R"(<cfvo type="max"/><cfvo type="min"/>)"),
       rule(R"("type":"dataBar","bar":{"color":"#638EC6","gradient":true})"), {approximate("dataBar")}},
      {"no ends at all", bar(""), rule(R"("type":"dataBar","bar":{"color":"#638EC6","gradient":true})"), {}},
      {"no dataBar element", block(R"(<cfRule type="dataBar" dxfId="0"/>)"),
       rule(R"("type":"dataBar","bar":{"color":"#638EC6","gradient":true})"), {approximate("dataBar")}},
      {"unknown function in an end",
       bar(R"j(<cfvo type="formula" val="FOO(1)"/><cfvo type="formula" val="FOO(2)"/>)j"),
       rule(R"("type":"dataBar","bar":{"color":"#638EC6","gradient":true})"),
       {unknownFunction("FOO"), approximate("dataBar")}},
  });
}

// A scale is exact with a minimum first, a maximum last and, with three points, a middle at 50.
TEST(XlsxCfImport, ColorScales) {
  // States priority 4, so these cases also show that a written priority is kept instead of the
  // running number, which would be 1.
  const auto scale = [](const std::string& inside) {
    return block(R"(<cfRule type="colorScale" priority="4"><colorScale>)" + inside + "</colorScale></cfRule>");
  };
  // Starts with no comma after "colorScale", so `members` must bring its own. That lets an empty
  // string describe a rule that has no "scale" member.
  const auto scaled = [](const std::string& members) {
    return R"([{"id":"cf1","ranges":["A1:A9"],"type":"colorScale")" + members + R"(,"priority":4}])";
  };
  // The first two hex digits are the alpha channel, which the model's colours leave out: FFF8696B
  // becomes #F8696B.
  const std::string colors3 = R"(<color rgb="FFF8696B"/><color rgb="FFFFEB84"/><color rgb="FF63BE7B"/>)";
  // The middle is compared as a number, so "50.0" passes as 50, and midType is written for a
  // percentile but not for a percent. With four points the first, third and last colours remain,
  // that is 0, 2 and 3. Missing colours turn into #FFFFFF. A single point cannot make a scale: the
  // rule stays, without a "scale" member, and is marked approximate.
  check({
      {"two points", scale(R"(<cfvo type="min"/><cfvo type="max"/><color rgb="FFFF0000"/><color rgb="FF00FF00"/>)"),
       scaled(R"(,"scale":{"colors":["#FF0000","#00FF00"]})"), {}},
      {"percentile 50 in the middle",
       scale(R"(<cfvo type="min"/><cfvo type="percentile" val="50"/><cfvo type="max"/>)" + colors3),
       scaled(R"(,"scale":{"colors":["#F8696B","#FFEB84","#63BE7B"],"midType":"percentile"})"), {}},
      {"percent 50.0 in the middle", scale(R"(<cfvo type="min"/><cfvo type="percent" val="50.0"/><cfvo type="max"/>)" + colors3),
       scaled(R"(,"scale":{"colors":["#F8696B","#FFEB84","#63BE7B"]})"), {}},
      {"percent 40 in the middle", scale(R"(<cfvo type="min"/><cfvo type="percent" val="40"/><cfvo type="max"/>)" + colors3),
       scaled(R"(,"scale":{"colors":["#F8696B","#FFEB84","#63BE7B"]})"), {approximate("colorScale")}},
      {"number ends", scale(R"(<cfvo type="num" val="0"/><cfvo type="max"/>)"),
       scaled(R"(,"scale":{"colors":["#FFFFFF","#FFFFFF"]})"), {approximate("colorScale")}},
      {"four points keep 0, 2 and 3",
       scale(R"(<cfvo type="min"/><cfvo type="percent" val="30"/><cfvo type="percent" val="60"/><cfvo type="max"/>)"
             R"(<color rgb="FF000001"/><color rgb="FF000002"/><color rgb="FF000003"/><color rgb="FF000004"/>)"),
       scaled(R"(,"scale":{"colors":["#000001","#000003","#000004"]})"), {approximate("colorScale")}},
      {"one point: no scale", scale(R"(<cfvo type="min"/><color rgb="FF000001"/>)"), scaled(""), {approximate("colorScale")}},
      {"no colorScale element", block(R"(<cfRule type="colorScale" priority="4"/>)"), scaled(""),
       {approximate("colorScale")}},
  });
}

// Two things decide whether an icon rule is exact: the set's name and where its bands begin.
TEST(XlsxCfImport, IconSets) {
  // `attributes` is glued to the tag name, so it has to begin with a space unless it is empty.
  const auto icons = [](const std::string& attributes, const std::string& points) {
    return block(R"(<cfRule type="iconSet"><iconSet)" + attributes + ">" + points + "</iconSet></cfRule>");
  };
  // The even split for three icons, with 33 and 67 as whole numbers; the tolerance cases measure
  // their distance from these.
  const std::string thirds = R"(<cfvo type="percent" val="0"/><cfvo type="percent" val="33"/><cfvo type="percent" val="67"/>)";
  // Both members are expected each time, "reversed" included when it is false.
  const auto set = [](const std::string& family, bool reversed = false) {
    return rule(R"("type":"iconSet","icons":{"set":")" + family + R"(","reversed":)" + (reversed ? "true" : "false") + "}");
  };
  // A band may be off by up to 0.5, the limit included: 66.5 against 67 is exact, 66.4 is 0.6 away
  // and therefore approximate. Each band must also be a percent, so a num 33 does not count. Three
  // arrows are approximate although their bands are even, because the name alone is inexact.
  // Without points the name decides by itself, and a missing iconSet element counts as plain
  // traffic lights with no warning, unlike a missing dataBar or colorScale.
  check({
      {"traffic lights in thirds", icons(R"( iconSet="3TrafficLights1")", thirds), set("traffic"), {}},
      {"no set name, reversed", icons(R"( reverse="1")", thirds), set("traffic", true), {}},
      {"bands off by more than a half", icons("", R"(<cfvo type="percent" val="0"/><cfvo type="percent" val="33"/><cfvo type="percent" val="66.4"/>)"),
       set("traffic"), {approximate("iconSet")}},
      {"bands within a half", icons("", R"(<cfvo type="percent" val="0.5"/><cfvo type="percent" val="32.5"/><cfvo type="percent" val="66.5"/>)"),
       set("traffic"), {}},
      {"a band of another type", icons("", R"(<cfvo type="percent" val="0"/><cfvo type="num" val="33"/><cfvo type="percent" val="67"/>)"),
       set("traffic"), {approximate("iconSet")}},
      {"five arrows in fifths",
       icons(R"( iconSet="5Arrows")",
             R"(<cfvo type="percent" val="0"/><cfvo type="percent" val="20"/><cfvo type="percent" val="40"/>)"
             R"(<cfvo type="percent" val="60"/><cfvo type="percent" val="80"/>)"),
       set("arrows"), {}},
      {"three arrows", icons(R"( iconSet="3Arrows")", thirds), set("arrows"), {approximate("iconSet")}},
      {"a set without points, by its name", icons(R"( iconSet="3Flags")", ""), set("flags"), {}},
      {"no iconSet element", block(R"(<cfRule type="iconSet"/>)"), set("traffic"), {}},
  });
}

// Tests the name lookup on its own, without the bands.
TEST(XlsxCfImport, IconSetFamilies) {
  struct Family {
    const char* name;
    const char* family;
    // False when the family is only the nearest one the model has, which is what makes a rule
    // approximate.
    bool exact;
  };
  // The exact names are the empty one, 3TrafficLights1, 5Arrows, 3Flags and 5Rating. Otherwise a
  // part of the name picks the family: "3ArrowsGray" still finds arrows and "xFlags" finds flags,
  // both inexact. The match respects case and needs the whole word, so "3arrows", "Flag" and
  // "Star" fall through to traffic, inexact as well.
  const Family families[] = {
      {"", "traffic", true},          {"3TrafficLights1", "traffic", true}, {"5Arrows", "arrows", true},
      {"3Arrows", "arrows", false},   {"3Flags", "flags", true},            {"5Rating", "ratings", true},
      {"4Rating", "ratings", false},  {"5Quarters", "ratings", false},      {"3Symbols", "traffic", false},
      {"3Stars", "ratings", false},   {"5Boxes", "ratings", false},         {"3ArrowsGray", "arrows", false},
      {"Arrows", "arrows", false},    {"Rating", "ratings", false},         {"Quarters", "ratings", false},
      {"Flag", "traffic", false},     {"Star", "traffic", false},           {"Stars", "ratings", false},
      {"xFlags", "flags", false},     {"4RedToBlack", "traffic", false},    {"3arrows", "traffic", false},
      {"3TrafficLights2", "traffic", false},
  };
  for (const Family& f : families) {
    // The name is printed on failure, since all rows share these two checks.
    const IconSetFamily got = iconSetFromXlsx(f.name);
    EXPECT_EQ(got.family, f.family) << f.name;
    EXPECT_EQ(got.exact, f.exact) << f.name;
  }
}

// Covers what is lost before any rule type gets to work: unknown types and blocks without ranges.
TEST(XlsxCfImport, UnsupportedTypesAndBlocks) {
  // Two rules of the same unknown type give one warning, since equal texts are not repeated. A
  // formula is translated even when its rule is then refused, so FOO and BAR are reported ahead of
  // the type. A blank or missing sqref skips the whole block, and the bogus rule inside it warns
  // of nothing. Ranges are put in upper case, and "g1", tab, "g5" are two ranges, not one.
  check({
      {"a type of none of the known names, twice",
       block(R"(<cfRule type="bogusType"/><cfRule type="bogusType"><formula>1</formula></cfRule>)"), "[]",
       {unsupported("bogusType")}},
      {"type names are case-sensitive", block(R"(<cfRule type="CellIs"><formula>1</formula></cfRule>)"), "[]",
       {unsupported("CellIs")}},
      {"no type", block("<cfRule/>"), "[]", {unsupported("")}},
      {"the formula warns before the rule is dropped",
       block(R"(<cfRule type="bogusType"><formula>FOO(1)+BAR(2)</formula></cfRule>)"), "[]",
       {unknownFunction("FOO"), unknownFunction("BAR"), unsupported("bogusType")}},
      {"an empty sqref skips the block silently",
       R"(<conditionalFormatting sqref=" 	"><cfRule type="bogusType"/></conditionalFormatting>)"
       R"(<conditionalFormatting><cfRule type="expression"><formula>1</formula></cfRule></conditionalFormatting>)",
       "[]", {}},
      {"ranges split at any white space",
       "<conditionalFormatting sqref=\"e1:e9  g1\tg5\"><cfRule type=\"duplicateValues\"/></conditionalFormatting>",
       R"([{"id":"cf1","ranges":["E1:E9","G1","G5"],"type":"duplicates","priority":1}])", {}},
  });
}

// The running number also stands in for an unusable priority: "1.5" on the second rule gives 2,
// and 9223372036854775808, one past the 64-bit maximum, gives 4 on the fourth. The 64-bit minimum
// is still in range and is kept, as is "+7", read as 7.
TEST(XlsxCfImport, IdsAndPriorities) {
  // A, B (dropped) in the first block and C in the second: numbers count imported rules only.
  check({
      {"ids without gaps",
       block(R"(<cfRule type="duplicateValues"/><cfRule type="cellIs" operator="between"><formula>1</formula></cfRule>)") +
           R"(<conditionalFormatting sqref="B1"><cfRule type="uniqueValues"/></conditionalFormatting>)",
       R"([{"id":"cf1","ranges":["A1:A9"],"type":"duplicates","priority":1},
           {"id":"cf2","ranges":["B1"],"type":"unique","priority":2}])",
       {unsupported("cellIs/between")}},
      {"priorities as written, or the running number",
       block(R"(<cfRule type="duplicateValues" priority="+7"/><cfRule type="uniqueValues" priority="1.5"/>)"
             R"(<cfRule type="duplicateValues" priority="-9223372036854775808"/>)"
             R"(<cfRule type="aboveAverage" priority="9223372036854775808"/>)"),
       R"([{"id":"cf1","ranges":["A1:A9"],"type":"duplicates","priority":7},
           {"id":"cf2","ranges":["A1:A9"],"type":"unique","priority":2},
           {"id":"cf3","ranges":["A1:A9"],"type":"duplicates","priority":-9223372036854775808},
           {"id":"cf4","ranges":["A1:A9"],"type":"aboveAverage","above":true,"priority":4}])",
       {}},
  });
}

TEST(XlsxCfImport, RecordStages) {
  // The record keeps the file's names; the model step refuses what is not a record.
  XlsxWarningList warnings;
  // Kept in a variable because the reader takes an already parsed element, not text.
  const XmlNode element = fixture::xmlElement(
      R"(<cfRule type="top10" priority="2" stopIfTrue="1" dxfId="0" rank="3" percent="1"><formula>1</formula></cfRule>)");
  // The range is passed in separately because sqref belongs to the enclosing block, not to the
  // rule element.
  const auto record = readXlsxCfRule(element, "C1:C5", fixture::ruleStyles(), defaultThemeColors(), warnings);
  // Guards the dereference in the next check.
  ASSERT_TRUE(record.has_value());
  // The record still has the formula, although a top10 rule has no use for it, and the style in
  // its full nested form. Choosing what the model needs is left to the second stage.
  EXPECT_EQ(record->dump(-1),
            R"({"range":"C1:C5","type":"top10","priority":2,"stopIfTrue":true,"style":{"font":{"bold":true}},"formulas":["1"],"rank":3,"percent":true})");
  EXPECT_FALSE(xlsxCfRuleToModel(core::Json("text"), 1, warnings).has_value());
  // A blank range is refused as well, even though the type is a supported one.
  EXPECT_FALSE(xlsxCfRuleToModel(core::Json::parse(R"({"range":" ","type":"duplicateValues"})").value(), 1, warnings));
  // Both refusals are silent, and reading the record above added no warning either.
  EXPECT_EQ(warnings.size(), 0u);
  // Empty attributes act as missing ones: the type falls back to min and val to null.
  EXPECT_EQ(readXlsxCfvo(fixture::xmlElement(R"(<cfvo type="" val=""/>)"), warnings).dump(-1), R"({"type":"min","val":null})");
  // The val is treated as a formula, so it loses its leading "=" and takes a decimal comma, and it
  // remains text.
  EXPECT_EQ(readXlsxCfvo(fixture::xmlElement(R"(<cfvo type="num" val="=1.5"/>)"), warnings).dump(-1),
            R"({"type":"num","val":"1,5"})");
}

}  // namespace
}  // namespace brivane::io
