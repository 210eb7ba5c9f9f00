// Program entry: hands the function library to the formula layer; everything else happens in the
// dispatcher, under the top-level handler.
#include <csignal>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include "cli/dispatch.h"
#include "io/common/atomic_write.h"
#include "formula/functions/families.h"

namespace {

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// Whether an argument names a file large enough for its loading to outweigh a second start (about
// 10 ms): 1 MiB, which a compressed workbook of some 100,000 cells reaches.
bool namesLargeFile(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    struct stat info {};
    if (stat(argv[i], &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= (1 << 20)) return true;
  }
  return false;
}
#endif

// glibc reads its allocator settings once, when the process starts, from GLIBC_TUNABLES. With the heap
// backed by transparent huge pages, opening a large workbook takes a fraction of the page faults that
// were a quarter of its time, so a run on a large file without the setting starts itself again once
// with it. A caller's own GLIBC_TUNABLES (even an empty one) is left alone, and so is a build whose
// sanitizer owns malloc.
void restartWithHugePages(int argc, char** argv) {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
  if (std::getenv("GLIBC_TUNABLES") != nullptr || !namesLargeFile(argc, argv)) return;
  if (setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1) != 0) return;
  execv("/proc/self/exe", argv);
  unsetenv("GLIBC_TUNABLES");  // no restart possible: run as we are
#else
  (void)argc;
  (void)argv;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit (ulimit -f) would kill the program mid-save and leave its temporary file; ignored,
  // it makes the write fail like a full disk, which every save reports with the old file untouched.
  std::signal(SIGXFSZ, SIG_IGN);
  restartWithHugePages(argc, argv);
  brivane::io::removeTemporaryFilesOnSignals();
  brivane::formula::installBuiltinFunctions();
  return brivane::cli::guardedMain(argc, argv);
}
