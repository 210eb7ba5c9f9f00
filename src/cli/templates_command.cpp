// The templates command: the built-in templates, all or those of one category, as an aligned table or a
// JSON array.
#include "cli/templates_command.h"

#include <algorithm>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "core/json.h"

namespace brivane::cli {
namespace {

using templates::TemplateInfo;

// The comparison is of exact bytes, so an id in another letter case counts as unknown.
// runTemplates asks here before it filters, because keepTemplateCategory would turn a mistyped id
// into an empty list without any error.
bool knownCategory(std::string_view id) {
  const auto& categories = templates::templateCategories();
  return std::any_of(categories.begin(), categories.end(),
                     [id](const templates::TemplateCategory& category) { return category.id == id; });
}

std::string categoryIds() {
  std::string text;
  for (const templates::TemplateCategory& category : templates::templateCategories()) {
    // The separator goes in front of an id once the text holds something, so a single id gets no
    // comma.
    if (!text.empty()) text += ", ";
    text.append(category.id);
  }
  return text;
}

void printTemplatesJson(const std::vector<TemplateInfo>& list) {
  core::Json array = core::Json::array();
  for (const TemplateInfo& info : list) {
    array.pushBack(core::Json{{"id", info.id},
                              {"name", info.title},
                              {"category", info.category},
                              {"categoryLabel", templateCategoryLabel(info.category)},
                              {"description", info.description},
                              {"featured", info.featured}});
  }
  printJson(array, stdout);
}

// Widths are byte counts, so a title with accented letters is padded by fewer columns.
void printTemplatesTable(const std::vector<TemplateInfo>& list) {
  // Both widths must be known before the first row is written, hence a pass of its own over the
  // list.
  std::size_t idWidth = 0;
  std::size_t titleWidth = 0;
  for (const TemplateInfo& info : list) {
    idWidth = std::max(idWidth, info.id.size());
    titleWidth = std::max(titleWidth, info.title.size());
  }
  std::string out;
  for (const TemplateInfo& info : list) {
    out += info.id;
    // The width is that of the longest id, so the subtraction cannot wrap below zero, and the 2
    // keeps a gap after the longest one: with a width of 9, an id of 6 bytes gets 9 - 6 + 2 = 5
    // blanks.
    out.append(idWidth - info.id.size() + 2, ' ');
    out += info.title;
    out.append(titleWidth - info.title.size() + 2, ' ');
    // The label is the last column and needs no padding.
    out += templateCategoryLabel(info.category);
    out += '\n';
  }
  writeText(stdout, out);
}

}  // namespace

std::size_t keepTemplateCategory(std::vector<TemplateInfo>& list, std::string_view category) {
  return std::erase_if(list, [category](const TemplateInfo& info) { return info.category != category; });
}

std::string templateCategoryLabel(std::string_view category) {
  for (const templates::TemplateCategory& known : templates::templateCategories()) {
    if (known.id == category) return std::string(known.label);
  }
  // A template whose category the catalogue does not list still gets its row, with the id in place
  // of the label.
  return std::string(category);
}

int runTemplates(std::span<const std::string> args) {
  const ParsedArgs parsed = parseArgs(args, {"--json"}, {"--category"});
  if (!parsed.error.empty()) return usageError(parsed.error);
  if (!parsed.positionals.empty()) return usageError("usage: brivane-cli templates [--category ID] [--json]");
  std::vector<TemplateInfo> list = templates::listTemplates();
  if (const auto category = parsed.value("--category")) {
    if (!knownCategory(*category)) {
      return usageError("unknown category '" + *category + "' (use one of: " + categoryIds() + ")");
    }
    keepTemplateCategory(list, *category);
  }
  if (parsed.hasFlag("--json")) {
    printTemplatesJson(list);
  } else {
    // With an empty list this prints nothing, since writeText skips empty text, while the JSON
    // form still prints an array.
    printTemplatesTable(list);
  }
  return 0;
}

}  // namespace brivane::cli
