// A sheet's conditional formats, validations and autofilter as worksheet texts; expected texts are the
// file form's, with the formulas as the translation to English gives them.
#include <gtest/gtest.h>

#include "io/xlsx/write/conditional_format_records.h"
#include "io/xlsx/write/sheet_parts.h"
#include "io/xlsx/write/sheet_rules.h"
#include "io/xlsx/write/styles.h"
#include "io/xlsx/write/validations.h"
#include "io/xlsx/warning_list.h"
#include "io/xlsx/export_test_util.h"

namespace brivane::io {
namespace {

using core::Json;

using test::contains;
using test::parse;

// A fixed time in 2025, so that a date written without its year gives the same number on any day:
// "15/03" is expected below as 45731, which is 15 March 2025.
const ExportClock kClock = [] { return core::LocalTime{2025, 6, 1, 0, 12, 0, 0}; };

// Holds what building the rules changes besides its result: the styles, which collect the formats
// of the rules, and the warnings. Both grow from one build to the next, so tests that go through
// cases make a new fixture for each.
struct RulesFixture {
  XlsxStyles styles;
  XlsxWarningList warnings;
  SheetRulesXml build(std::string_view rules, std::string_view validations = "[]", std::string_view filter = "null") {
    return buildSheetRulesXml(parse(rules), parse(validations), parse(filter), styles, &warnings, kClock);
  }
};

TEST(XlsxConditionalFormats, RulesInPriorityOrderWithTheirFormats) {
  RulesFixture f;
  // The second rule has the lower priority number and is written first. Format ids follow the
  // order of writing, so the fill becomes dxfId 0 and the bold 1. Ranges are put in capitals, and
  // the text rule's formula refers to B2, the first cell of its range.
  const SheetRulesXml xml = f.build(R"j([
    {"ranges":["A1:A9"],"type":"cellIs","operator":"gt","values":[1.5],"format":{"bold":true},"priority":2},
    {"ranges":["b2:b9"],"type":"text","operator":"contains","values":["abc"],"format":{"fill":"#FF0000"},"priority":1}])j");
  EXPECT_EQ(xml.conditionalFormatting,
            "<conditionalFormatting sqref=\"B2:B9\"><cfRule type=\"containsText\" priority=\"1\" dxfId=\"0\" "
            "operator=\"containsText\" text=\"abc\"><formula>NOT(ISERROR(SEARCH(&quot;abc&quot;,B2)))</formula>"
            "</cfRule></conditionalFormatting>"
            "<conditionalFormatting sqref=\"A1:A9\"><cfRule type=\"cellIs\" priority=\"2\" dxfId=\"1\" "
            "operator=\"greaterThan\"><formula>1.5</formula></cfRule></conditionalFormatting>");
  // The formats live in the styles part, not in the sheet's text, so they are looked for there.
  // The colour gains an opaque alpha: #FF0000 becomes FFFF0000.
  const std::string styles = f.styles.toXml();
  EXPECT_TRUE(contains(styles, "<dxfs count=\"2\">")) << styles;
  EXPECT_TRUE(contains(styles, "bgColor rgb=\"FFFF0000\"")) << styles;
  EXPECT_TRUE(contains(styles, "<b/>")) << styles;
  EXPECT_TRUE(f.warnings.texts().empty());
}

TEST(XlsxConditionalFormats, EveryKindOfRule) {
  const struct {
    // The raw strings need the delimiter j because some rules hold a parenthesis followed by a
    // quote, as "=SUMA(A1:A3)" does, which would end a plain raw string.
    const char* rule;
    const char* cfRule;  // the element written as the only rule of the sheet
  } cases[] = {
      {R"j({"ranges":["A1:A9"],"type":"cellIs","operator":"between","values":[1,10]})j",
       R"j(<cfRule type="cellIs" priority="1" operator="between"><formula>1</formula><formula>10</formula></cfRule>)j"},
      {R"j({"ranges":["A1"],"type":"cellIs","operator":"between","values":[1]})j",
       R"j(<cfRule type="cellIs" priority="1" operator="between"><formula>1</formula><formula>&quot;&quot;</formula></cfRule>)j"},
      {R"j({"ranges":["A1"],"type":"cellIs","operator":"??","values":["=SUMA(A1:A3)"]})j",
       R"j(<cfRule type="cellIs" priority="1" operator="equal"><formula>SUM(A1:A3)</formula></cfRule>)j"},
      {R"j({"ranges":["A1"],"type":"cellIs","operator":"neq","values":["15/01/2024"]})j",
       R"j(<cfRule type="cellIs" priority="1" operator="notEqual"><formula>45306</formula></cfRule>)j"},
      {R"j({"ranges":["A1"],"type":"cellIs","operator":"lte","values":[" Verdadero "]})j",
       R"j(<cfRule type="cellIs" priority="1" operator="lessThanOrEqual"><formula>TRUE</formula></cfRule>)j"},
      {R"j({"ranges":["C2"],"type":"text","operator":"notContains","values":[5]})j",
       R"j(<cfRule type="notContainsText" priority="1" operator="notContains" text="5"><formula>ISERROR(SEARCH(&quot;5&quot;,C2))</formula></cfRule>)j"},
      {R"j({"ranges":["C2"],"type":"text","operator":"begins","values":["x"]})j",
       R"j(<cfRule type="beginsWith" priority="1" operator="beginsWith" text="x"><formula>LEFT(C2,LEN(&quot;x&quot;))=&quot;x&quot;</formula></cfRule>)j"},
      {R"j({"ranges":["F3:F9"],"type":"date","operator":"lastYear"})j",
       R"j(<cfRule type="timePeriod" priority="1" timePeriod="today"><formula>INT(F3)=TODAY()</formula></cfRule>)j"},
      {R"j({"ranges":["A1"],"type":"date","operator":"lastMonth"})j",
       R"j(<cfRule type="timePeriod" priority="1" timePeriod="lastMonth"><formula>AND(MONTH(A1)=MONTH(EDATE(TODAY(),-1)),YEAR(A1)=YEAR(EDATE(TODAY(),-1)))</formula></cfRule>)j"},
      {R"j({"ranges":["A1"],"type":"duplicates"})j", R"j(<cfRule type="duplicateValues" priority="1"/>)j"},
      {R"j({"ranges":["A1"],"type":"top10","rank":5000,"percent":true,"bottom":true})j",
       R"j(<cfRule type="top10" priority="1" rank="1000" percent="1" bottom="1"/>)j"},
      {R"j({"ranges":["A1"],"type":"top10","rank":-3})j", R"j(<cfRule type="top10" priority="1" rank="0"/>)j"},
      {R"j({"ranges":["A1"],"type":"top10","rank":7.9})j", R"j(<cfRule type="top10" priority="1" rank="7"/>)j"},
      {R"j({"ranges":["A1"],"type":"top10","rank":"no"})j", R"j(<cfRule type="top10" priority="1" rank="10"/>)j"},
      {R"j({"ranges":["A1"],"type":"aboveAverage","above":false,"equal":true})j",
       R"j(<cfRule type="aboveAverage" priority="1" aboveAverage="0" equalAverage="1"/>)j"},
      {R"j({"ranges":["A1"],"type":"formula","formula":"==A1>0","stopIfTrue":true})j",
       R"j(<cfRule type="expression" priority="1" stopIfTrue="1"><formula>A1&gt;0</formula></cfRule>)j"},
      {R"j({"ranges":["A1"],"type":"colorScale","format":{"bold":true},"stopIfTrue":true})j",
       R"j(<cfRule type="colorScale" priority="1"><colorScale><cfvo type="min"/><cfvo type="percent" val="50"/><cfvo type="max"/><color rgb="FFF8696B"/><color rgb="FFFFEB84"/><color rgb="FF63BE7B"/></colorScale></cfRule>)j"},
      {R"j({"ranges":["A1"],"type":"colorScale","scale":{"colors":["#000000","#808080","#FFFFFF"],"midType":"percentile"}})j",
       R"j(<cfRule type="colorScale" priority="1"><colorScale><cfvo type="min"/><cfvo type="percentile" val="50"/><cfvo type="max"/><color rgb="FF000000"/><color rgb="FF808080"/><color rgb="FFFFFFFF"/></colorScale></cfRule>)j"},
      {R"j({"ranges":["A1"],"type":"colorScale","scale":{"colors":["#000000","#FFFFFF"]}})j",
       R"j(<cfRule type="colorScale" priority="1"><colorScale><cfvo type="min"/><cfvo type="max"/><color rgb="FF000000"/><color rgb="FFFFFFFF"/></colorScale></cfRule>)j"},
      {R"j({"ranges":["A1"],"type":"dataBar"})j",
       R"j(<cfRule type="dataBar" priority="1"><dataBar><cfvo type="min"/><cfvo type="max"/><color rgb="FF638EC6"/></dataBar></cfRule>)j"},
      {R"j({"ranges":["A1"],"type":"iconSet"})j",
       R"j(<cfRule type="iconSet" priority="1"><iconSet iconSet="5Arrows"><cfvo type="percent" val="0"/><cfvo type="percent" val="20"/><cfvo type="percent" val="40"/><cfvo type="percent" val="60"/><cfvo type="percent" val="80"/></iconSet></cfRule>)j"},
      {R"j({"ranges":["A1"],"type":"iconSet","icons":{"set":"traffic","reversed":true}})j",
       R"j(<cfRule type="iconSet" priority="1"><iconSet iconSet="3TrafficLights1" reverse="1"><cfvo type="percent" val="0"/><cfvo type="percent" val="33"/><cfvo type="percent" val="67"/></iconSet></cfRule>)j"},
      // Records in the file's terms pass as they are.
      {R"j({"range":"a1:a5","type":"iconSet","iconSet":{"set":"4Arrows"}})j",
       R"j(<cfRule type="iconSet" priority="1"><iconSet iconSet="4Arrows"><cfvo type="percent" val="0"/><cfvo type="percent" val="25"/><cfvo type="percent" val="50"/><cfvo type="percent" val="75"/></iconSet></cfRule>)j"},
      {R"j({"sqref":"a1","type":"dataBar","dataBar":{"minType":"num","minVal":"0,5"}})j",
       R"j(<cfRule type="dataBar" priority="1"><dataBar><cfvo type="num" val="0.5"/><cfvo type="max"/><color rgb="FF638EC6"/></dataBar></cfRule>)j"},
      {R"j({"range":"A1","type":"colorScale","colorScale":{"points":[{"type":"min"}]}})j",
       R"j(<cfRule type="colorScale" priority="1"><colorScale><cfvo type="min"/><cfvo type="max"/><color rgb="FFFFEF9C"/><color rgb="FF63BE7B"/></colorScale></cfRule>)j"},
      {R"j({"range":"A1","type":"top10","rank":"12abc","percent":"0"})j", R"j(<cfRule type="top10" priority="1" rank="12"/>)j"},
      // Whole columns and rows as their corner cells, the form every reader takes.
      {R"j({"ranges":["a:b","3:4"],"type":"unique"})j",
       R"j(<conditionalFormatting sqref="A1:B1048576 A3:XFD4"><cfRule type="uniqueValues" priority="1"/>)j"},
      {R"j({"sqref":"C:C 5:5 ?? D2","type":"uniqueValues"})j", R"j(<conditionalFormatting sqref="C1:C1048576 A5:XFD5 ?? D2">)j"},
      // A text compared with is compared as it stands: " " is no empty text.
      {R"j({"ranges":["A1"],"type":"cellIs","operator":"eq","values":[" "]})j",
       R"j(<cfRule type="cellIs" priority="1" operator="equal"><formula>&quot; &quot;</formula></cfRule>)j"},
  };
  for (const auto& c : cases) {
    // A new fixture starts with no formats and no warnings, so one case cannot hide or cause a
    // failure in another.
    RulesFixture f;
    const std::string xml = f.build(std::string("[") + c.rule + "]").conditionalFormatting;
    EXPECT_TRUE(contains(xml, c.cfRule)) << c.rule << "\n" << xml;
    // The replacements made for odd operators, periods and ranks are silent; warnings are kept for
    // rules that are not written at all.
    EXPECT_TRUE(f.warnings.texts().empty()) << c.rule;
  }
}

TEST(XlsxConditionalFormats, RefusedRulesWarnOnceAndUseNoPriority) {
  RulesFixture f;
  std::string rules = "[";
  // Six rules that cannot be written, for five reasons: the last two, one with unreadable ranges
  // and one with none, share a warning.
  const char* refused[] = {
      R"j({"ranges":["A1"],"type":"colorScale","scale":{"colors":["#000000"]}})j",
      R"j({"ranges":["A1"],"type":"iconSet","icons":{"set":"stars"}})j",
      R"j({"ranges":["A1"],"type":"bogus"})j",
      R"j({"ranges":["A1"],"type":"formula","formula":" = "})j",
      R"j({"ranges":["??",""],"type":"duplicates"})j",
      R"j({"ranges":[],"type":"duplicates"})j",
  };
  // Each refused rule is followed by a good one on A1 to A10. Ten rounds over six rules bring the
  // first four back a second time, which shows that a repeated refusal is not reported again.
  for (int i = 0; i < 10; ++i) {
    rules += std::string(refused[i % 6]) + ",";
    rules += R"j({"ranges":["A)j" + std::to_string(i + 1) + R"j("],"type":"unique"},)j";
  }
  // Neither of these adds a warning: 7 is no record, and the other is in the file's terms
  // ("range", not "ranges") with a type that is not known.
  rules += R"j(7, {"range":"A1","type":"nothing"}])j";
  const std::string xml = f.build(rules).conditionalFormatting;
  // The good rules number 1 to 10 without gaps; had a refused rule used up a priority, 11 would
  // appear.
  for (int p = 1; p <= 10; ++p) EXPECT_TRUE(contains(xml, "priority=\"" + std::to_string(p) + "\"")) << p;
  EXPECT_FALSE(contains(xml, "priority=\"11\""));
  EXPECT_EQ(f.warnings.texts(), (std::vector<std::string>{
                                    "Escala de color con menos de dos colores: no se exporta",
                                    "Conjunto de iconos \"stars\" no soportado: no se exporta",
                                    "Regla de formato condicional de tipo \"bogus\" no soportada: no se exporta",
                                    "Regla de formato condicional con fórmula vacía: no se exporta",
                                    "Regla de formato condicional sin rango válido: no se exporta",
                                }));
}

TEST(XlsxConditionalFormats, ValueFormulas) {
  // The formulas are still in the Spanish form, with a decimal comma and VERDADERO; turning them
  // into English comes later. Blanks around a number or a logical value are ignored, so " 2,5 " is
  // 2,5, but a value that stays a text keeps them: " a b ". Inner quotes are doubled, and "=" with
  // nothing after it counts as an empty text.
  const struct {
    const char* value;
    const char* formula;
  } cases[] = {{"1.5", "1,5"},          {"true", "VERDADERO"},  {"null", "\"\""},          {R"j("abc")j", "\"abc\""},
               {R"j("15/03")j", "45731"}, {R"j("=")j", "\"\""},    {R"j("a\"b")j", "\"a\"\"b\""}, {R"j(" falso ")j", "FALSO"},
               {R"j(" ")j", "\" \""},      {R"j(" a b ")j", "\" a b \""}, {R"j(" 2,5 ")j", "2,5"}};
  for (const auto& c : cases) EXPECT_EQ(cfValueFormula(parse(c.value), kClock), c.formula) << c.value;
}

