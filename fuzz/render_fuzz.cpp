// The PNG and PDF renderers over a small workbook document (the native JSON form) with a "render" member
// that picks the sheet, the range, the scale and the headings: every outcome is an image of the size it
// reports or a Spanish message, and a PDF of one page at least per printed sheet that starts and ends as
// a PDF does. Documents whose image or print would be large are left out, so that each run stays quick.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "edit/session.h"
#include "fuzz_require.h"
#include "io/native/workbook_json.h"
#include "layout/font_cache.h"
#include "layout/grid_geometry.h"
#include "layout/print_model.h"
#include "model/workbook.h"
#include "render/pdf/pdf_document.h"
#include "render/print/print_renderer.h"
#include "render/screen/png_export.h"

using brivane::fuzz::require;
namespace core = brivane::core;
namespace layout = brivane::layout;
namespace render = brivane::render;

namespace {

constexpr std::size_t kMaxCells = 400;
constexpr double kMaxPixels = 4'000'000;
constexpr std::int32_t kMaxPages = 8;

bool smallWorkbook(const brivane::model::Workbook& workbook) {
  std::size_t cells = 0;
  for (const brivane::model::Sheet* sheet : workbook.sheets()) cells += sheet->cellCount();
  return workbook.sheetCount() <= 4 && cells <= kMaxCells;
}

// The image's size as the export works it out (whole rows and columns end at the used range), before
// anything is painted.
double imagePixels(const brivane::model::Sheet& sheet, const render::PngExportOptions& options) {
  const auto used = sheet.usedRange();
  core::Range r = options.range ? core::normalizeRange(*options.range) : used.value_or(core::Range{});
  if (r.r2 >= core::kMaxRows) r.r2 = used ? std::max(r.r1, used->r2) : r.r1;
  if (r.c2 >= core::kMaxColumns) r.c2 = used ? std::max(r.c1, used->c2) : r.c1;
  layout::GridGeometry geometry;
  geometry.loadSheet(sheet);
  const double s = render::clampImageScale(options.scale);
  const double width = (geometry.columns.endOf(r.c2) - geometry.columns.offsetOf(r.c1)) * s;
  const double height = (geometry.rows.endOf(r.r2) - geometry.rows.offsetOf(r.r1)) * s;
  return width * height;
}

void renderImage(brivane::edit::Session& session, const brivane::model::Sheet& sheet, const core::Json& choice,
                 layout::FontCache& fonts) {
  render::PngExportOptions options;
  options.scale = choice["scale"].asNumber(1);
  options.headings = choice["headers"].asBool(false);
  if (const auto range = core::tryParseRange(choice["range"].asString(""))) options.range = *range;
  if (!(imagePixels(sheet, options) <= kMaxPixels)) return;
  render::PngExportInfo info;
  const auto image = render::renderRangeImage(session, sheet, options, fonts, &info);
  if (!image.ok()) {
    require(!image.message().empty(), "an image refused without a message");
    return;
  }
  require(image.value().getWidth() == info.width && image.value().getHeight() == info.height,
          "the image is not the size reported");
  require(info.width <= render::kMaxImageSide && info.height <= render::kMaxImageSide, "an image past its limits");
}

void renderPdf(brivane::edit::Session& session, const brivane::model::Sheet& sheet, const core::Json& choice,
               layout::FontCache& fonts) {
  const core::Json options = choice["fit"].asBool(false) ? core::Json{{"fitToWidth", true}} : core::Json::object();
  const layout::PrintModel model = layout::buildPrintModel(sheet, &session.engine(), options);
  if (model.pageCount > kMaxPages) return;
  render::PrintRenderOptions renderOptions;
  renderOptions.headings = choice["headers"].asBool(false);
  render::PrintRenderer renderer(fonts, model, sheet, &session.workbook(), &session.engine(), renderOptions);
  if (renderer.chartRasterPixels() > kMaxPixels) return;
  render::PdfDocument document(true);
  renderer.renderPdf(document);
  require(document.pageCount() == static_cast<std::size_t>(std::max(1, model.pageCount)),
          "not one PDF page per printed page");
  const std::vector<std::uint8_t> bytes = document.finish(render::PdfMetadata{});
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  require(text.starts_with("%PDF-1.7") && text.find("%%EOF") != std::string_view::npos, "not a PDF file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parsed = core::Json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed.ok() || parsed.value().kind() != core::Json::Kind::Object) return 0;
  const core::Json choice = parsed.value()["render"];
  auto read = brivane::io::readWorkbookDocument(std::move(parsed.value()));
  if (!read.ok() || !smallWorkbook(read.value())) return 0;

  static layout::FontCache fonts = layout::makeFontCache();
  brivane::edit::Session session(std::move(read.value()), "fuzz.brivane", false);
  const auto sheets = session.workbook().sheets();
  const auto index = static_cast<std::size_t>(std::clamp(choice["sheet"].asInt(0), 0, 3));
  const brivane::model::Sheet& sheet = index < sheets.size() ? *sheets[index] : session.activeSheet();
  renderImage(session, sheet, choice, fonts);
  renderPdf(session, sheet, choice, fonts);
  return 0;
}
