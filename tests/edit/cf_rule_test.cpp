/*
 * Checks how a rule's JSON becomes a CfRule: which members are kept, which are dropped for being
 * of the wrong kind, and which defaults take their place. Most tests parse a small literal with
 * conditionalRuleFromJson and inspect the fields; the last one covers numberOr, which turns a JSON
 * value into a number or a fallback. Bad input never fails the conversion in these cases, it only
 * leaves fields at their defaults. Flags do not all follow one rule, so the tests pin down each
 * variant.
 */
#include "edit/cf_rule.h"

#include "cf_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brivane::edit {
namespace {

using core::Json;
using model::parse;

TEST(CfRule, KindFromTypeIsExact) {
  const struct {
    const char* type;
    CfKind kind;
  } cases[] = {
      {"cellIs", CfKind::CellIs},         {"text", CfKind::Text},
      {"date", CfKind::Date},             {"duplicates", CfKind::Duplicates},
      {"unique", CfKind::Unique},         {"top10", CfKind::Top10},
      {"aboveAverage", CfKind::AboveAverage}, {"formula", CfKind::Formula},
      {"dataBar", CfKind::DataBar},       {"colorScale", CfKind::ColorScale},
      {"iconSet", CfKind::IconSet},       {"CellIs", CfKind::Unknown},
      {"timePeriod", CfKind::Unknown},    {"expression", CfKind::Unknown},
      {"", CfKind::Unknown},
  };
  for (const auto& c : cases) {
    const CfRule rule = conditionalRuleFromJson(parse(std::string(R"({"type":")") + c.type + "\"}"));
    // The text is kept as written even when the kind is Unknown; only a type that is not a string
    // becomes empty.
    EXPECT_EQ(rule.type, c.type);
    EXPECT_EQ(rule.kind, c.kind) << c.type;
  }
  EXPECT_EQ(conditionalRuleFromJson(parse(R"({"type":5})")).kind, CfKind::Unknown);
  EXPECT_EQ(conditionalRuleFromJson(parse(R"({"type":5})")).type, "");
}

TEST(CfRule, NonObjectGivesDefaults) {
  // The array holds a valid rule, but it is not unwrapped: anything other than an object gives a
  // default rule.
  for (const char* text : {"null", "5", "\"cellIs\"", "[{\"type\":\"cellIs\"}]"}) {
    const CfRule rule = conditionalRuleFromJson(parse(text));
    EXPECT_EQ(rule.kind, CfKind::Unknown) << text;
    EXPECT_TRUE(rule.ranges.empty());
    EXPECT_TRUE(rule.format.isEmpty());
    EXPECT_FALSE(rule.bar);
    EXPECT_FALSE(rule.scaleColors);
    EXPECT_TRUE(rule.above);
    // The rank stays raw JSON, so an absent rank is null and differs from a given 0.
    EXPECT_EQ(rule.rank.kind(), Json::Kind::Null);
    EXPECT_EQ(rule.position, 0u);
    EXPECT_EQ(rule.priority, 0);
    EXPECT_TRUE(rule.areas.empty());
  }
}

TEST(CfRule, MembersOfTheirKinds) {
  const CfRule rule = conditionalRuleFromJson(parse(R"({
    "id": "r1", "ranges": ["A1:B2", 5, "C3"], "type": "cellIs", "operator": "between",
    "values": [1, "x", null, true], "formula": "=A1>2", "rank": "7",
    "percent": "0", "bottom": 1, "equal": [], "stopIfTrue": true, "unknown": 1})"));
  // A range that is not text is dropped and the later ones move up, whereas values keeps its null
  // in place so that operands hold their positions.
  EXPECT_EQ(rule.ranges, (std::vector<std::string>{"A1:B2", "C3"}));
  EXPECT_EQ(rule.operatorText, "between");
  ASSERT_EQ(rule.values.size(), 4u);
  EXPECT_EQ(rule.values[1].stringValue(), "x");
  EXPECT_EQ(rule.values[2].kind(), Json::Kind::Null);
  EXPECT_EQ(rule.formula, "=A1>2");
  EXPECT_EQ(rule.rank.stringValue(), "7");
  EXPECT_FALSE(rule.percent);  // the text "0" is false, as in every flag
  EXPECT_TRUE(rule.bottom);
  // An empty array counts as true; flags go by truthiness, not by being a JSON boolean.
  EXPECT_TRUE(rule.equal);
  EXPECT_TRUE(rule.stopIfTrue);

  const CfRule odd = conditionalRuleFromJson(parse(R"({"ranges":"A1","operator":3,"values":"x","formula":1})"));
  // A lone string is not wrapped into a one-element list.
  EXPECT_TRUE(odd.ranges.empty());
  EXPECT_EQ(odd.operatorText, "");
  EXPECT_TRUE(odd.values.empty());
  EXPECT_EQ(odd.formula, "");
}

TEST(CfRule, AboveIsTrueUnlessFalse) {
  // Unlike the other rule flags, this one ignores truthiness: 0, null and "" leave it true, and
  // only a JSON false clears it.
  const struct {
    const char* text;
    bool above;
  } cases[] = {{"{}", true}, {R"({"above":null})", true}, {R"({"above":0})", true},
               {R"({"above":""})", true}, {R"({"above":true})", true}, {R"({"above":false})", false}};
  for (const auto& c : cases) EXPECT_EQ(conditionalRuleFromJson(parse(c.text)).above, c.above) << c.text;
}

TEST(CfRule, Format) {
  CfFormat f = conditionalRuleFromJson(parse(R"({"format":{"fill":"#FF0000","fontColor":"#00FF00",
      "bold":0,"italic":"no","underline":null,"border":{"style":"thin"}}})")).format;
  EXPECT_EQ(f.fill, "#FF0000");
  EXPECT_EQ(f.fontColor, "#00FF00");
  // The format flags have three states. Comparing with false demands a value that is set and
  // false, while EXPECT_FALSE on the optional, as for underline below, demands no value at all.
  // Here 0 gives a set false and null gives nothing.
  EXPECT_EQ(f.bold, false);
  EXPECT_EQ(f.italic, true);
  EXPECT_FALSE(f.underline);
  EXPECT_EQ(f.border["style"].stringValue(), "thin");
  EXPECT_FALSE(f.isEmpty());

