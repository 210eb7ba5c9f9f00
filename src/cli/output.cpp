#include "cli/output.h"

#include "core/json.h"

namespace brivane::cli {

void writeText(std::FILE* stream, std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stream);
}

void printError(std::string_view message) {
  std::string line = "error: ";
  line.append(message);
  line += '\n';
  writeText(stderr, line);
}

void printWarning(std::string_view message) {
  std::string line = "warning: ";
  line.append(message);
  line += '\n';
  writeText(stderr, line);
}

int usageError(std::string_view message) {
  printError(message);
  writeText(stderr, "run 'brivane-cli --help' for the list of commands\n");
  return 2;
}

void printJson(const core::Json& value, std::FILE* stream) {
  std::string text = value.dump(2);
  text += '\n';
  writeText(stream, text);
}

}  // namespace brivane::cli
