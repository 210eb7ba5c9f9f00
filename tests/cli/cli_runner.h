// Runs the built brivane-cli as a child process, in a chosen working directory, and captures what it
// wrote to standard output and standard error and how it exited.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "io/file_fixture.h"

namespace brivane::cli::testing {

struct RunResult {
  std::string out;
  std::string err;
  int code = -1;
};

using io::fixture::readBytes;
using io::fixture::TempDir;
using io::fixture::writeBytes;

// A run of the program started and not yet waited for.
struct StartedCli {
  pid_t pid = -1;
  std::unique_ptr<TempDir> capture;
  std::string outPath;
  std::string errPath;
  bool outCaptured = true;
};

// The program with the arguments, started in `dir` (the current directory when empty). Its standard
// output goes to `stdoutTo` instead of being captured when that is given (such as /dev/full), or into
// the capture of standard error with `merged` (as 2>&1 does, one shared file offset).
inline StartedCli startCli(const std::vector<std::string>& args, const std::filesystem::path& dir = {},
                           const std::string& stdoutTo = {}, bool merged = false) {
  StartedCli started;
  started.capture = std::make_unique<TempDir>();
  started.outCaptured = stdoutTo.empty();
  started.outPath = stdoutTo.empty() ? (*started.capture / "stdout").string() : stdoutTo;
  started.errPath = (*started.capture / "stderr").string();
  std::vector<char*> argv;
  std::string program = BRIVANE_CLI_PATH;
  argv.push_back(program.data());
  std::vector<std::string> copies(args);
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("startCli: fork failed");
  if (pid == 0) {
    const int out = ::open(started.outPath.c_str(), stdoutTo.empty() ? O_WRONLY | O_CREAT | O_TRUNC : O_WRONLY, 0600);
    const int err = ::open(started.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(merged ? err : out, 1);
    ::dup2(err, 2);
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(127);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  started.pid = pid;
  return started;
}

// Waits for the run to end; what it wrote and how it ended.
inline RunResult finishCli(StartedCli& started) {
  int status = 0;
  while (::waitpid(started.pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("finishCli: waitpid failed");
  }
  RunResult result;
  if (started.outCaptured) result.out = readBytes(started.outPath);
  result.err = readBytes(started.errPath);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// startCli, then finishCli.
inline RunResult runCli(const std::vector<std::string>& args, const std::filesystem::path& dir = {},
                        const std::string& stdoutTo = {}, bool merged = false) {
  StartedCli started = startCli(args, dir, stdoutTo, merged);
  return finishCli(started);
}

// What a python3 script prints (standard error too), run in `dir` as script.py with the arguments.
inline std::string runPython(const std::filesystem::path& dir, const std::string& script,
                             const std::vector<std::string>& args = {}) {
  writeBytes(dir / "script.py", script);
  std::string command = "cd '" + dir.string() + "' && /usr/bin/python3 script.py";
  for (const std::string& arg : args) command += " '" + arg + "'";
  command += " 2>&1";
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "(popen failed)";
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

inline constexpr std::string_view kHint = "run 'brivane-cli --help' for the list of commands\n";

// What a usage error prints: the error line and the hint.
inline std::string usage(const std::string& message) { return "error: " + message + "\n" + std::string(kHint); }

inline core::Json parseJson(const std::string& text) {
  auto parsed = core::Json::parse(text);
  EXPECT_TRUE(parsed.ok()) << text.substr(0, 200);
  return parsed.ok() ? std::move(parsed).value() : core::Json();
}

// A test with a scratch folder the program runs in, and what `eval FILE ITEM` prints there.
class CliFolderTest : public ::testing::Test {
 protected:
  RunResult run(std::vector<std::string> args) { return runCli(args, dir.path()); }
  std::string eval(const std::string& file, const std::string& item) {
    const RunResult r = run({"eval", file, item});
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out;
  }
  TempDir dir;
};

inline std::vector<std::string> memberKeys(const core::Json& object) {
  std::vector<std::string> keys;
  for (const auto& member : object.members()) keys.push_back(member.first);
  return keys;
}

}  // namespace brivane::cli::testing
