// Template generation in process: the workbook JSON document of a built-in template, and the workbook
// made from it. The whole `new --template` run is measured by whole_process.sh.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

#include "templates/template_catalogue.h"

namespace {

using brivane::templates::TemplateDate;

constexpr TemplateDate kDate{2025, 3, 15};
constexpr const char* kStamp = "2025-03-15T10:00:00.000Z";

// The number of cells of the document's first sheet, checked before anything is timed.
std::size_t cellCount(const char* id) {
  auto document = brivane::templates::generateTemplateDocument(id, kDate, kStamp);
  if (!document.ok()) throw std::runtime_error(document.message());
  return document.value()["sheets"].at(0)["cells"].size();
}

void BM_GenerateDocument(benchmark::State& state, const char* id, std::size_t cells) {
  if (cellCount(id) != cells) throw std::runtime_error(std::string("unexpected cell count for ") + id);
  for (auto _ : state) {
    auto document = brivane::templates::generateTemplateDocument(id, kDate, kStamp);
    benchmark::DoNotOptimize(document);
  }
}

void BM_WorkbookFromTemplate(benchmark::State& state, const char* id) {
  for (auto _ : state) {
    auto workbook = brivane::templates::workbookFromTemplate(id, kDate, kStamp);
    if (!workbook.ok()) throw std::runtime_error(workbook.message());
    benchmark::DoNotOptimize(workbook);
  }
}

// Every template of the catalogue, one document each per iteration.
void BM_GenerateEveryTemplate(benchmark::State& state) {
  std::vector<const char*> ids;
  for (const brivane::templates::TemplateEntry& entry : brivane::templates::templateCatalog()) {
    if (cellCount(entry.id.c_str()) == 0) throw std::runtime_error("no cells in " + entry.id);
    ids.push_back(entry.id.c_str());
  }
  for (auto _ : state) {
    for (const char* id : ids) {
      auto document = brivane::templates::generateTemplateDocument(id, kDate, kStamp);
      benchmark::DoNotOptimize(document);
    }
  }
  state.counters["templates"] = static_cast<double>(ids.size());
}

}  // namespace

// Factura: two merged bands of 6, the customer block's 13, a table of 7 rows by 6, 6 totals and 2 notes.
BENCHMARK_CAPTURE(BM_GenerateDocument, factura, "factura", 75)->Unit(benchmark::kMicrosecond);
// Inventario: two bands of 8, a table of 12 rows by 8 (header and total included) and 2 cells below.
BENCHMARK_CAPTURE(BM_GenerateDocument, inventario, "inventario", 114)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WorkbookFromTemplate, factura, "factura")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WorkbookFromTemplate, inventario, "inventario")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenerateEveryTemplate)->Unit(benchmark::kMicrosecond);
