#include "io/common/atomic_write.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "io/file_fixture.h"

namespace brivane::io {
namespace {

namespace fs = std::filesystem;
using fixture::readBytes;
using fixture::TempDir;
using fixture::writeBytes;

std::string patternBytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  return bytes;
}

std::string failureFor(const fs::path& target, const std::string& reason) {
  return "No se pudo guardar el archivo: " + target.string() + " (" + reason + ")";
}

// Nothing but the entries named is left in the directory.
void expectOnly(const fs::path& dir, std::initializer_list<const char*> names) {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    (void)entry;
    ++count;
  }
  EXPECT_EQ(count, names.size());
  for (const char* name : names) EXPECT_TRUE(fs::exists(dir / name)) << name;
}

TEST(AtomicWrite, CreatesAndReplaces) {
  TempDir dir;
  const auto target = dir / "libro.json";
  ASSERT_TRUE(writeFileAtomically(target, "").ok());
  EXPECT_TRUE(fs::is_regular_file(target));
  EXPECT_EQ(fs::file_size(target), 0u);

  // Several 1 MiB pieces and a short one.
  const std::string big = patternBytes(3 * 1'048'576 + 17);
  ASSERT_TRUE(writeFileAtomically(target, big).ok());
  EXPECT_EQ(readBytes(target), big);

  ASSERT_TRUE(writeFileAtomically(target, "corto").ok());
  EXPECT_EQ(readBytes(target), "corto");
  ASSERT_TRUE(writeFileAtomically(target, "").ok());
  EXPECT_EQ(readBytes(target), "");
  expectOnly(dir.path(), {"libro.json"});
}

// Whatever lies beside the target under the names a save might pick, a user's "libro.xlsx.tmp", a
// directory or a link to a file elsewhere, is neither opened nor removed.
TEST(AtomicWrite, NothingBesideTheTargetIsTouched) {
  TempDir dir;
  TempDir elsewhere;
  const auto target = dir / "libro.xlsx";
  writeBytes(dir / "libro.xlsx.tmp", "un archivo del usuario");
  fs::create_directories(dir / "libro.xlsx.tmp.d" / "dentro");
  writeBytes(elsewhere / "ajeno", "no es de esta ejecución");
  fs::create_symlink(elsewhere / "ajeno", dir / "libro.xlsx.1.tmp");
  for (const char* content : {"nuevo", "otro"}) {
    ASSERT_TRUE(writeFileAtomically(target, content).ok());
    EXPECT_EQ(readBytes(target), content);
  }
  EXPECT_EQ(readBytes(dir / "libro.xlsx.tmp"), "un archivo del usuario");
  EXPECT_EQ(readBytes(elsewhere / "ajeno"), "no es de esta ejecución");
  EXPECT_TRUE(fs::is_directory(dir / "libro.xlsx.tmp.d" / "dentro"));
  expectOnly(dir.path(), {"libro.xlsx", "libro.xlsx.tmp", "libro.xlsx.tmp.d", "libro.xlsx.1.tmp"});
}

TEST(AtomicWrite, MissingDirectoryLeavesNothing) {
  TempDir dir;
  const auto target = dir / "no-existe" / "libro.json";
  const auto result = writeFileAtomically(target, "x");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), failureFor(target, std::strerror(ENOENT)));
  expectOnly(dir.path(), {});
}

TEST(AtomicWrite, UnwritableDirectory) {
  if (::geteuid() == 0) {
    // Permission bits do not stop root; /proc refuses new files to everyone.
    const fs::path target = "/proc/brivane-libro.json";
    const auto result = writeFileAtomically(target, "x");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.message().rfind("No se pudo guardar el archivo: /proc/brivane-libro.json (", 0), 0u)
        << result.message();
    EXPECT_FALSE(fs::exists("/proc/brivane-libro.json.tmp"));
    return;
  }
  TempDir dir;
  const auto target = dir / "libro.json";
  writeBytes(target, "antes");
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  const auto result = writeFileAtomically(target, "después");
  fs::permissions(dir.path(), fs::perms::owner_all);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), failureFor(target, std::strerror(EACCES)));
  EXPECT_EQ(readBytes(target), "antes");
  expectOnly(dir.path(), {"libro.json"});
}

TEST(AtomicWrite, ADirectoryAtTheTargetNameFailsAfterFiveAttempts) {
  TempDir dir;
  const auto target = dir / "libro.json";
  fs::create_directories(target / "dentro");
  const auto start = std::chrono::steady_clock::now();
  const auto result = writeFileAtomically(target, "x");
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), failureFor(target, std::strerror(EISDIR)));
  EXPECT_GE(waited, std::chrono::milliseconds(100));
  EXPECT_TRUE(fs::is_directory(target / "dentro"));
  expectOnly(dir.path(), {"libro.json"});
}

