// Opening an XLSX package: the whole import of the benchmark workbook (bench/make_xlsx_bench.py,
// 100,000 rows of three constants and two formulas) against a floor that only inflates every entry
// and runs the pull scanner once over every part; beside them the tree parser on the worksheet alone,
// and the heap a parsed tree costs per byte of part (the reason large parts are scanned).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#define BRIVANE_BENCH_COUNT_HEAP
#include "bench_memory.h"
#include "io/common/byte_source.h"
#include "io/xlsx/package/zip_reader.h"
#include "io/xlsx/read/workbook.h"
#include "io/xml/node.h"
#include "io/xml/parse.h"
#include "io/xml/scanner.h"

namespace {

using namespace brivane::io;
namespace bench = brivane::bench;

const std::filesystem::path& packagePath() {
  static const std::filesystem::path file = [] {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "brivane-xlsx-bench";
    std::filesystem::path path = dir / "bench.xlsx";
    if (!std::filesystem::exists(path)) {
      const std::string command = "python3 " BRIVANE_BENCH_SOURCE_DIR "/make_xlsx_bench.py " + dir.string();
      if (std::system(command.c_str()) != 0) throw std::runtime_error("make_xlsx_bench.py failed");
    }
    return path;
  }();
  return file;
}

const std::string& packageBytes() {
  static const std::string bytes = [] {
    std::ifstream in(packagePath(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

const std::string& worksheetBytes() {
  static const std::string part = [] {
    auto package = ZipPackage::open(packageBytes(), kXlsxImportZipLimits);
    return *package->read("xl/worksheets/sheet1.xml");
  }();
  return part;
}

void BM_ImportXlsx(benchmark::State& state) {
  const std::string& bytes = packageBytes();
  for (auto _ : state) {
    auto package = ZipPackage::open(bytes, kXlsxImportZipLimits);
    auto result = readWorkbookPackage(*package, XlsxImportOptions{0, "bench.xlsx"});
    if (!result.ok()) state.SkipWithError(result.message().c_str());
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_ImportXlsx)->Unit(benchmark::kMillisecond)->UseRealTime();

// Inflating every entry and one scanner pass over each: what any reader of the package must spend.
void BM_InflateAndScanFloor(benchmark::State& state) {
  const std::string& bytes = packageBytes();
  for (auto _ : state) {
    auto package = ZipPackage::open(bytes, kXlsxImportZipLimits);
    std::size_t events = 0;
    for (const std::string& name : package->entryNames()) {
      const std::optional<std::string> part = package->read(name);
      if (!part) continue;
      MemorySource source(*part);
      XmlPullScanner scanner(source);
      scanner.start();
      for (XmlPullEvent event = scanner.next(); event != XmlPullEvent::EndOfDocument && event != XmlPullEvent::Error;
           event = scanner.next()) {
        ++events;
      }
    }
    benchmark::DoNotOptimize(events);
  }
}
BENCHMARK(BM_InflateAndScanFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// The worksheet parsed whole into a tree, as the readers did before scanning; the counter gives the
// tree's heap peak per byte of part.
void BM_WorksheetTree(benchmark::State& state) {
  const std::string& part = worksheetBytes();
  std::int64_t peak = 0;
  for (auto _ : state) {
    bench::startHeapTracking();
    XmlParseResult parsed = parseXml(part, XmlParseLimits{512, true});
    bench::stopHeapTracking();
    peak = bench::heapCount.peak;
    benchmark::DoNotOptimize(parsed);
  }
  state.counters["part_MB"] = static_cast<double>(part.size()) / 1e6;
  state.counters["heap_bytes_per_part_byte"] = static_cast<double>(peak) / static_cast<double>(part.size());
}
BENCHMARK(BM_WorksheetTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The heap peak of the whole import: with the archive held in memory (as a package opened from bytes
// holds it), and as a command opens a file, the archive left there; the two differ by about the
// archive's size.
void BM_ImportXlsxHeap(benchmark::State& state) {
  const std::string& bytes = packageBytes();
  std::int64_t peak = 0;
  for (auto _ : state) {
    bench::startHeapTracking();
    {
      auto package = ZipPackage::open(bytes, kXlsxImportZipLimits);
      auto result = readWorkbookPackage(*package, XlsxImportOptions{0, "bench.xlsx"});
      benchmark::DoNotOptimize(result);
    }
    bench::stopHeapTracking();
    peak = bench::heapCount.peak;
  }
  state.counters["heap_peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["archive_MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_ImportXlsxHeap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ImportXlsxFileHeap(benchmark::State& state) {
  const std::filesystem::path& path = packagePath();
  std::int64_t peak = 0;
  for (auto _ : state) {
    bench::startHeapTracking();
    {
      auto result = importXlsx(path, XlsxImportOptions{0, "bench.xlsx"});
      if (!result.ok()) state.SkipWithError(result.message().c_str());
      benchmark::DoNotOptimize(result);
    }
    bench::stopHeapTracking();
    peak = bench::heapCount.peak;
  }
  state.counters["heap_peak_MB"] = static_cast<double>(peak) / 1e6;
}
BENCHMARK(BM_ImportXlsxFileHeap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
