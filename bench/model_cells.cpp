// One sheet holding 3,000,000 number cells and 1,000,000 text cells (100,000 rows of 30 numbers and 10
// texts): filling it in row order and in a seeded random order, looking every cell up once, listing the
// keys, walking a whole column, and the memory a number cell costs, taken from the peak resident size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_memory.h"
#include "model/sheet.h"

namespace {

using brivane::model::Cell;
using brivane::model::Sheet;

constexpr std::int32_t kRows = 100'000;
constexpr std::int32_t kNumberCols = 30;
constexpr std::int32_t kCols = 40;
// Widening kRows first makes the product a std::size_t: 100,000 * 40 = 4,000,000.
constexpr std::size_t kCells = std::size_t{kRows} * kCols;

struct Position {
  std::int32_t row;
  std::int32_t col;
};

// Positions are 1-based and go through all the columns of a row before the next row. No position
// repeats, which the count check in fill() depends on.
const std::vector<Position>& rowOrder() {
  static const std::vector<Position> positions = [] {
    std::vector<Position> out;
    out.reserve(kCells);
    for (std::int32_t row = 1; row <= kRows; ++row) {
      for (std::int32_t col = 1; col <= kCols; ++col) out.push_back({row, col});
    }
    return out;
  }();
  return positions;
}

// A shuffled copy of rowOrder(), so both orders cover the same cells and a difference in timing
// comes from the order alone.
const std::vector<Position>& randomOrder() {
  static const std::vector<Position> positions = [] {
    std::vector<Position> out = rowOrder();
    std::mt19937_64 random(20240611);
    std::shuffle(out.begin(), out.end(), random);
    return out;
  }();
  return positions;
}

// Short texts stay inside the string's own buffer, as most cell texts do.
Cell cellFor(const Position& p) {
  // Columns 1 to 30 hold numbers and 31 to 40 texts. Row 3, column 2 gives 3 * 0.5 + 2 = 3.5, and
  // row 3, column 31 gives "t3".
  if (p.col <= kNumberCols) return Cell::number(p.row * 0.5 + p.col);
  std::string text = "t";
  text += std::to_string(p.row);
  return Cell::text(std::move(text));
}

void fill(Sheet& sheet, const std::vector<Position>& positions) {
  for (const Position& p : positions) sheet.setCell(p.row, p.col, cellFor(p));
  // Because the positions are distinct, a sheet that starts empty must end with one cell per
  // position; a lost or merged cell shows up as a smaller count.
  if (sheet.cellCount() != positions.size()) throw std::runtime_error("cell count mismatch");
}

// One full sheet, built on first use and shared by the lookup, key and column benchmarks. They get
// it as const, so none of them can change what the next one reads. It is never deleted, so no time
// goes into tearing it down at exit.
const Sheet& filledSheet() {
  static const Sheet* sheet = [] {
    auto* s = new Sheet("s1", "Datos");
    fill(*s, rowOrder());
    return s;
  }();
  return *sheet;
}

void BM_MemoryPerNumberCell(benchmark::State& state) {
  for (auto _ : state) {
    brivane::bench::resetPeakResident();
    // The baseline has to be read before the sheet exists, since the result is the peak minus this
    // value. The figures are in KiB, hence the factor of 1024.
    const std::size_t before = brivane::bench::procStatusKiB("VmRSS:") * 1024;
    std::size_t peak = 0;
    std::size_t cells = 0;
    {
      Sheet sheet("s1", "Datos");
      for (std::int32_t row = 1; row <= kRows; ++row) {
        for (std::int32_t col = 1; col <= kNumberCols; ++col) sheet.setCell(row, col, Cell::number(row + col));
      }
      cells = sheet.cellCount();
      // The high-water mark also includes memory held only for a while during filling, so the cost
      // per cell can exceed what the finished sheet keeps.
      peak = brivane::bench::procStatusKiB("VmHWM:") * 1024;
    }
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["bytes_per_cell"] = static_cast<double>(peak - before) / static_cast<double>(cells);
  }
}
// A single iteration, because a later one could reuse memory freed by the first and show too
// little growth. Being registered first, it also runs by default before the shared position lists
// and sheet are built.
BENCHMARK(BM_MemoryPerNumberCell)->Iterations(1)->Unit(benchmark::kMillisecond);

void fillBenchmark(benchmark::State& state, const std::vector<Position>& positions) {
  for (auto _ : state) {
    auto sheet = std::make_unique<Sheet>("s1", "Datos");
    fill(*sheet, positions);
    // Freeing four million cells is kept off the clock, so only construction and filling are
    // measured, including the count check.
    state.PauseTiming();
    sheet.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * positions.size()));
}

void BM_FillRowOrder(benchmark::State& state) { fillBenchmark(state, rowOrder()); }
BENCHMARK(BM_FillRowOrder)->Unit(benchmark::kMillisecond);

void BM_FillRandomOrder(benchmark::State& state) { fillBenchmark(state, randomOrder()); }
BENCHMARK(BM_FillRandomOrder)->Unit(benchmark::kMillisecond);

void lookupBenchmark(benchmark::State& state, const std::vector<Position>& positions) {
  const Sheet& sheet = filledSheet();
  for (auto _ : state) {
    std::size_t found = 0;
    // Adding up the hits uses every lookup's result and also proves that each position was found.
    for (const Position& p : positions) found += sheet.findCell(p.row, p.col) != nullptr;
    if (found != positions.size()) state.SkipWithError("a cell was not found");
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * positions.size()));
}

void BM_LookupEachOnce(benchmark::State& state) { lookupBenchmark(state, randomOrder()); }
BENCHMARK(BM_LookupEachOnce)->Unit(benchmark::kMillisecond);

void BM_LookupRowOrder(benchmark::State& state) { lookupBenchmark(state, rowOrder()); }
BENCHMARK(BM_LookupRowOrder)->Unit(benchmark::kMillisecond);

void BM_CellKeys(benchmark::State& state) {
  const Sheet& sheet = filledSheet();
  for (auto _ : state) {
    const auto keys = sheet.cellKeys();
    // The size is tested first, so back() is never reached on an empty list. The last key must lie
    // in row 100,000, as it does when keys are listed by ascending row.
    if (keys.size() != kCells || keys.back().row != kRows) state.SkipWithError("wrong keys");
    benchmark::DoNotOptimize(keys.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCells));
}
BENCHMARK(BM_CellKeys)->Unit(benchmark::kMillisecond);

// A:A over the sheet: 100,000 stored cells out of 1,048,576 positions.
void BM_WalkWholeColumn(benchmark::State& state) {
  const Sheet& sheet = filledSheet();
  for (auto _ : state) {
    double sum = 0;
    std::size_t visited = 0;
    sheet.forEachCellIn(brivane::core::Range{1, 1, brivane::core::kMaxRows, 1},
                        [&](std::int32_t, std::int32_t, const Cell& cell) {
                          // Column 1 holds only numbers, so std::get<double> cannot throw here;
                          // over a text column it would.
                          sum += std::get<double>(cell.value);
                          ++visited;
                        });
    if (visited != static_cast<std::size_t>(kRows)) state.SkipWithError("wrong walk");
    benchmark::DoNotOptimize(sum);
  }
  // Items are the stored cells visited, not the positions the range spans.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}
BENCHMARK(BM_WalkWholeColumn)->Unit(benchmark::kMicrosecond);

}  // namespace
