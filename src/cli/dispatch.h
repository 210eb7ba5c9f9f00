// The program's outer shell: the constant table of the eight commands, the help and version texts,
// the dispatcher and the top-level handler that turns any escaping exception into an error line.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brivane::cli {

struct Command {
  std::string_view name;
  std::string_view usage;    // without the program name
  std::string_view summary;  // shown in the help
  int (*handler)(std::span<const std::string> args);
};

std::span<const Command> commands();
// Exact, case-sensitive; null when no row has the name.
const Command* findCommand(std::string_view name);
void printHelp(std::FILE* stream);
std::string versionText();

int dispatch(const std::vector<std::string>& args);
// The arguments after the program name, as the bytes given, to dispatch.
int runMain(int argc, char** argv);
// runMain inside the top-level handler.
int guardedMain(int argc, char** argv);

}  // namespace brivane::cli
