// Program entry. The full command dispatcher comes later; for now only the version is answered.
#include <cstdio>
#include <string_view>

#include "core/local_time.h"

int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--version" || std::string_view(argv[1]) == "-v")) {
    const auto v = brivane::core::version();
    std::printf("Brivane %.*s\n", static_cast<int>(v.size()), v.data());
    return 0;
  }
  std::fputs("usage: brivane-cli --version\n", stderr);
  return 2;
}
