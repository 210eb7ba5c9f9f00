// Formatting throughput: one million seeded values through each cached code, as a display or an export
// of a large sheet does. Target: at least 5 million values per second per code on one core.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "model/numfmt/format_value.h"

namespace {

namespace numfmt = brivane::model::numfmt;

constexpr std::size_t kValues = 1'000'000;

// Amounts with cents, small ratios and date serials with a time, mixed in sign.
const std::vector<double>& values() {
  static const std::vector<double> data = [] {
    std::mt19937_64 random(20250101);
    std::uniform_real_distribution<double> amount(-1e6, 1e6);
    std::uniform_real_distribution<double> serial(30000, 50000);
    std::vector<double> out;
    out.reserve(kValues);
    for (std::size_t i = 0; i < kValues; ++i) {
      switch (i % 4) {
        case 0: out.push_back(std::round(amount(random) * 100) / 100); break;
        case 1: out.push_back(amount(random) / 1e6); break;
        case 2: out.push_back(serial(random)); break;
        default: out.push_back(std::floor(amount(random))); break;
      }
    }
    return out;
  }();
  return data;
}

void formatAll(benchmark::State& state, const char* code) {
  const auto& data = values();
  const auto& locale = numfmt::defaultLocale();
  // The first pass checks that every value gives some text before anything is timed.
  std::size_t empty = 0;
  for (double x : data) empty += numfmt::formatNumber(x, code, locale).text.empty() ? 1 : 0;
  if (empty != 0) {
    std::fprintf(stderr, "%zu empty renderings with %s\n", empty, code);
    std::abort();
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (double x : data) {
      const numfmt::FormatResult result = numfmt::formatNumber(x, code, locale);
      bytes += result.text.size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

BENCHMARK_CAPTURE(formatAll, General, "General")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(formatAll, Grouped, "#.##0,00")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(formatAll, Percent, "0,00%")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(formatAll, DateTime, "dd/mm/aaaa hh:mm")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(formatAll, ThreeSections, "#.##0,00 \"\xE2\x82\xAC\";[Rojo]-#.##0,00 \"\xE2\x82\xAC\";\"cero\"")
    ->Unit(benchmark::kMillisecond);

}  // namespace
