// The function catalogue: the read-only description of the 166 built-in functions for people (names,
// category, Spanish signature and description), with look-up by category, name and text. It is read
// from the rows of the function library's families; evaluation never consults it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formula/builtin_function.h"

namespace brivane::formula {

struct CatalogEntry {
  std::string_view english;      // canonical English name, upper case
  std::string_view spanish;      // Spanish name, upper case, accents kept
  FunctionCategory category;
  std::string_view signature;    // Spanish call form: SUMA(número1; [número2]; ...)
  std::string_view description;  // one Spanish sentence
};

// The 166 entries, grouped by category in code order and by each row's place within its category.
std::span<const CatalogEntry> functionCatalog();

// The eight categories, 0 to 7.
std::span<const FunctionCategory> functionCategories();

// The Spanish label; empty for a code outside 0-7.
std::string_view categoryLabel(FunctionCategory category);

// A category by its Spanish label, in any letter case, with or without accents.
std::optional<FunctionCategory> parseCategory(std::string_view text);

// The entry whose Spanish or English name is the name (any letter case), else the one whose English
// name is the name's canonical English name; null when there is none.
const CatalogEntry* findCatalogEntry(std::string_view name);

// Entries whose Spanish name, English name or description contains the query (folded for case and
// accents), in table order; every entry for an empty query.
std::vector<const CatalogEntry*> searchCatalog(std::string_view query);

// Upper case without the accents of Á, É, Í, Ó, Ú and Ü: the form in which catalogue texts compare.
std::string foldCatalogText(std::string_view text);

}  // namespace brivane::formula
