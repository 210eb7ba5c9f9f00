// A chart over 10,000 rows × 255 columns of numbers: resolving the range and laying it out as a column
// chart (2.55 M bars), and a line chart of 4 series over 10,000 rows. The heap counters give the peak of
// the bytes held by the chart data and the layout (the workbook itself excluded), the resident figures
// the whole process.
#define BRIVANE_BENCH_COUNT_HEAP
#include <benchmark/benchmark.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench_memory.h"
#include "layout/chart/bar_layout.h"
#include "layout/chart/chart_data.h"
#include "layout/chart/line_layout.h"
#include "model/workbook.h"

namespace {

namespace chart = brivane::layout::chart;
using brivane::model::Cell;
using brivane::model::Workbook;

constexpr std::int32_t kRows = 10'000;
constexpr std::int32_t kCols = 255;
constexpr double kChartWidth = 1200;
constexpr double kChartHeight = 600;

const Workbook& numbers() {
  static const Workbook* workbook = [] {
    auto* book = new Workbook("Datos");
    brivane::model::Sheet* sheet = book->addSheet("Hoja1").value();
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> value(-1000, 1000);
    for (std::int32_t row = 1; row <= kRows; ++row) {
      for (std::int32_t col = 1; col <= kCols; ++col) sheet->setCell(row, col, Cell::number(value(random)));
    }
    return book;
  }();
  return *workbook;
}

// What the painter hands the layouts: the series' value vectors.
std::vector<std::vector<std::optional<double>>> valuesOf(chart::ChartData& data) {
  std::vector<std::vector<std::optional<double>>> values;
  values.reserve(data.series.size());
  for (chart::Series& series : data.series) values.push_back(std::move(series.values));
  return values;
}

// Resolves the range and lays it out with `layOut` (categories, values) -> shape count, every iteration;
// the heap is counted from the resolving on.
template <class LayOut>
void chartBenchmark(benchmark::State& state, const char* range, std::size_t expectedShapes, LayOut&& layOut) {
  const Workbook& workbook = numbers();
  std::size_t shapes = 0;
  for (auto _ : state) {
    brivane::bench::startHeapTracking(true);
    auto data = chart::resolveSeries(workbook, nullptr, range, {});
    if (!data.ok()) {
      state.SkipWithError(data.message().c_str());
      break;
    }
    const std::size_t categories = data.value().categories.size();
    const auto values = valuesOf(data.value());
    shapes = layOut(categories, values);
    if (shapes != expectedShapes) state.SkipWithError("wrong number of shapes");
    brivane::bench::stopHeapTracking();
  }
  state.counters["shapes"] = static_cast<double>(shapes);
  state.counters["heap_peak_MB"] = static_cast<double>(brivane::bench::heapCount.peak) / 1e6;
  state.counters["process_peak_MB"] = static_cast<double>(brivane::bench::procStatusKiB("VmHWM:")) * 1024 / 1e6;
}

void BM_ColumnChart(benchmark::State& state) {
  chartBenchmark(state, "A1:IU10000", std::size_t{kRows} * kCols, [](std::size_t categories, chart::SeriesValues values) {
    const chart::BarChartLayout layout = chart::layoutColumnAxes(categories, values, kChartWidth, kChartHeight, false, 18);
    benchmark::DoNotOptimize(layout.bars.data());
    return layout.bars.size();
  });
}
BENCHMARK(BM_ColumnChart)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LineChart(benchmark::State& state) {
  chartBenchmark(state, "A1:D10000", std::size_t{4} * kRows, [](std::size_t categories, chart::SeriesValues values) {
    const chart::LineChartLayout layout = chart::layoutLineChart(categories, values, kChartWidth, kChartHeight, false, 1);
    std::size_t points = 0;
    for (const auto& runs : layout.lines) {
      for (const auto& run : runs) points += run.size();
    }
    return points;
  });
}
BENCHMARK(BM_LineChart)->Unit(benchmark::kMillisecond);

}  // namespace
