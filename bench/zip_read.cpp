// Reading XLSX packages: one 50 MB worksheet through ZipPackage::read against zlib alone inflating
// the same data into a reserved buffer, and the peak memory of a read (the package's copy and the
// entry, with the caller's file buffer freed; beside it the figure when every copy is kept).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#define BRIVANE_BENCH_COUNT_HEAP
#include "bench_memory.h"
#include "generated_text.h"
#include "io/xlsx/package/zip_reader.h"
#include "io/xlsx/package/zip_writer.h"

namespace {

using namespace brivane::io;
namespace bench = brivane::bench;

constexpr const char* kSheet = "xl/worksheets/sheet1.xml";

const std::string& worksheet() {
  static const std::string doc = bench::worksheetDocument(50'000'000);
  return doc;
}

const std::string& package() {
  static const std::string bytes = [] {
    ZipWriteResult written = writeZipPackage({{kSheet, worksheet()}}, 6);
    if (!written.bytes) throw std::runtime_error("writeZipPackage failed");
    return *written.bytes;
  }();
  return bytes;
}

// The raw deflate data of the worksheet inside the package (local header: 30 bytes plus the name).
std::string_view deflatedWorksheet() {
  const std::string& bytes = package();
  const auto field = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
  };
  const std::uint32_t compressed = field(18);
  const std::size_t nameLength = field(26) & 0xFFFF;
  const std::size_t extraLength = field(28) & 0xFFFF;
  return std::string_view(bytes).substr(30 + nameLength + extraLength, compressed);
}

void BM_ZlibInflate(benchmark::State& state) {
  const std::string_view data = deflatedWorksheet();
  for (auto _ : state) {
    std::string out(worksheet().size(), '\0');
    z_stream stream{};
    inflateInit2(&stream, -15);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    if (status != Z_STREAM_END || stream.total_out != worksheet().size()) throw std::runtime_error("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * worksheet().size()));
  state.counters["archiveMB"] = static_cast<double>(package().size()) / 1e6;
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

void BM_PackageRead(benchmark::State& state) {
  const auto opened = ZipPackage::open(package(), kXlsxImportZipLimits);
  for (auto _ : state) {
    const std::optional<std::string> text = opened->read(kSheet);
    if (!text || text->size() != worksheet().size()) throw std::runtime_error("read failed");
    benchmark::DoNotOptimize(text->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * worksheet().size()));
}
BENCHMARK(BM_PackageRead)->Unit(benchmark::kMillisecond);

// Peak heap of one import's reading, in MB, counted once: as the driver does it (file buffer freed
// after open, the entry read straight into its string), and with every copy kept (the file buffer,
// the byte vector of readBytes and a string made from it). zlib's own state (about 40 KB, from
// malloc) is not counted.
void BM_ReadPeakMemory(benchmark::State& state) {
  const bool direct = state.range(0) == 1;
  package();  // the generated input is built before counting starts
  double peakMB = 0;
  for (auto _ : state) {
    bench::startHeapTracking(true);
    std::string file = package();
    std::unique_ptr<ZipPackage> opened = ZipPackage::open(file, kXlsxImportZipLimits);
    std::size_t size = 0;
    if (direct) {
      std::string().swap(file);
      const std::optional<std::string> text = opened->read(kSheet);
      size = text ? text->size() : 0;
    } else {
      const std::optional<std::vector<std::uint8_t>> bytes = opened->readBytes(kSheet);
      const std::string text = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
      size = text.size();
    }
    bench::stopHeapTracking();
    peakMB = static_cast<double>(bench::heapCount.peak) / 1e6;
    if (size != worksheet().size()) throw std::runtime_error("read failed");
  }
  const double archiveMB = static_cast<double>(package().size()) / 1e6;
  const double entryMB = static_cast<double>(worksheet().size()) / 1e6;
  state.counters["peakMB"] = peakMB;
  state.counters["archive+entryMB"] = archiveMB + entryMB;
  state.counters["2x(archive+entry)MB"] = 2 * (archiveMB + entryMB);
}
BENCHMARK(BM_ReadPeakMemory)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