TEST(XlsxDataValidations, ModelValidations) {
  const struct {
    // A list given as one text is split at semicolons and each item trimmed, so "Sí; No" gives
    // Sí,No. A list given as an array keeps its items as they are, even " ". Items are joined with
    // commas, so one that holds a comma is refused unless it reads as a number: "-1.000,25"
    // becomes -1000.25, while "Madrid, España" would fall into two items.
    const char* validation;
    // In the file showDropDown="1" hides the arrow, so it is written when the model's showDropdown
    // is false. Dates and times become serial numbers: 15/03/2024 is 45366, and 8:30 is 8.5 / 24 =
    // 0.3541666666666667. Line breaks and tabs are written as character references because XML
    // turns raw ones in an attribute into blanks.
    const char* element;  // "" when nothing is written
    const char* warning;  // "" when none
  } cases[] = {
      {R"j({"ranges":["b2:b9"],"rule":{"type":"list","list":"Sí; No","showDropdown":false}})j",
       R"j(<dataValidation type="list" allowBlank="1" showDropDown="1" showErrorMessage="1" sqref="B2:B9"><formula1>&quot;Sí,No&quot;</formula1></dataValidation>)j",
       ""},
      {R"j({"ranges":["A1"],"rule":{"type":"list","list":["a\"b",true,2.5,"", " "],"ignoreBlank":false}})j",
       R"j(<dataValidation type="list" showErrorMessage="1" sqref="A1"><formula1>&quot;a&quot;&quot;b,VERDADERO,2.5,, &quot;</formula1>)j", ""},
      // Numbers in the file's form; a comma that is no decimal comma cannot stand inside an item.
      {R"j({"ranges":["A1"],"rule":{"type":"list","list":"0,5; 1;1,5;-1.000,25"}})j", R"j(<formula1>&quot;0.5,1,1.5,-1000.25&quot;</formula1>)j", ""},
      {R"j({"ranges":["A1"],"rule":{"type":"list","list":["0,5","Lisboa"]}})j", R"j(<formula1>&quot;0.5,Lisboa&quot;</formula1>)j", ""},
      {R"j({"ranges":["A1"],"rule":{"type":"list","list":["Madrid, España","Lisboa"]}})j", "",
       "Lista de validación con un elemento que contiene una coma: no se exporta (use un rango)"},
      {R"j({"ranges":["A1"],"rule":{"type":"list","list":"Sí;a,b"}})j", "",
       "Lista de validación con un elemento que contiene una coma: no se exporta (use un rango)"},
      {R"j({"ranges":["A1"],"rule":{"type":"list","list":["",""]}})j", "", "Validación de lista sin valores: no se exporta"},
      {R"j({"ranges":["a:a","2:3"],"rule":{"type":"whole"}})j", R"j(sqref="A1:A1048576 A2:XFD3")j", ""},
      {R"j({"sqref":"b:b","type":"whole"})j", R"j(sqref="B1:B1048576")j", ""},
      // Line breaks and tabs in messages stay what they are inside the attributes.
      {R"j({"ranges":["A1"],"rule":{"type":"whole","inputTitle":"Uno\ndos","inputMessage":"a\r\nb\tc","errorMessage":"x\ny"}})j",
       R"j(promptTitle="Uno&#10;dos" prompt="a&#13;&#10;b&#9;c" showErrorMessage="1" error="x&#10;y")j", ""},
      {R"j({"ranges":["A1"],"rule":{"type":"list","list":"=$A$1:$A$5"}})j",
       R"j(<dataValidation type="list" allowBlank="1" showErrorMessage="1" sqref="A1"><formula1>$A$1:$A$5</formula1></dataValidation>)j", ""},
      {R"j({"ranges":["A1"],"rule":{"type":"list","list":" = "}})j", "", "Validación de lista sin valores: no se exporta"},
      {R"j({"ranges":["A1"],"rule":{"type":"list","list":" ; "}})j", "", "Validación de lista sin valores: no se exporta"},
      {R"j({"ranges":["A1"],"rule":{"type":"whole","operator":"greaterOrEqual","v1":10}})j",
       R"j(<dataValidation type="whole" operator="greaterThanOrEqual" allowBlank="1" showErrorMessage="1" sqref="A1"><formula1>10</formula1></dataValidation>)j", ""},
      {R"j({"ranges":["A1"],"rule":{"type":"decimal","v1":1.5}})j",
       R"j(<dataValidation type="decimal" operator="between" allowBlank="1" showErrorMessage="1" sqref="A1"><formula1>1.5</formula1></dataValidation>)j", ""},
      {R"j({"ranges":["A1"],"rule":{"type":"date","operator":"notBetween","v1":"15/03/2024","v2":"8:30"}})j",
       R"j(<formula1>45366</formula1><formula2>0.3541666666666667</formula2>)j", ""},
      {R"j({"ranges":["A1"],"rule":{"type":"whole","operator":"lessThan"}})j",
       R"j(<dataValidation type="whole" operator="lessThan" allowBlank="1" showErrorMessage="1" sqref="A1"/>)j", ""},
      {R"j({"ranges":["A1"],"rule":{"type":"custom","formula":"=A1>0"}})j", R"j(<formula1>A1&gt;0</formula1>)j", ""},
      {R"j({"ranges":["A1"],"rule":{"type":"custom","formula":"  ","v1":"=B1<5"}})j", R"j(<formula1>B1&lt;5</formula1>)j", ""},
      {R"j({"ranges":["A1"],"rule":{"type":"custom"}})j", "", "Validación personalizada sin fórmula: no se exporta"},
      {R"j({"ranges":["A1"],"rule":{"type":"foo"}})j", "", "Validación de datos de tipo \"foo\" no soportada: no se exporta"},
      {R"j({"ranges":["??"],"rule":{"type":"foo"}})j", "", "Validación de datos de tipo \"foo\" no soportada: no se exporta"},
      {R"j({"ranges":["??"],"rule":{"type":"whole"}})j", "", "Validación de datos sin rango válido: no se exporta"},
      {R"j({"ranges":["A1"],"rule":{"type":"any"}})j", "", ""},
      {R"j({"range":"A1","type":"textLength","errorStyle":"info","inputMessage":"Hola","errorTitle":"T","showError":false})j",
       R"j(<dataValidation type="textLength" operator="between" allowBlank="1" errorStyle="information" showInputMessage="1" prompt="Hola" errorTitle="T" sqref="A1"/>)j", ""},
      // A record in the file's terms passes as it is.
      {R"j({"sqref":"a1","type":"whole","formula1":"3"})j",
       R"j(<dataValidation type="whole" allowBlank="1" showErrorMessage="1" sqref="A1"><formula1>3</formula1></dataValidation>)j", ""},
      {R"j({"range":"","sqref":"A1","type":"whole"})j", "", ""},
  };
  for (const auto& c : cases) {
    RulesFixture f;
    const std::string xml = f.build("[]", std::string("[") + c.validation + "]").dataValidations;
    // An empty expected text needs its own check, since a search for "" would succeed in whatever
    // was written.
    if (*c.element == 0) {
      EXPECT_EQ(xml, "") << c.validation;
    } else {
      // The count is of the elements written, here the single one of the case.
      EXPECT_TRUE(xml.starts_with("<dataValidations count=\"1\">")) << c.validation << "\n" << xml;
      EXPECT_TRUE(contains(xml, c.element)) << c.validation << "\n" << xml;
    }
    EXPECT_EQ(f.warnings.texts(), *c.warning == 0 ? std::vector<std::string>{} : std::vector<std::string>{c.warning})
        << c.validation;
  }
}