  // The number 123 is not converted to text, so neither member leaves anything behind and the
  // format is empty.
  f = conditionalRuleFromJson(parse(R"({"format":{"fill":123,"bold":null}})")).format;
  EXPECT_FALSE(f.fill);
  EXPECT_FALSE(f.bold);
  EXPECT_TRUE(f.isEmpty());
  EXPECT_TRUE(conditionalRuleFromJson(parse(R"({"format":"bold"})")).format.isEmpty());

  // Each single part makes the format non-empty; a null border does not.
  for (const char* text : {R"({"fill":"x"})", R"({"fontColor":"x"})", R"({"bold":false})",
                           R"({"italic":false})", R"({"underline":false})", R"({"border":0})"}) {
    // A flag set to false still counts as a part, and so does a border of any non-null value tried
    // here, even 0.
    EXPECT_FALSE(conditionalRuleFromJson(parse(std::string(R"({"format":)") + text + "}")).format.isEmpty())
        << text;
  }
  EXPECT_TRUE(conditionalRuleFromJson(parse(R"({"format":{"border":null}})")).format.isEmpty());
}

TEST(CfRule, Bar) {
  // An empty object is enough to give a bar with default colours and gradient; without usable
  // limits, min and max stay unset.
  CfRule rule = conditionalRuleFromJson(parse(R"({"bar":{}})"));
  ASSERT_TRUE(rule.bar);
  EXPECT_EQ(rule.bar->color, "#638EC6");
  EXPECT_TRUE(rule.bar->gradient);
  EXPECT_FALSE(rule.bar->min);
  EXPECT_FALSE(rule.bar->max);
  EXPECT_EQ(rule.bar->negColor, "#FF0000");

  // An empty or non-text colour falls back to its default. Gradient follows the same rule as
  // "above", so 0 leaves it on, and min takes only a JSON number: the text "5" is not converted,
  // though numberOr would accept such a text.
  rule = conditionalRuleFromJson(parse(R"({"bar":{"color":"","negColor":7,"gradient":0,"min":"5","max":null}})"));
  ASSERT_TRUE(rule.bar);
  EXPECT_EQ(rule.bar->color, "#638EC6");
  EXPECT_EQ(rule.bar->negColor, "#FF0000");
  EXPECT_TRUE(rule.bar->gradient);
  EXPECT_FALSE(rule.bar->min);
  EXPECT_FALSE(rule.bar->max);

  rule = conditionalRuleFromJson(parse(R"({"bar":{"color":"#112233","negColor":"#445566","gradient":false,"min":-1,"max":9}})"));
  ASSERT_TRUE(rule.bar);
  EXPECT_EQ(rule.bar->color, "#112233");
  EXPECT_EQ(rule.bar->negColor, "#445566");
  EXPECT_FALSE(rule.bar->gradient);
  EXPECT_EQ(rule.bar->min, -1);
  EXPECT_EQ(rule.bar->max, 9);

  // A bar that is not an object gives no bar, which differs from the default bar that {} gives.
  EXPECT_FALSE(conditionalRuleFromJson(parse(R"({"bar":true})")).bar);
}

TEST(CfRule, ScaleAndIcons) {
  CfRule rule = conditionalRuleFromJson(parse(R"({"scale":{"colors":["#000000",7]}})"));
  ASSERT_TRUE(rule.scaleColors);
  // A colour that is not text becomes an empty string instead of being dropped, so the colours
  // after it keep their positions.
  EXPECT_EQ(*rule.scaleColors, (std::vector<std::string>{"#000000", ""}));
  rule = conditionalRuleFromJson(parse(R"({"scale":{"colors":[]}})"));
  // An empty list is kept as a present but empty value; a missing or non-array list leaves the
  // field unset.
  ASSERT_TRUE(rule.scaleColors);
  EXPECT_TRUE(rule.scaleColors->empty());
  EXPECT_FALSE(conditionalRuleFromJson(parse(R"({"scale":{"colors":"x"}})")).scaleColors);
  EXPECT_FALSE(conditionalRuleFromJson(parse(R"({"scale":{}})")).scaleColors);

  rule = conditionalRuleFromJson(parse(R"({"icons":{"set":3,"reversed":"yes"}})"));
  // Members are read independently: the unusable set is left unset, yet reversed is still taken
  // from the same object.
  EXPECT_FALSE(rule.iconSet);
  EXPECT_TRUE(rule.iconsReversed);
  rule = conditionalRuleFromJson(parse(R"({"icons":{"set":"traffic"}})"));
  EXPECT_EQ(rule.iconSet, "traffic");
  EXPECT_FALSE(rule.iconsReversed);
}

TEST(CfRule, NumberOr) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* text;
    // The fallback is 4, a value no input spells out, so a 4 shows that the fallback was used.
    // JSON 0 and false also give it, which means a caller cannot pass a numeric zero through. Text
    // is converted, including hexadecimal, so "0x10" gives 16, and "Infinity" is accepted with
    // either sign.
    double expected;
  } cases[] = {
      {"0", 4},       {"\"7\"", 7},    {"true", 1},       {"false", 4},     {"[]", 4},
      {"{}", 4},      {"null", 4},     {"\"abc\"", 4},    {"\"\"", 4},      {"\"  \"", 4},
      {"-2.5", -2.5}, {"\"0x10\"", 16}, {"\"Infinity\"", inf}, {"\"-Infinity\"", -inf},
  };
  for (const auto& c : cases) {
    const Json value = parse(c.text);
    EXPECT_EQ(numberOr(&value, 4), c.expected) << c.text;
  }
  // A null pointer is allowed and stands for a missing value.
  EXPECT_EQ(numberOr(nullptr, 4), 4);
}

}  // namespace
}  // namespace brivane::edit
