/*
 * Lists the catalogue's functions as JSON, a Markdown table or aligned text columns. runFunctions
 * checks the options, builds one list of pointers to catalogue entries, narrows it by category,
 * sorts it when English names lead, and hands it to one of three printers. The printers neither
 * filter nor sort, so each format shows the same entries in the same order. Category keywords are
 * kept here and serve both directions: reading --category and naming an entry's category in the
 * JSON output.
 */
#include "cli/functions_command.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "core/utf.h"
#include "core/ascii.h"
#include "core/json.h"

namespace brivane::cli {
namespace {

using formula::CatalogEntry;
using formula::FunctionCategory;

// Indexed by category code.
constexpr std::array<std::string_view, 8> kCategoryKeywords = {"math",   "logical", "text",        "information",
                                                               "date",   "lookup",  "statistical", "financial"};

// The enum value is the array index without a bounds check, so a category added to the enum needs
// its keyword at the same position.
std::string_view keywordOf(FunctionCategory category) {
  return kCategoryKeywords[static_cast<std::size_t>(category)];
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "Categoría" gives 9 though
// it has 10 bytes. Byte lengths would misalign columns with accented text.
std::size_t codePoints(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Width must be at least the text's code points, or the unsigned subtraction wraps to a huge
// count. The extra 2 is the gap between columns: "SUM" in width 6 gets 5 spaces.
void appendPadded(std::string& line, std::string_view text, std::size_t width) {
  line.append(text);
  line.append(width + 2 - codePoints(text), ' ');
}

}  // namespace

// Keywords are tried first, in lower case; the catalogue's label lookup then gets the text as it
// was typed, not the lowered copy.
std::optional<FunctionCategory> parseCategoryKeyword(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = core::asciiLower(c);
  for (std::size_t i = 0; i < kCategoryKeywords.size(); ++i) {
    if (kCategoryKeywords[i] == lowered) return static_cast<FunctionCategory>(i);
  }
  return formula::parseCategory(text);
}

std::string categoryChoices() {
  std::string text;
  for (FunctionCategory category : formula::functionCategories()) {
    if (!text.empty()) text += ", ";
    text.append(keywordOf(category));
    text += " (";
    text.append(formula::categoryLabel(category));
    text += ')';
  }
  return text;
}

// A bare bar would end the table cell, so "a|b" becomes "a\|b". Other characters pass unchanged.
std::string escapeMarkdownCell(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    if (c == '|') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

void printFunctionsJson(const std::vector<const CatalogEntry*>& list) {
  core::Json functions = core::Json::array();
  for (const CatalogEntry* entry : list) {
    functions.pushBack(core::Json{{"es", entry->spanish},
                                  {"en", entry->english},
                                  {"category", keywordOf(entry->category)},
                                  {"categoryLabel", formula::categoryLabel(entry->category)},
                                  {"signature", entry->signature},
                                  {"description", entry->description}});
  }
  // "total" is the size of the whole catalogue and "count" that of the filtered list, so a reader
  // can tell how much was left out.
  printJson(core::Json{{"total", formula::functionCatalog().size()},
                       {"count", list.size()},
                       {"functions", std::move(functions)}},
            stdout);
}

// With english set, the first two columns trade places in the heading and in every row; the two
// choices must stay in step.
void printFunctionsMarkdown(const std::vector<const CatalogEntry*>& list, bool english) {
  std::string out = english ? "| Inglés | Nombre | Categoría | Firma | Descripción |\n"
                            : "| Nombre | Inglés | Categoría | Firma | Descripción |\n";
  out += "|---|---|---|---|---|\n";
  for (const CatalogEntry* entry : list) {
    out += "| " + escapeMarkdownCell(english ? entry->english : entry->spanish);
    out += " | " + escapeMarkdownCell(english ? entry->spanish : entry->english);
    out += " | " + escapeMarkdownCell(formula::categoryLabel(entry->category));
    out += " | `" + escapeMarkdownCell(entry->signature);
    out += "` | " + escapeMarkdownCell(entry->description) + " |\n";
  }
  writeText(stdout, out);
}

// Takes two passes, because the widths must be known before the first row is padded. Both passes
// choose the names by the same english test, which keeps each width at or above what appendPadded
// needs. The signature comes last and is not padded.
void printFunctionsTable(const std::vector<const CatalogEntry*>& list, bool english) {
  std::size_t firstWidth = 0;
  std::size_t secondWidth = 0;
  std::size_t labelWidth = 0;
  for (const CatalogEntry* entry : list) {
    firstWidth = std::max(firstWidth, codePoints(english ? entry->english : entry->spanish));
    secondWidth = std::max(secondWidth, codePoints(english ? entry->spanish : entry->english));
    labelWidth = std::max(labelWidth, codePoints(formula::categoryLabel(entry->category)));
  }
  std::string out;
  for (const CatalogEntry* entry : list) {
    appendPadded(out, english ? entry->english : entry->spanish, firstWidth);
    appendPadded(out, english ? entry->spanish : entry->english, secondWidth);
    appendPadded(out, formula::categoryLabel(entry->category), labelWidth);
    out.append(entry->signature);
    out += '\n';
  }
  writeText(stdout, out);
}

int runFunctions(std::span<const std::string> args) {
  const ParsedArgs parsed = parseArgs(args, {"--en", "--markdown", "--json"}, {"--category", "--search"});
  if (!parsed.error.empty()) return usageError(parsed.error);
  if (!parsed.positionals.empty()) {
    return usageError("unexpected argument '" + parsed.positionals.front() + "' (use --search to filter by name)");
  }
  const bool json = parsed.hasFlag("--json");
  if (json && parsed.hasFlag("--markdown")) return usageError("--markdown and --json cannot be combined");
  std::optional<FunctionCategory> category;
  if (const auto text = parsed.value("--category")) {
    category = parseCategoryKeyword(*text);
    // The category is settled before the catalogue is searched, so a misspelt keyword ends as a
    // usage error that lists the choices.
    if (!category) return usageError("unknown category '" + *text + "'; use one of: " + categoryChoices());
  }
  const std::string search = core::repairUtf8(parsed.value("--search").value_or(""));

  std::vector<const CatalogEntry*> list = formula::searchCatalog(search);
  if (!search.empty()) {
    const CatalogEntry* exact = formula::findCatalogEntry(search);
    // Adds the entry findCatalogEntry resolves when the search itself did not return it, in front
    // and without a duplicate.
    if (exact != nullptr && std::find(list.begin(), list.end(), exact) == list.end()) list.insert(list.begin(), exact);
  }
  if (category) {
    // Runs after the exact match was added, so that entry too must belong to the category.
    std::erase_if(list, [&](const CatalogEntry* entry) { return entry->category != *category; });
  }
  const bool english = parsed.hasFlag("--en");
  if (english) {
    // Sorting comes last and may move the exact match from the front. Names are compared byte by
    // byte.
    std::stable_sort(list.begin(), list.end(),
                     [](const CatalogEntry* a, const CatalogEntry* b) { return a->english < b->english; });
  }

  if (json) {
    printFunctionsJson(list);
  } else if (parsed.hasFlag("--markdown")) {
    printFunctionsMarkdown(list, english);
  } else {
    printFunctionsTable(list, english);
  }
  // Goes to standard error, so piped output stays free of it, and the exit code is still 0. JSON
  // readers see a "count" of 0 instead.
  if (list.empty() && !json) writeText(stderr, "no function matches\n");
  return 0;
}

}  // namespace brivane::cli
