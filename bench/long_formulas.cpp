// Formulas of a million characters, as a hostile file can hold them: parsing (which stops at the nesting
// and height limits but scans the whole text first), the relative form of the engine's tree sharing,
// moving references and the conversion from the file form. Each should take some tens of nanoseconds a
// character and no memory that grows with the text beyond a copy of it (a million characters: well
// under a second).
#include <benchmark/benchmark.h>

#include <string>

#include "formula/parser.h"
#include "formula/relative_form.h"
#include "formula/translate.h"
#include "formula/xlsx_formula.h"

namespace {

using namespace brivane::formula;

constexpr std::size_t kCharacters = 1'000'000;

std::string minusSigns() { return std::string(kCharacters, '-') + "1"; }
std::string nestedGroups() { return std::string(kCharacters / 2, '(') + "1" + std::string(kCharacters / 2, ')'); }
std::string longChain() {
  std::string text = "A1";
  while (text.size() < kCharacters) text += "+B2";
  return text;
}
// A flat list of arguments parses whole: its tree has a node per argument.
std::string longArgumentList() {
  std::string text = "SUMA(A1";
  while (text.size() < kCharacters) text += ";$B$2";
  return text + ")";
}

void parseText(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    ParseResult result = parseFormula(text, FormulaLocale::Spanish);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_ParseMinusSigns(benchmark::State& state) { parseText(state, minusSigns()); }
void BM_ParseNestedGroups(benchmark::State& state) { parseText(state, nestedGroups()); }
void BM_ParseLongChain(benchmark::State& state) { parseText(state, longChain()); }
void BM_ParseArgumentList(benchmark::State& state) { parseText(state, longArgumentList()); }

void BM_RelativeForm(benchmark::State& state) {
  const std::string text = longArgumentList();
  std::string key;
  for (auto _ : state) benchmark::DoNotOptimize(relativeForm(text, 5, 5, key));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_TranslateReferences(benchmark::State& state) {
  const std::string text = "=" + longArgumentList();
  for (auto _ : state) benchmark::DoNotOptimize(translateFormula(text, 1, 1));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_FileFormToLocal(benchmark::State& state) {
  std::string text = "SUM(A1";
  while (text.size() < kCharacters) text += ",IF(TRUE,1.5,B2)";
  text += ")";
  for (auto _ : state) benchmark::DoNotOptimize(xlsxFormulaToLocal(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_ParseMinusSigns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseNestedGroups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLongChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseArgumentList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelativeForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TranslateReferences)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileFormToLocal)->Unit(benchmark::kMillisecond);

}  // namespace