TEST(XlsxDataValidations, ListLengthInUtf16Units) {
  // "ñ" is one unit, a character outside the basic plane two.
  const struct {
    // The limit is 255 units: 254 letters and "ñ" make 255 and pass, while 254 and the four-byte
    // character make 256 and do not. Counting bytes would refuse the first, whose "ñ" takes two
    // bytes in UTF-8.
    std::string items;
    bool written;
  } cases[] = {{std::string(254, 'a') + "ñ", true}, {std::string(255, 'a') + "ñ", false},
               {std::string(254, 'a') + "\xF0\x9F\x98\x80", false}, {std::string(253, 'a') + "\xF0\x9F\x98\x80", true}};
  for (const auto& c : cases) {
    RulesFixture f;
    Json validation{{"ranges", Json(std::vector<Json>{Json("A1")})},
                    {"rule", Json{{"type", Json("list")}, {"list", Json(c.items)}}}};
    // Calls the builder directly, because the record is put together as Json and the fixture's
    // build takes texts to parse.
    const std::string xml =
        buildSheetRulesXml(Json::array(), Json(std::vector<Json>{validation}), Json(), f.styles, &f.warnings, kClock)
            .dataValidations;
    EXPECT_EQ(!xml.empty(), c.written) << c.items.size();
    if (!c.written) {
      EXPECT_EQ(f.warnings.texts(),
                std::vector<std::string>{"Lista de validación de más de 255 caracteres: no se exporta (use un rango)"});
    }
  }
}

