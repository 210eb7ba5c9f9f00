// The XLSX export of the seeded 100,000-row workbook, beside zlib deflating the same finished part
// texts at level 6 (the floor any export that compresses must pay), and the style registry fed
// 1,000,000 cells drawn from 200 distinct styles through a sheet writer's per-sheet cache.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "bench_workbook.h"
#include "io/xlsx/package/zip_writer.h"
#include "io/xlsx/write/package.h"
#include "io/xlsx/write/worksheet.h"

namespace {

namespace io = brivane::io;
namespace model = brivane::model;

const model::Workbook& workbook() {
  static const model::Workbook book = brivane::bench::generateWorkbook();
  return book;
}

io::XlsxExportOptions fixedOptions() {
  io::XlsxExportOptions options;
  options.timestamp = "2024-01-01T00:00:00Z";
  return options;
}

void BM_ExportXlsx(benchmark::State& state) {
  const io::XlsxExportOptions options = fixedOptions();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::vector<std::string> warnings;
    auto exported = io::exportXlsx(workbook(), &warnings, options);
    bytes = exported.ok() ? exported.value().size() : 0;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["package_bytes"] = static_cast<double>(bytes);
  state.counters["cells_per_s"] =
      benchmark::Counter(static_cast<double>(workbook().sheetAt(0)->cellCount()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond);

// Only the deflating of the finished parts, as the zip writer's own compression would cost at best. The
// parts are built at level 0, so that the packed ones hold their texts.
void BM_DeflatePartsOnly(benchmark::State& state) {
  io::XlsxExportOptions stored = fixedOptions();
  stored.compressionLevel = 0;
  const auto parts = io::buildXlsxParts(workbook(), nullptr, stored);
  std::vector<std::string> texts;
  for (const io::XlsxPart& part : parts.value()) {
    texts.push_back(part.bytes);
    if (part.packed) {
      for (const std::string& piece : part.packed->data) texts.back() += piece;
    }
  }
  std::size_t text = 0;
  for (const std::string& part : texts) text += part.size();
  std::vector<unsigned char> out;
  for (auto _ : state) {
    std::size_t total = 0;
    for (const std::string& part : texts) {
      uLongf size = compressBound(static_cast<uLong>(part.size()));
      out.resize(size);
      compress2(out.data(), &size, reinterpret_cast<const Bytef*>(part.data()), static_cast<uLong>(part.size()), 6);
      total += size;
    }
    benchmark::DoNotOptimize(total);
  }
  state.counters["part_text_bytes"] = static_cast<double>(text);
}
BENCHMARK(BM_DeflatePartsOnly)->Unit(benchmark::kMillisecond);

// Building the part texts alone, without packing them (level 0 stores them as they are).
void BM_BuildPartsOnly(benchmark::State& state) {
  io::XlsxExportOptions options = fixedOptions();
  options.compressionLevel = 0;
  for (auto _ : state) {
    auto parts = io::buildXlsxParts(workbook(), nullptr, options);
    benchmark::DoNotOptimize(parts.ok());
  }
}
BENCHMARK(BM_BuildPartsOnly)->Unit(benchmark::kMillisecond);

void BM_CellFormatsFrom200Styles(benchmark::State& state) {
  constexpr int kStyles = 200;
  constexpr int kCells = 1'000'000;
  model::Sheet sheet("s1", "Datos");
  std::vector<model::Cell> cells;
  for (int i = 1; i < kStyles; ++i) {
    brivane::core::Json style = brivane::core::Json::object();
    brivane::core::Json font = brivane::core::Json::object();
    font.set("size", 8 + i % 20);
    font.set("bold", i % 2 == 0);
    style.set("font", std::move(font));
    if (i % 3 == 0) style.set("numFmt", "0," + std::string(static_cast<std::size_t>(i % 7 + 1), '0'));
    sheet.styles.intern(style);
  }
  for (int i = 0; i < kCells; ++i) {
    cells.push_back(model::Cell::number(i, i % kStyles));
    if (i % 11 == 0) cells.back().type = model::CellType::Date;
  }
  const io::XlsxExportOptions options;
  const io::XlsxSheetParts parts;
  for (auto _ : state) {
    io::XlsxStyles styles;
    io::XlsxSharedStrings strings;
    io::XlsxSheetWriter writer(sheet, false, styles, strings, nullptr, options, parts);
    std::int64_t sum = 0;
    for (const model::Cell& cell : cells) sum += writer.cellXfIndex(cell);
    std::string xml = styles.toXml();
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(xml.size());
  }
  state.counters["cells_per_s"] = benchmark::Counter(kCells, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CellFormatsFrom200Styles)->Unit(benchmark::kMillisecond);

}  // namespace
