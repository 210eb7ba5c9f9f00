// The recalculation engine on the workbooks the recalc command meets: 100,000 rows of three numbers with
// an IF/ROUND formula and a VLOOKUP over a 1,000-row table per row (200,000 formulas), a chain of
// 1,000,000 cells each reading the one above, a 300 x 300 block where every cell sums the row above, and
// formulas over the whole columns of a sheet of 3,000,000 numbers.
// Registration, the first full recalculation and a one-cell edit are timed apart; each scenario checks
// its results before timing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "bench_memory.h"
#include "formula/engine.h"
#include "model/workbook.h"

namespace {

using namespace brivane;

// The peak resident size since bench::resetPeakResident.
double peakResidentMiB() { return static_cast<double>(bench::procStatusKiB("VmHWM:")) / 1024.0; }

// The value is left at its default; a number appears only once the engine has evaluated the text.
model::Cell formulaCell(std::string text) {
  return model::Cell{model::CellType::Number, {}, std::move(text), 0};
}

// Unlike assert, this stays active when NDEBUG is defined, so optimised builds check their results
// too.
void require(bool condition, const char* what) {
  if (!condition) throw std::runtime_error(what);
}

// Fails on an absent cell and on any result that is not a number, such as text. The null test
// comes first because the second test dereferences the cell.
double numberAt(const model::Sheet& sheet, std::int32_t row, std::int32_t col) {
  const model::Cell* cell = sheet.findCell(row, col);
  require(cell != nullptr && std::holds_alternative<double>(cell->value), "a number result");
  return std::get<double>(cell->value);
}

// ---- the 100,000-row workbook ----

constexpr std::int32_t kRows = 100'000;

// The inputs are whole numbers, and the table maps key i to i * 10, so each lookup result can be
// worked out from the row number alone. The workbook lives on the heap and must outlive any engine
// built on it, since the engine writes its results into it; the benchmarks declare it first for
// that reason.
std::unique_ptr<model::Workbook> makeRowsWorkbook() {
  auto workbook = std::make_unique<model::Workbook>("bench");
  model::Sheet* sheet = workbook->addSheet("Datos").value();
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> numbers(0.0, 1000.0);
  for (std::int32_t row = 2; row <= kRows + 1; ++row) {
    const std::string r = std::to_string(row);
    for (std::int32_t col = 1; col <= 3; ++col) sheet->setCell(row, col, model::Cell::number(std::round(numbers(random))));
    // Row 2 gets =SI(A2>B2;A2-B2;REDONDEAR(C2/7;2)), which reads only its own row.
    sheet->setCell(row, 4, formulaCell("=SI(A" + r + ">B" + r + ";A" + r + "-B" + r + ";REDONDEAR(C" + r + "/7;2))"));
    sheet->setCell(row, 5, formulaCell("=BUSCARV(RESIDUO(FILA();1000)+1;$G$2:$H$1001;2;FALSO)"));
  }
  for (std::int32_t i = 1; i <= 1000; ++i) {
    sheet->setCell(i + 1, 7, model::Cell::number(i));
    sheet->setCell(i + 1, 8, model::Cell::number(i * 10));
  }
  return workbook;
}

// Samples the first row, one in the middle and the last. Row 777 looks up key 778 and expects
// 7780; row 100,001 wraps to key 2 and expects 20.
void checkRows(const model::Sheet& sheet) {
  for (std::int32_t row : {2, 777, kRows + 1}) {
    const double a = numberAt(sheet, row, 1);
    const double b = numberAt(sheet, row, 2);
    const double c = numberAt(sheet, row, 3);
    const double d = a > b ? a - b : std::round(c / 7 * 100) / 100;
    // The rounded quotient gets a tolerance, while the lookup is compared exactly because its
    // multiples of ten are exact in a double.
    require(std::fabs(numberAt(sheet, row, 4) - d) < 1e-9, "IF/ROUND result");
    require(numberAt(sheet, row, 5) == (row % 1000 + 1) * 10.0, "VLOOKUP result");
  }
}

void BM_RowsRegister(benchmark::State& state) {
  const auto workbook = makeRowsWorkbook();
  // The engine is built and destroyed inside the loop, so both are timed; nothing is recalculated.
  for (auto _ : state) {
    formula::Engine engine(*workbook);
    benchmark::DoNotOptimize(engine.formulaCount());
  }
  state.counters["formulas"] = static_cast<double>(2 * kRows);
}
// A fixed iteration count keeps the library from calling the function again with larger counts,
// which would rebuild the workbook each time.
BENCHMARK(BM_RowsRegister)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RowsRecalculateAll(benchmark::State& state) {
  // Reset before the workbook is built, so the peak covers the cells as well as the engine.
  bench::resetPeakResident();
  const auto workbook = makeRowsWorkbook();
  formula::Engine engine(*workbook);
  // This checked pass comes before the loop, so the timed passes recalculate cells that already
  // hold results.
  engine.recalculateAll();
  checkRows(*workbook->sheetAt(0));
  for (auto _ : state) benchmark::DoNotOptimize(engine.recalculateAll().size());
  state.counters["peak_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_RowsRecalculateAll)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RowsEditOneInput(benchmark::State& state) {
  const auto workbook = makeRowsWorkbook();
  model::Sheet& sheet = *workbook->sheetAt(0);
  formula::Engine engine(*workbook);
  engine.recalculateAll();
  double value = 0;
  for (auto _ : state) {
    const model::CellValue input = value;
    // Alternates 0 and 5000, so successive edits differ. B500 lies between 0 and 1000, so 5000
    // takes the subtraction branch and 0 the rounding branch.
    value = value == 0 ? 5000 : 0;
    const formula::EvalResult result = engine.setCellInput(sheet, 500, 1, &input);
    benchmark::DoNotOptimize(result.changed.size());
  }
  // Only D500 reads A500; E500 depends on its row number and the table. The changed list must
  // therefore hold exactly two cells.
  require(engine.setCellInput(sheet, 500, 1, nullptr).changed.size() == 2, "the edit and its one reader");
}
BENCHMARK(BM_RowsEditOneInput)->Unit(benchmark::kMicrosecond);

// Typing a lookup formula again: the cell leaves and rejoins the 100,000 readers of the table.
void BM_RowsEditLookupFormula(benchmark::State& state) {
  const auto workbook = makeRowsWorkbook();
  model::Sheet& sheet = *workbook->sheetAt(0);
  formula::Engine engine(*workbook);
  engine.recalculateAll();
  // The index picks the variant's alternative by position, so reordering the alternatives of
  // CellValue would change what is entered here.
  const model::CellValue input =
      model::CellValue(std::in_place_index<3>, std::string("=BUSCARV(RESIDUO(FILA();1000)+1;$G$2:$H$1001;2;FALSO)"));
  for (auto _ : state) benchmark::DoNotOptimize(engine.setCellInput(sheet, 500, 5, &input).changed.size());
  // Row 500 looks up key 501, whose table value is 5010.
  require(numberAt(sheet, 500, 5) == 5010.0, "the lookup result");
}
BENCHMARK(BM_RowsEditLookupFormula)->Unit(benchmark::kMicrosecond);

// ---- a chain of 1,000,000 cells ----

constexpr std::int32_t kChain = 1'000'000;

// A1 holds 1 and each later cell adds 1, so row n must end up as n. The formulas form a single
// dependency path 999,999 steps long, with no two of them independent.
std::unique_ptr<model::Workbook> makeChainWorkbook() {
  auto workbook = std::make_unique<model::Workbook>("chain");
  model::Sheet* sheet = workbook->addSheet("Cadena").value();
  sheet->setCell(1, 1, model::Cell::number(1));
  for (std::int32_t row = 2; row <= kChain; ++row) sheet->setCell(row, 1, formulaCell("=A" + std::to_string(row - 1) + "+1"));
  return workbook;
}

void BM_ChainRegister(benchmark::State& state) {
  const auto workbook = makeChainWorkbook();
  for (auto _ : state) {
    formula::Engine engine(*workbook);
    benchmark::DoNotOptimize(engine.formulaCount());
  }
}
BENCHMARK(BM_ChainRegister)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ChainRecalculateAll(benchmark::State& state) {
  bench::resetPeakResident();
  const auto workbook = makeChainWorkbook();
  formula::Engine engine(*workbook);
  // There is no pass before the loop, so the first iteration fills cells that have no results yet.
  for (auto _ : state) benchmark::DoNotOptimize(engine.recalculateAll().size());
  state.counters["peak_MiB"] = peakResidentMiB();
  // Exact comparison works because whole numbers of this size are exact in a double. One break
  // anywhere in the chain would show in its last cell.
  require(numberAt(*workbook->sheetAt(0), kChain, 1) == kChain, "the end of the chain");
}
BENCHMARK(BM_ChainRecalculateAll)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ChainEditTheHead(benchmark::State& state) {
  const auto workbook = makeChainWorkbook();
  model::Sheet& sheet = *workbook->sheetAt(0);
  formula::Engine engine(*workbook);
  engine.recalculateAll();
  double head = 1;
  for (auto _ : state) {
    // Incremented before use, so each edit brings a new value and the whole chain has to follow.
    const model::CellValue input = ++head;
    benchmark::DoNotOptimize(engine.setCellInput(sheet, 1, 1, &input).changed.size());
  }
  // After three edits the head is 4 and the last cell must be 1,000,003.
  require(numberAt(sheet, kChain, 1) == head + kChain - 1, "the chain follows its head");
}
BENCHMARK(BM_ChainEditTheHead)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- a 300 x 300 block of sums over the row above ----

constexpr std::int32_t kBlock = 300;

// Column 300 is KN, so row 2 holds =SUMA(A1:KN1)/300. The first row is all 1/300: its 300 cells
// sum to 1, and dividing by 300 gives 1/300 again, so every row should repeat the one above. Each
// of the 90,000 formulas reads 300 cells.
std::unique_ptr<model::Workbook> makeBlockWorkbook() {
  auto workbook = std::make_unique<model::Workbook>("block");
  model::Sheet* sheet = workbook->addSheet("Bloque").value();
  const std::string lastColumn = core::columnLetters(kBlock);
  for (std::int32_t col = 1; col <= kBlock; ++col) sheet->setCell(1, col, model::Cell::number(1.0 / kBlock));
  for (std::int32_t row = 2; row <= kBlock + 1; ++row) {
    const std::string above = std::to_string(row - 1);
    for (std::int32_t col = 1; col <= kBlock; ++col) {
      sheet->setCell(row, col, formulaCell("=SUMA(A" + above + ":" + lastColumn + above + ")/" + std::to_string(kBlock)));
    }
  }
  return workbook;
}

void BM_BlockRecalculateAll(benchmark::State& state) {
  bench::resetPeakResident();
  const auto workbook = makeBlockWorkbook();
  formula::Engine engine(*workbook);
  for (auto _ : state) benchmark::DoNotOptimize(engine.recalculateAll().size());
  // The last corner lies 300 levels of sums below the inputs, so rounding error can build up and
  // the comparison needs a tolerance.
  require(std::fabs(numberAt(*workbook->sheetAt(0), kBlock + 1, kBlock) - 1.0 / kBlock) < 1e-9, "the block's sums");
  state.counters["peak_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_BlockRecalculateAll)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- whole columns of a sheet of 3,000,000 numbers ----

constexpr std::int32_t kColumnRows = 600'000;

// Columns A to E are filled without gaps from row 1, so the number of stored and blank cells
// follows from kColumnRows alone.
std::unique_ptr<model::Workbook> makeColumnsWorkbook() {
  auto workbook = std::make_unique<model::Workbook>("columns");
  model::Sheet* sheet = workbook->addSheet("Columnas").value();
  std::mt19937_64 random(27);
  std::uniform_int_distribution<int> cents(0, 99'999);
  for (std::int32_t row = 1; row <= kColumnRows; ++row) {
    for (std::int32_t col = 1; col <= 5; ++col) sheet->setCell(row, col, model::Cell::number(cents(random) / 100.0));
  }
  return workbook;
}

// A formula over A:E typed into G1, as eval does it: parsed, evaluated, stored.
void columnsFormula(benchmark::State& state, const char* text, double expected) {
  const auto workbook = makeColumnsWorkbook();
  model::Sheet& sheet = *workbook->sheetAt(0);
  formula::Engine engine(*workbook);
  engine.recalculateAll();
  const model::CellValue input = model::CellValue(std::in_place_index<3>, std::string(text));
  // Column 7 is G, outside A:E, so the formula neither reads itself nor alters the count it
  // returns.
  for (auto _ : state) benchmark::DoNotOptimize(engine.setCellInput(sheet, 1, 7, &input).changed.size());
  // The expected values are whole counts, so they are compared exactly; the formula text serves as
  // the error message.
  require(numberAt(sheet, 1, 7) == expected, text);
}

// Summarised from the stored cells without reading them into a Range.
void BM_WholeColumnsCount(benchmark::State& state) { columnsFormula(state, "=CONTAR(A:E)", 5.0 * kColumnRows); }
BENCHMARK(BM_WholeColumnsCount)->Unit(benchmark::kMillisecond);

// Read into a sparse Range of the stored cells, the blanks below counted arithmetically.
void BM_WholeColumnsCountBlank(benchmark::State& state) {
  // A sheet has 1,048,576 rows, which leaves 448,576 blanks in each column and 2,242,880 in all.
  columnsFormula(state, "=CONTAR.BLANCO(A:E)", 5.0 * (1'048'576 - kColumnRows));
}
BENCHMARK(BM_WholeColumnsCountBlank)->Unit(benchmark::kMillisecond);

}  // namespace
