// PNG export: the range, the image size and its limits, painting and writing.
#include "render/screen/png_export.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include <png.h>
#include <sys/mman.h>

#include "edit/cf_cache.h"
#include "edit/cf_visual.h"
#include "edit/session.h"
#include "formula/engine.h"
#include "io/common/atomic_write.h"
#include "layout/default_area.h"
#include "layout/grid_geometry.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "render/cell/cell_text_style.h"
#include "render/cell/spill_reach.h"
#include "render/cell/pixel_image.h"
#include "render/screen/grid_painter.h"

namespace brivane::render {
namespace {

// Without a range, the used range over its merges and the columns its texts run into, as print takes
// it; but what would make the image too large is left out (a text running into a column of a million
// pixels, merges of whole columns), down to the used range itself. Whole rows and columns end at the used
// range; without one they keep just their first row or column.
core::Range rangeToPaint(edit::Session& session, const model::Sheet& sheet, const PngExportOptions& options,
                         layout::FontCache& fonts, const std::function<bool(const core::Range&)>& fits) {
  const std::optional<core::Range> used = sheet.usedRange();
  if (!options.range) {
    const CellTextAt shown = [](const model::Cell& cell, const model::CellLook& look, std::int32_t, std::int32_t) {
      return cellTextOf(formula::shownValue(&cell, look));
    };
    const std::optional<core::Range> area = layout::usedAreaWithMerges(sheet);
    if (!area) return core::Range{};
    // Texts measured in the look the painter gives them, conditional formats included.
    const std::function<core::LocalTime()> clock = session.engine().clock();
    std::unique_ptr<edit::CfCache> cache = edit::CfCache::create();
    const ConditionalFormatsAt conditionalAt = conditionalFormatsOf(sheet, &session.workbook(), clock, cache);
    const core::Range wide =
        layout::areaOverSpills(sheet, *area, spillRuns(sheet, *area, fonts, shown, conditionalAt));
    // What would make the image too large is left out: the runs, then the merges.
    for (const core::Range& range : {wide, *area}) {
      if (fits(range)) return range;
    }
    return core::normalizeRange(*used);
  }
  core::Range r = core::normalizeRange(*options.range);
  if (r.r2 >= core::kMaxRows) r.r2 = used ? std::max(r.r1, used->r2) : r.r1;
  if (r.c2 >= core::kMaxColumns) r.c2 = used ? std::max(r.c1, used->c2) : r.c1;
  return r;
}

std::string decimal(double x) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", x);
  return buffer;
}

// A large image's first touch costs a page fault per 4 KiB, which is most of the time of filling it white
// on a virtual machine; asked before that touch, the kernel maps 2 MiB pages instead where it can.
void preferHugePages(juce::Image& image) {
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
  const auto begin = reinterpret_cast<std::uintptr_t>(pixels.data);
  const std::uintptr_t end =
      begin + static_cast<std::uintptr_t>(pixels.lineStride) * static_cast<std::uintptr_t>(pixels.height);
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = end & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// The number of columns or rows of [first, last] that are not hidden or zero-sized.
double visibleCount(layout::AxisMetrics& axis, std::int32_t first, std::int32_t last) {
  double count = 0;
  for (std::int32_t i = first; i <= last; ++i) count += axis.sizeOf(i) > 0 ? 1 : 0;
  return count;
}

// libpng's settings, chosen by measurement on grid images (3200 x 20000 and 1280 x 8000 pixels of
// numbers, texts, fills and borders): no row filter at zlib level 1 encodes in a quarter of the time of
// the library's defaults (every filter tried per row, level 6) and still gives a smaller file, as white
// runs and repeated glyphs compress better unfiltered. Level 2 saves 6% more bytes for 25% more time.
constexpr int kPngFilters = PNG_FILTER_NONE;
constexpr int kPngLevel = 1;

struct PngTarget {
  io::ReplacementFile* file;
  bool writeFailed = false;
};

// libpng's errors end the encoding by a jump back into runPngWriter; nothing is printed.
[[noreturn]] void stopPng(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignorePngWarning(png_structp, png_const_charp) {}

void writePngBytes(png_structp png, png_bytep data, std::size_t size) {
  auto* target = static_cast<PngTarget*>(png_get_io_ptr(png));
  if (!target->file->write(std::string_view(reinterpret_cast<const char*>(data), size))) {
    target->writeFailed = true;
    png_error(png, "write");
  }
}

void flushPngBytes(png_structp) {}

// Only plain values live in this frame, as libpng's errors jump back into it.
bool runPngWriter(png_structp png, png_infop info, std::uint32_t width, std::uint32_t height, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, kPngFilters);
  png_set_compression_level(png, kPngLevel);
  png_write_info(png, info);
  png_set_bgr(png);  // the image's pixels lie in memory as blue, green, red
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

enum class PngWrite : std::uint8_t { Done, EncodingFailed, WriteFailed };

// The image as an 8-bit RGB PNG, written into the file as it is encoded; rows are read where they lie.
PngWrite writePng(const juce::Image& image, io::ReplacementFile& file) {
  const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
  std::vector<png_bytep> rows(static_cast<std::size_t>(pixels.height));
  for (int y = 0; y < pixels.height; ++y) rows[static_cast<std::size_t>(y)] = pixels.getLinePointer(y);
  if (pixels.pixelFormat != juce::Image::RGB || pixels.pixelStride != 3) return PngWrite::EncodingFailed;

  PngTarget target{&file};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, stopPng, ignorePngWarning);
  if (png == nullptr) return PngWrite::EncodingFailed;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return PngWrite::EncodingFailed;
  }
  png_set_write_fn(png, &target, writePngBytes, flushPngBytes);
  const bool done = runPngWriter(png, info, static_cast<std::uint32_t>(pixels.width),
                                 static_cast<std::uint32_t>(pixels.height), rows.data());
  png_destroy_write_struct(&png, &info);
  if (done) return PngWrite::Done;
  return target.writeFailed ? PngWrite::WriteFailed : PngWrite::EncodingFailed;
}

}  // namespace

