// XML data import end to end: a seeded file of 200,000 records of 6 fields (about 40 MB, so it is
// streamed) opened through the dispatch and saved as a native workbook. Peak memory is reported as
// the counter peak_rss_mb (the process high-water mark, generator included).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "bench_memory.h"
#include "io/open_save.h"

namespace {

using namespace brivane::io;

constexpr int kRecords = 200'000;

std::string recordsDocument() {
  std::mt19937_64 random(20240517);
  std::uniform_int_distribution<int> number(0, 999'999);
  const char* names[] = {"Panadería Gómez e hijos", "Lácteos del Norte", "Café y azúcar S.L.", "Transportes Camión",
                         "Ferretería La Llave", "Frutas Ñandú", "Librería &quot;El Año&quot;", "Muebles &amp; Diseño"};
  const char* cities[] = {"Sevilla", "A Coruña", "Málaga", "Valladolid", "Las Palmas de Gran Canaria", "Bilbao"};
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<registros origen=\"banco de pruebas\">\n";
  doc.reserve(45u << 20);
  for (int id = 1; id <= kRecords; ++id) {
    const int n = number(random);
    doc += "<registro>\n<id>" + std::to_string(id) + "</id>\n";
    doc += "<cliente>" + std::string(names[n % 8]) + "</cliente>\n";
    doc += "<fecha>2024-" + std::string(n % 12 < 9 ? "0" : "") + std::to_string(1 + n % 12) + "-" +
           std::to_string(10 + n % 18) + "</fecha>\n";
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

// Writes the input file once and checks that the import sees every record before anything is timed.
std::size_t prepareInput(const std::filesystem::path& input) {
  static std::size_t bytes = 0;
  if (bytes != 0) return bytes;
  std::filesystem::create_directories(benchDir());
  {
    const std::string doc = recordsDocument();
    bytes = doc.size();
    std::ofstream(input, std::ios::binary).write(doc.data(), static_cast<std::streamsize>(doc.size()));
  }
  auto loaded = openWorkbook(input, OpenOptions{});
  if (!loaded.ok()) throw std::runtime_error(loaded.message());
  const auto& sheet = *loaded.value().workbook.sheetAt(0);
  if (sheet.usedRange()->r2 != kRecords + 1 || sheet.cellCount() != 6u * (kRecords + 1)) {
    throw std::runtime_error("unexpected import of the benchmark file");
  }
  return bytes;
}

void BM_XmlImport(benchmark::State& state) {
  const std::filesystem::path input = benchDir() / "big.xml";
  const std::size_t bytes = prepareInput(input);
  for (auto _ : state) {
    auto loaded = openWorkbook(input, OpenOptions{});
    benchmark::DoNotOptimize(loaded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
  state.counters["peak_rss_mb"] = static_cast<double>(brivane::bench::procStatusKiB("VmHWM:")) / 1024.0;
}
BENCHMARK(BM_XmlImport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_XmlImportAndSaveNative(benchmark::State& state) {
  const std::filesystem::path input = benchDir() / "big.xml";
  const std::filesystem::path output = benchDir() / "out.brivane";
  const std::size_t bytes = prepareInput(input);
  for (auto _ : state) {
    auto loaded = openWorkbook(input, OpenOptions{});
    SaveOptions save;
    save.native.stampModified = false;
    auto saved = saveWorkbookAs(loaded.value().workbook, output, save);
    if (!saved.ok()) throw std::runtime_error(saved.message());
    benchmark::DoNotOptimize(saved);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
  state.counters["file_mb"] = static_cast<double>(bytes) / 1e6;
  state.counters["peak_rss_mb"] = static_cast<double>(brivane::bench::procStatusKiB("VmHWM:")) / 1024.0;
  std::filesystem::remove_all(benchDir());
}
BENCHMARK(BM_XmlImportAndSaveNative)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
