// The registry as the sixteen group registrars leave it: every catalogued function, the Spanish aliases,
// and volatility on exactly the functions whose results change without an input changing.
#include <algorithm>
#include <set>
#include <string>

#include "formula/builtin_function.h"
#include "formula/catalogue.h"
#include "formula/registry.h"
#include "formula_cases.h"

namespace brivane::formula {
namespace {

TEST(BuiltinRegistration, HoldsTheWholeLibrary) {
  const FunctionRegistry& registry = FunctionRegistry::instance();
  EXPECT_EQ(registry.functionCount(), 166u);
  EXPECT_EQ(registry.aliasCount(), 13u);
  std::set<std::string> volatileNames;
  for (const CatalogEntry& entry : functionCatalog()) {
    const FunctionEntry* found = registry.find(entry.english);
    ASSERT_NE(found, nullptr) << entry.english;
    EXPECT_EQ(registry.find(entry.spanish), found) << entry.spanish;  // the name table or an alias
    if (found->isVolatile) volatileNames.insert(found->name);
  }
  EXPECT_EQ(volatileNames, (std::set<std::string>{"INDIRECT", "NOW", "OFFSET", "RAND", "RANDBETWEEN", "TODAY"}));
}

TEST(BuiltinRegistration, DeclaredBounds) {
  const FunctionRegistry& registry = FunctionRegistry::instance();
  const struct {
    const char* name;
    int minArgs;
    int maxArgs;
  } cases[] = {{"ROW", 0, 1},   {"COLUMN", 0, 1}, {"SHEET", 0, 1},  {"SHEETS", 0, 1}, {"RAND", 0, 0},
               {"PI", 0, 0},    {"NA", 0, 0},     {"TRUE", 0, 0},   {"FALSE", 0, 0},  {"NOW", 0, 0},
               {"TODAY", 0, 0}, {"XLOOKUP", 3, 6}, {"RATE", 3, 6},  {"SWITCH", 3, -1}};
  for (const auto& c : cases) {
    const FunctionEntry* entry = registry.find(c.name);
    ASSERT_NE(entry, nullptr) << c.name;
    EXPECT_EQ(entry->minArgs, c.minArgs) << c.name;
    EXPECT_EQ(entry->maxArgs, c.maxArgs) << c.name;
  }
}

// What each argument takes is written for every place the arity allows: one letter a place for a
// bounded function, a repeated tail after "*" for an unbounded one.
TEST(BuiltinRegistration, ArgumentKindsFitTheArity) {
  for (const auto family : builtinFunctionFamilies()) {
    for (const BuiltinFunction& row : family) {
      const std::string_view letters = row.arguments;
      EXPECT_EQ(letters.find_first_not_of("vrp*"), std::string_view::npos) << row.english;
      const std::size_t star = letters.find('*');
      if (row.maxArgs < 0) {
        ASSERT_NE(star, std::string_view::npos) << row.english;
        EXPECT_LT(star + 1, letters.size()) << row.english;
        EXPECT_LE(star, static_cast<std::size_t>(std::max(row.minArgs, 1))) << row.english;
      } else {
        EXPECT_EQ(letters.size(), static_cast<std::size_t>(row.maxArgs)) << row.english;
      }
    }
  }
}

class SpanishAliases : public testing::FormulaTable {};

TEST_F(SpanishAliases, ReachTheirFunctions) {
  const FunctionRegistry& registry = FunctionRegistry::instance();
  const std::pair<const char*, const char*> aliases[] = {
      {"XO", "XOR"}, {"xo", "XOR"}, {"TIPO.DE.ERROR", "ERROR.TYPE"}, {"FORMULATEXTO", "FORMULATEXT"}};
  for (const auto& [alias, target] : aliases) {
    const FunctionEntry* entry = registry.find(target);
    ASSERT_NE(entry, nullptr) << target;
    EXPECT_EQ(registry.find(alias), entry) << alias;
  }
  const testing::FormulaCase cases[] = {
      {"=XO(VERDADERO;FALSO)", true},
      {"=xo(VERDADERO;VERDADERO)", false},
      {"=TIPO.DE.ERROR(#¡DIV/0!)", 2.0},
  };
  check(cases);
}

}  // namespace
}  // namespace brivane::formula
