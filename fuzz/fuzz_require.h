// What the fuzz targets share: a property that fails says which on standard error and aborts, the
// crash that libFuzzer and the replay runner report.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace brivane::fuzz {

inline void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz property failed: %s\n", what);
    std::abort();
  }
}

}  // namespace brivane::fuzz