std::string imageRangeText(const core::Range& range) {
  return core::columnLetters(range.c1) + std::to_string(range.r1) + ":" + core::columnLetters(range.c2) +
         std::to_string(range.r2);
}

double clampImageScale(double scale) {
  if (!std::isfinite(scale) || scale == 0) return 1;
  return std::clamp(scale, 0.1, 4.0);
}

core::Result<juce::Image> renderRangeImage(edit::Session& session, const model::Sheet& sheet,
                                           const PngExportOptions& options, layout::FontCache& fonts,
                                           PngExportInfo* info) {
  const double s = clampImageScale(options.scale);
  layout::GridGeometry geometry;
  geometry.loadSheet(sheet);
  geometry.setFrozen(0, 0);
  geometry.setZoom(s);
  const double hw = options.headings ? layout::kRowHeaderWidth * s : 0;
  const double hh = options.headings ? layout::kColumnHeaderHeight * s : 0;
  const auto sizeOf = [&](const core::Range& range) {
    const double across = geometry.columns.endOf(range.c2) - geometry.columns.offsetOf(range.c1);
    const double down = geometry.rows.endOf(range.r2) - geometry.rows.offsetOf(range.r1);
    return std::array<double, 4>{across, down, std::round(across * s + hw), std::round(down * s + hh)};
  };
  const auto fits = [&](const core::Range& range) {
    const auto [across, down, w, h] = sizeOf(range);
    return w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels;
  };
  const core::Range r = rangeToPaint(session, sheet, options, fonts, fits);
  const auto [cw, ch, width, height] = sizeOf(r);
  // Sizes from the file may sum to infinity and their differences to NaN: every test fails safe on NaN.
  if (!(cw > 0) || !(ch > 0) || !(width >= 1) || !(height >= 1)) {
    return core::Result<juce::Image>::failure("El rango " + imageRangeText(r) + " no tiene filas o columnas visibles.");
  }
  if (!(width <= kMaxImageSide) || !(height <= kMaxImageSide) || !(width * height <= kMaxImagePixels)) {
    return core::Result<juce::Image>::failure("La imagen de " + decimal(width) + " x " + decimal(height) +
                                              " píxeles es demasiado grande; reduzca el rango o la escala.");
  }
  // Tiny sizes fit a whole sheet in a small image; the painter visits every visible cell.
  if (visibleCount(geometry.columns, r.c1, r.c2) * visibleCount(geometry.rows, r.r1, r.r2) > kMaxImageCells) {
    return core::Result<juce::Image>::failure("El rango " + imageRangeText(r) +
                                              " tiene demasiadas celdas visibles para una imagen; reduzca el rango.");
  }

  const double z = geometry.zoom;
  geometry.setViewportSize(layout::kRowHeaderWidth * z + cw * s, layout::kColumnHeaderHeight * z + ch * s);
  geometry.setScroll(geometry.columns.offsetOf(r.c1), geometry.rows.offsetOf(r.r1));

  const auto w = static_cast<std::int32_t>(width);
  const auto h = static_cast<std::int32_t>(height);
  juce::Image image = requirePixels(juce::Image(juce::Image::RGB, w, h, true, juce::SoftwareImageType()));
  preferHugePages(image);
  {
    juce::Graphics g(image);
    g.fillAll(juce::Colour(0xffffffffu));
    if (!options.headings) {
      // By whole pixels, as the painter rounds the bands' edges: a scale that makes a band end mid-pixel
      // (21 x 0.5) would otherwise blur every line and glyph across two pixels and send every cached text
      // image through the transformed (slow) image path.
      const auto left = static_cast<float>(std::round(layout::kRowHeaderWidth * z));
      const auto top = static_cast<float>(std::round(layout::kColumnHeaderHeight * z));
      g.addTransform(juce::AffineTransform::translation(-left, -top));
    }
    GridPainter painter(fonts);
    painter.workbook = &session.workbook();
    painter.clock = session.engine().clock();
    GridPaintOptions paintOptions;
    paintOptions.headings = options.headings;
    paintOptions.gridlines = options.gridlines;
    paintOptions.conditionalFormats = true;
    paintOptions.whiteTarget = true;  // filled just above: a second white pass costs as much as the grid
    painter.paint(g, sheet, geometry, paintOptions);
  }
  if (info != nullptr) *info = PngExportInfo{r, s, w, h};
  return core::Result<juce::Image>::success(std::move(image));
}

