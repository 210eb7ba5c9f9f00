// The handlers of the command table: each runs on the arguments after the command word and returns the
// exit code (0 success, 1 failure, 2 usage error).
#pragma once

#include <span>
#include <string>

namespace brivane::cli {

int runInfo(std::span<const std::string> args);
int runConvert(std::span<const std::string> args);
int runEval(std::span<const std::string> args);
int runRecalc(std::span<const std::string> args);
int runFunctions(std::span<const std::string> args);
int runTemplates(std::span<const std::string> args);
int runNew(std::span<const std::string> args);
int runRender(std::span<const std::string> args);

}  // namespace brivane::cli
