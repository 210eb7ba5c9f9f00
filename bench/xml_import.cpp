// XML data import end to end: a seeded file of 200,000 records of 6 fields (about 40 MB, so it is
// streamed) opened through the dispatch and saved as a native workbook, and a file of the same records
// just below the whole-file limit, which is parsed into one tree. Peak memory is reported as the
// counter peak_rss_mb (the process high-water mark, generator included).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>

#include "bench_memory.h"
#include "io/open_save.h"

namespace {

using namespace brivane::io;

// Generates files of identical record shape in two sizes, so that one import takes the whole-file
// path and the other the streaming path. Input files are written and checked once per size and
// then reused, which lets the two large benchmarks share one file. All files live in one directory
// under the system's temporary folder, and the benchmark registered last removes it, so it has to
// stay last.
constexpr int kRecords = 200'000;
// About 4 MB of the same records, just below the size up to which files are read whole.
constexpr int kWholeRecords = 19'500;

std::string recordsDocument(int records) {
  std::mt19937_64 random(20240517);
  std::uniform_int_distribution<int> number(0, 999'999);
  // These names are appended as they stand, so the ampersand and quotes are already written as
  // references.
  const char* names[] = {"Panadería Gómez e hijos", "Lácteos del Norte", "Café y azúcar S.L.", "Transportes Camión",
                         "Ferretería La Llave", "Frutas Ñandú", "Librería &quot;El Año&quot;", "Muebles &amp; Diseño"};
  const char* cities[] = {"Sevilla", "A Coruña", "Málaga", "Valladolid", "Las Palmas de Gran Canaria", "Bilbao"};
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<registros origen=\"banco de pruebas\">\n";
  // Reserves room for about 230 bytes a record to avoid repeated regrowth; the string still grows
  // if that falls short.
  doc.reserve(static_cast<std::size_t>(records) * 230);
  for (int id = 1; id <= records; ++id) {
    // One draw feeds all fields but the id. For n = 123456 the record holds the first name, the
    // date 2024-01-22, the amount 1234.76 and the city Sevilla.
    const int n = number(random);
    doc += "<registro>\n<id>" + std::to_string(id) + "</id>\n";
    doc += "<cliente>" + std::string(names[n % 8]) + "</cliente>\n";
    // The zero is added for remainders 0 to 8, which are months 1 to 9. Days run from 10 to 27, so
    // they exist in each month, February included.
    doc += "<fecha>2024-" + std::string(n % 12 < 9 ? "0" : "") + std::to_string(1 + n % 12) + "-" +
           std::to_string(10 + n % 18) + "</fecha>\n";
    // The decimals run from 10 to 99, so they need no padding.
    doc += "<importe>" + std::to_string(n / 100) + "." + std::to_string(10 + n % 90) + "</importe>\n";
    doc += "<ciudad>" + std::string(cities[n % 6]) + "</ciudad>\n";
    doc += "<nota>Pedido número " + std::to_string(n) + " sin incidencias</nota>\n";
    doc += "</registro>\n";
  }
  doc += "</registros>\n";
  return doc;
}

const std::filesystem::path& benchDir() {
  static const std::filesystem::path dir = std::filesystem::temp_directory_path() / "brivane-bench-xml-import";
  return dir;
}

// Writes an input file once and checks that the import sees every record before anything is timed.
std::size_t prepareInput(const std::filesystem::path& input, int records) {
  // The key is the record count and not the path, so one count must always go with one file name.
  // A hit skips both writing and checking, and the file must therefore still be on disk.
  static std::map<int, std::size_t> prepared;
  if (const auto found = prepared.find(records); found != prepared.end()) return found->second;
  std::filesystem::create_directories(benchDir());
  std::size_t bytes = 0;
  {
    // The inner scope frees the generated text before the file is opened, so the large string is
    // not held in memory beside the imported workbook.
    const std::string doc = recordsDocument(records);
    bytes = doc.size();
    std::ofstream(input, std::ios::binary).write(doc.data(), static_cast<std::streamsize>(doc.size()));
  }
  auto loaded = openWorkbook(input, OpenOptions{});
  if (!loaded.ok()) throw std::runtime_error(loaded.message());
  const auto& sheet = *loaded.value().workbook.sheetAt(0);
  // The field names take up a header row, so 200,000 records must give 200,001 rows and, with six
  // fields, 1,200,006 cells.
  const auto rows = static_cast<std::size_t>(records) + 1;
  if (sheet.usedRange()->r2 != static_cast<std::int32_t>(rows) || sheet.cellCount() != 6u * rows) {
    throw std::runtime_error("unexpected import of the benchmark file");
  }
  prepared.emplace(records, bytes);
  return bytes;
}

void BM_XmlImportWhole(benchmark::State& state) {
  const std::filesystem::path input = benchDir() / "whole.xml";
  const std::size_t bytes = prepareInput(input, kWholeRecords);
  // Compares with the default limit of the options used below, so a change to the record text or
  // the limit cannot quietly turn this into a streaming run.
  if (bytes > OpenOptions{}.xmlWholeFileMaxBytes) throw std::runtime_error("the file would be streamed");
  for (auto _ : state) {
    auto loaded = openWorkbook(input, OpenOptions{});
    benchmark::DoNotOptimize(loaded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
  state.counters["file_mb"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_XmlImportWhole)->Unit(benchmark::kMillisecond);

void BM_XmlImport(benchmark::State& state) {
  const std::filesystem::path input = benchDir() / "big.xml";
  const std::size_t bytes = prepareInput(input, kRecords);
  for (auto _ : state) {
    auto loaded = openWorkbook(input, OpenOptions{});
    benchmark::DoNotOptimize(loaded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
  // The high-water mark never falls, so it also covers what ran earlier in the same process, such
  // as BM_XmlImportWhole. The division turns KiB into MiB.
  state.counters["peak_rss_mb"] = static_cast<double>(brivane::bench::procStatusKiB("VmHWM:")) / 1024.0;
}
// A fixed count of three keeps the library from choosing its own number of these long passes.
BENCHMARK(BM_XmlImport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_XmlImportAndSaveNative(benchmark::State& state) {
  const std::filesystem::path input = benchDir() / "big.xml";
  const std::filesystem::path output = benchDir() / "out.brivane";
  const std::size_t bytes = prepareInput(input, kRecords);
  for (auto _ : state) {
    auto loaded = openWorkbook(input, OpenOptions{});
    SaveOptions save;
    save.native.stampModified = false;
    // Each pass saves to the same path, so the second and third find the output of the one before.
    auto saved = saveWorkbookAs(loaded.value().workbook, output, save);
    if (!saved.ok()) throw std::runtime_error(saved.message());
    benchmark::DoNotOptimize(saved);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
  state.counters["file_mb"] = static_cast<double>(bytes) / 1e6;
  state.counters["peak_rss_mb"] = static_cast<double>(brivane::bench::procStatusKiB("VmHWM:")) / 1024.0;
  // Only after this last benchmark may the directory go: the map in prepareInput would still
  // report the files as prepared.
  std::filesystem::remove_all(benchDir());
}
BENCHMARK(BM_XmlImportAndSaveNative)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
