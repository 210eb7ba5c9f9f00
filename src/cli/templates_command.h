// The templates command's pieces: the category filter and label of the built-in template list.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "templates/template_catalogue.h"

namespace brivane::cli {

// Removes the records of other categories (exact bytes), keeping the order; returns how many went.
std::size_t keepTemplateCategory(std::vector<templates::TemplateInfo>& list, std::string_view category);
// The category's Spanish label, or the id itself when no category has it.
std::string templateCategoryLabel(std::string_view category);

}  // namespace brivane::cli
