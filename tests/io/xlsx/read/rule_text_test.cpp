/*
 * Checks the readers that turn short texts into typed values: integers, decimals, JSON members,
 * cell range lists, quoted literals, formula text and XML boolean attributes. The tests share no
 * state; most run a table of inputs through one function and print the failing input. Where a
 * function returns an optional, an empty one stands for refused text, so malformed input is told
 * apart from a real zero or an empty string.
 */
#include "io/xlsx/read/rule_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "io/xml/node.h"
#include "io/xml/parse.h"

namespace brivane::io {
namespace {

TEST(RuleText, ParseInteger) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  };
  // One plus may stand before an optional minus, so "+-7" is -7 while "-+7" and "++7" are refused.
  // Space, tab, CR and LF are trimmed at the ends, but a vertical tab is not. Both ends of the
  // 64-bit range parse, and one step beyond either is refused, not wrapped.
  const Case cases[] = {
      {" 42 ", 42},
      {"+7", 7},
      {"+-7", -7},
      {"-0", 0},
      {"\t\r\n5\n", 5},
      {"++7", {}},
      {"4 2", {}},
      {"0x10", {}},
      {"4.0", {}},
      {"", {}},
      {"   ", {}},
      {"-", {}},
      {"+", {}},
      {"-+7", {}},
      {"7-", {}},
      {"\v7", {}},
      {"9223372036854775807", 9223372036854775807LL},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", {}},
      {"-9223372036854775809", {}},
      {"00012", 12},
  };
  for (const Case& c : cases) EXPECT_EQ(parseInteger(c.text), c.value) << c.text;
}

