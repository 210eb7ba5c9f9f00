// Reading and writing the workbook document (.json and .brivane) for a seeded 100,000-row workbook:
// three numbers and two formulas per row (a condition with rounding, and a lookup into a 1,000-row
// table at G2:H1001), with their cached results.
//   bench_workbook_doc                         the timed scenarios, with heap peaks as counters
//   bench_workbook_doc --generate FILE         writes the workbook (format from the extension)
//   bench_workbook_doc --convert IN OUT        opens IN and saves OUT, for whole-process figures
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#define BRIVANE_BENCH_COUNT_HEAP
#include "bench_memory.h"
#include "bench_workbook.h"
#include "formula/functions/families.h"
#include "io/native/native_file.h"
#include "io/native/workbook_json.h"
#include "io/open_save.h"

namespace {

using brivane::model::Workbook;
using brivane::bench::generateWorkbook;
using brivane::bench::kRows;
using brivane::bench::kTableRows;
namespace io = brivane::io;

// Five cells per row plus the two columns of the lookup table: 100,000 * 5 + 2 * 1,000 = 502,000.
// The reading benchmarks compare against this, so it must follow any change to what
// generateWorkbook fills.
constexpr std::size_t kCells = static_cast<std::size_t>(kRows) * 5 + 2 * kTableRows;

// Generated on first use and shared by the benchmarks. It is not const because BM_SaveFile passes
// it to saveWorkbookAs through a mutable reference.
Workbook& workbook() {
  static Workbook book = generateWorkbook();
  return book;
}

// Written once from the shared workbook and kept, so that the reading, opening and gzip benchmarks
// all work on the same text.
const std::string& documentText() {
  static const std::string text = io::writeWorkbookJson(workbook(), -1);
  return text;
}

// The bytes BM_OpenFile writes as its .brivane file and BM_Gzip inflates, made from documentText()
// with default write options.
const std::string& compressedText() {
  static const std::string bytes = [] {
    io::NativeWriteOptions options;
    return io::gzipIfRequested(documentText(), options);
  }();
  return bytes;
}

// The names are fixed, so a later run overwrites a file left behind by an earlier one.
std::filesystem::path scratchPath(std::string_view name) {
  return std::filesystem::temp_directory_path() / ("bench-workbook-doc-" + std::string(name));
}

// Must be paired with stopTracking(), which ends the count and gives the peak. Both calls sit
// inside the timed stretch of each iteration.
void startTracking() { brivane::bench::startHeapTracking(); }

// The heap's peak in MB since startTracking.
double stopTracking() {
  brivane::bench::stopHeapTracking();
  return static_cast<double>(brivane::bench::heapCount.peak) / 1e6;
}

void BM_WriteText(benchmark::State& state) {
  const Workbook& book = workbook();
  // Compared before the loop: the two writing benchmarks can be set side by side only if both
  // produce the same text. This also builds the shared text outside the timing.
  if (documentText() != io::workbookToJson(book).dump(-1)) {
    state.SkipWithError("the streamed text differs from the document tree");
    return;
  }
  double peak = 0;
  for (auto _ : state) {
    startTracking();
    std::string text = io::writeWorkbookJson(book, -1);
    peak = stopTracking();
    benchmark::DoNotOptimize(text);
  }
  state.counters["text_MB"] = static_cast<double>(documentText().size()) / 1e6;
  state.counters["peak_heap_MB"] = peak;
}

// The same text through a whole document tree, for comparison.
void BM_WriteTextThroughTree(benchmark::State& state) {
  const Workbook& book = workbook();
  double peak = 0;
  for (auto _ : state) {
    startTracking();
    // The tree is a temporary that lives until the end of this statement, so the peak covers the
    // tree and the text together, and the time includes freeing the tree.
    std::string text = io::workbookToJson(book).dump(-1);
    peak = stopTracking();
    benchmark::DoNotOptimize(text);
  }
  state.counters["peak_heap_MB"] = peak;
}

// Reads the document with `read` once per iteration and checks that every cell came back.
template <class Read>
void readDocument(benchmark::State& state, Read&& read) {
  // Fetched before the loop, so that producing the text is not counted as reading it.
  const std::string& text = documentText();
  double peak = 0;
  for (auto _ : state) {
    startTracking();
    auto result = read(text);
    peak = stopTracking();
    // ok() is tested first because value() is only meaningful on success. The cell count catches a
    // reader that succeeds but drops cells.
    if (!result.ok() || result.value().sheetAt(0)->cellCount() != kCells) {
      state.SkipWithError("the document did not read back");
      return;
    }
    // The result is moved into an inner scope so that its half a million cells are freed while the
    // clock is stopped; left alone, it would be destroyed at the end of the iteration, on the
    // clock.
    state.PauseTiming();
    { auto released = std::move(result); }
    state.ResumeTiming();
  }
  state.counters["peak_heap_MB"] = peak;
}

void BM_ReadText(benchmark::State& state) {
  readDocument(state, [](const std::string& text) { return io::readWorkbookJson(text); });
}

// The same document through the whole JSON tree of its text, for comparison.
void BM_ReadTextThroughTree(benchmark::State& state) {
  readDocument(state, [](const std::string& text) { return io::readWorkbookJsonTree(text); });
}

// Argument 1 saves as .brivane and 0 as .json; the format follows from the extension of the path.
// Each iteration saves over the same file.
void BM_SaveFile(benchmark::State& state) {
  Workbook& book = workbook();
  const bool native = state.range(0) == 1;
  const auto path = scratchPath(native ? "save.brivane" : "save.json");
  io::SaveOptions options;
  // Set as in commandLine(), so that the timed save and the whole-process runs save with the same
  // options.
  options.native.stampModified = false;
  double peak = 0;
  for (auto _ : state) {
    startTracking();
    auto saved = io::saveWorkbookAs(book, path, options);
    peak = stopTracking();
    if (!saved.ok()) {
      state.SkipWithError(saved.message().c_str());
      return;
    }
  }
  // Read after the loop, from the last save, and before the file is removed.
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  state.counters["peak_heap_MB"] = peak;
  std::filesystem::remove(path);
}

void BM_OpenFile(benchmark::State& state) {
  const bool native = state.range(0) == 1;
  const auto path = scratchPath(native ? "open.brivane" : "open.json");
  {
    // The input file is written straight from the cached bytes, so this benchmark does not go
    // through saveWorkbookAs.
    const std::string& bytes = native ? compressedText() : documentText();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  double peak = 0;
  for (auto _ : state) {
    startTracking();
    auto opened = io::openWorkbook(path, io::OpenOptions{});
    peak = stopTracking();
    if (!opened.ok() || opened.value().workbook.sheetAt(0)->cellCount() != kCells) {
      state.SkipWithError("the file did not open");
      return;
    }
    // As in readDocument(), the workbook is freed off the clock.
    state.PauseTiming();
    { auto released = std::move(opened); }
    state.ResumeTiming();
  }
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  state.counters["peak_heap_MB"] = peak;
  std::filesystem::remove(path);
}

// Argument 0 compresses the text and 1 inflates it again.
void BM_Gzip(benchmark::State& state) {
  const std::string& text = documentText();
  io::NativeWriteOptions options;
  for (auto _ : state) {
    if (state.range(0) == 0) {
      std::string bytes = io::gzipIfRequested(text, options);
      benchmark::DoNotOptimize(bytes);
    } else {
      auto inflated = io::gunzipChecked(compressedText());
      benchmark::DoNotOptimize(inflated);
    }
  }
  // Both directions count the uncompressed size, so their bytes per second can be compared
  // directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Needs at least one argument, which main() checks before calling. Returns 0 on success, 1 when
// opening or saving fails and 2 for a usage error; a mode with the wrong number of arguments, such
// as --generate without a file, falls through to the usage line.
int commandLine(int argc, char** argv) {
  const std::string_view mode = argv[1];
  if (mode == "--generate" && argc == 3) {
    Workbook book = generateWorkbook();
    io::SaveOptions options;
    options.native.stampModified = false;
    auto saved = io::saveWorkbookAs(book, argv[2], options);
    if (!saved.ok()) std::fprintf(stderr, "%s\n", saved.message().c_str());
    return saved.ok() ? 0 : 1;
  }
  if (mode == "--convert" && argc == 4) {
    auto opened = io::openWorkbook(argv[2], io::OpenOptions{});
    if (!opened.ok()) {
      std::fprintf(stderr, "%s\n", opened.message().c_str());
      return 1;
    }
    io::SaveOptions options;
    options.native.stampModified = false;
    auto saved = io::saveWorkbookAs(opened.value().workbook, argv[3], options);
    if (!saved.ok()) std::fprintf(stderr, "%s\n", saved.message().c_str());
    return saved.ok() ? 0 : 1;
  }
  std::fprintf(stderr, "usage: %s [--generate FILE | --convert IN OUT | benchmark options]\n", argv[0]);
  return 2;
}

}  // namespace

BENCHMARK(BM_WriteText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteTextThroughTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTextThroughTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gzip)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Done before either mode starts, since the workbooks that both generate and open hold formulas.
  brivane::formula::installBuiltinFunctions();
  // Searching backwards from position 0 tests for a prefix only. Any other first argument goes to
  // commandLine(), so a benchmark option must come first: --benchmark_filter=Read runs the
  // benchmarks, while --help prints the usage line and returns 2.
  if (argc > 1 && std::string_view(argv[1]).rfind("--benchmark", 0) != 0) return commandLine(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
