// How commands speak: results on standard output, "error: " and "warning: " lines on standard error,
// the usage hint after a usage error, and JSON documents indented by 2.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace brivane::core {
class Json;
}

namespace brivane::cli {

void writeText(std::FILE* stream, std::string_view text);
void printError(std::string_view message);
void printWarning(std::string_view message);
// The error line and the hint to the help; returns the usage exit code 2.
int usageError(std::string_view message);
void printJson(const core::Json& value, std::FILE* stream);
// Flushes standard output at the end of a run; the error text when anything written to it was lost.
std::optional<std::string> finishStandardOutput();


}  // namespace brivane::cli
