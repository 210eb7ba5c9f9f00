/*
 * Turns the process arguments into one command run and one exit code. Control goes from
 * guardedMain through runMain, which copies the arguments into strings, to dispatch, which answers
 * the version and help options itself and otherwise looks the first word up in a constant table
 * and calls that row's handler with the rest. The help text is printed from the same table, so a
 * new row shows up there as well. After the handler returns, standard output is finished, and a
 * failure there overrides the handler's code.
 */
#include "cli/dispatch.h"

#include <array>
#include <exception>
#include <new>

#include "cli/commands.h"
#include "cli/output.h"
#include "core/local_time.h"

namespace brivane::cli {
namespace {

// Row order is the order of the help. Keep the size equal to the number of rows: raising it
// without adding one leaves a row with an empty name and a null handler, which findCommand would
// return for an empty word.
constexpr std::array<Command, 8> kCommands = {{
    {"info", "info <file> [--json]", "sheets, sizes and metadata of a workbook", &runInfo},
    {"convert", "convert <in> <out>", "convert between .brivane, .json, .xlsx, .xml, .csv, .tsv, .pdf and .png",
     &runConvert},
    {"eval", "eval <formula> | <file> <cell>", "evaluate a formula or a cell", &runEval},
    {"recalc", "recalc <file> [--out FILE]", "recalculate every formula of a workbook", &runRecalc},
    {"functions", "functions [--search Q] [--json]", "list the supported functions", &runFunctions},
    {"templates", "templates [--json]", "list the built-in templates", &runTemplates},
    {"new", "new <out> [--template ID]", "create a blank workbook or one from a template", &runNew},
    {"render", "render <file> <out.pdf|out.png>", "print a workbook to PDF or a sheet to PNG", &runRender},
}};

}  // namespace

// The span views static storage, so it stays valid for the whole run, as do the pointers from
// findCommand.
std::span<const Command> commands() { return kCommands; }

const Command* findCommand(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

std::string versionText() { return "Brivane " + std::string(core::version()); }

void printHelp(std::FILE* stream) {
  std::fprintf(stream, "%s - open-source spreadsheet (command-line tool)\n\n", versionText().c_str());
  std::fputs(
      "usage:\n"
      "  brivane-cli --version                          print the version\n"
      "  brivane-cli --help                             print this help\n",
      stream);
  for (const Command& command : kCommands) {
    const std::string line = "brivane-cli " + std::string(command.usage);
    std::fprintf(stream, "  %-46s %.*s\n", line.c_str(), static_cast<int>(command.summary.size()),
                 command.summary.data());
  }
}

int dispatch(const std::vector<std::string>& args) {
  if (args.empty()) {
    printHelp(stderr);
    return 2;
  }
  const std::string& first = args.front();
  if (first == "--version" || first == "-v") {
    writeText(stdout, versionText() + "\n");
    return 0;
  }
  if (first == "--help" || first == "-h") {
    printHelp(stdout);
    return 0;
  }
  if (const Command* command = findCommand(first)) {
    // The empty case has returned above, so subspan(1) is in range; for a lone command word it is
    // an empty span. The handler sees a view into args, not a copy.
    return command->handler(std::span<const std::string>(args).subspan(1));
  }
  // An empty first argument has no front character, so it is tested first and reported as an
  // unknown command.
  if (!first.empty() && first.front() == '-') return usageError("unknown option '" + first + "'");
  return usageError("unknown command '" + first + "'");
}

int runMain(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return dispatch(args);
}

int guardedMain(int argc, char** argv) {
  try {
    const int code = runMain(argc, argv);
    // A report that never reached its reader (a full disk, a closed descriptor) is a failed run, even
    // when the command itself went well.
    if (const auto failure = finishStandardOutput()) {
      printError(*failure);
      return 1;
    }
    // Reached only once the output is complete; otherwise the 1 above replaces even a usage
    // error's 2.
    return code;
  } catch (const std::bad_alloc&) {
    writeText(stderr, "error: out of memory\n");
  } catch (const std::exception& e) {
    writeText(stderr, std::string("error: internal error: ") + e.what() + "\n");
  } catch (...) {
    writeText(stderr, "error: internal error\n");
  }
  return 1;
}

}  // namespace brivane::cli
