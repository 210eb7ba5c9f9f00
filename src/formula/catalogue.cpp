// The function catalogue, ordered from the rows of the library's families, and the look-ups over it:
// category labels, names and text search, all comparing texts folded for letter case and the accents of
// Spanish vowels.
#include "formula/catalogue.h"

#include <algorithm>

#include "formula/function_names.h"

namespace brivane::formula {

namespace {

// The position is the category's code, since categoryLabel indexes this array directly: reordering
// the labels or the enum alone would put the wrong label on a category.
constexpr std::string_view kLabels[] = {
    "Matemáticas y trigonometría", "Lógicas", "Texto", "Información",
    "Fecha y hora", "Búsqueda y referencia", "Estadísticas", "Financieras",
};

constexpr FunctionCategory kCategories[] = {
    FunctionCategory::Math,     FunctionCategory::Logical, FunctionCategory::Text,
    FunctionCategory::Information, FunctionCategory::DateTime, FunctionCategory::Lookup,
    FunctionCategory::Statistical, FunctionCategory::Financial,
};

struct Unaccent {
  std::string_view accented;
  char plain;
};

// Capitals only, because foldCatalogText looks here after upper-casing. A letter outside the
// table, such as Ñ, keeps its own bytes and so stays distinct from N.
constexpr Unaccent kUnaccent[] = {{"Á", 'A'}, {"É", 'E'}, {"Í", 'I'}, {"Ó", 'O'}, {"Ú", 'U'}, {"Ü", 'U'}};

std::vector<CatalogEntry> catalogEntries() {
  std::vector<const BuiltinFunction*> rows;
  for (const auto family : builtinFunctionFamilies()) {
    for (const BuiltinFunction& row : family) rows.push_back(&row);
  }
  // Category code decides first, then place; rows equal in both keep the order in which the
  // families list them, as the sort is stable.
  std::stable_sort(rows.begin(), rows.end(), [](const BuiltinFunction* a, const BuiltinFunction* b) {
    if (a->listed.category != b->listed.category) return a->listed.category < b->listed.category;
    return a->listed.place < b->listed.place;
  });
  std::vector<CatalogEntry> entries;
  entries.reserve(rows.size());
  for (const BuiltinFunction* row : rows) {
    // The entry's texts are views, so the characters behind a row must live as long as the
    // catalogue does.
    entries.push_back({row->english, row->spanish, row->listed.category, row->signature, row->description});
  }
  return entries;
}

}  // namespace

std::span<const CatalogEntry> functionCatalog() {
  // Built once, on the first call, and not changed afterwards, so the entry pointers that
  // findCatalogEntry and searchCatalog return stay valid until the program ends.
  static const std::vector<CatalogEntry> entries = catalogEntries();
  return entries;
}

std::span<const FunctionCategory> functionCategories() { return kCategories; }

std::string_view categoryLabel(FunctionCategory category) {
  // Converted to unsigned, a negative code would become a huge one, so the single upper bound
  // below rejects both ends.
  const auto code = static_cast<std::size_t>(category);
  return code < std::size(kLabels) ? kLabels[code] : std::string_view();
}

std::string foldCatalogText(std::string_view text) {
  const std::string upper = upperFunctionName(text);
  std::string folded;
  folded.reserve(upper.size());
  for (std::size_t i = 0; i < upper.size();) {
    bool replaced = false;
    for (const auto& u : kUnaccent) {
      // compare clips at the end of the text, so a shorter remainder simply differs. A match
      // advances by the accented letter's full byte length: "LÓGICAS" becomes "LOGICAS".
      if (upper.compare(i, u.accented.size(), u.accented) == 0) {
        folded += u.plain;
        i += u.accented.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) folded += upper[i++];
  }
  return folded;
}

std::optional<FunctionCategory> parseCategory(std::string_view text) {
  const std::string folded = foldCatalogText(text);
  for (const FunctionCategory category : kCategories) {
    // Both sides are folded and the whole label must match; a part of one, or an empty text, gives
    // nullopt.
    if (foldCatalogText(categoryLabel(category)) == folded) return category;
  }
  return std::nullopt;
}

const CatalogEntry* findCatalogEntry(std::string_view name) {
  const std::string upper = upperFunctionName(name);
  for (const CatalogEntry& entry : functionCatalog()) {
    // Accents count here, unlike in searchCatalog. The whole table is tried for the name as
    // written before its canonical form, so a listed name takes precedence over what
    // canonicalFunctionName makes of it.
    if (entry.spanish == upper || entry.english == upper) return &entry;
  }
  const std::string canonical = canonicalFunctionName(name);
  for (const CatalogEntry& entry : functionCatalog()) {
    if (entry.english == canonical) return &entry;
  }
  return nullptr;
}

std::vector<const CatalogEntry*> searchCatalog(std::string_view query) {
  const std::string q = foldCatalogText(query);
  std::vector<const CatalogEntry*> found;
  for (const CatalogEntry& entry : functionCatalog()) {
    // An empty query would match through find anyway; testing it first spares folding three texts
    // per entry.
    if (q.empty() || foldCatalogText(entry.spanish).find(q) != std::string::npos ||
        foldCatalogText(entry.english).find(q) != std::string::npos ||
        foldCatalogText(entry.description).find(q) != std::string::npos) {
      found.push_back(&entry);
    }
  }
  return found;
}

}  // namespace brivane::formula
