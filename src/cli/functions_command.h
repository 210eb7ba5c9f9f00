// The functions command's pieces: category keywords and the three listings of catalogue entries.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formula/catalogue.h"

namespace brivane::cli {

// A keyword (math, logical, ...; any ASCII case) or a Spanish category label.
std::optional<formula::FunctionCategory> parseCategoryKeyword(std::string_view text);
// "math (Matemáticas y trigonometría), logical (Lógicas), ..." for the error message.
std::string categoryChoices();
std::string escapeMarkdownCell(std::string_view text);

void printFunctionsJson(const std::vector<const formula::CatalogEntry*>& list);
void printFunctionsMarkdown(const std::vector<const formula::CatalogEntry*>& list, bool english);
void printFunctionsTable(const std::vector<const formula::CatalogEntry*>& list, bool english);

}  // namespace brivane::cli
