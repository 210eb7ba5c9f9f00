// The library side of converting a CSV file: openWorkbook of a seeded 350,000 x 8 table (about 25 MB:
// decimal-comma numbers, dates, short texts), saveWorkbookAs to .brivane, then openWorkbook of that file
// and saveWorkbookAs back to .csv. Each scenario checks its cell count before timing; peakRssMB is the
// process's peak so far, so run one scenario per process (--benchmark_filter) to read it per step.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "io/open_save.h"

namespace {

namespace fs = std::filesystem;
using brivane::io::OpenOptions;
using brivane::io::SaveOptions;

// The scenarios share one temporary directory, filled lazily: files() writes the generated CSV on
// its first call, and nativeFile() converts that CSV on its own first call. Each benchmark reaches
// them before its timed loop, so generation and conversion stay out of the measured time. Failures
// in the shared setup throw, while a failed check or save inside a benchmark skips that benchmark
// with an error. finish() then reports all four against the same CSV size.
constexpr int kRows = 350'000;
constexpr int kColumns = 8;

std::string table() {
  std::mt19937_64 random(20240115);
  const char* products[] = {"Pera", "Uva", "Manzana", "Naranja", "Limón", "Melocotón", "Kiwi", "Plátano"};
  const char* cities[] = {"Madrid Centro", "Sevilla Este", "Cádiz", "Bilbao Norte", "Valencia Puerto",
                          "A Coruña", "León", "Soria Sur"};
  std::string text = "Producto;Precio;Fecha;Cantidad;Ciudad;Descuento;Código;Peso\n";
  // Reserved up front so that appending 350,000 lines does not keep regrowing and copying the
  // string.
  text.reserve(26'000'000);
  char line[192];
  for (int r = 0; r < kRows; ++r) {
    // Two separate statements fix which draw is a and which is b; calls made inside the argument
    // list would have no defined order. The fields are then cut from these two numbers by shifts
    // and remainders, with days kept to 1..28 so that every month accepts them.
    const auto a = random();
    const auto b = random();
    std::snprintf(line, sizeof line, "%s %llu;%llu,%02llu;%02d/%02d/20%02d;%llu;%s;0,%02llu;REF-%06llu;%llu,%03llu\n",
                  products[a % 8], static_cast<unsigned long long>((a >> 3) % 10000),
                  static_cast<unsigned long long>((a >> 13) % 100000), static_cast<unsigned long long>((a >> 30) % 100),
                  static_cast<int>(1 + (a >> 37) % 28), static_cast<int>(1 + (a >> 42) % 12),
                  static_cast<int>((a >> 46) % 30), static_cast<unsigned long long>(b % 5000), cities[(b >> 13) % 8],
                  static_cast<unsigned long long>((b >> 16) % 100), static_cast<unsigned long long>((b >> 23) % 1000000),
                  static_cast<unsigned long long>((b >> 40) % 1000), static_cast<unsigned long long>((b >> 50) % 1000));
    text += line;
  }
  return text;
}

// Linux gives ru_maxrss in KiB, so 204,800 reads as 200. The figure never falls during the
// process, so a later scenario inherits the peak of earlier ones.
double peakRssMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The input files, made once per process in a private directory.
struct Files {
  fs::path dir;
  fs::path csv;
  fs::path native;
  std::uintmax_t csvBytes = 0;

  Files() {
    std::string pattern = (fs::temp_directory_path() / "brivane-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern must be a writable string and is only a
    // usable path after the call.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
    csv = dir / "ventas.csv";
    native = dir / "ventas.brivane";
    {
      const std::string text = table();
      std::ofstream out(csv, std::ios::binary);
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    // Measured after the inner block has closed the stream; while it was open, buffered bytes
    // could be missing from the size. The block also releases the generated text.
    csvBytes = fs::file_size(csv);
  }
  ~Files() {
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

const Files& files() {
  static const Files instance;
  return instance;
}

// Throws on failure, so a timed loop cannot go on measuring failed opens. The workbook is moved
// out of the result, which is discarded here.
brivane::model::Workbook open(const fs::path& path) {
  auto opened = brivane::io::openWorkbook(path, OpenOptions{});
  if (!opened.ok()) throw std::runtime_error(opened.message());
  return std::move(opened.value().workbook);
}

// The native file of the same table, made on first use.
const fs::path& nativeFile() {
  // The static initialiser runs once; if it throws, the next call tries again.
  static const fs::path path = [] {
    brivane::model::Workbook book = open(files().csv);
    if (!brivane::io::saveWorkbookAs(book, files().native, SaveOptions{}).ok()) {
      throw std::runtime_error("saving the native file failed");
    }
    return files().native;
  }();
  return path;
}

// The header counts as a row: 350,001 x 8 = 2,800,008 cells. The sheet count is tested first, so
// sheetAt(0) is reached only when there is a sheet.
bool hasAllCells(const brivane::model::Workbook& book) {
  return book.sheetCount() == 1 && book.sheetAt(0)->cellCount() == std::size_t{kRows + 1} * kColumns;
}

// Throughput is in CSV bytes even where the native file is read or written, which keeps the four
// rates comparable.
void finish(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files().csvBytes));
  state.counters["csvMB"] = static_cast<double>(files().csvBytes) / 1e6;
  state.counters["peakRssMB"] = peakRssMegabytes();
}

void BM_OpenCsv(benchmark::State& state) {
  // This untimed open also triggers the creation of the input file.
  if (!hasAllCells(open(files().csv))) return state.SkipWithError("wrong cell count");
  // The temporary workbook dies at the end of the statement, so its destruction is part of the
  // timed work.
  for (auto _ : state) benchmark::DoNotOptimize(open(files().csv));
  finish(state);
}

void BM_SaveNative(benchmark::State& state) {
  brivane::model::Workbook book = open(files().csv);
  if (!hasAllCells(book)) return state.SkipWithError("wrong cell count");
  const fs::path target = files().dir / "salida.brivane";
  // Each pass writes to the same path, so from the second one on the target already exists.
  for (auto _ : state) {
    if (!brivane::io::saveWorkbookAs(book, target, SaveOptions{}).ok()) return state.SkipWithError("save failed");
  }
  finish(state);
}

void BM_OpenNative(benchmark::State& state) {
  if (!hasAllCells(open(nativeFile()))) return state.SkipWithError("wrong cell count");
  for (auto _ : state) benchmark::DoNotOptimize(open(nativeFile()));
  finish(state);
}

void BM_SaveCsv(benchmark::State& state) {
  brivane::model::Workbook book = open(nativeFile());
  const fs::path target = files().dir / "salida.csv";
  if (!brivane::io::saveWorkbookAs(book, target, SaveOptions{}).ok()) return state.SkipWithError("save failed");
  // The table comes back line for line: the header, every row, and the BOM in front.
  std::ifstream in(target, std::ios::binary);
  std::size_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  // No generated field holds a line break, so lines equal records: 350,000 rows and the header.
  // getline adds no empty line after a final newline.
  if (lines != kRows + 1) return state.SkipWithError("wrong line count");
  for (auto _ : state) {
    if (!brivane::io::saveWorkbookAs(book, target, SaveOptions{}).ok()) return state.SkipWithError("save failed");
  }
  finish(state);
}

// MeasureProcessCPUTime counts the CPU time of all the process's threads, not just the main one;
// UseRealTime bases iteration counts and rates on wall time.
BENCHMARK(BM_OpenCsv)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_SaveNative)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenNative)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
