/*
 * Reports what a workbook contains, as JSON or as text. runInfo opens the file, gather walks the
 * workbook once and fills a WorkbookInfo, and one of the two printers writes it out together with
 * the file's format and warnings. The per-sheet counts and the name lists come from summarizeSheet
 * and collectDefinedNames, so both outputs show the same figures. Tables, charts, comments and
 * defined names are held as JSON, and their kind is tested before they are read, so an unexpected
 * kind counts as none.
 */
#include "cli/info_command.h"

#include <variant>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/workbook_files.h"
#include "core/utf.h"
#include "model/a1.h"
#include "model/workbook.h"

namespace brivane::cli {
namespace {

using core::Json;

// What both printers share. The names keep their scope and the tables their sheet, as the lists
// run across the whole workbook.
struct WorkbookInfo {
  std::vector<SheetSummary> sheets;
  std::vector<NameEntry> names;
  std::vector<TableEntry> tables;
  std::uint64_t charts = 0;
};

// A missing member and one that is not a string both give an empty text, so an incomplete table is
// still listed.
std::string memberText(const Json& object, std::string_view key) {
  const Json* value = object.find(key);
  return value != nullptr && value->kind() == Json::Kind::String ? value->stringValue() : std::string();
}

WorkbookInfo gather(const model::Workbook& workbook) {
  WorkbookInfo info;
  // Workbook-wide names come first, with an empty scope; those of each sheet follow in sheet
  // order, with the sheet's name as scope. The empty scope is what the printers test to tell them
  // apart.
  collectDefinedNames(workbook.definedNames, "", info.names);
  for (const model::Sheet* sheet : workbook.sheets()) {
    info.sheets.push_back(summarizeSheet(*sheet));
    collectDefinedNames(sheet->definedNames, sheet->name, info.names);
    if (sheet->tables.kind() == Json::Kind::Array) {
      for (const Json& table : sheet->tables.elements()) {
        info.tables.push_back(
            TableEntry{memberText(table, "name"), sheet->name, memberText(table, "range"), memberText(table, "style")});
      }
    }
  }
  info.charts = workbook.charts.kind() == Json::Kind::Array ? workbook.charts.size() : 0;
  return info;
}

// Lets JSON readers tell "nothing there" from a text: an unused sheet has "used" null, and a
// workbook-wide name has "scope" null.
Json textOrNull(const std::string& text) { return text.empty() ? Json() : Json(text); }

void printInfoJson(const std::string& path, const OpenedFile& opened, const WorkbookInfo& info) {
  const model::Workbook& workbook = opened.session->workbook();
  Json sheets = Json::array();
  for (const SheetSummary& s : info.sheets) {
    sheets.pushBack(Json{{"id", s.id},
                         {"name", s.name},
                         {"state", s.state},
                         {"used", textOrNull(s.used)},
                         {"rows", s.lastRow},
                         {"cols", s.lastColumn},
                         {"cells", s.cells},
                         {"formulas", s.formulas},
                         {"errors", s.errors},
                         {"merged", s.merged},
                         {"comments", s.comments}});
  }
  Json names = Json::array();
  for (const NameEntry& n : info.names) {
    names.pushBack(Json{{"name", n.name}, {"ref", n.ref}, {"scope", textOrNull(n.scope)}});
  }
  Json tables = Json::array();
  for (const TableEntry& t : info.tables) {
    tables.pushBack(Json{{"name", t.name}, {"sheet", t.sheet}, {"range", t.range}, {"style", t.style}});
  }
  // May be null, in which case "activeSheet" is written as null.
  const model::Sheet* active = workbook.activeSheet();
  printJson(Json{{"file", core::repairUtf8(path)},  // bytes as given; the document holds UTF-8 text
                 {"format", opened.format},
                 {"name", workbook.name},
                 {"locale", workbook.locale},
                 {"createdAt", workbook.createdAt},
                 {"modifiedAt", workbook.modifiedAt},
                 {"activeSheet", active != nullptr ? Json(active->name) : Json()},
                 {"sheets", std::move(sheets)},
                 {"definedNames", std::move(names)},
                 {"tables", std::move(tables)},
                 {"charts", info.charts},
                 {"warnings", Json::fromStrings(opened.warnings)}},
            stdout);
}

// Unlike the JSON form, it prints the path with the bytes as given, shows "-" for a sheet without
// a used range, and leaves out merged and comment counts of zero and an empty warnings section.
void printInfoText(const std::string& path, const OpenedFile& opened, const WorkbookInfo& info) {
  const model::Workbook& workbook = opened.session->workbook();
  std::string out = "file:    " + path + "\nformat:  " + opened.format + "\nname:    " + workbook.name +
                    "\nsheets:  " + std::to_string(info.sheets.size()) + "\n";
  for (const SheetSummary& s : info.sheets) {
    out += "  " + s.name + "  [" + s.state + "]  used " + (s.used.empty() ? "-" : s.used) + "  cells " +
           std::to_string(s.cells) + "  formulas " + std::to_string(s.formulas) + "  errors " +
           std::to_string(s.errors);
    if (s.merged != 0) out += "  merged " + std::to_string(s.merged);
    if (s.comments != 0) out += "  comments " + std::to_string(s.comments);
    out += '\n';
  }
  out += "names:   " + std::to_string(info.names.size()) + "\n";
  for (const NameEntry& n : info.names) {
    // The parentheses around the conditional matter: without them the whole concatenation would
    // become its condition. A name local to Sheet1 ends in "  (sheet Sheet1)".
    out += "  " + n.name + " = " + n.ref + (n.scope.empty() ? std::string() : "  (sheet " + n.scope + ")") + "\n";
  }
  out += "tables:  " + std::to_string(info.tables.size()) + "\n";
  for (const TableEntry& t : info.tables) out += "  " + t.name + "  " + t.sheet + "!" + t.range + "  " + t.style + "\n";
  out += "charts:  " + std::to_string(info.charts) + "\n";
  if (!opened.warnings.empty()) {
    out += "warnings: " + std::to_string(opened.warnings.size()) + "\n";
    for (const std::string& warning : opened.warnings) out += "  " + warning + "\n";
  }
  writeText(stdout, out);
}

}  // namespace

// Works from the sheet alone and changes nothing in it.
SheetSummary summarizeSheet(const model::Sheet& sheet) {
  SheetSummary summary;
  summary.id = sheet.id;
  summary.name = sheet.name;
  summary.state = model::sheetStateName(sheet.state);
  if (const auto used = sheet.usedRange()) {
    summary.used = core::rangeText(*used);
    // These are the far corner of the used range, not its size: C3:D10 gives 10 and 4, though it
    // spans 8 rows and 2 columns.
    summary.lastRow = used->r2;
    summary.lastColumn = used->c2;
  }
  sheet.peekEachCell([&](std::int32_t, std::int32_t, const model::Cell& cell) {
    const bool hasValue = !std::holds_alternative<std::monostate>(cell.value);
    const bool hasFormula = cell.formula && !cell.formula->empty();
    // Cells that hold neither a value nor a formula text, such as those that are only styled, are
    // left out of every count.
    if (!hasValue && !hasFormula) return;
    ++summary.cells;
    if (cell.formula) ++summary.formulas;
    // Tested apart from the formula, so a formula that ends in an error adds to cells, formulas
    // and errors alike.
    if (cell.type == model::CellType::Error) ++summary.errors;
  });
  summary.merged = sheet.merged.size();
  summary.comments = sheet.comments.kind() == Json::Kind::Object ? sheet.comments.size() : 0;
  return summary;
}

// Appends to out without clearing it, which lets gather collect all scopes in one list. A
// definition that is not a string is kept as its JSON text rather than dropped.
void collectDefinedNames(const Json& names, std::string_view scope, std::vector<NameEntry>& out) {
  if (names.kind() != Json::Kind::Object) return;
  for (const auto& [key, value] : names.members()) {
    out.push_back(NameEntry{key, value.kind() == Json::Kind::String ? value.stringValue() : value.dump(-1),
                            std::string(scope)});
  }
}

int runInfo(std::span<const std::string> args) {
  const ParsedArgs parsed = parseArgs(args, {"--json"}, {});
  if (!parsed.error.empty()) return usageError(parsed.error);
  if (parsed.positionals.size() != 1) return usageError("usage: brivane-cli info <file> [--json]");
  const std::string& path = parsed.positionals.front();
  auto opened = openWorkbook(path);
  if (!opened.ok()) {
    printError(opened.message());
    return 1;
  }
  // Gathered before the output format is chosen. It reads through the session that opened owns, so
  // opened has to stay alive until printing is done.
  const WorkbookInfo info = gather(opened.value().session->workbook());
  if (parsed.hasFlag("--json")) {
    printInfoJson(path, opened.value(), info);
  } else {
    printInfoText(path, opened.value(), info);
  }
  return 0;
}

}  // namespace brivane::cli