TEST(AtomicWrite, AFailedWriteLeavesTheTargetByteIdentical) {
  TempDir dir;
  const auto target = dir / "libro.brivane";
  const std::string before = patternBytes(5'000);
  writeBytes(target, before);
  // A file-size limit makes the writes past it fail for real (EFBIG), whoever runs the test.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previousAction {};
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previousAction), 0);
  rlimit previous{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit limited = previous;
  limited.rlim_cur = 1'500'000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const auto result = writeFileAtomically(target, patternBytes(3'000'000));
  ::setrlimit(RLIMIT_FSIZE, &previous);
  ::sigaction(SIGXFSZ, &previousAction, nullptr);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), failureFor(target, std::strerror(EFBIG)));
  EXPECT_EQ(readBytes(target), before);
  expectOnly(dir.path(), {"libro.brivane"});
}

TEST(AtomicWrite, KeepsTheTargetsPermissionBits) {
  TempDir dir;
  const auto target = dir / "privado.json";
  writeBytes(target, "antes");
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(writeFileAtomically(target, "después").ok());
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(readBytes(target), "después");

  const auto script = dir / "guion.sh";
  writeBytes(script, "antes");
  fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  ASSERT_TRUE(writeFileAtomically(script, "después").ok());
  EXPECT_EQ(fs::status(script).permissions() & fs::perms::all,
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// The new file belongs to whoever saves: the target's setuid, setgid and sticky bits would hand that
// user's rights to it, so only the permission bits carry over.
TEST(AtomicWrite, DropsSetIdAndStickyBitsOfTheTarget) {
  TempDir dir;
  struct Case {
    const char* name;
    mode_t before;
    mode_t after;
  };
  for (const Case& c : {Case{"guion.sh", 06750, 0750}, Case{"libro.xlsx", 04755, 0755}, Case{"datos.csv", 02640, 0640},
                        Case{"notas.json", 01644, 0644}}) {
    SCOPED_TRACE(c.name);
    const auto target = dir / c.name;
    writeBytes(target, "antes");
    ASSERT_EQ(::chmod(target.c_str(), c.before), 0);
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    ASSERT_EQ(status.st_mode & 07777, c.before);  // the file system took the bits
    ASSERT_TRUE(writeFileAtomically(target, "después").ok());
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, c.after);
    EXPECT_EQ(readBytes(target), "después");
  }
}

TEST(AtomicWrite, AReadOnlyTargetIsNotReplaced) {
  TempDir dir;
  const auto target = dir / "libro.json";
  writeBytes(target, "antes");
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const auto result = writeFileAtomically(target, "después");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), failureFor(target, std::strerror(EACCES)));
  EXPECT_EQ(readBytes(target), "antes");
  expectOnly(dir.path(), {"libro.json"});
}

