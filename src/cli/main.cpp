// Program entry: everything happens in the dispatcher, under the top-level handler.
#include <cstdlib>

#include <unistd.h>

#include "cli/dispatch.h"

namespace {

// glibc reads its allocator settings once, when the process starts, from GLIBC_TUNABLES. With the heap
// backed by transparent huge pages, opening a large workbook takes a fraction of the page faults that
// were a quarter of its time, so a run without the setting starts itself again once with it. A caller's
// own GLIBC_TUNABLES (even an empty one) is left alone, and so is a build whose sanitizer owns malloc.
void restartWithHugePages(char** argv) {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
  if (std::getenv("GLIBC_TUNABLES") != nullptr) return;
  if (setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1) != 0) return;
  execv("/proc/self/exe", argv);
  unsetenv("GLIBC_TUNABLES");  // no restart possible: run as we are
#else
  (void)argv;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  restartWithHugePages(argv);
  return brivane::cli::guardedMain(argc, argv);
}
