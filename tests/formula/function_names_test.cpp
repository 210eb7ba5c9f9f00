/*
 * Checks the table pairing Spanish and English function names, and the functions that normalise
 * and translate names. Upper-casing is tested by itself because canonical names rely on it: typed
 * names are trimmed, upper-cased and turned into English where a match exists. The two directional
 * lookups do no such clean-up and return an empty optional for a name they do not find.
 */
#include "formula/function_names.h"

#include <gtest/gtest.h>

#include <set>

namespace brivane::formula {
namespace {

TEST(FunctionNames, TableRowsAreUpperCaseAndUnique) {
  const auto table = functionNameTable();
  // Adding a row means raising this count, and a row added at the end also changes the expected
  // back(). The assertion also keeps front() and back() from running on an empty table.
  ASSERT_EQ(table.size(), 169u);
  EXPECT_EQ(table.front().spanish, "SUMA");
  EXPECT_EQ(table.back().english, "INFO");
  std::set<std::string_view> spanish;
  for (const auto& row : table) {
    EXPECT_TRUE(spanish.insert(row.spanish).second) << row.spanish;
    EXPECT_EQ(upperFunctionName(row.spanish), row.spanish);
    EXPECT_EQ(upperFunctionName(row.english), row.english);
  }
}

// Accents are significant: "resíduo" does not match RESIDUO and comes back merely upper-cased, as
// any unknown name does.
TEST(FunctionNames, CanonicalNames) {
  struct Case {
    const char* name;
    const char* canonical;
  };
  const Case cases[] = {
      {"suma", "SUM"},      {"Suma", "SUM"},          {"SUMA ", "SUM"},   {" \t suma\u3000", "SUM"},
      {"sum", "SUM"},       {"año", "YEAR"},          {"Frac.Año", "YEARFRAC"}, {"eslógico", "ISLOGICAL"},
      {"xyz", "XYZ"},       {"MiFunción", "MIFUNCIÓN"}, {"resíduo", "RESÍDUO"},  {"mod", "MOD"},
  };
  for (const auto& c : cases) EXPECT_EQ(canonicalFunctionName(c.name), c.canonical) << c.name;
}

// Upper-casing can lengthen a name, as ß becomes SS, so it cannot be done by replacing one
// character with one other.
TEST(FunctionNames, UpperCasingExpansions) {
  EXPECT_EQ(upperFunctionName("straße"), "STRASSE");
  EXPECT_EQ(upperFunctionName("\xEF\xAC\x81n"), "FIN");         // the fi ligature
  EXPECT_EQ(upperFunctionName("\xC2\xB5"), "\xCE\x9C");         // micro sign to capital mu
  EXPECT_EQ(upperFunctionName("\xC5\x89"), "\xCA\xBCN");        // n preceded by apostrophe
  EXPECT_EQ(upperFunctionName("\xC5\xBF" "um"), "SUM");        // long s
  EXPECT_EQ(upperFunctionName("\xC4\xB1"), "I");               // dotless i
  EXPECT_EQ(upperFunctionName(""), "");
}

// Two Spanish names lead to SWITCH, but the way back gives only CAMBIAR, so translating CAMBIA
// there and back changes it.
TEST(FunctionNames, DirectionalLookUps) {
  EXPECT_EQ(englishToSpanishName("SUMIF"), "SUMAR.SI");
  EXPECT_EQ(englishToSpanishName("MOD"), "RESIDUO");
  EXPECT_EQ(englishToSpanishName("SWITCH"), "CAMBIAR");
  EXPECT_EQ(englishToSpanishName("ISNA"), "ESNOD");
  EXPECT_EQ(englishToSpanishName("ISLOGICAL"), "ESLÓGICO");
  EXPECT_EQ(englishToSpanishName("TRANSPOSE"), "TRANSPONER");
  EXPECT_EQ(spanishToEnglishName("SUMA.SI"), "SUMIF");
  EXPECT_EQ(spanishToEnglishName("CAMBIA"), "SWITCH");
  EXPECT_FALSE(spanishToEnglishName("suma"));
  EXPECT_FALSE(englishToSpanishName("sum"));
  EXPECT_FALSE(spanishToEnglishName("XO"));
}

}  // namespace
}  // namespace brivane::formula