core::Result<PngExportInfo> exportPng(edit::Session& session, std::string_view sheetId, std::string_view path,
                                      const PngExportOptions& options) {
  using Outcome = core::Result<PngExportInfo>;
  const model::Sheet* sheet = nullptr;
  if (!sheetId.empty()) {
    sheet = session.workbook().findSheetById(sheetId);
    if (sheet == nullptr) return Outcome::failure("No existe la hoja «" + std::string(sheetId) + "».");
  } else {
    sheet = &session.activeSheet();
  }
  layout::FontCache fonts = layout::makeFontCache();
  PngExportInfo info;
  auto image = renderRangeImage(session, *sheet, options, fonts, &info);
  if (!image.ok()) return Outcome::failure(std::move(image).message());
  if (!image.value().isValid()) return Outcome::failure("No hay imagen que exportar.");

  if (path.empty()) return Outcome::failure("Falta la ruta del archivo PNG.");

  // Written beside the target and moved over it once complete, like every other file the program
  // saves: a failed write leaves the old file as it was.
  const juce::File target =
      juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(path.data(), static_cast<int>(path.size())));
  const std::string shown = target.getFullPathName().toStdString();
  io::ReplacementFile file{std::filesystem::path(shown)};
  const auto unwritten = [&] {
    return Outcome::failure("No se pudo escribir el archivo «" + shown + "»: " + file.reason());
  };
  if (!file.open()) return unwritten();
  switch (writePng(image.value(), file)) {
    case PngWrite::EncodingFailed: return Outcome::failure("No se pudo codificar la imagen PNG.");
    case PngWrite::WriteFailed: return unwritten();
    case PngWrite::Done: break;
  }
  if (!file.commit()) return unwritten();
  return Outcome::success(info);
}

}  // namespace brivane::render
