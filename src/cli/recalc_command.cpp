#include "cli/recalc_command.h"

#include <variant>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/workbook_files.h"
#include "core/json.h"
#include "core/utf.h"
#include "formula/engine.h"
#include "formula/value.h"
#include "model/a1.h"

namespace brivane::cli {
namespace {

// How a refusal to save over the input ends.
constexpr std::string_view kSaveElsewhere = "use --out to save the result elsewhere";

struct RecalcReport {
  std::size_t formulas = 0;
  std::vector<ErrorCell> errors;
  std::size_t circular = 0;
};

RecalcReport collectReport(model::Workbook& workbook) {
  RecalcReport report;
  const std::string_view circularText = formula::errorText(formula::ErrorCode::Circular);
  for (const model::Sheet* sheet : workbook.sheets()) {
    // Row by row, columns ascending: the report's order.
    sheet->peekEachCell([&](std::int32_t row, std::int32_t col, const model::Cell& cell) {
      if (!cell.formula) return;
      ++report.formulas;
      if (cell.type != model::CellType::Error) return;
      const auto* text = std::get_if<std::string>(&cell.value);
      ErrorCell record{sheet->name, core::columnLetters(col) + std::to_string(row),
                       text != nullptr ? *text : std::string(), *cell.formula};
      if (record.value == circularText) ++report.circular;
      report.errors.push_back(std::move(record));
    });
  }
  return report;
}

void printReport(const RecalcReport& report, const std::string& input, const std::optional<std::string>& output,
                 bool json) {
  if (json) {
    core::Json cells = core::Json::array();
    for (const ErrorCell& record : report.errors) {
      cells.pushBack(core::Json{{"cell", qualifiedCellRef(record.sheet, record.cell)},
                                {"value", record.value},
                                {"formula", record.formula}});
    }
    // Paths are bytes as given; a JSON document must hold UTF-8 text.
    printJson(core::Json{{"file", core::repairUtf8(input)},
                         {"output", output ? core::Json(core::repairUtf8(*output)) : core::Json()},
                         {"formulas", report.formulas},
                         {"errors", report.errors.size()},
                         {"circular", report.circular},
                         {"cells", std::move(cells)}},
              stdout);
    return;
  }
  std::string text = "recalculated " + std::to_string(report.formulas) + " formulas: " +
                     std::to_string(report.errors.size()) + " with errors, " + std::to_string(report.circular) +
                     " circular\n";
  for (const ErrorCell& record : report.errors) {
    text += "  " + qualifiedCellRef(record.sheet, record.cell) + "  " + record.value + "  " + record.formula + "\n";
  }
  if (output) text += "saved " + *output + "\n";
  writeText(stdout, text);
}

}  // namespace

std::string qualifiedCellRef(std::string_view sheetName, std::string_view cell) {
  std::string text;
  if (core::isValidDefinedName(sheetName)) {
    text.append(sheetName);
  } else {
    // A label for people and scripts reading the report: the name stands as it is between the
    // apostrophes, its own apostrophes included.
    text += '\'';
    text.append(sheetName);
    text += '\'';
  }
  text += '!';
  text.append(cell);
  return text;
}

int runRecalc(std::span<const std::string> args) {
  const ParsedArgs parsed = parseArgs(args, {"--strict", "--dry-run", "--json"}, {"--out", "--now"});
  if (!parsed.error.empty()) return usageError(parsed.error);
  if (parsed.positionals.size() != 1) {
    return usageError("usage: brivane-cli recalc <file> [--out FILE] [--now DATE] [--strict]");
  }
  const std::string& input = parsed.positionals.front();
  auto opened = openWorkbook(input, false);
  if (!opened.ok()) {
    printError(opened.message());
    return 1;
  }
  OpenedFile& file = opened.value();
  printWarnings(file);
  edit::Session& session = *file.session;
  int exitCode = 0;
  if (!parsed.applyNow(session, exitCode)) return exitCode;
  // The command's own full recalculation under the run's clock (the session left it to the command
  // when it opened the workbook): what is saved and reported is what recalculating the saved file
  // again gives. No one in a command listens for its change events.
  model::EventBus& bus = *session.workbook().bus;
  bus.suspend();
  session.engine().recalculateAllUnlisted();
  bus.resume();
  const RecalcReport report = collectReport(session.workbook());

  const std::string target = parsed.value("--out").value_or(input);
  const bool dryRun = parsed.hasFlag("--dry-run");
  if (!dryRun) {
    if (const auto refusal = unsafeTarget(file, input, target, kSaveElsewhere)) {
      printError(*refusal);
      return 1;
    }
    // Saved over itself, a data file (CSV, TSV, XML) would come back in the exporter's form: its
    // delimiter, quoting, encoding and element structure in place of the file's own.
    if (!parsed.value("--out") && file.dataFile) {
      printError("'" + input + "' is a data file; recalc would rewrite it in its own form. Use --out FILE to save "
                 "the result, or --dry-run");
      return 1;
    }
    if (const auto failure =
            saveWorkbook(session, target, std::nullopt, SaveOverInput{input, kSaveElsewhere})) {
      printError(*failure);
      return 1;
    }
  }
  printReport(report, input, dryRun ? std::nullopt : std::optional<std::string>(target), parsed.hasFlag("--json"));
  return parsed.hasFlag("--strict") && !report.errors.empty() ? 2 : 0;
}

}  // namespace brivane::cli
