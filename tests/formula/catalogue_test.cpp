/*
 * Holds the function catalogue to agreement with the registry, the Spanish-English name table and
 * the rows of the function families. Each catalogue entry is looked up by its English and its
 * Spanish name, and both must lead to one registered function whose argument limits match those
 * read from the entry's signature text. The later tests cover the form of the texts, category
 * parsing, lookup by name and search. Adding a function to the library therefore means updating
 * the counts written here as well.
 */
#include "formula/catalogue.h"

#include <gtest/gtest.h>

#include <set>

#include "formula/function_names.h"
#include "formula/registry.h"

namespace brivane::formula {
namespace {

// Argument counts read from a signature: optional arguments in "[ ]", "..." for an unbounded tail.
std::pair<int, int> signatureArity(std::string_view signature) {
  // Takes the last character to be the closing parenthesis: "PI()" has size 4 and its "(" at 2, so
  // the text inside has length 4 - 2 - 2 = 0 and the answer is {0, 0}.
  const auto open = signature.find('(');
  std::string_view inside = signature.substr(open + 1, signature.size() - open - 2);
  int required = 0;
  int total = 0;
  bool unbounded = false;
  bool optional = false;
  while (!inside.empty()) {
    // Without a further separator, end is npos: the item is all that remains, and inside becomes
    // empty, which ends the loop.
    const auto end = inside.find("; ");
    const std::string_view item = inside.substr(0, end);
    inside = end == std::string_view::npos ? std::string_view() : inside.substr(end + 2);
    if (item == "...") {
      // The dots are no argument of their own, so they add to neither count and only lift the
      // upper limit.
      unbounded = true;
      continue;
    }
    // One bracket may span several arguments, so the flag holds until an item ends in "]". "F(a;
    // [b; c])" splits into "a", "[b" and "c]", which gives 1 required and 3 in total. It is
    // cleared after counting so that "c]" still counts as optional.
    if (item.starts_with('[')) optional = true;
    ++total;
    if (!optional) ++required;
    if (item.ends_with(']')) optional = false;
  }
  // -1 is compared directly with the registry's maxArgs, so both sides must use it for "no upper
  // limit".
  return {required, unbounded ? -1 : total};
}

TEST(Catalogue, CountsPerCategoryInCodeOrder) {
  const auto catalog = functionCatalog();
  ASSERT_EQ(catalog.size(), 166u);
  // Indexed by category code; the eight numbers add up to the 166 asserted above.
  const int expected[] = {37, 11, 24, 17, 22, 18, 26, 11};
  int counts[8] = {};
  int last = 0;
  for (const auto& entry : catalog) {
    const int code = static_cast<int>(entry.category);
    // Codes may repeat but not fall, so the entries of a category stand together.
    EXPECT_GE(code, last) << entry.english;
    last = code;
    ++counts[code];
  }
  for (int i = 0; i < 8; ++i) EXPECT_EQ(counts[i], expected[i]) << i;
}

TEST(Catalogue, AgreesWithTheRegistry) {
  const FunctionRegistry& registry = FunctionRegistry::instance();
  std::set<std::string_view> seen;
  for (const auto& entry : functionCatalog()) {
    // insert reports false for a name already in the set, which exposes a duplicate entry.
    EXPECT_TRUE(seen.insert(entry.english).second) << entry.english;
    const FunctionEntry* registered = registry.find(entry.english);
    // Asserted rather than expected, because the lines below dereference the pointer.
    ASSERT_NE(registered, nullptr) << entry.english;
    EXPECT_EQ(registered->name, entry.english);
    EXPECT_EQ(signatureArity(entry.signature), std::make_pair(registered->minArgs, registered->maxArgs))
        << entry.signature;
    // The Spanish name reaches the same function, through the name table or an alias.
    EXPECT_EQ(registry.find(entry.spanish), registered) << entry.spanish;
  }
}

TEST(Catalogue, AgreesWithTheNameTableAndAliases) {
  std::size_t aliases = 0;
  for (const auto& entry : functionCatalog()) {
    if (const auto english = spanishToEnglishName(entry.spanish)) {
      EXPECT_EQ(*english, entry.english) << entry.spanish;
      // The catalogue shows the first Spanish name of the table for its function.
      EXPECT_EQ(englishToSpanishName(entry.english), entry.spanish) << entry.english;
    } else {
      ++aliases;  // reached through the registry's alias, checked above
    }
  }
  // Counts the entries whose Spanish name is missing from the name table; a new function reached
  // by alias alone raises it.
  EXPECT_EQ(aliases, 13u);
  // Every English name of the name table that the library registers has its catalogue row.
  for (const auto& row : functionNameTable()) {
    // The table also translates names the library does not register, such as SORT, and those need
    // no entry.
    if (FunctionRegistry::instance().find(row.english) != nullptr) {
      EXPECT_NE(findCatalogEntry(row.english), nullptr) << row.english;
    }
  }
}

// Rows list in a fixed order: within a category, each at its own place.
TEST(Catalogue, PlacesWithinACategoryAreDistinct) {
  // Keyed by category and place together, so the same place may occur again in another category.
  std::set<std::pair<FunctionCategory, int>> places;
  for (const auto family : builtinFunctionFamilies()) {
    for (const BuiltinFunction& row : family) {
      EXPECT_GE(row.listed.place, 1) << row.english;
      EXPECT_TRUE(places.insert({row.listed.category, row.listed.place}).second) << row.english;
    }
  }
}

TEST(Catalogue, SignaturesAndDescriptionsFollowTheConventions) {
  for (const auto& entry : functionCatalog()) {
    // Including the parenthesis compares the whole name: "SUMAR.SI(" would not pass for SUMA.
    EXPECT_TRUE(entry.signature.starts_with(std::string(entry.spanish) + "(")) << entry.signature;
    EXPECT_TRUE(entry.signature.ends_with(")")) << entry.signature;
    EXPECT_TRUE(entry.description.ends_with(".")) << entry.description;
    // A full stop followed by a blank would mean a second sentence; descriptions hold one.
    EXPECT_EQ(entry.description.find(". "), std::string_view::npos) << entry.description;
    // Cuts off the function's own name, whose capitals would otherwise fail the check below.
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
  // Codes run from 0 to 7, so 8 is the first value outside the enum and gets an empty label.
  EXPECT_EQ(categoryLabel(static_cast<FunctionCategory>(8)), "");
  EXPECT_EQ(parseCategory("FECHA Y HORA"), FunctionCategory::DateTime);
  EXPECT_EQ(parseCategory("fecha y hora"), FunctionCategory::DateTime);
  // Case, accents and surrounding blanks are ignored in a label, but the whole of it is required:
  // "Fecha" alone is refused below, and so is the English "Date".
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
  // An empty query matches the whole catalogue.
  EXPECT_EQ(searchCatalog("").size(), 166u);
  std::set<std::string_view> redond;
  for (const auto* e : searchCatalog("redond")) redond.insert(e->english);
  for (const char* name : {"ROUND", "ROUNDUP", "ROUNDDOWN", "MROUND"}) EXPECT_TRUE(redond.count(name)) << name;
  for (const auto* e : searchCatalog("redond")) {
    // Folding turns the text into capitals without accents, hence "REDOND" for the query "redond".
    // Every hit must show the query in its Spanish name or description.
    EXPECT_NE(foldCatalogText(std::string(e->spanish) + " " + std::string(e->description)).find("REDOND"),
              std::string::npos);
  }
  // The accent in the query must make no difference to the entries found.
  EXPECT_EQ(searchCatalog("día"), searchCatalog("dia"));
  EXPECT_FALSE(searchCatalog("dia").empty());
  EXPECT_EQ(searchCatalog("vlookup").size(), 1u);
  EXPECT_TRUE(searchCatalog("zzzz").empty());
}

}  // namespace
}  // namespace brivane::formula
