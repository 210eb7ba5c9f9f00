// The convert command: a workbook read in any format the file layer opens, written in the format of the
// output's extension.
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/render_command.h"
#include "core/utf.h"
#include "cli/workbook_files.h"

namespace brivane::cli {

// How a refusal to save over the input ends.
constexpr std::string_view kSaveElsewhere = "choose another output file";

int runConvert(std::span<const std::string> args) {
  // --sheet is read here, while --fit, --headers, --range and --scale are only accepted here: they
  // travel inside parsed to renderToFile when the output is a PDF or PNG.
  const ParsedArgs parsed = parseArgs(args, {"--fit", "--headers"}, {"--now", "--sheet", "--range", "--scale"});
  if (!parsed.error.empty()) return usageError(parsed.error);
  if (parsed.positionals.size() != 2) return usageError("usage: brivane-cli convert <in> <out>");
  const std::string& input = parsed.positionals[0];
  const std::string& output = parsed.positionals[1];

  auto opened = openForCommand(input, parsed);
  if (const int* exitCode = std::get_if<int>(&opened)) return *exitCode;
  const OpenedFile& file = std::get<OpenedFile>(opened);
  edit::Session& session = *file.session;

  // Render targets leave before --sheet is looked up, so that option reaches renderToFile
  // unresolved, within parsed.
  if (isRenderTarget(output)) return renderToFile(session, output, parsed);
  std::optional<std::string> onlySheet;
  if (const auto name = parsed.value("--sheet")) {
    const model::Sheet* sheet = session.workbook().findSheetByName(core::repairUtf8(*name));
    if (sheet == nullptr) {
      printError("no sheet called '" + *name + "'");
      return 1;
    }
    (void)session.setActiveSheet(sheet->id);
    // Stays empty without --sheet; with it, saveWorkbook receives the id of that one sheet.
    onlySheet = sheet->id;
  }
  // Runs before saveWorkbook so that a refused target ends with exit code 1 and nothing written.
  // The input path goes to both calls, each with the same closing words for a refusal.
  if (const auto refusal = unsafeTarget(file, input, output, kSaveElsewhere)) {
    printError(*refusal);
    return 1;
  }
  if (const auto failure = saveWorkbook(session, output, onlySheet, SaveOverInput{input, kSaveElsewhere})) {
    printError(*failure);
    return 1;
  }
  writeText(stdout, input + " -> " + output + "\n");
  return 0;
}

}  // namespace brivane::cli
