// Parsing and translating formulas typical of real sheets: tokenize+parse of a million formulas, and
// their conversion to the XLSX file form and back. Targets: at least a million formulas a second each.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "formula/parser.h"
#include "formula/xlsx_formula.h"

namespace {

using namespace brivane::formula;

constexpr std::size_t kFormulas = 1'000'000;

// A seeded mix of the shapes that fill real workbooks, with the row numbers of a 100,000-row sheet.
const std::vector<std::string>& localFormulas() {
  // The list is built once, on the first call, and kept for the whole run. The benchmarks fetch it
  // before their loops start, so generating the text is not part of the measured time.
  static const std::vector<std::string> formulas = [] {
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<int> rowOf(2, 100'000);
    std::uniform_int_distribution<int> shapeOf(0, 9);
    std::vector<std::string> out;
    out.reserve(kFormulas);
    for (std::size_t i = 0; i < kFormulas; ++i) {
      // The row is drawn before the shape and in every pass, even for shape 1, which has no use
      // for it. Both draws come from one generator, so adding, dropping or swapping a draw changes
      // all the formulas after it.
      const std::string r = std::to_string(rowOf(random));
      switch (shapeOf(random)) {
        // With r = "57" this gives =SI(A57>B57;A57-B57;REDONDEAR(C57/7;2)).
        case 0: out.push_back("=SI(A" + r + ">B" + r + ";A" + r + "-B" + r + ";REDONDEAR(C" + r + "/7;2))"); break;
        case 1: out.push_back("=BUSCARV(RESIDUO(FILA();1000)+1;$G$2:$H$1001;2;FALSO)"); break;
        case 2: out.push_back("=SUMA(A" + r + ":F" + r + ")"); break;
        case 3: out.push_back("=SUMA($B$2:B" + r + ")"); break;
        // The comma is the decimal mark in this form, which is why arguments are separated by
        // semicolons.
        case 4: out.push_back("=A" + r + "*1,21"); break;
        case 5: out.push_back("=PROMEDIO(Hoja2!C2:C" + r + ")"); break;
        case 6: out.push_back("=SI.ERROR(A" + r + "/B" + r + ";0)"); break;
        case 7: out.push_back("=\"Total: \"&TEXTO(D" + r + ";\"0,00\")"); break;
        case 8: out.push_back("=CONTAR.SI($A$2:$A$100000;A" + r + ")+1"); break;
        default: out.push_back("=B" + r + "+C" + r + "-D" + r); break;
      }
    }
    return out;
  }();
  return formulas;
}

// Entry i is the converted form of localFormulas()[i]; BM_FileToLocal relies on the two lists
// sharing their indexes.
const std::vector<std::string>& fileFormulas() {
  static const std::vector<std::string> formulas = [] {
    std::vector<std::string> out;
    out.reserve(kFormulas);
    for (const auto& f : localFormulas()) out.push_back(localFormulaToXlsx(f));
    return out;
  }();
  return formulas;
}

void BM_TokenizeAndParse(benchmark::State& state) {
  const auto& formulas = localFormulas();
  std::size_t parsed = 0;
  // substr(1) drops the leading "=", and index 0 of the result variant counts as a successful
  // parse.
  for (const auto& f : formulas) parsed += parseFormula(std::string_view(f).substr(1), FormulaLocale::Spanish).index() == 0;
  // An error set before the loop makes the library skip the timed iterations.
  if (parsed != formulas.size()) state.SkipWithError("a generated formula does not parse");
  for (auto _ : state) {
    for (const auto& f : formulas) {
      ParseResult result = parseFormula(std::string_view(f).substr(1), FormulaLocale::Spanish);
      benchmark::DoNotOptimize(result);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * formulas.size()));
}

void BM_LocalToFile(benchmark::State& state) {
  const auto& formulas = localFormulas();
  // Calling fileFormulas() here converts the whole list before timing, though only its first entry
  // is checked.
  if (fileFormulas()[0].find(';') != std::string::npos) state.SkipWithError("conversion left a ';'");
  for (auto _ : state) {
    for (const auto& f : formulas) benchmark::DoNotOptimize(localFormulaToXlsx(f));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * formulas.size()));
}

void BM_FileToLocal(benchmark::State& state) {
  const auto& formulas = fileFormulas();
  // The stride samples 101 formulas, from index 0 to 997,300.
  for (std::size_t i = 0; i < formulas.size(); i += 9973) {
    // The comparison is exact, so the leading "=", the function names and the separators must all
    // come back unchanged.
    if (xlsxFormulaToLocal(formulas[i]) != localFormulas()[i]) state.SkipWithError("round trip differs");
  }
  for (auto _ : state) {
    for (const auto& f : formulas) benchmark::DoNotOptimize(xlsxFormulaToLocal(f));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * formulas.size()));
}

BENCHMARK(BM_TokenizeAndParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileToLocal)->Unit(benchmark::kMillisecond);

}  // namespace
