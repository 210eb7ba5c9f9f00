// The built-in catalogue of well-known font families: what kind of face each is and, for common desktop
// families, an openly licensed look-alike that a machine may have installed instead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brivane::layout {

enum class FontCategory { SansSerif = 0, Serif = 1, Monospace = 2, Display = 3, Handwriting = 4, Symbol = 5 };

struct FontCatalogEntry {
  std::string_view name;        // the family's usual spelling
  FontCategory category = FontCategory::SansSerif;
  bool web = false;             // false for desktop families, true for web families
  std::string_view substitute;  // same metrics or look; desktop families only, may be empty
};

struct FontCatalog {
  std::vector<FontCatalogEntry> entries;
  std::unordered_map<std::string, std::size_t> index;  // lower-cased name -> position in entries
};

// Built on first use and kept for the whole run.
const FontCatalog& fontCatalog();

}  // namespace brivane::layout
