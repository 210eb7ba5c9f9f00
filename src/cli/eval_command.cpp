/*
 * Evaluates formulas and reads cells for printing on standard output. With one positional, the
 * text is a formula run in a new session; with more, the first is a workbook and each later one is
 * a formula or a cell reference, handled in order on the same session. A formula is typed into the
 * scratch cell through the engine, its result is turned into text, and only then is the cell
 * restored, so that the next item finds the workbook as it was. Any --now is applied before the
 * first evaluation.
 */
#include "cli/eval_command.h"

#include <optional>
#include <variant>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "core/utf.h"
#include "cli/workbook_files.h"
#include "core/number_text.h"
#include "formula/engine.h"
#include "formula/xlsx_formula.h"
#include "io/xlsx/number_formats.h"
#include "model/a1.h"

namespace brivane::cli {
namespace {

// The formula is evaluated in an empty scratch cell. Afterwards whatever the evaluation left there is
// removed, and a cell the workbook had there is put back exactly (formula, value and style) with
// everything that depends on it recalculated.
class ScratchCell {
 public:
  // Copies the workbook's own cell before clearing it. The sheet active at this moment is the one
  // used until restore, even if another became active later, and the session must outlive this
  // object.
  explicit ScratchCell(edit::Session& session) : engine_(session.engine()), sheet_(session.activeSheet()) {
    if (const model::Cell* cell = sheet_.findCell(kScratchRow, kScratchCol)) {
      saved_ = *cell;
      clear();
    }
  }

  model::Sheet& sheet() { return sheet_; }

  // Call it exactly once, after the result has been read: it erases the result, and a second call
  // would clear the cell the first one had put back.
  void restore() {
    clear();
    if (!saved_) return;
    // Read before the cell is moved away. setCell writes to the sheet and not through the engine,
    // so a returning formula needs the rebuild before the recalculation.
    const bool hadFormula = saved_->formula.has_value();
    sheet_.setCell(kScratchRow, kScratchCol, std::move(*saved_));
    saved_.reset();
    if (hadFormula) engine_.rebuild();
    engine_.recalculateAllUnlisted();
  }

 private:
  void clear() {
    (void)engine_.setCellInput(sheet_, kScratchRow, kScratchCol, nullptr);
    (void)sheet_.eraseCell(kScratchRow, kScratchCol);  // clearing keeps a styled empty cell
  }

  formula::Engine& engine_;
  model::Sheet& sheet_;
  std::optional<model::Cell> saved_;
};

}  // namespace

std::string formatCellValue(edit::Session& session, const model::Sheet& sheet, std::int32_t row, std::int32_t col,
                            bool raw) {
  // Unless raw, this is the engine's display text; the raw path below prints the stored value, so
  // a logical gives TRUE or FALSE and an absent or empty cell an empty line.
  if (!raw) return session.engine().cellDisplay(sheet, row, col).text.str();
  model::Cell scratch;
  const model::Cell* cell = sheet.peekCell(row, col, scratch);
  if (cell == nullptr) return {};
  if (const auto* number = std::get_if<double>(&cell->value)) return core::numberToString(*number);
  if (const auto* flag = std::get_if<bool>(&cell->value)) return *flag ? "TRUE" : "FALSE";
  if (const auto* text = std::get_if<std::string>(&cell->value)) return *text;
  return {};
}

int evalFormula(edit::Session& session, std::string_view text, bool english, bool raw) {
  std::string input = core::repairUtf8(text);
  // Needs text after the sign, since the translation receives the formula without its "=" and the
  // sign is put back in front.
  if (english && input.size() > 1 && input.front() == '=') {
    // The English form writes TEXT's format codes as a file does ("0.000"), so they are read as the
    // .xlsx reader reads them.
    input = "=" + formula::xlsxFormulaToLocal(std::string_view(input).substr(1), nullptr, io::fromXlsxFormatCode);
  }
  ScratchCell scratch(session);
  const model::CellValue value(std::in_place_index<3>, std::move(input));
  const formula::EvalResult result =
      session.engine().setCellInput(scratch.sheet(), kScratchRow, kScratchCol, &value);
  if (result.error) {
    scratch.restore();
    printError(*result.error);
    return 1;
  }
  // Taken before restore, which wipes the scratch cell.
  const std::string shown = formatCellValue(session, scratch.sheet(), kScratchRow, kScratchCol, raw);
  scratch.restore();
  writeText(stdout, shown + "\n");
  return 0;
}

int evalCell(edit::Session& session, std::string_view text, bool raw) {
  const std::string item = core::repairUtf8(text);
  const auto reference = core::parseSheetReference(item);
  if (!reference.ok()) return usageError("'" + item + "' is neither a cell nor a formula");
  const core::SheetReference& ref = reference.value();
  const model::Sheet* sheet = &session.activeSheet();
  if (ref.sheet) {
    sheet = session.workbook().findSheetByName(*ref.sheet);
    if (sheet == nullptr) {
      printError("no sheet called '" + *ref.sheet + "'");
      return 1;
    }
  }
  const core::Range& range = ref.range;
  // "B2" passes because both corners are row 2, column 2; "A1:B1" has columns 1 and 2 and is
  // refused.
  if (range.r1 != range.r2 || range.c1 != range.c2) return usageError("'" + item + "' is a range; give one cell");
  writeText(stdout, formatCellValue(session, *sheet, range.r1, range.c1, raw) + "\n");
  return 0;
}

int runEval(std::span<const std::string> args) {
  const ParsedArgs parsed = parseArgs(args, {"--raw", "--en"}, {"--now"});
  if (!parsed.error.empty()) return usageError(parsed.error);
  if (parsed.positionals.empty()) return usageError("usage: brivane-cli eval <formula> | <file> <cell>...");
  const bool raw = parsed.hasFlag("--raw");
  const bool english = parsed.hasFlag("--en");
  int exitCode = 0;

  if (parsed.positionals.size() == 1) {
    edit::Session session;
    if (!parsed.applyNow(session, exitCode)) return exitCode;
    return evalFormula(session, parsed.positionals.front(), english, raw);
  }

  auto opened = openWorkbook(parsed.positionals.front());
  if (!opened.ok()) {
    printError(opened.message());
    return 1;
  }
  edit::Session& session = *opened.value().session;
  if (!parsed.applyNow(session, exitCode)) return exitCode;
  for (std::size_t i = 1; i < parsed.positionals.size(); ++i) {
    const std::string& item = parsed.positionals[i];
    // A lone "=" is too short to be a formula and goes to evalCell.
    const int result = item.size() > 1 && item.front() == '='
                           ? evalFormula(session, item, english, raw)
                           : evalCell(session, item, raw);
    // One failing item does not stop the others. The last non-zero result wins: 1, 0, 2 ends as 2,
    // and 2, 1, 0 as 1.
    if (result != 0) exitCode = result;
  }
  return exitCode;
}

}  // namespace brivane::cli
