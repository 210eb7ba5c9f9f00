#include "render/print_renderer.h"

#include "render/pdf/pdf_document.h"

namespace brivane::render {

PrintRenderer::PrintRenderer(layout::FontCache& fonts, const layout::PrintModel& model, const model::Sheet& sheet,
                             const model::Workbook* workbook, const formula::Engine* engine,
                             PrintRenderOptions options)
    : fonts(fonts),
      model(model),
      sheet(sheet),
      workbook(workbook),
      engine(engine),
      options(options),
      pages(model.pages()),
      cfCache(edit::CfCache::create()) {}

float PrintRenderer::pageWidth() const { return static_cast<float>(model.paperWidthMm * kPixelsPerMm); }

float PrintRenderer::pageHeight() const { return static_cast<float>(model.paperHeightMm * kPixelsPerMm); }

void PrintRenderer::renderPdf(PdfDocument& document) {
  const double width = pageWidth();
  const double height = pageHeight();
  // A sheet with nothing to print still takes one blank page. Nothing is drawn on the pages yet: each
  // holds its coordinate flip only.
  const std::size_t count = pages.empty() ? 1 : pages.size();
  for (std::size_t i = 0; i < count; ++i) document.addPage(width, height);
}

}  // namespace brivane::render
