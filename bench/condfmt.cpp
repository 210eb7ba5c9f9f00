// Conditional formats over a 100,000-row sheet: a colour scale over column A, a data bar over B (with
// negative numbers), an icon set over C and a formula rule over D, every cell evaluated once through
// one cache. The first pass builds the cache (rule list, range statistics, one parsed formula per row
// offset); the cached pass is what the renderers pay per painted cell afterwards.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>

#include "edit/cf_evaluate.h"
#include "model/date_serial.h"
#include "model/workbook.h"

namespace {

using namespace brivane;

constexpr std::int32_t kRows = 100'000;
constexpr std::int32_t kColumns = 4;

struct Book {
  model::Workbook book{"bench"};
  model::Sheet* sheet = nullptr;
  std::size_t formulaMatches = 0;

  Book() {
    sheet = book.addSheet("Hoja1").value();
    std::mt19937_64 random(20250105);
    for (std::int32_t row = 1; row <= kRows; ++row) {
      sheet->setCell(row, 1, model::Cell::number(static_cast<double>(random() % 1000)));
      sheet->setCell(row, 2, model::Cell::number(static_cast<double>(random() % 2001) - 1000));
      sheet->setCell(row, 3, model::Cell::number(static_cast<double>(random() % 100) / 4));
      const auto d = static_cast<double>(random() % 100);
      sheet->setCell(row, 4, model::Cell::number(d));
      if (d > 50) ++formulaMatches;
    }
    auto rules = core::Json::parse(R"([
      {"type":"colorScale","ranges":["A1:A100000"]},
      {"type":"dataBar","ranges":["B1:B100000"],"bar":{"color":"#5B9BD5"}},
      {"type":"iconSet","ranges":["C1:C100000"],"icons":{"set":"traffic"}},
      {"type":"formula","ranges":["D1:D100000"],"formula":"=D1>50","format":{"fill":"#FFC7CE","bold":true}}])");
    if (!rules.ok()) throw std::runtime_error(rules.message());
    sheet->conditionalFormatting = std::move(rules).value();
  }
};

Book& book() {
  static Book instance;
  return instance;
}

// Evaluates every cell once; returns how many cells got a fill from the formula rule, and checks that
// every cell of A to C got its decoration.
std::size_t evaluateAll(std::unique_ptr<edit::CfCache>& cache, const std::function<core::LocalTime()>& clock) {
  Book& b = book();
  std::size_t filled = 0;
  std::size_t decorated = 0;
  for (std::int32_t row = 1; row <= kRows; ++row) {
    for (std::int32_t col = 1; col <= kColumns; ++col) {
      if (!edit::hasConditionalFormatAt(*b.sheet, row, col, cache)) continue;
      const auto result = edit::evaluateConditionalFormats(*b.sheet, &b.book, row, col, cache, clock);
      if (!result) continue;
      if (result->format.fill) ++filled;
      if (result->scaleColor || result->dataBar || result->icon) ++decorated;
    }
  }
  if (decorated != static_cast<std::size_t>(kRows) * 3) throw std::runtime_error("missing decorations");
  return filled;
}

void check(std::size_t filled) {
  if (filled != book().formulaMatches) throw std::runtime_error("formula rule gave the wrong cells");
}

void BM_FirstPass(benchmark::State& state) {
  const auto clock = model::systemClock();
  book();
  for (auto _ : state) {
    std::unique_ptr<edit::CfCache> cache = edit::CfCache::create();
    check(evaluateAll(cache, clock));
  }
  state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}
BENCHMARK(BM_FirstPass)->Unit(benchmark::kMillisecond);

void BM_CachedPass(benchmark::State& state) {
  const auto clock = model::systemClock();
  std::unique_ptr<edit::CfCache> cache = edit::CfCache::create();
  check(evaluateAll(cache, clock));
  for (auto _ : state) benchmark::DoNotOptimize(evaluateAll(cache, clock));
  state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}
BENCHMARK(BM_CachedPass)->Unit(benchmark::kMillisecond);

}  // namespace
