// The print model of a sheet of 10,000 rows x 256 columns of numbers and short texts, every cell shown
// through the engine's display: the model, then the cells of every page as the renderer asks for them.
// Checks the page count and the cell count before timing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <stdexcept>

#include "formula/engine.h"
#include "layout/print_model.h"
#include "model/workbook.h"

namespace {

using namespace brivane;

constexpr std::int32_t kRows = 10'000;
constexpr std::int32_t kColumns = 256;

struct Book {
  model::Workbook book{"bench"};
  model::Sheet* sheet = nullptr;
  std::unique_ptr<formula::Engine> engine;

  Book() {
    sheet = book.addSheet("Hoja1").value();
    const char* words[] = {"alfa", "beta", "gamma", "delta", "caja", "mesa", "enero", "total"};
    std::mt19937_64 random(30);
    for (std::int32_t row = 1; row <= kRows; ++row) {
      for (std::int32_t col = 1; col <= kColumns; ++col) {
        if ((row + col) % 3 == 0) {
          sheet->setCell(row, col, model::Cell::text(words[random() % 8]));
        } else {
          sheet->setCell(row, col, model::Cell::number(static_cast<double>(random() % 10'000'000) / 100));
        }
      }
    }
    engine = std::make_unique<formula::Engine>(book);
    engine->recalculateAll();
  }
};

Book& book() {
  static Book instance;
  return instance;
}

void BM_BuildPrintModel(benchmark::State& state) {
  Book& b = book();
  const formula::Engine* engine = state.range(0) != 0 ? b.engine.get() : nullptr;
  for (auto _ : state) {
    const layout::PrintModel model = layout::buildPrintModel(*b.sheet, engine, core::Json::object());
    std::size_t cells = 0;
    for (const layout::PrintPage& page : model.pages()) cells += model.pageContent(page).items.size();
    if (model.pageCount != 26 * 209 || cells != std::size_t{kRows} * kColumns) {
      throw std::runtime_error("unexpected print model");
    }
    benchmark::DoNotOptimize(cells);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t{kRows} * kColumns);
}
BENCHMARK(BM_BuildPrintModel)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
