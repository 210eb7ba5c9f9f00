/*
 * Pins down how an autoFilter element becomes the JSON held in SheetRules::autoFilter, and which
 * Spanish warnings come with it. Small builders assemble the XML and the expected JSON, each case
 * pairs the two with its warnings, and the shared fixture runs the import. Criteria the model
 * cannot express drop out with a warning while the filter itself stays, whereas a filter without a
 * usable ref gives null and no warning. The last test hands the imported JSON to the model's own
 * reader, so the two sides have to agree on its shape.
 */
#include "io/xlsx/read/autofilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/xlsx/rules_fixture.h"
#include "model/sheet_objects.h"

namespace brivane::io {
namespace {

using fixture::readRules;

// The warning counts columns from 1 while colId counts from 0, so colId 7 is expected as
// refused(8). An int is too narrow for the number that goes with the largest colId, which is why
// that case spells its warning out.
std::string refused(int column) {
  return "Criterio de autofiltro de la columna " + std::to_string(column) + " no soportado: descartado";
}
// Carries no column number, since sorting belongs to the filter as a whole. It is expected after
// the column warnings even when sortState comes first in the XML.
const std::string kSorting = "Criterio de ordenación del autofiltro descartado";

// A filter on A1:E9 with the given column elements, and the filters expected of it.
std::string filter(const std::string& columns) { return R"(<autoFilter ref="A1:E9">)" + columns + "</autoFilter>"; }
// Uses the same range as filter(), so `members` holds just the "colId":criterion pairs. An empty
// string stands for a filter whose columns were all dropped: still an object with empty filters,
// not null.
std::string filters(const std::string& members) { return R"({"range":"A1:E9","filters":{)" + members + "}}"; }

// The id is text rather than a number so that a case can write forms such as "+2", which must be
// read as 2.
std::string column(const std::string& criterion, const std::string& id = "0") {
  return R"(<filterColumn colId=")" + id + R"(">)" + criterion + "</filterColumn>";
}
// Both arguments go into the XML unescaped, so they must already be valid inside a quoted
// attribute.
std::string custom(const std::string& op, const std::string& val) {
  // An empty op leaves the attribute out altogether instead of writing operator="", which lets the
  // cases show that a missing operator works as equal.
  const std::string attribute = op.empty() ? "" : R"( operator=")" + op + R"(")";
  return R"(<customFilters><customFilter)" + attribute + R"( val=")" + val + R"("/></customFilters>)";
}

// An equal criterion ends up in one of three forms by its val: "1.5" is a number, "nor*" and
// "*nor*" are text searches, and other plain text such as "x" or "1,5" becomes a list with that
// one value. Patterns like "n?r", "*nor" and "**" fit none of them and are refused.
TEST(XlsxAutoFilterImport, Criteria) {
  // Each case gives its name, the XML, the expected JSON and the expected warnings in order. For
  // between, the operators decide which bound is which: lessThanOrEqual 20 written before
  // greaterThanOrEqual 10 still gives a 10 and b 20. It needs and="1" or "true"; the same pair
  // without it is refused.
  const std::vector<fixture::RuleCase> cases = {
      {"range alone", R"(<autoFilter ref=" a1:c9 "/>)", R"({"range":"A1:C9","filters":{}})", {}},
      {"values and blanks",
       filter(column(R"(<filters blank="1"><filter val="Norte"/><filter val="Sur"/></filters>)", "1")),
       filters(R"("1":{"type":"values","values":["Norte","Sur",""]})"), {}},
      {"no values, a filter without val", filter(column("<filters><filter/></filters>") + column("<filters/>", "1")),
       filters(R"("0":{"type":"values","values":[""]},"1":{"type":"values","values":[]})"), {}},
      {"greater than", filter(column(custom("greaterThan", "100"))), filters(R"("0":{"type":"num","op":"gt","a":100})"), {}},
      {"less than", filter(column(custom("lessThan", "-2.5e1"))), filters(R"("0":{"type":"num","op":"lt","a":-25})"), {}},
      {"equal number", filter(column(custom("equal", "1.5"))), filters(R"("0":{"type":"num","op":"eq","a":1.5})"), {}},
      {"a decimal comma is text", filter(column(custom("", "1,5"))), filters(R"("0":{"type":"values","values":["1,5"]})"),
       {}},
      {"contains", filter(column(custom("equal", "*nor*"))), filters(R"("0":{"type":"text","op":"contains","s":"nor"})"), {}},
      {"starts with, no operator", filter(column(custom("", "nor*"))),
       filters(R"("0":{"type":"text","op":"startsWith","s":"nor"})"), {}},
      {"between", filter(column(R"(<customFilters and="1"><customFilter operator="greaterThanOrEqual" val="10"/>)"
                                R"(<customFilter operator="lessThanOrEqual" val="20"/></customFilters>)")),
       filters(R"("0":{"type":"num","op":"between","a":10,"b":20})"), {}},
      {"between written upper bound first",
       filter(column(R"(<customFilters and="true"><customFilter operator="lessThanOrEqual" val="20"/>)"
                     R"(<customFilter operator="greaterThanOrEqual" val="10"/></customFilters>)")),
       filters(R"("0":{"type":"num","op":"between","a":10,"b":20})"), {}},
      {"a later column with the same colId replaces the earlier in its place",
       filter(column(custom("equal", "1"), "2") + column(custom("equal", "x"), "0") + column(custom("equal", "2"), "+2")),
       filters(R"("2":{"type":"num","op":"eq","a":2},"0":{"type":"values","values":["x"]})"), {}},
      {"unusable colIds are skipped silently",
       filter(R"(<filterColumn><top10 val="3"/></filterColumn><filterColumn colId="-1"><top10/></filterColumn>)"
              R"(<filterColumn colId="x"><top10/></filterColumn><filterColumn colId="9223372036854775808"><top10/></filterColumn>)"),
       filters(""), {}},
      {"criteria the model cannot hold, columns 8 to 12",
       filter(column(custom("equal", "n?r"), "7") + column(R"(<top10 val="10"/>)", "8") +
              column(R"(<customFilters><customFilter operator="greaterThanOrEqual" val="10"/>)"
                     R"(<customFilter operator="lessThanOrEqual" val="20"/></customFilters>)",
                     "9") +
              column(R"(<filters><filter val="a"/><dateGroupItem year="2024" dateTimeGrouping="year"/></filters>)", "10") +
              column(custom("equal", "*nor"), "11")),
       filters(""), {refused(8), refused(9), refused(10), refused(11), refused(12)}},
      {"more refusals",
       filter(column(custom("notEqual", "5")) + column(custom("greaterThan", "abc"), "1") +
              column(custom("equal", "**"), "2") + column("<customFilters/>", "3") +
              column(R"(<customFilters and="1"><customFilter operator="greaterThanOrEqual" val="1"/>)"
                     R"(<customFilter operator="greaterThan" val="2"/></customFilters>)",
                     "4") +
              column(R"(<filters/><filters/>)", "5") + column("", "6") + column(R"(<colorFilter dxfId="0"/>)", "7")),
       filters(""),
       {refused(1), refused(2), refused(3), refused(4), refused(5), refused(6), refused(7), refused(8)}},
      {"the largest colId", filter(column("<top10/>", "9223372036854775807")), filters(""),
       {"Criterio de autofiltro de la columna 9223372036854775808 no soportado: descartado"}},
      {"sorting warned after the columns, the criteria kept",
       R"(<autoFilter ref="A1:E9"><sortState ref="A2:E9"><sortCondition ref="A2:A9"/></sortState>)" +
           column("<top10/>", "1") + column(custom("equal", "a*"), "2") + "</autoFilter>",
       filters(R"("2":{"type":"text","op":"startsWith","s":"a"})"), {refused(2), kSorting}},
  };
  // The lambda picks the member under test, so the same fixture routine can serve other kinds of
  // rules.
  fixture::checkRuleCases(cases, [](const SheetRules& rules) { return rules.autoFilter; });
}

// Null means there is no filter at all, unlike the object with empty filters that remains when
// every column was refused.
TEST(XlsxAutoFilterImport, NoFilter) {
  // The first text holds a sortState and a top10 column, both of which would warn under a valid
  // ref. With a blank ref neither may be reported.
  for (const char* xml : {R"(<autoFilter ref="  "><sortState/><filterColumn colId="0"><top10/></filterColumn></autoFilter>)",
                          "<autoFilter/>", R"(<sortState ref="A1:A2"/>)", ""}) {
    const auto read = readRules(xml);
    EXPECT_EQ(read.rules.autoFilter.kind(), core::Json::Kind::Null) << xml;
    EXPECT_TRUE(read.warnings.empty()) << xml;
  }
}

// Covers one criterion of each kind the reader has to tell apart: values, number and text.
TEST(XlsxAutoFilterImport, ModelReadsTheFilterBack) {
  // The model's own reader gets the criteria that were written.
  const auto read = readRules(filter(column(R"(<filters blank="true"><filter val="Sur"/></filters>)", "0") +
                                     column(R"(<customFilters and="1"><customFilter operator="greaterThanOrEqual" val="1"/>)"
                                            R"(<customFilter operator="lessThanOrEqual" val="2"/></customFilters>)",
                                            "1") +
                                     column(custom("equal", "*x*"), "4")));
  const auto columns = model::autoFilterColumnsFromJson(read.rules.autoFilter);
  // Stops the test here if a column is missing, before the lookups below reach for it. They go by
  // colId, so at(4) is the third column.
  ASSERT_EQ(columns.size(), 3u);
  // The blank entry comes from blank="true" and follows the written values as an empty string.
  EXPECT_EQ(columns.at(0).values, (std::vector<std::string>{"Sur", ""}));
  EXPECT_EQ(columns.at(1).op, "between");
  EXPECT_EQ(columns.at(1).a, 1.0);
  EXPECT_EQ(columns.at(1).b, 2.0);
  EXPECT_EQ(columns.at(4).kind, model::AutoFilterColumn::Kind::Text);
  EXPECT_EQ(columns.at(4).text, "x");
  model::AutoFilterColumn other;
  // A column of this kind has no JSON form, so writing it gives null instead of an object.
  other.kind = model::AutoFilterColumn::Kind::Other;
  EXPECT_EQ(filterColumnToJson(other).kind(), core::Json::Kind::Null);
}

}  // namespace
}  // namespace brivane::io
