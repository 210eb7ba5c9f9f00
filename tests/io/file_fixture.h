// Files for the file-layer tests: a fresh directory per test, removed with everything in it, whole
// files written and read as bytes, and workbooks to save made from their JSON text.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "io/native/workbook_json.h"

namespace brivane::io::fixture {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brivane-io-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("TempDir: mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

inline std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Limits the size of every file this process (and a child it starts) writes, for the life of the object:
// a write past the limit fails for real (EFBIG), as on a full disk, whoever runs the test. With
// `ignoreSignal` the signal the limit raises is ignored here; without it, a child that does not ignore
// it itself is killed by it.
class FileSizeLimit {
 public:
  FileSizeLimit(rlim_t bytes, bool ignoreSignal) : ignored_(ignoreSignal) {
    if (ignored_) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      ::sigaction(SIGXFSZ, &ignore, &previousAction_);
    }
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    if (ignored_) ::sigaction(SIGXFSZ, &previousAction_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  bool ignored_;
  struct sigaction previousAction_ {};
  rlimit previous_{};
};

// The names in a directory, sorted.
inline std::vector<std::string> namesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The names in a directory that end in ".tmp": what a save that did not finish would leave.
inline std::vector<std::string> temporaryFilesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names = namesIn(dir);
  std::erase_if(names, [](const std::string& name) { return !name.ends_with(".tmp"); });
  return names;
}

inline model::Workbook bookFrom(std::string_view text) {
  auto read = readWorkbookJson(text);
  if (!read.ok()) throw std::runtime_error(read.message());
  return std::move(read).value();
}

}  // namespace brivane::io::fixture
