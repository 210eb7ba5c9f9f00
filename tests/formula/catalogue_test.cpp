#include "formula/catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "formula/function_names.h"

namespace brivane::formula {
namespace {

struct Registered {
  const char* name;
  int minArgs;
  int maxArgs;  // -1: no upper bound
};

// The registration list of the built-in library, in registration order, with declared argument counts.
const Registered kRegistered[] = {
    {"SUM", 1, -1}, {"PRODUCT", 1, -1}, {"SUMSQ", 1, -1}, {"SUMPRODUCT", 1, -1}, {"ROUND", 2, 2},
    {"ROUNDUP", 2, 2}, {"ROUNDDOWN", 2, 2}, {"MROUND", 2, 2}, {"INT", 1, 1}, {"TRUNC", 1, 2}, {"ABS", 1, 1},
    {"SIGN", 1, 1}, {"POWER", 2, 2}, {"SQRT", 1, 1}, {"MOD", 2, 2}, {"QUOTIENT", 2, 2}, {"GCD", 1, -1},
    {"LCM", 1, -1}, {"RAND", 0, 0}, {"RANDBETWEEN", 2, 2}, {"PI", 0, 0}, {"EXP", 1, 1}, {"LN", 1, 1},
    {"LOG", 1, 2}, {"LOG10", 1, 1}, {"SIN", 1, 1}, {"COS", 1, 1}, {"TAN", 1, 1}, {"ASIN", 1, 1},
    {"ACOS", 1, 1}, {"ATAN", 1, 1}, {"ATAN2", 2, 2}, {"SUMIF", 2, 3}, {"SUMIFS", 3, -1}, {"COUNTIF", 2, 2},
    {"COUNTIFS", 2, -1}, {"SUBTOTAL", 2, -1}, {"AVERAGEIF", 2, 3}, {"AVERAGEIFS", 3, -1}, {"IF", 1, 3},
    {"AND", 1, -1}, {"OR", 1, -1}, {"XOR", 1, -1}, {"NOT", 1, 1}, {"IFERROR", 2, 2}, {"IFNA", 2, 2},
    {"IFS", 2, -1}, {"SWITCH", 3, -1}, {"TRUE", 0, 0}, {"FALSE", 0, 0}, {"CONCATENATE", 1, -1},
    {"CONCAT", 1, -1}, {"LEFT", 1, 2}, {"RIGHT", 1, 2}, {"MID", 3, 3}, {"LEN", 1, 1}, {"FIND", 2, 3},
    {"SEARCH", 2, 3}, {"SUBSTITUTE", 3, 4}, {"REPLACE", 4, 4}, {"EXACT", 2, 2}, {"T", 1, 1}, {"TEXT", 2, 2},
    {"VALUE", 1, 1}, {"UPPER", 1, 1}, {"LOWER", 1, 1}, {"PROPER", 1, 1}, {"TRIM", 1, 1}, {"REPT", 2, 2},
    {"CLEAN", 1, 1}, {"CHAR", 1, 1}, {"CODE", 1, 1}, {"UNICHAR", 1, 1}, {"TEXTJOIN", 3, -1}, {"NOW", 0, 0},
    {"TODAY", 0, 0}, {"DATE", 3, 3}, {"YEAR", 1, 1}, {"MONTH", 1, 1}, {"DAY", 1, 1}, {"HOUR", 1, 1},
    {"MINUTE", 1, 1}, {"SECOND", 1, 1}, {"TIME", 3, 3}, {"DATEVALUE", 1, 1}, {"TIMEVALUE", 1, 1},
    {"EDATE", 2, 2}, {"EOMONTH", 2, 2}, {"DAYS", 2, 2}, {"WEEKDAY", 1, 2}, {"WEEKNUM", 1, 2},
    {"NETWORKDAYS", 2, 3}, {"NETWORKDAYS.INTL", 2, 4}, {"DATEDIF", 3, 3}, {"YEARFRAC", 2, 3},
    {"VLOOKUP", 3, 4}, {"HLOOKUP", 3, 4}, {"INDEX", 1, 3}, {"MATCH", 2, 3}, {"XLOOKUP", 3, 6},
    {"LOOKUP", 2, 3}, {"CHOOSE", 2, -1}, {"OFFSET", 3, 5}, {"ROW", 0, 1}, {"COLUMN", 0, 1}, {"ROWS", 1, 1},
    {"COLUMNS", 1, 1}, {"TRANSPOSE", 1, 1}, {"ADDRESS", 2, 5}, {"INDIRECT", 1, 2}, {"HYPERLINK", 1, 2},
    {"FORMULATEXT", 1, 1}, {"AVERAGE", 1, -1}, {"COUNT", 1, -1}, {"COUNTA", 1, -1}, {"COUNTBLANK", 1, -1},
    {"MAX", 1, -1}, {"MIN", 1, -1}, {"MEDIAN", 1, -1}, {"MODE", 1, -1}, {"STDEV", 1, -1}, {"STDEV.P", 1, -1},
    {"VAR", 1, -1}, {"VAR.P", 1, -1}, {"LARGE", 2, 2}, {"SMALL", 2, 2}, {"RANK", 2, 3}, {"CORREL", 2, 2},
    {"SLOPE", 2, 2}, {"INTERCEPT", 2, 2}, {"QUARTILE", 2, 2}, {"PERCENTILE", 2, 2}, {"FREQUENCY", 2, 2},
    {"PMT", 3, 5}, {"PV", 3, 5}, {"FV", 3, 5}, {"RATE", 3, 6}, {"NPER", 3, 5}, {"NPV", 1, -1}, {"IRR", 1, 2},
    {"ISERROR", 1, 1}, {"ISERR", 1, 1}, {"ISNA", 1, 1}, {"ISBLANK", 1, 1}, {"ISNUMBER", 1, 1},
    {"ISTEXT", 1, 1}, {"ISLOGICAL", 1, 1}, {"ISEVEN", 1, 1}, {"ISODD", 1, 1}, {"TYPE", 1, 1}, {"N", 1, 1},
    {"NA", 0, 0}, {"ERROR.TYPE", 1, 1}, {"CELL", 1, 2}, {"ISFORMULA", 1, 1}, {"SHEET", 0, 1},
    {"SHEETS", 0, 1}, {"NORM.DIST", 4, 4}, {"NORM.INV", 3, 3}, {"T.TEST", 4, 4}, {"IPMT", 4, 6},
    {"PPMT", 4, 6}, {"XNPV", 3, 3}, {"XIRR", 2, 3}, {"ISOWEEKNUM", 1, 1}, {"AREAS", 1, 1},
};

// The Spanish aliases the registry adds for functions the name table does not map.
const std::pair<const char*, const char*> kAliases[] = {
    {"FORMULATEXTO", "FORMULATEXT"}, {"ESFORMULA", "ISFORMULA"}, {"HOJA", "SHEET"},
    {"HOJAS", "SHEETS"},             {"ESERR", "ISERR"},         {"ES.PAR", "ISEVEN"},
    {"ES.IMPAR", "ISODD"},           {"NOD", "NA"},              {"TIPO.DE.ERROR", "ERROR.TYPE"},
    {"XO", "XOR"},                   {"NSHORA", "TIME"},         {"FECHANUMERO", "DATEVALUE"},
    {"HORANUMERO", "TIMEVALUE"},
};

// Argument counts read from a signature: optional arguments in "[ ]", "..." for an unbounded tail.
std::pair<int, int> signatureArity(std::string_view signature) {
  const auto open = signature.find('(');
  std::string_view inside = signature.substr(open + 1, signature.size() - open - 2);
  int required = 0;
  int total = 0;
  bool unbounded = false;
  bool optional = false;
  while (!inside.empty()) {
    const auto end = inside.find("; ");
    const std::string_view item = inside.substr(0, end);
    inside = end == std::string_view::npos ? std::string_view() : inside.substr(end + 2);
    if (item == "...") {
      unbounded = true;
      continue;
    }
    if (item.starts_with('[')) optional = true;
    ++total;
    if (!optional) ++required;
    if (item.ends_with(']')) optional = false;
  }
  return {required, unbounded ? -1 : total};
}

TEST(Catalogue, CountsPerCategoryInCodeOrder) {
  const auto catalog = functionCatalog();
  ASSERT_EQ(catalog.size(), 166u);
  const int expected[] = {37, 11, 24, 17, 22, 18, 26, 11};
  int counts[8] = {};
  int last = 0;
  for (const auto& entry : catalog) {
    const int code = static_cast<int>(entry.category);
    EXPECT_GE(code, last) << entry.english;
    last = code;
    ++counts[code];
  }
  for (int i = 0; i < 8; ++i) EXPECT_EQ(counts[i], expected[i]) << i;
}

TEST(Catalogue, AgreesWithTheRegistrationList) {
  std::map<std::string_view, std::pair<int, int>> registered;
  for (const auto& r : kRegistered) registered[r.name] = {r.minArgs, r.maxArgs};
  ASSERT_EQ(registered.size(), 166u);
  std::set<std::string_view> seen;
  for (const auto& entry : functionCatalog()) {
    EXPECT_TRUE(seen.insert(entry.english).second) << entry.english;
    const auto it = registered.find(entry.english);
    ASSERT_NE(it, registered.end()) << entry.english;
    EXPECT_EQ(signatureArity(entry.signature), it->second) << entry.signature;
  }
}

TEST(Catalogue, AgreesWithTheNameTableAndAliases) {
  std::map<std::string_view, std::string_view> aliases(std::begin(kAliases), std::end(kAliases));
  for (const auto& entry : functionCatalog()) {
    const auto english = spanishToEnglishName(entry.spanish);
    if (english) {
      EXPECT_EQ(*english, entry.english) << entry.spanish;
      // The catalogue shows the first Spanish name of the table for its function.
      EXPECT_EQ(englishToSpanishName(entry.english), entry.spanish) << entry.english;
    } else {
      ASSERT_TRUE(aliases.count(entry.spanish)) << entry.spanish;
      EXPECT_EQ(aliases[entry.spanish], entry.english);
      aliases.erase(entry.spanish);
    }
  }
  EXPECT_TRUE(aliases.empty());
  // Every English name of the name table that the library registers has its catalogue row.
  std::set<std::string_view> registered;
  for (const auto& r : kRegistered) registered.insert(r.name);
  for (const auto& row : functionNameTable()) {
    if (registered.count(row.english)) {
      EXPECT_NE(findCatalogEntry(row.english), nullptr) << row.english;
    }
  }
}

TEST(Catalogue, SignaturesAndDescriptionsFollowTheConventions) {
  for (const auto& entry : functionCatalog()) {
    EXPECT_TRUE(entry.signature.starts_with(std::string(entry.spanish) + "(")) << entry.signature;
    EXPECT_TRUE(entry.signature.ends_with(")")) << entry.signature;
    EXPECT_TRUE(entry.description.ends_with(".")) << entry.description;
    EXPECT_EQ(entry.description.find(". "), std::string_view::npos) << entry.description;
    const std::string_view args = entry.signature.substr(entry.spanish.size());
    // Argument names in lower case; the only blanks follow the "; " between arguments.
    for (std::size_t i = 0; i < args.size(); ++i) {
      EXPECT_FALSE(args[i] >= 'A' && args[i] <= 'Z') << entry.signature;
      if (args[i] == ' ') {
        EXPECT_EQ(args[i - 1], ';') << entry.signature;
      }
    }
  }
}

TEST(Catalogue, Categories) {
  EXPECT_EQ(functionCategories().size(), 8u);
  EXPECT_EQ(categoryLabel(FunctionCategory::Lookup), "Búsqueda y referencia");
  EXPECT_EQ(categoryLabel(static_cast<FunctionCategory>(8)), "");
  EXPECT_EQ(parseCategory("FECHA Y HORA"), FunctionCategory::DateTime);
  EXPECT_EQ(parseCategory("fecha y hora"), FunctionCategory::DateTime);
  EXPECT_EQ(parseCategory("busqueda y referencia"), FunctionCategory::Lookup);
  EXPECT_EQ(parseCategory("Matematicas y Trigonometria"), FunctionCategory::Math);
  EXPECT_EQ(parseCategory("MATEMÁTICAS Y TRIGONOMETRÍA"), FunctionCategory::Math);
  EXPECT_EQ(parseCategory(" información "), FunctionCategory::Information);
  EXPECT_FALSE(parseCategory("Fecha"));
  EXPECT_FALSE(parseCategory("Date"));
  EXPECT_FALSE(parseCategory(""));
}

TEST(Catalogue, FindByName) {
  EXPECT_EQ(findCatalogEntry("suma")->english, "SUM");
  EXPECT_EQ(findCatalogEntry("SUM")->english, "SUM");
  EXPECT_EQ(findCatalogEntry("frac.año")->english, "YEARFRAC");
  EXPECT_EQ(findCatalogEntry("mes.fraccion")->english, "YEARFRAC");  // another Spanish name, translated
  EXPECT_EQ(findCatalogEntry("xo")->english, "XOR");
  EXPECT_EQ(findCatalogEntry("eslogico")->english, "ISLOGICAL");
  EXPECT_EQ(findCatalogEntry("xyz"), nullptr);
  EXPECT_EQ(findCatalogEntry("SORT"), nullptr);  // translated, but not part of the library
}

TEST(Catalogue, Search) {
  EXPECT_EQ(searchCatalog("").size(), 166u);
  std::set<std::string_view> redond;
  for (const auto* e : searchCatalog("redond")) redond.insert(e->english);
  for (const char* name : {"ROUND", "ROUNDUP", "ROUNDDOWN", "MROUND"}) EXPECT_TRUE(redond.count(name)) << name;
  for (const auto* e : searchCatalog("redond")) {
    EXPECT_NE(foldCatalogText(std::string(e->spanish) + " " + std::string(e->description)).find("REDOND"),
              std::string::npos);
  }
  EXPECT_EQ(searchCatalog("día"), searchCatalog("dia"));
  EXPECT_FALSE(searchCatalog("dia").empty());
  EXPECT_EQ(searchCatalog("vlookup").size(), 1u);
  EXPECT_TRUE(searchCatalog("zzzz").empty());
}

}  // namespace
}  // namespace brivane::formula
