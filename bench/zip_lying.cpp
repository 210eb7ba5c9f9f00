// An entry whose directory record declares 0 bytes but that inflates past the 256 MiB cap: the
// read runs to the cap and is refused. Run it in the sanitizer build too (cmake --build
// build/sanitize --target bench_zip_lying): it must be refused within seconds there as well.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>

#include "io/xlsx/package/zip_reader.h"
#include "io/xlsx/package/zip_writer.h"

namespace {

using namespace brivane::io;

constexpr const char* kSheet = "xl/worksheets/sheet1.xml";

// A 256 MiB entry (plus one chunk) of zeros whose directory entry declares 0 bytes, in an archive
// large enough for the ratio cap to allow 256 MiB: the read runs to the per-entry cap and is refused.
void BM_LyingDeclaredZero(benchmark::State& state) {
  static const std::string archive = [] {
    std::mt19937_64 random(3);
    std::string noise(300'000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    ZipWriteResult written = writeZipPackage({{kSheet, std::string((256u << 20) + 16'384, '\0')}, {"pad", noise}}, 6);
    if (!written.bytes) throw std::runtime_error("writeZipPackage failed");
    std::string bytes = std::move(*written.bytes);
    // The first central directory header is the worksheet's; its uncompressed size sits at 24.
    const std::size_t header = bytes.find("PK\x01\x02");
    if (header == std::string::npos) throw std::runtime_error("no central directory");
    bytes.replace(header + 24, 4, std::string(4, '\0'));
    return bytes;
  }();
  for (auto _ : state) {
    const auto opened = ZipPackage::open(archive, kXlsxImportZipLimits);
    if (opened->read(kSheet)) throw std::runtime_error("the lying entry was accepted");
    if (opened->consumedBytes() != (256u << 20)) throw std::runtime_error("unexpected charge");
  }
  state.counters["archiveKB"] = static_cast<double>(archive.size()) / 1e3;
}
BENCHMARK(BM_LyingDeclaredZero)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
