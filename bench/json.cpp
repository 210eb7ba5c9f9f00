// JSON parse and dump throughput on a seeded, workbook-shaped document of about 20 MB (sheets whose
// cells are keyed by A1 addresses, with numbers, texts and formulas), and the heap a parsed document
// needs relative to its text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#define BRIVANE_BENCH_COUNT_HEAP
#include "bench_memory.h"
#include "core/json.h"
#include "model/a1.h"

namespace {

using brivane::core::columnLetters;
using brivane::core::Json;

Json cell(const char* type, Json value, Json formula, int style) {
  Json c = Json::object();
  c.set("t", type);
  c.set("v", std::move(value));
  c.set("f", std::move(formula));
  c.set("s", style);
  return c;
}

// Four sheets of 28,000 rows by four columns: a product text, a whole quantity, a price with
// decimals and a formula with its cached result.
const std::string& documentText() {
  static const std::string text = [] {
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<int> quantity(1, 5000);
    std::uniform_int_distribution<int> cents(1, 999999);
    std::uniform_int_distribution<int> style(0, 5);
    const char* words[] = {"Producto", "Servicio", "Cliente", "Factura", "Almacén", "Región Norte", "Pedido"};
    Json book = Json::object();
    book.set("version", 1);
    book.set("name", "Libro de prueba");
    book.set("locale", "es-ES");
    Json& sheets = book.set("sheets", Json::array());
    for (int s = 1; s <= 4; ++s) {
      Json sheet = Json::object();
      sheet.set("id", "s" + std::to_string(s));
      sheet.set("name", "Hoja" + std::to_string(s));
      Json& cells = sheet.set("cells", Json::object());
      for (int row = 1; row <= 28000; ++row) {
        const std::string r = std::to_string(row);
        const double qty = quantity(random);
        const double price = cents(random) / 100.0;
        auto& list = cells.objectMembers();
        list.emplace_back(columnLetters(1) + r,
                          cell("s", std::string(words[row % 7]) + " " + std::to_string(row * 7 % 10007), Json(), 0));
        list.emplace_back(columnLetters(2) + r, cell("n", qty, Json(), style(random)));
        list.emplace_back(columnLetters(3) + r, cell("n", price, Json(), 1));
        list.emplace_back(columnLetters(4) + r, cell("n", qty * price, "=B" + r + "*C" + r, 2));
      }
      Json styles = Json::array();
      for (int i = 0; i < 6; ++i) {
        styles.pushBack(Json{{"font", Json{{"bold", i % 2 == 0}, {"size", 11}}}, {"numFmt", "#.##0,00"}});
      }
      sheet.set("styles", std::move(styles));
      sheet.set("colWidths", Json{{"1", 120}, {"4", 96.5}});
      sheets.pushBack(std::move(sheet));
    }
    return book.dump(-1);
  }();
  return text;
}

constexpr std::size_t kCellCount = 4 * 28000 * 4;

std::size_t countCells(const Json& book) {
  std::size_t count = 0;
  for (const auto& sheet : book["sheets"].elements()) count += sheet["cells"].size();
  return count;
}

void BM_Parse(benchmark::State& state) {
  const std::string& text = documentText();
  {
    auto check = Json::parse(text);
    if (!check.ok() || countCells(check.value()) != kCellCount) {
      state.SkipWithError("generated document did not read back");
      return;
    }
  }
  for (auto _ : state) {
    auto result = Json::parse(text);
    benchmark::DoNotOptimize(result);
    if (state.range(0) == 0) {  // 0: the parse alone; 1: the parse and freeing the document
      state.PauseTiming();
      { auto released = std::move(result); }
      state.ResumeTiming();
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
}

void BM_Dump(benchmark::State& state) {
  const std::string& text = documentText();
  const Json book = Json::parse(text).value();
  if (book.dump(-1) != text) {
    state.SkipWithError("dump does not reproduce the text");
    return;
  }
  for (auto _ : state) {
    std::string out = book.dump(static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Heap of the parsed document (live after parsing) and the peak while parsing, both per byte of text,
// each block counted with malloc's per-chunk word.
void BM_ParsedMemory(benchmark::State& state) {
  const std::string& text = documentText();
  double liveRatio = 0;
  double peakRatio = 0;
  for (auto _ : state) {
    brivane::bench::startHeapTracking(true);
    {
      auto result = Json::parse(text);
      liveRatio = static_cast<double>(brivane::bench::heapCount.live) / static_cast<double>(text.size());
      benchmark::DoNotOptimize(result);
    }
    peakRatio = static_cast<double>(brivane::bench::heapCount.peak) / static_cast<double>(text.size());
    brivane::bench::stopHeapTracking();
  }
  state.counters["live_per_text_byte"] = liveRatio;
  state.counters["peak_per_text_byte"] = peakRatio;
  state.counters["peak_with_text"] = peakRatio + 1.0;
}

}  // namespace

BENCHMARK(BM_Parse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dump)->Arg(-1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParsedMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
