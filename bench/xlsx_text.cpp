// The XLSX text layers at volume: number-format codes converted each way (a seeded mix of built-in,
// date, currency, conditional and coloured codes), and the add-once warning list fed 100,000
// distinct and 100,000 repeated texts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/xlsx/number_formats.h"
#include "io/xlsx/warning_list.h"

namespace {

using namespace brivane::io;

// Times two parts that share no data: format-code conversion in both directions over a million
// codes, and a warning list that has to drop repeated texts. The inputs are prepared before the
// timed loops, and each pass checks its result in a cheap way, by total length or by final count.
constexpr std::size_t kCodes = 1'000'000;

// With modelForm set, each code is first converted from the package form, so the opposite
// direction is fed what an import would produce. Both forms use the same seed, so equal indexes
// hold the same source code.
std::vector<std::string> codes(bool modelForm) {
  const char* packageCodes[] = {
      "General", "0.00", "#,##0", "#,##0.00", "0%", "0.00E+00", "m/d/yyyy", "d-mmm-yy", "h:mm AM/PM",
      "[$-409]m/d/yy h:mm AM/PM;@", "yyyy-mm-dd hh:mm:ss.000", "#,##0 ;[Red](#,##0)", "[>=1000]#,##0.0;[Red]-0.00",
      "\"EUR\" #,##0.00", "_-* #,##0.00 \"€\"_-;\\-* #,##0.00 \"€\"_-;_-* \"-\"?? \"€\"_-;_-@_-", "[<1,000.5]0.0",
      "dd.mm.yyyy", "mmss.0", "[h]:mm:ss", "@",
  };
  std::mt19937_64 random(11);
  std::vector<std::string> out;
  out.reserve(kCodes);
  for (std::size_t i = 0; i < kCodes; ++i) {
    const std::string code = packageCodes[random() % std::size(packageCodes)];
    out.push_back(modelForm ? fromXlsxFormatCode(code) : code);
  }
  return out;
}

void convertAll(benchmark::State& state, bool towardsPackage) {
  // Both vectors are built on the first call, whichever direction runs first, and are reused
  // afterwards.
  static const std::vector<std::string> fromPackage = codes(false);
  static const std::vector<std::string> fromModel = codes(true);
  const std::vector<std::string>& input = towardsPackage ? fromModel : fromPackage;
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const std::string& code : input) bytes += (towardsPackage ? toXlsxFormatCode(code) : fromXlsxFormatCode(code)).size();
    // A million codes must yield at least a million bytes, an average of one per code.
    if (bytes < input.size()) throw std::runtime_error("empty conversions");
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void BM_FormatCodesFromPackage(benchmark::State& state) { convertAll(state, false); }
BENCHMARK(BM_FormatCodesFromPackage)->Unit(benchmark::kMillisecond);

void BM_FormatCodesToPackage(benchmark::State& state) { convertAll(state, true); }
BENCHMARK(BM_FormatCodesToPackage)->Unit(benchmark::kMillisecond);

void BM_WarningList(benchmark::State& state) {
  std::vector<std::string> texts;
  for (int i = 0; i < 100'000; ++i) {
    texts.push_back("Regla de formato condicional de tipo \"tipo" + std::to_string(i) + "\" no admitida: se descarta");
  }
  // 7919 shares no factor with 100,000, so the index visits each of the first 100,000 texts
  // exactly once in scattered order: 0, 7919, 15838, and i = 13 wraps to 2947. The largest
  // product, about 792 million, still fits an int.
  for (int i = 0; i < 100'000; ++i) texts.push_back(texts[static_cast<std::size_t>(i * 7919 % 100'000)]);
  for (auto _ : state) {
    XlsxWarningList list;
    for (const std::string& text : texts) list.add(text);
    // Of the 200,000 texts added, only the first half are new, so exactly 100,000 must remain.
    if (list.size() != 100'000) throw std::runtime_error("unexpected warning count");
    benchmark::DoNotOptimize(list.texts().data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(BM_WarningList)->Unit(benchmark::kMillisecond);

}  // namespace