// A file written in pieces reaches the target only when committed; one dropped before that leaves the
// old file and no temporary. The temporary file appears at the first byte, not before.
TEST(ReplacementFile, PiecesReachTheTargetOnlyOnCommit) {
  TempDir dir;
  const auto target = dir / "libro.json";
  writeBytes(target, "antes");
  const std::string big = patternBytes(300'000);  // larger than the write buffer
  {
    ReplacementFile file(target);
    EXPECT_EQ(fixture::namesIn(dir.path()), std::vector<std::string>{"libro.json"});
    ASSERT_TRUE(file.write("uno "));
    ASSERT_TRUE(file.write(big));
    EXPECT_EQ(file.temporary().parent_path(), dir.path());
    EXPECT_EQ(fixture::namesIn(dir.path()),
              (std::vector<std::string>{"libro.json", file.temporary().filename().string()}));
    EXPECT_EQ(readBytes(target), "antes");
  }
  expectOnly(dir.path(), {"libro.json"});
  EXPECT_EQ(readBytes(target), "antes");

  ReplacementFile file(target);
  std::string expected;
  for (const std::string& piece : {std::string("a"), big, std::string("b"), patternBytes(70'000), std::string()}) {
    ASSERT_TRUE(file.write(piece));
    expected += piece;
  }
  EXPECT_EQ(file.size(), expected.size());
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(readBytes(target), expected);
  EXPECT_FALSE(file.write("tarde"));
  expectOnly(dir.path(), {"libro.json"});
}

// Two saves of one target at once (two runs, or two writers of one run) write apart, each under a name
// of its own beside the target, and the target is whole after either move. One dropped before its
// move removes its own temporary file and nothing else.
TEST(ReplacementFile, TwoSavesOfOneTargetKeepApart) {
  TempDir dir;
  const auto target = dir / "libro.xlsx";
  writeBytes(target, "antes");
  ReplacementFile first(target);
  ReplacementFile second(target);
  ASSERT_TRUE(first.write(patternBytes(100'000)));
  ASSERT_TRUE(second.write("segundo"));
  EXPECT_NE(first.temporary(), second.temporary());
  for (const ReplacementFile* file : {&first, &second}) {
    const std::string name = file->temporary().filename().string();
    EXPECT_TRUE(name.starts_with("libro.xlsx.") && name.ends_with(".tmp")) << name;
    EXPECT_EQ(file->temporary().parent_path(), dir.path());
  }
  {
    ReplacementFile dropped(target);
    ASSERT_TRUE(dropped.write("nunca"));
    EXPECT_EQ(fixture::namesIn(dir.path()).size(), 4u);
  }
  EXPECT_EQ(fixture::namesIn(dir.path()).size(), 3u);
  ASSERT_TRUE(second.commit());
  EXPECT_EQ(readBytes(target), "segundo");
  ASSERT_TRUE(first.write("fin"));
  ASSERT_TRUE(first.commit());
  EXPECT_EQ(readBytes(target), patternBytes(100'000) + "fin");
  expectOnly(dir.path(), {"libro.xlsx"});
}

// A target name near the longest a directory entry holds still saves: the temporary name is shortened.
TEST(ReplacementFile, ALongTargetNameStillSaves) {
  TempDir dir;
  const std::string name = std::string(250, 'n') + ".json";
  ASSERT_TRUE(writeFileAtomically(dir / name, "largo").ok());
  EXPECT_EQ(readBytes(dir / name), "largo");
  expectOnly(dir.path(), {name.c_str()});
}

// Bytes put right after they were written land where they belong, whether they have reached the file or
// still wait in the buffer, or straddle the two; a range beyond what was written is refused.
TEST(ReplacementFile, OverwritePutsBytesInPlace) {
  TempDir dir;
  const auto target = dir / "libro.xlsx";
  ReplacementFile file(target);
  std::string expected = patternBytes(200'000) + patternBytes(10'000);
  ASSERT_TRUE(file.write(std::string_view(expected).substr(0, 200'000)));
  ASSERT_TRUE(file.write(std::string_view(expected).substr(200'000)));
  const struct {
    std::uint64_t offset;
    std::string bytes;
  } patches[] = {{0, "ABCD"}, {100'000, "on disk"}, {205'000, "buffered"}, {199'998, "across"}, {209'999, "Z"}};
  for (const auto& patch : patches) {
    ASSERT_TRUE(file.overwrite(patch.offset, patch.bytes)) << patch.offset;
    expected.replace(patch.offset, patch.bytes.size(), patch.bytes);
  }
  EXPECT_EQ(file.size(), expected.size());
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(readBytes(target), expected);

  ReplacementFile other(dir / "otro.xlsx");
  ASSERT_TRUE(other.write("abc"));
  EXPECT_FALSE(other.overwrite(2, "xy"));
}

// Content written again in another form: what came before the restart is gone, buffered or not.
TEST(ReplacementFile, RestartDropsWhatWasWritten) {
  TempDir dir;
  const auto target = dir / "libro.brivane";
  ReplacementFile file(target);
  ASSERT_TRUE(file.write(patternBytes(500'000)));
  ASSERT_TRUE(file.write("pendiente"));
  ASSERT_TRUE(file.restart());
  EXPECT_EQ(file.size(), 0u);
  ASSERT_TRUE(file.write("texto plano"));
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(readBytes(target), "texto plano");
}

// A write that fails midway (past a file-size limit) stops everything after it: later pieces and the
// commit fail with the system's reason, the target keeps its bytes and the temporary file is gone.
TEST(ReplacementFile, AFailedPieceEndsTheFile) {
  TempDir dir;
  const auto target = dir / "libro.xlsx";
  const std::string before = patternBytes(4'000);
  writeBytes(target, before);
  bool allWritten = true;
  bool committed = true;
  std::string reason;
  {
    ReplacementFile file(target);
    const fixture::FileSizeLimit limit(1'000'000, true);
    for (int i = 0; i < 20; ++i) allWritten = file.write(patternBytes(100'000)) && allWritten;
    committed = file.commit();
    reason = file.reason();
  }
  EXPECT_FALSE(allWritten);
  EXPECT_FALSE(committed);
  EXPECT_EQ(reason, std::strerror(EFBIG));
  EXPECT_EQ(readBytes(target), before);
  expectOnly(dir.path(), {"libro.xlsx"});
}

}  // namespace
}  // namespace brivane::io
