// Every file the program writes replaces its target only once it is complete: when the write fails (a
// full disk, stood for by a file-size limit, or a target nobody may write), the run exits 1 with one
// error line, the old file keeps its bytes and no temporary file is left beside it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_runner.h"

namespace brivane::cli::testing {
namespace {

// 1,000 cells of numbers and texts: every format's file passes a few KB.
std::string bookText() {
  std::string cells;
  for (int row = 1; row <= 100; ++row) {
    for (char col = 'A'; col <= 'J'; ++col) {
      if (!cells.empty()) cells += ',';
      const std::string key = std::string(1, col) + std::to_string(row);
      cells += (row + col) % 3 == 0 ? R"(")" + key + R"(":{"t":"s","v":"texto )" + key + R"("})"
                                    : R"(")" + key + R"(":{"t":"n","v":)" + std::to_string(row * 37 + col) + "}";
    }
  }
  return R"({"version":1,"name":"Libro","sheets":[{"id":"s1","name":"Hoja1","cells":{)" + cells + "}}]}";
}

struct Target {
  const char* name;
  const char* command;  // how the file is made from libro.json
};

const Target kTargets[] = {{"out.png", "render"},  {"out.pdf", "render"},   {"out.xlsx", "convert"},
                           {"out.brivane", "convert"}, {"out.json", "convert"}, {"out.csv", "convert"}};

// The one error line of each kind of file.
std::string expectedError(const TempDir& dir, const std::string& name, const std::string& reason) {
  if (name.ends_with(".png")) return "error: No se pudo escribir el archivo «" + (dir / name).string() + "»: " + reason + "\n";
  if (name.ends_with(".pdf")) return "error: No se pudo escribir el archivo «" + name + "»: " + reason + "\n";
  return "error: No se pudo guardar el archivo: " + name + " (" + reason + ")\n";
}

void expectUntouched(const TempDir& dir, const std::string& name, const std::string& before, const RunResult& r,
                     const std::string& reason) {
  EXPECT_EQ(r.code, 1) << name << " " << r.err;
  EXPECT_EQ(r.out, "") << name;
  EXPECT_EQ(r.err, expectedError(dir, name, reason)) << name;
  EXPECT_EQ(readBytes(dir / name), before) << name;
  EXPECT_TRUE(io::fixture::temporaryFilesIn(dir.path()).empty()) << name;
}

TEST(CliSaveFailures, AFullDiskLeavesTheOldFile) {
  TempDir dir;
  writeBytes(dir / "libro.json", bookText());
  for (const Target& target : kTargets) {
    const std::string before(3'000, 'v');
    writeBytes(dir / target.name, before);
    RunResult r;
    {
      // Not ignored here: the program must ignore the limit's signal itself, or it is killed mid-write.
      const io::fixture::FileSizeLimit limit(4'096, false);
      r = runCli({target.command, "libro.json", target.name}, dir.path());
    }
    expectUntouched(dir, target.name, before, r, std::strerror(EFBIG));
    // Without the limit the same run writes the file.
    EXPECT_EQ(runCli({target.command, "libro.json", target.name}, dir.path()).code, 0) << target.name;
    EXPECT_GT(std::filesystem::file_size(dir / target.name), 4'096u) << target.name;
  }
}

// Permission bits stop the program even when it runs as root, who could replace the file.
TEST(CliSaveFailures, AReadOnlyTargetIsNotReplaced) {
  TempDir dir;
  writeBytes(dir / "libro.json", bookText());
  for (const Target& target : kTargets) {
    writeBytes(dir / target.name, "antes");
    std::filesystem::permissions(dir / target.name, std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::group_read |
                                                        std::filesystem::perms::others_read);
    const RunResult r = runCli({target.command, "libro.json", target.name}, dir.path());
    expectUntouched(dir, target.name, "antes", r, std::strerror(EACCES));
  }
}

}  // namespace
}  // namespace brivane::cli::testing
