// Cell text layout at sheet scale: a million one-line cells (formatted numbers and short words) and ten
// thousand wrapped 200-character texts through one font cache, one 200,000-character cell wrapped into a
// narrow and a wide box (line breaking must stay linear in the length of a line), and family resolution
// of 100,000 requests over 5,000 names. Targets: the cells under 3 s and 100 MB in all, the resolution
// under 100 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_memory.h"
#include "layout/font_cache.h"
#include "render/cell/cell_text_layout.h"

namespace {

namespace layout = brivane::layout;
namespace render = brivane::render;

const char* const kWords[] = {"Total", "Ventas", "enero", "febrero", "Cliente", "Importe", "IVA", "pendiente",
                              "pagado", "Madrid", "factura", "año", "núm.", "Descripción", "unidades", "Sí"};

std::string formattedNumber(std::mt19937_64& random) {
  std::uniform_real_distribution<double> amount(-1e7, 1e7);
  char text[64];
  switch (random() % 4) {
    case 0: std::snprintf(text, sizeof text, "%.2f €", amount(random)); break;
    case 1: std::snprintf(text, sizeof text, "%.1f %%", amount(random) / 1e5); break;
    case 2: std::snprintf(text, sizeof text, "%02d/%02d/20%02d", int(random() % 28 + 1), int(random() % 12 + 1), int(random() % 30)); break;
    default: std::snprintf(text, sizeof text, "%.0f", amount(random)); break;
  }
  return text;
}

std::string words(std::mt19937_64& random, std::size_t length) {
  std::string text;
  while (text.size() < length) {
    if (!text.empty()) text += ' ';
    text += kWords[random() % std::size(kWords)];
  }
  text.resize(length);
  return text;
}

// The cells in compact form (one pool of texts), so that the peak memory measured is the layout's own.
struct Cell {
  std::uint32_t offset = 0;
  std::uint16_t length = 0;
  std::uint16_t boxWidth = 0;
  bool number = false;
  bool bold = false;
  bool calibri = false;
  bool wrap = false;
};

struct Cells {
  std::string pool;
  std::vector<Cell> cells;

  void add(const std::string& text, Cell cell) {
    cell.offset = static_cast<std::uint32_t>(pool.size());
    cell.length = static_cast<std::uint16_t>(text.size());
    pool += text;
    cells.push_back(cell);
  }

  // Reuses one request, as a painter walking a sheet does.
  void fill(render::CellTextRequest& request, const Cell& cell) const {
    request.text = brivane::core::HeldText::lent(std::string_view(pool).substr(cell.offset, cell.length));
    request.family = cell.calibri ? "Calibri" : "Aptos";
    request.bold = cell.bold;
    request.isNumber = cell.number;
    request.wrap = cell.wrap;
    request.hAlign = cell.number ? 2 : 0;
    request.rect = {0, 0, static_cast<float>(cell.boxWidth), cell.wrap ? 200.0f : 20.0f};
    request.overflowRight = cell.number ? 0 : 200;
  }
};

Cells oneLineCells() {
  std::mt19937_64 random(31);
  Cells cells;
  for (int i = 0; i < 1'000'000; ++i) {
    Cell cell;
    cell.number = random() % 2 == 0;
    cell.calibri = random() % 3 == 0;
    cell.bold = random() % 5 == 0;
    cell.boxWidth = static_cast<std::uint16_t>(40 + random() % 100);
    cells.add(cell.number ? formattedNumber(random) : words(random, 3 + random() % 12), cell);
  }
  return cells;
}

Cells wrappedCells() {
  std::mt19937_64 random(3131);
  Cells cells;
  for (int i = 0; i < 10'000; ++i) {
    Cell cell;
    cell.wrap = true;
    cell.boxWidth = static_cast<std::uint16_t>(64 + random() % 200);
    cells.add(words(random, 200), cell);
  }
  return cells;
}

void layOutAll(benchmark::State& state, const Cells& cells) {
  layout::FontCache fonts = layout::makeFontCache();
  render::CellTextRequest request;
  std::size_t lines = 0;
  std::size_t hashed = 0;
  for (const Cell& cell : cells.cells) {
    cells.fill(request, cell);
    const render::CellTextLayout result = render::layoutCellText(fonts, request);
    lines += result.lines.size();
    hashed += result.hashed ? 1 : 0;
  }
  if (lines < cells.cells.size()) {
    std::fprintf(stderr, "only %zu lines for %zu cells\n", lines, cells.cells.size());
    std::abort();
  }
  for (auto _ : state) {
    for (const Cell& cell : cells.cells) {
      cells.fill(request, cell);
      benchmark::DoNotOptimize(render::layoutCellText(fonts, request));
    }
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["hashed"] = static_cast<double>(hashed);
  state.counters["peakMiB"] = static_cast<double>(brivane::bench::procStatusKiB("VmHWM:")) / 1024;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * cells.cells.size()));
}

void BM_OneLineCells(benchmark::State& state) { layOutAll(state, oneLineCells()); }
BENCHMARK(BM_OneLineCells)->Unit(benchmark::kMillisecond);

void BM_WrappedCells(benchmark::State& state) { layOutAll(state, wrappedCells()); }
BENCHMARK(BM_WrappedCells)->Unit(benchmark::kMillisecond);

// One cell of 200,000 characters wrapped into a box of the given width.
void BM_LongCell(benchmark::State& state) {
  std::mt19937_64 random(313131);
  render::CellTextRequest request;
  request.text = words(random, 200'000);
  request.wrap = true;
  request.rect = {0, 0, static_cast<float>(state.range(0)), 20};
  layout::FontCache fonts = layout::makeFontCache();
  const std::size_t lines = render::layoutCellText(fonts, request).lines.size();
  if (lines == 0) std::abort();
  for (auto _ : state) benchmark::DoNotOptimize(render::layoutCellText(fonts, request));
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_LongCell)->Arg(64)->Arg(30000)->Arg(1)->Unit(benchmark::kMillisecond);

// 100,000 requests over 5,000 names (catalogue families in any case, spaced, and unknown names), each
// run with a fresh resolver so that every distinct name is resolved once.
void BM_ResolveFamilies(benchmark::State& state) {
  std::mt19937_64 random(31313131);
  const auto& catalog = layout::fontCatalog().entries;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < 5000; ++i) {
    if (i < catalog.size()) {
      names.emplace_back(catalog[i].name);
    } else if (i < 2 * catalog.size()) {
      std::string name(catalog[i - catalog.size()].name);
      for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      names.push_back(" " + name + " ");
    } else {
      names.push_back("Familia " + std::to_string(i));
    }
  }
  std::vector<const std::string*> requests;
  for (std::size_t i = 0; i < 100'000; ++i) requests.push_back(&names[random() % names.size()]);
  const std::vector<std::string>& installed = layout::installedFontFamilies();
  const std::string fallback = layout::pickDefaultFontFamily(installed);
  if (installed.empty()) std::abort();
  for (auto _ : state) {
    layout::FontResolver resolver(installed, fallback);
    for (const std::string* name : requests) benchmark::DoNotOptimize(resolver.resolve(*name));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * requests.size()));
}
BENCHMARK(BM_ResolveFamilies)->Unit(benchmark::kMillisecond);

}  // namespace
