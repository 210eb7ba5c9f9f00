// Spanish and English names of the built-in functions: the name table read from the rows of the
// function library, the two look-up maps built from it, and the upper-casing and canonical form used
// wherever a function is named.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brivane::formula {

struct FunctionNamePair {
  std::string_view spanish;
  std::string_view english;
};

// The 169 rows: family by family, each built-in's Spanish name and then its other Spanish names (the
// aliases of the registry excepted), and last the names that translate without a built-in. Where
// several Spanish names share one English name, the first row gives the English -> Spanish direction.
std::span<const FunctionNamePair> functionNameTable();

// Trimmed of Unicode white space and upper-cased (with the expansions ß -> SS and the like).
std::string upperFunctionName(std::string_view name);

// Exact, case-sensitive look-ups; the views point into constant storage.
std::optional<std::string_view> spanishToEnglishName(std::string_view name);
std::optional<std::string_view> englishToSpanishName(std::string_view name);

// Upper case, and a Spanish name of the table replaced by its English name.
std::string canonicalFunctionName(std::string_view name);

}  // namespace brivane::formula
