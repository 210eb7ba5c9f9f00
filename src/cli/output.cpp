#include "cli/output.h"

#include <cerrno>
#include <cstring>

#include "core/json.h"

namespace brivane::cli {
namespace {

// The reason of the first failed write to standard output (0: none yet). A large report fails while
// it is being written, and the buffer that failed is dropped, so the final flush cannot tell why.
int& firstOutputFailure() {
  static int reason = 0;
  return reason;
}

void noteOutputFailure(std::FILE* stream) {
  if (stream == stdout && firstOutputFailure() == 0) firstOutputFailure() = errno != 0 ? errno : EIO;
}

}  // namespace

void writeText(std::FILE* stream, std::string_view text) {
  if (text.empty()) return;
  // Results written so far go out before a diagnostic, so that the two streams read in order when
  // they share one destination (2>&1).
  errno = 0;
  if (stream == stderr && std::fflush(stdout) != 0) noteOutputFailure(stdout);
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size()) noteOutputFailure(stream);
}

std::optional<std::string> finishStandardOutput() {
  errno = 0;
  if (std::fflush(stdout) != 0) noteOutputFailure(stdout);
  if (firstOutputFailure() == 0 && std::ferror(stdout) == 0) return std::nullopt;
  std::string message = "could not write to standard output";
  if (firstOutputFailure() != 0) message += std::string(" (") + std::strerror(firstOutputFailure()) + ")";
  return message;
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