TEST(XlsxDataValidations, CountOfWrittenElements) {
  RulesFixture f;
  // Four entries but a count of 2: the number 5 is no record, and "any" writes nothing.
  const std::string xml = f.build("[]", R"j([{"ranges":["A1"],"rule":{"type":"whole"}}, 5, {"ranges":["A2"],"rule":{"type":"any"}},
      {"ranges":["A3"],"rule":{"type":"decimal"}}])j")
                              .dataValidations;
  EXPECT_TRUE(xml.starts_with("<dataValidations count=\"2\">")) << xml;
  // Not a list: no text, while the other two still come.
  const SheetRulesXml other = f.build(R"j([{"ranges":["A1"],"type":"unique"}])j", "{}", R"j("B2:D20")j");
  EXPECT_EQ(other.dataValidations, "");
  EXPECT_EQ(other.autofilter, "<autoFilter ref=\"B2:D20\"/>");
  EXPECT_FALSE(other.conditionalFormatting.empty());
}

TEST(XlsxAutofilter, RangesAndCriteria) {
  // The range may be a record's member, the first item of a list or a bare text. When it cannot be
  // read, nothing is written, not even an empty filter.
  const struct {
    // Column keys are offsets from 0 within the range, so for A1:C10 "3" is already outside, and
    // "-1" and "1a" are no offsets. "between" puts its bounds in order, 10 and 5 giving 5 to 10,
    // and uses the first for both when the second is missing. Criteria without a value or with an
    // unknown operator ("ge") are dropped and the range stays.
    const char* filter;
    // A wildcard typed by the user is escaped before the writer adds its own: "50%*" as a
    // beginning becomes 50%~**, where the last star alone stands for any text. In a list of values
    // the empty one turns into blank="1", and an empty list still gives an empty filters element.
    const char* xml;
  } cases[] = {
      {R"j({"range":"a1:c10"})j", R"j(<autoFilter ref="A1:C10"/>)j"},
      {R"j(["B2:D20"])j", R"j(<autoFilter ref="B2:D20"/>)j"},
      {R"j([])j", ""},
      {R"j({"range":"nada"})j", ""},
      {R"j(7)j", ""},
      {R"j({"range":"A1:C10","filters":{"0":{"type":"text","op":"startsWith","s":"50%*"},"3":{"type":"values","values":["x"]},
          "-1":{"type":"values","values":["x"]},"1a":{"type":"values","values":["x"]}}})j",
       R"j(<autoFilter ref="A1:C10"><filterColumn colId="0"><customFilters><customFilter val="50%~**"/></customFilters></filterColumn></autoFilter>)j"},
      {R"j({"range":"A1:C10","filters":{"1":{"type":"text","op":"contains","s":"50%*"}}})j",
       R"j(<filterColumn colId="1"><customFilters><customFilter val="*50%~**"/></customFilters></filterColumn>)j"},
      {R"j({"range":"A1:C10","filters":{"0":{"type":"num","op":"between","a":10,"b":5}}})j",
       R"j(<customFilters and="1"><customFilter operator="greaterThanOrEqual" val="5"/><customFilter operator="lessThanOrEqual" val="10"/></customFilters>)j"},
      {R"j({"range":"A1:C10","filters":{"0":{"type":"num","op":"between","a":10}}})j",
       R"j(<customFilter operator="greaterThanOrEqual" val="10"/><customFilter operator="lessThanOrEqual" val="10"/>)j"},
      {R"j({"range":"A1:C10","filters":{"0":{"type":"num","op":"gt","a":1e21},"1":{"type":"num","op":"eq","a":0.5}}})j",
       R"j(<filterColumn colId="0"><customFilters><customFilter operator="greaterThan" val="1e+21"/></customFilters></filterColumn><filterColumn colId="1"><customFilters><customFilter operator="equal" val="0.5"/></customFilters></filterColumn>)j"},
      {R"j({"range":"A1:C10","filters":{"0":{"type":"num","op":"ge","a":1},"1":{"type":"num","op":"gt"},"2":{"type":"text","s":""}}})j",
       R"j(<autoFilter ref="A1:C10"/>)j"},
      {R"j({"range":"A1:C10","filters":{"0":{"type":"values","values":["x",""]},"1":{"type":"values","values":[""]},"2":{"type":"values","values":[]}}})j",
       R"j(<filterColumn colId="0"><filters blank="1"><filter val="x"/></filters></filterColumn><filterColumn colId="1"><filters blank="1"/></filterColumn><filterColumn colId="2"><filters/></filterColumn>)j"},
  };
  for (const auto& c : cases) {
    const std::string xml = autoFilterXml(parse(c.filter));
    if (*c.xml == 0) {
      EXPECT_EQ(xml, "") << c.filter;
    } else {
      EXPECT_TRUE(contains(xml, c.xml)) << c.filter << "\n" << xml;
    }
  }
  // The tilde is the escape sign, so it has to be doubled too; otherwise "~d" would be taken for
  // an escaped d.
  EXPECT_EQ(escapeFilterWildcards("a*b?c~d"), "a~*b~?c~~d");
}

}  // namespace
}  // namespace brivane::io
