// PNG images of a 2,000-row x 100-column sheet (numbers and words, every seventh cell filled, a bordered
// block, one data-bar rule), the painting and the encoding measured apart: a 400 x 20 range at scale 1
// (1280 x 8000 pixels) and the whole sheet at scale 0.5 (3200 x 20000). Targets: the range under 50 ms,
// the whole sheet under 2 s with the opening (bench/render_png.sh measures the whole process).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "bench_memory.h"
#include "edit/session.h"
#include "io/native/workbook_json.h"
#include "model/a1.h"
#include "render/screen/png_export.h"

namespace {

namespace render = brivane::render;

// Writes the workbook document by hand, 200,000 cells in row order, for session() to parse. The
// generator has a fixed seed, so each run paints the same words and numbers.
std::string sheetJson() {
  const char* const words[] = {"alfa", "beta", "gamma", "delta", "caja", "mesa", "enero", "total"};
  std::mt19937_64 random(35);
  std::string cells;
  for (int r = 1; r <= 2000; ++r) {
    for (int c = 1; c <= 100; ++c) {
      // The fill is tested first, so a seventh cell inside the bordered block is filled and has no
      // border: E1 gives 105 % 7 == 0 and takes style 1, while A1 gives 101 % 7 == 3 and takes
      // style 2.
      const int style = (r * 100 + c) % 7 == 0 ? 1 : (r <= 50 && c <= 10 ? 2 : 0);
      // Both branches leave the cell's object open, so that a style can still be added before the
      // closing brace. Numbers run from 0 to 99,999.99.
      std::string cell = (r + c) % 3 == 0 ? R"({"t":"s","v":")" + std::string(words[random() % 8]) + "\""
                                          : R"({"t":"n","v":)" + std::to_string((random() % 10'000'000) / 100.0);
      if (style != 0) cell += R"(,"s":)" + std::to_string(style);
      if (!cells.empty()) cells += ',';
      cells += "\"" + brivane::core::columnLetters(c) + std::to_string(r) + "\":" + cell + "}";
    }
  }
  // The cells' style indices are positions in this array, so its order must not change; index 0 is
  // the empty style, which cells leave unwritten.
  return R"({"version":1,"name":"png","sheets":[{"id":"s1","name":"Hoja1","cells":{)" + cells +
         R"(},"styles":[{},{"fill":{"type":"solid","color":"#FFF2CC"}},)"
         R"({"border":{"top":{"style":"thin"},"bottom":{"style":"medium","color":"#1F4E79"},)"
         R"("left":{"style":"dashed"},"right":{"style":"thin"}}}],)"
         R"("conditionalFormatting":[{"type":"dataBar","ranges":["B1:B2000"],"bar":{"color":"#638EC6"}}]}]})";
}

// The first call parses the document and later calls share that session. A document that does not
// read ends the process, as there would be nothing to measure.
brivane::edit::Session& session() {
  static const std::unique_ptr<brivane::edit::Session> opened = [] {
    auto book = brivane::io::readWorkbookJson(sheetJson());
    if (!book.ok()) {
      std::fprintf(stderr, "%s\n", book.message().c_str());
      std::abort();
    }
    return std::make_unique<brivane::edit::Session>(std::move(book).value(), "png");
  }();
  return *opened;
}

// The whole sheet sets no range, only the scale: 100 columns of 64 pixels and 2,000 rows of 20
// come to 3200 x 20000 when halved.
render::PngExportOptions options(bool range) {
  render::PngExportOptions result;
  if (range) {
    result.range = brivane::core::Range{1, 1, 400, 20};
  } else {
    result.scale = 0.5;
  }
  return result;
}

juce::Image painted(brivane::layout::FontCache& fonts, bool range) {
  brivane::edit::Session& s = session();
  auto image = render::renderRangeImage(s, s.activeSheet(), options(range), fonts, nullptr);
  if (!image.ok()) {
    std::fprintf(stderr, "%s\n", image.message().c_str());
    std::abort();
  }
  return std::move(image).value();
}

void paint(benchmark::State& state, bool range) {
  brivane::layout::FontCache fonts = brivane::layout::makeFontCache();
  // Opened before the reset, so that parsing the document stays out of both the timed loop and the
  // peak.
  session();
  brivane::bench::resetPeakResident();
  for (auto _ : state) benchmark::DoNotOptimize(painted(fonts, range));
  state.counters["peakMiB"] = static_cast<double>(brivane::bench::procStatusKiB("VmHWM:")) / 1024;
}

void encode(benchmark::State& state, bool range) {
  brivane::layout::FontCache fonts = brivane::layout::makeFontCache();
  // Painted once, outside the loop, so that only the encoding is timed.
  const juce::Image image = painted(fonts, range);
  std::size_t bytes = 0;
  for (auto _ : state) {
    juce::MemoryOutputStream stream(256);
    juce::PNGImageFormat png;
    // A failed write shows as 0 MiB in the counter; it does not stop the run.
    bytes = png.writeImageToStream(image, stream) ? stream.getDataSize() : 0;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["MiB"] = static_cast<double>(bytes) / (1 << 20);
}

void BM_PaintRange400x20(benchmark::State& state) { paint(state, true); }
BENCHMARK(BM_PaintRange400x20)->Unit(benchmark::kMillisecond);

void BM_EncodeRange400x20(benchmark::State& state) { encode(state, true); }
BENCHMARK(BM_EncodeRange400x20)->Unit(benchmark::kMillisecond);

void BM_PaintWholeHalfScale(benchmark::State& state) { paint(state, false); }
BENCHMARK(BM_PaintWholeHalfScale)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_EncodeWholeHalfScale(benchmark::State& state) { encode(state, false); }
BENCHMARK(BM_EncodeWholeHalfScale)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
