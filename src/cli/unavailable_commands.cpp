// The commands whose subsystems are not built yet answer with a plain error, so the table and the help
// are complete from the start.
#include "cli/commands.h"
#include "cli/output.h"

namespace brivane::cli {
namespace {

int notAvailable(std::string_view command) {
  printError(std::string(command) + " is not available yet");
  return 1;
}

}  // namespace

int runRender(std::span<const std::string>) { return notAvailable("render"); }

}  // namespace brivane::cli