TEST(RuleText, ParseDecimal) {
  struct Case {
    const char* text;
    char separator;
    std::optional<double> value;
  };
  // The separator passed in is the sole decimal mark. Digits may be missing on one side of it but
  // not on both, so "5," is 5 and "," is refused. A leading plus is refused here, unlike in
  // parseInteger, and so is an exponent that overflows a double.
  const Case cases[] = {
      {"0,5", ',', 0.5},    {"-,5", ',', -0.5},  {"1E3", ',', 1000.0}, {"5,", ',', 5.0},      {" 2,5e-1 ", ',', 0.25},
      {"1e", ',', {}},      {"1e+", ',', {}},    {"1.5", ',', {}},     {",", ',', {}},        {"", ',', {}},
      {"+1", ',', {}},      {"1,5,5", ',', {}},  {"1,5x", ',', {}},    {"e5", ',', {}},       {"-", ',', {}},
      {"1.5", '.', 1.5},    {"1,5", '.', {}},    {"1e999", '.', {}},   {"-1e999", ',', {}},   {"12", '.', 12.0},
      {"0,1", ',', 0.1},    {"1 000", ',', {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseDecimal(c.text, c.separator), c.value) << c.text << " " << c.separator;
}

TEST(RuleText, JsonMembers) {
  const core::Json object{{"t", true}, {"one", 1}, {"s", "texto"}, {"f", false}, {"ts", "true"}, {"n", nullptr}};
  EXPECT_TRUE(boolMember(object, "t"));
  for (const char* key : {"one", "s", "f", "ts", "n", "absent"}) EXPECT_FALSE(boolMember(object, key)) << key;
  EXPECT_FALSE(boolMember(core::Json(true), "t"));

  EXPECT_EQ(stringMember(object, "s"), "texto");
  EXPECT_EQ(stringMember(object, "ts"), "true");
  for (const char* key : {"one", "t", "n", "absent"}) EXPECT_EQ(stringMember(object, key), "") << key;

  EXPECT_EQ(numberFromJsonText(core::Json("2,5")), 2.5);
  EXPECT_EQ(numberFromJsonText(core::Json(" -3 ")), -3.0);
  EXPECT_EQ(numberFromJsonText(core::Json("2.5")), std::nullopt);
  EXPECT_EQ(numberFromJsonText(core::Json(2.5)), std::nullopt);
  EXPECT_EQ(numberFromJsonText(core::Json(true)), std::nullopt);
  EXPECT_EQ(numberFromJsonText(core::Json()), std::nullopt);
}

TEST(RuleText, SplitSqref) {
  EXPECT_EQ(splitSqref("a1:b2  c3\td4"), (std::vector<std::string>{"A1:B2", "C3", "D4"}));
  // Upper-casing touches ASCII letters only: the two bytes of the accented letter come back
  // unchanged. The literal is split before the 1 because a hex escape would otherwise take that
  // digit in.
  EXPECT_EQ(splitSqref("\r\n $a$1 hoja!b2:\xC3\xB1" "1\n"), (std::vector<std::string>{"$A$1", "HOJA!B2:\xC3\xB1" "1"}));
  EXPECT_EQ(splitSqref("A1\vB2\fC3"), (std::vector<std::string>{"A1\vB2\fC3"}));
  EXPECT_TRUE(splitSqref(" \t\r\n").empty());
  EXPECT_TRUE(splitSqref("").empty());
  EXPECT_EQ(rangesJson("a1:b2  c3").dump(-1), R"(["A1:B2","C3"])");
  EXPECT_EQ(rangesJson("").dump(-1), "[]");
}

TEST(RuleText, UnquoteStringLiteral) {
  struct Case {
    const char* text;
    std::optional<std::string> content;
  };
  const Case cases[] = {
      {"\"ab\"\"c\"", "ab\"c"},
      {"\"a\"b\"", {}},
      {"\"\"", ""},
      {"  \"x y\"\t", "x y"},
      {"\"\"\"\"", "\""},
      {"\"\"\"", {}},
      {"\"", {}},
      {"", {}},
      {"'a'", {}},
      {"\"a\" & \"b\"", {}},
      {"x\"a\"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(unquoteStringLiteral(c.text), c.content) << c.text;
}

TEST(RuleText, ValueFromFormulaText) {
  struct Case {
    const char* text;
    core::Json value;
  };
  // The comma is the decimal mark, so "=3,25" is a number while "3.25" stays a formula. A quoted
  // text whose content starts with an equals sign also stays a formula, since the bare content
  // would look like one.
  const Case cases[] = {
      {"=3,25", 3.25},
      {" verdadero ", true},
      {"Falso", false},
      {"TRUE", true},
      {"= false", false},
      {"\"xyz\"", "xyz"},
      {"=\"xyz\"", "xyz"},
      {"\"=1\"", "=\"=1\""},
      {"A1*2", "=A1*2"},
      {"=SUMA(A1:A3)", "=SUMA(A1:A3)"},
      {" = A1 ", "=A1"},
      {"3.25", "=3.25"},
      {"-1e3", -1000.0},
      {"\"a\"b\"", "=\"a\"b\""},
      {"==1", "==1"},
  };
  for (const Case& c : cases) EXPECT_EQ(valueFromFormulaText(c.text).dump(-1), c.value.dump(-1)) << c.text;
}

TEST(RuleText, BoolAttribute) {
  const XmlParseResult parsed = parseXml(
      "<e a=\"1\" b=\"true\" c=\"TRUE\" d=\"True\" e=\"yes\" f=\"0\" g=\" 1\" h=\"\"/>", XmlParseLimits{512, true});
  ASSERT_TRUE(parsed.root);
  for (const char* name : {"a", "b"}) EXPECT_TRUE(parsed.root->boolAttribute(name)) << name;
  // Only the exact texts "1" and "true" count; the value is neither trimmed nor folded in case, so
  // " 1" and "TRUE" are false.
  for (const char* name : {"c", "d", "e", "f", "g", "h", "absent"}) EXPECT_FALSE(parsed.root->boolAttribute(name)) << name;
}

}  // namespace
}  // namespace brivane::io
