// The program's outer shell, run as a process: help, version, and the words it does not know.
#include <gtest/gtest.h>

#include "cli_runner.h"

namespace brivane::cli::testing {
namespace {

// Runs the command-line program with different first words and compares standard output, standard
// error and exit code as three separate results. The help text below is expected on standard
// output with code 0 when it is asked for, and on standard error with code 2 when no argument is
// given. Texts are compared whole, so a change of wording or spacing in the program has to be made
// here too.
const std::string kHelp =
    "Brivane 0.1.0 - open-source spreadsheet (command-line tool)\n"
    "\n"
    "usage:\n"
    "  brivane-cli --version                          print the version\n"
    "  brivane-cli --help                             print this help\n"
    "  brivane-cli info <file> [--json]               sheets, sizes and metadata of a workbook\n"
    "  brivane-cli convert <in> <out>                 convert between .brivane, .json, .xlsx, .xml, .csv, .tsv, .pdf and .png\n"
    "  brivane-cli eval <formula> | <file> <cell>     evaluate a formula or a cell\n"
    "  brivane-cli recalc <file> [--out FILE]         recalculate every formula of a workbook\n"
    "  brivane-cli functions [--search Q] [--json]    list the supported functions\n"
    "  brivane-cli templates [--json]                 list the built-in templates\n"
    "  brivane-cli new <out> [--template ID]          create a blank workbook or one from a template\n"
    "  brivane-cli render <file> <out.pdf|out.png>    print a workbook to PDF or a sheet to PNG\n";

TEST(CliDispatch, NoArgumentsPrintHelpOnStandardError) {
  const RunResult r = runCli({});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kHelp);
  EXPECT_EQ(r.code, 2);
}

TEST(CliDispatch, HelpAndVersionIgnoreLaterArguments) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"--help"}, kHelp},
      {{"-h", "info"}, kHelp},
      {{"--version"}, "Brivane 0.1.0\n"},
      {{"-v", "extra"}, "Brivane 0.1.0\n"},
  };
  // The first argument labels a failed check, so each case needs at least one argument. The cases
  // with a second word show that it neither changes the answer nor causes an error.
  for (const Case& c : cases) {
    const RunResult r = runCli(c.args);
    EXPECT_EQ(r.out, c.out) << c.args[0];
    EXPECT_EQ(r.err, "") << c.args[0];
    EXPECT_EQ(r.code, 0) << c.args[0];
  }
}

TEST(CliDispatch, UnknownWordsAreUsageErrors) {
  struct Case {
    std::string arg;
    std::string message;
  };
  // A leading dash alone decides between the two messages: "-" counts as an option, while the
  // empty word counts as a command. Command names are case-sensitive, so "Info" is unknown
  // although "info" exists.
  const Case cases[] = {
      {"-x", "unknown option '-x'"},
      {"--json", "unknown option '--json'"},
      {"-", "unknown option '-'"},
      {"frobnicate", "unknown command 'frobnicate'"},
      {"Info", "unknown command 'Info'"},
      {"", "unknown command ''"},
  };
  for (const Case& c : cases) {
    // The extra word must not show up in the message: only the first word is reported.
    const RunResult r = runCli({c.arg, "more"});
    EXPECT_EQ(r.out, "") << c.arg;
    EXPECT_EQ(r.err, "error: " + c.message + "\n" + std::string(kHint)) << c.arg;
    EXPECT_EQ(r.code, 2) << c.arg;
  }
}

// Output that cannot be written is a failed run, whatever the command thought of its own work: a script
// must not take a lost report for a good one.
TEST(CliDispatch, StandardOutputThatCannotBeWrittenFails) {
  TempDir dir;
  writeBytes(dir / "libro.json", R"({"sheets":[{"id":"s1","name":"Hoja1","cells":{"A1":{"f":"=1/0"}}}]})");
  const std::vector<std::vector<std::string>> cases = {
      {"--version"},
      {"--help"},
      {"eval", "=1+2"},
      {"functions"},
      {"functions", "--json"},
      {"info", "libro.json", "--json"},
      {"recalc", "libro.json", "--dry-run", "--strict"},
  };
  for (const std::vector<std::string>& args : cases) {
    // Linux's /dev/full refuses each write with ENOSPC, which is where the text in parentheses
    // comes from.
    const RunResult r = runCli(args, dir.path(), "/dev/full");
    EXPECT_EQ(r.err, "error: could not write to standard output (No space left on device)\n") << args[0];
    EXPECT_EQ(r.code, 1) << args[0];
  }
  // Errors go to standard error and keep their own exit code.
  const RunResult usageFailure = runCli({"eval"}, dir.path(), "/dev/full");
  EXPECT_EQ(usageFailure.err, usage("usage: brivane-cli eval <formula> | <file> <cell>..."));
  EXPECT_EQ(usageFailure.code, 2);
}

}  // namespace
}  // namespace brivane::cli::testing
