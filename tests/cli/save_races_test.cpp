// Runs that save one target at the same time, or are killed while saving. Each run writes a whole file
// of its own beside the target and moves it over the target last, so the target is always one complete
// file that its reader accepts, every run that says it saved did, and a killed run leaves the old target
// and at most its own temporary file, which no later run removes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cli_runner.h"

namespace brivane::cli::testing {
namespace {

bool haveCommand(const std::string& name) { return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0; }

// A sheet of `rows` rows of numbers and texts; `mark` tells two books apart.
std::string bookText(int rows, int mark) {
  std::string cells;
  for (int row = 1; row <= rows; ++row) {
    for (char col = 'A'; col <= 'F'; ++col) {
      if (!cells.empty()) cells += ',';
      const std::string key = std::string(1, col) + std::to_string(row);
      cells += col == 'B' ? R"(")" + key + R"(":{"t":"s","v":"texto )" + std::to_string(mark) + " " + key + R"("})"
                          : R"(")" + key + R"(":{"t":"n","v":)" + std::to_string(row * 37 + col + mark) + "}";
    }
  }
  return R"({"version":1,"name":"Libro","sheets":[{"id":"s1","name":"Hoja1","cells":{)" + cells + "}}]}";
}

// Whether the file passes the reader of its kind: pngcheck, Python's zipfile (every entry's CRC), or
// the bytes one of the runs writes alone.
bool readerAccepts(const std::filesystem::path& file, const std::vector<std::string>& wholeFiles) {
  const std::string name = file.filename().string();
  if (name.ends_with(".png")) return std::system(("pngcheck -q '" + file.string() + "' >/dev/null 2>&1").c_str()) == 0;
  if (name.ends_with(".xlsx")) {
    const std::string check = "python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                              "sys.exit(z.testzip() is not None or \"xl/worksheets/sheet1.xml\" not in z.namelist())' '" +
                              file.string() + "'";
    return std::system(check.c_str()) == 0;
  }
  const std::string bytes = readBytes(file);
  for (const std::string& whole : wholeFiles) {
    if (bytes == whole) return true;
  }
  return false;
}

// Twenty rounds of two runs saving two different books to one target at once, the kind of file
// changing from round to round. Large enough that the two writes overlap.
TEST(CliSaveRaces, TwoRunsOnOneTargetLeaveOneWholeFile) {
  if (!haveCommand("pngcheck") || !haveCommand("python3")) GTEST_SKIP() << "pngcheck or python3 missing";
  TempDir dir;
  writeBytes(dir / "a.json", bookText(1'500, 1));
  writeBytes(dir / "b.json", bookText(1'500, 2));
  struct Kind {
    const char* target;
    const char* command;
    std::vector<std::string> wholeFiles;  // what each run writes alone, where that does not depend on the clock
  };
  Kind kinds[] = {{"out.png", "render", {}}, {"out.xlsx", "convert", {}}, {"out.csv", "convert", {}}};
  for (Kind& kind : kinds) {
    for (const char* book : {"a.json", "b.json"}) {
      ASSERT_EQ(runCli({kind.command, book, kind.target}, dir.path()).code, 0) << kind.target;
      kind.wholeFiles.push_back(readBytes(dir / kind.target));
    }
  }
  for (int round = 0; round < 20; ++round) {
    const Kind& kind = kinds[round % 3];
    StartedCli first = startCli({kind.command, "a.json", kind.target}, dir.path());
    StartedCli second = startCli({kind.command, "b.json", kind.target}, dir.path());
    const RunResult one = finishCli(first);
    const RunResult two = finishCli(second);
    EXPECT_EQ(one.code, 0) << kind.target << " " << round << " " << one.err;
    EXPECT_EQ(two.code, 0) << kind.target << " " << round << " " << two.err;
    EXPECT_TRUE(readerAccepts(dir / kind.target, kind.wholeFiles)) << kind.target << " " << round;
    EXPECT_TRUE(io::fixture::temporaryFilesIn(dir.path()).empty()) << kind.target << " " << round;
  }
}

// Waits until the run has written into its temporary file beside `target`; false when the run ended
// first or a minute passed.
bool caughtWhileSaving(const StartedCli& run, const std::filesystem::path& dir, const std::string& target) {
  const std::string mine = target + "." + std::to_string(run.pid) + "-";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const std::string& name : io::fixture::temporaryFilesIn(dir)) {
      std::error_code ec;
      if (name.starts_with(mine) && std::filesystem::file_size(dir / name, ec) > 0 && !ec) return true;
    }
    siginfo_t info{};
    const int ended = ::waitid(P_PID, static_cast<id_t>(run.pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (ended == 0 && info.si_pid == run.pid) return false;  // it ended before it was caught
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

// A run killed while it writes its temporary file leaves the target as it was and that one file, named
// after the run; the next save of the target succeeds and does not remove it.
TEST(CliSaveRaces, AKilledSaveLeavesOnlyItsOwnTemporaryFile) {
  TempDir dir;
  writeBytes(dir / "grande.json", bookText(200'000, 3));
  writeBytes(dir / "out.csv", "antes");
  StartedCli run = startCli({"convert", "grande.json", "out.csv"}, dir.path());
  const std::string mine = "out.csv." + std::to_string(run.pid) + "-";
  ASSERT_TRUE(caughtWhileSaving(run, dir.path(), "out.csv")) << "the save ended before its temporary file was seen";
  ::kill(run.pid, SIGKILL);
  EXPECT_EQ(finishCli(run).code, 128 + SIGKILL);
  EXPECT_EQ(readBytes(dir / "out.csv"), "antes");
  const std::vector<std::string> left = io::fixture::temporaryFilesIn(dir.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left.front().starts_with(mine)) << left.front();

  writeBytes(dir / "poco.json", bookText(2, 4));
  const RunResult again = runCli({"convert", "poco.json", "out.csv"}, dir.path());
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_NE(readBytes(dir / "out.csv"), "antes");
  EXPECT_EQ(io::fixture::temporaryFilesIn(dir.path()), left);
}

// A run stopped by an interrupt, a termination request or a hang-up while it writes a large image
// removes its temporary file and ends by that signal; the target keeps its old bytes.
TEST(CliSaveRaces, AStoppedSaveRemovesItsTemporaryFile) {
  // The runs take the signals' default actions from here: a test run in the background may have been
  // started with SIGINT ignored.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
  TempDir dir;
  writeBytes(dir / "libro.json", bookText(1'600, 5));
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    writeBytes(dir / "out.png", "antes");
    // 26 columns of 64 pixels by 1,600 rows of 20, at scale 1: some 53 million pixels to encode.
    StartedCli run = startCli({"render", "libro.json", "out.png", "--range", "A1:Z1600"}, dir.path());
    ASSERT_TRUE(caughtWhileSaving(run, dir.path(), "out.png")) << "the save ended before its temporary file was seen";
    ::kill(run.pid, signal);
    EXPECT_EQ(finishCli(run).code, 128 + signal) << strsignal(signal);
    EXPECT_EQ(readBytes(dir / "out.png"), "antes") << strsignal(signal);
    EXPECT_TRUE(io::fixture::temporaryFilesIn(dir.path()).empty()) << strsignal(signal);
  }
}

}  // namespace
}  // namespace brivane::cli::testing
