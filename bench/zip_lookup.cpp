// Opening a package of 65,535 entries (the most a zip without Zip64 holds) with its name index, and
// reading every entry by name, half of them written in another letter case.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ascii.h"
#include "io/xlsx/package/zip_reader.h"
#include "io/xlsx/package/zip_writer.h"

namespace {

using namespace brivane::io;

// Holds a package with the largest entry count and the names to look up in it, built together so
// that query i always refers to entry i. It is created once on first use and shared by both
// benchmarks: one opens the package and reads each entry, the other only opens it, so the
// difference between them is the cost of the reads.
struct Archive {
  std::string bytes;
  std::vector<std::string> queries;
};

const Archive& archive() {
  static const Archive built = [] {
    std::vector<XlsxPart> parts;
    Archive out;
    for (int i = 0; i < 65'535; ++i) {
      std::string name = "xl/worksheets/part" + std::to_string(i) + ".xml";
      std::string query = name;
      // Odd entries are queried in capitals, e.g. XL/WORKSHEETS/PART1.XML, and are found only if
      // the lookup ignores case.
      if (i % 2 == 1) {
        for (char& c : query) c = brivane::core::asciiUpper(c);
      }
      out.queries.push_back(std::move(query));
      // One entry in a hundred has content and the rest are empty, so time goes into names rather
      // than data.
      parts.push_back({std::move(name), i % 100 == 0 ? "<x/>" : ""});
    }
    ZipWriteResult written = writeZipPackage(std::move(parts), 0);
    if (!written.bytes) throw std::runtime_error("writeZipPackage failed");
    out.bytes = std::move(*written.bytes);
    return out;
  }();
  return built;
}

void BM_OpenAndLookUp65535(benchmark::State& state) {
  const Archive& input = archive();
  for (auto _ : state) {
    const auto package = ZipPackage::open(input.bytes, kXlsxImportZipLimits);
    std::size_t found = 0;
    // Presence is what counts, so an empty entry is a hit too.
    for (const std::string& name : input.queries) found += package->read(name).has_value() ? 1 : 0;
    if (found != input.queries.size()) throw std::runtime_error("an entry was not found");
    benchmark::DoNotOptimize(found);
  }
  state.counters["archiveMB"] = static_cast<double>(input.bytes.size()) / 1e6;
}
BENCHMARK(BM_OpenAndLookUp65535)->Unit(benchmark::kMillisecond);

void BM_OpenOnly65535(benchmark::State& state) {
  const Archive& input = archive();
  for (auto _ : state) {
    const auto package = ZipPackage::open(input.bytes, kXlsxImportZipLimits);
    benchmark::DoNotOptimize(package.get());
  }
}
BENCHMARK(BM_OpenOnly65535)->Unit(benchmark::kMillisecond);

}  // namespace
