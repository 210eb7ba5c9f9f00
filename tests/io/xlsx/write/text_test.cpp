/*
 * Pins the exact text that the .xlsx writer's helpers give for numbers, JSON scalars, formulas and
 * ranges, mostly through tables of inputs and expected results. Cell values, attributes and
 * formulas each have their own rules for the same number, so the tables are kept apart. The tests
 * hand nothing to one another. The last one changes the process-wide numeric locale and puts it
 * back when it ends.
 */
#include "io/xlsx/write/text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace brivane::io {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Attributes take plain notation with at most six decimals: 0.1234567 gives 0.123457, and 1e-7
// rounds to 0 without a minus sign. Values that are not finite become 0, so the attribute still
// holds a number.
TEST(XlsxExportText, AttributeNumbers) {
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {0.1 + 0.2, "0.3"}, {2.5, "2.5"},       {-0.0, "0"},       {1e-9, "0"},  {-1e-9, "0"},
      {1e-7, "0"},        {-1e-7, "0"},       {1e15, "1000000000000000"},    {8.43, "8.43"},
      {15, "15"},         {0.1234567, "0.123457"}, {-2.5, "-2.5"}, {kNaN, "0"}, {kInf, "0"},
      {-kInf, "0"},       {1e15 + 0.5, "1000000000000000.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(xmlNumber(c.x), c.text) << c.x;
}

// The shorter of plain and exponent form wins, and plain wins a tie: 100000 becomes 1e+05, while
// 10000 is as long as 1e+04 and stays. Values that are not finite give empty text here, not 0.
TEST(XlsxExportText, CellValueNumbers) {
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},      {10000, "10000"}, {100000, "1e+05"}, {1.5e20, "1.5e+20"}, {0.001, "0.001"},
      {0.0001, "1e-04"}, {-2.5, "-2.5"},   {1e6, "1e+06"},    {-0.0, "0"},         {0.0, "0"},
      {kNaN, ""},        {kInf, ""},       {1e308, "1e+308"}, {123456, "123456"},  {5e-324, "5e-324"},
  };
  for (const auto& c : cases) EXPECT_EQ(cellNumberText(c.x), c.text) << c.x;
}

TEST(XlsxExportText, JsonScalars) {
  const struct {
    core::Json value;
    const char* text;
  } cases[] = {
      {core::Json(3.0), "3"},     {core::Json(-0.0), "0"},     {core::Json(2.5), "2.5"},
      {core::Json(1e15), "1e+15"}, {core::Json(123456789012345.0), "123456789012345"},
      {core::Json(true), "1"},    {core::Json(false), ""},     {core::Json(), ""},
      {core::Json(kNaN), "NAN"},  {core::Json(kInf), "INF"},   {core::Json(-kInf), "-INF"},
      {core::Json("texto"), "texto"}, {core::Json::array(), ""}, {core::Json::object(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(jsonScalarText(c.value), c.text) << c.value.dump(-1);
}

// 1e21 has no decimal point in its text, so there is nothing to turn into a comma.
TEST(XlsxExportText, LocalFormsAndQuoting) {
  EXPECT_EQ(localNumberText(0.5), "0,5");
  EXPECT_EQ(localNumberText(1e21), "1e+21");
  EXPECT_EQ(localNumberText(-12.25), "-12,25");
  EXPECT_EQ(quoteFormulaText("a\"b"), "\"a\"\"b\"");
  EXPECT_EQ(quoteFormulaText(""), "\"\"");
  EXPECT_EQ(trimSpaces(" \t\r\n\v\f"), "");
  EXPECT_EQ(trimSpaces("\t a b \n"), "a b");
}

// Translation comes before XML escaping, so the quotes and the ampersand of a text literal end up
// as entities while separators and function names change.
TEST(XlsxExportText, FormulasForTheFile) {
  EXPECT_EQ(formulaForXml("==SUMA(A1;A2)"), "SUM(A1,A2)");
  EXPECT_EQ(formulaForXml("1,5"), "1.5");
  EXPECT_EQ(formulaForXml("=SI(A1<2;\"a&b\";0)"), "IF(A1&lt;2,&quot;a&amp;b&quot;,0)");
}

// The default of 7 shows which inputs fall back: 0 and false do, as unreadable text does, but
// infinity and negative numbers are kept.
TEST(XlsxExportText, NumbersAndMembers) {
  const struct {
    core::Json value;
    double result;
  } cases[] = {{core::Json(0), 7}, {core::Json("3"), 3}, {core::Json(true), 1}, {core::Json(false), 7},
               {core::Json("abc"), 7}, {core::Json(), 7}, {core::Json(kInf), kInf}, {core::Json(-2.5), -2.5}};
  for (const auto& c : cases) EXPECT_EQ(numberOrDefault(c.value, 7), c.result) << c.value.dump(-1);

  const core::Json object{{"a", core::Json()}, {"b", 1}};
  EXPECT_EQ(nonNullMember(object, "a"), nullptr);
  ASSERT_NE(nonNullMember(object, "b"), nullptr);
  EXPECT_EQ(nonNullMember(core::Json("b"), "b"), nullptr);
}

TEST(XlsxExportText, SqrefKeepsTheRangesThatParse) {
  const auto sqref = sqrefFromRanges({"a1:b2", "", "C3", "??"});
  ASSERT_TRUE(sqref);
  EXPECT_EQ(sqref->text, "A1:B2 C3");
  EXPECT_EQ(sqref->first, (core::Range{1, 1, 2, 2}));
  EXPECT_FALSE(sqrefFromRanges({}));
  EXPECT_FALSE(sqrefFromRanges({"", "x"}));
}

// The program sets only LC_CTYPE, but a library that printed numbers through the C locale would
// write commas under a Spanish LC_NUMERIC; the texts must not depend on it.
TEST(XlsxExportText, NumbersIgnoreTheNumericLocale) {
  struct Restore {
    // Copied into a string because later setlocale calls may overwrite the text it returned.
    std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    ~Restore() { std::setlocale(LC_NUMERIC, saved.c_str()); }
  } restore;
  const char* chosen = nullptr;
  for (const char* name : {"es_ES.UTF-8", "es_ES.utf8", "de_DE.UTF-8", "fr_FR.UTF-8", "it_IT.UTF-8", "pt_BR.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) {
      chosen = name;
      break;
    }
  }
  if (chosen == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
  // Without a real decimal comma in force the checks below would prove nothing.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",") << chosen;
  EXPECT_EQ(xmlNumber(2.5), "2.5");
  EXPECT_EQ(xmlNumber(8.43), "8.43");
  EXPECT_EQ(cellNumberText(1e6), "1e+06");
  EXPECT_EQ(cellNumberText(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(jsonScalarText(core::Json(0.3)), "0.3");
  EXPECT_EQ(xmlNumber(0.1 + 0.2), "0.3");
}

}  // namespace
}  // namespace brivane::io
