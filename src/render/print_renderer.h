// Prints the pages of one sheet's print model into a PDF document, one PDF page per printed page (one
// blank page when the model has nothing to print). The page size comes from the model's paper.
#pragma once

#include <memory>
#include <vector>

#include "edit/cf_cache.h"
#include "layout/print_model.h"

namespace brivane::formula {
class Engine;
}
namespace brivane::layout {
class FontCache;
}
namespace brivane::model {
class Sheet;
class Workbook;
}  // namespace brivane::model

namespace brivane::render {

class PdfDocument;

struct PrintRenderOptions {
  bool headings = false;           // row numbers and column letters
  bool drawings = true;            // the sheet's charts
  bool conditionalFormats = true;  // conditional formats applied to cells
  double date = 0;                 // the date serial "&D" prints
};

// Pixels of 1/96 inch in a millimetre.
inline constexpr double kPixelsPerMm = 3.7795275590551185;

class PrintRenderer {
 public:
  PrintRenderer(layout::FontCache& fonts, const layout::PrintModel& model, const model::Sheet& sheet,
                const model::Workbook* workbook, const formula::Engine* engine, PrintRenderOptions options);

  // Page size in page pixels, kept in single precision as the page records hold it.
  float pageWidth() const;
  float pageHeight() const;

  void renderPdf(PdfDocument& document);

  layout::FontCache& fonts;
  const layout::PrintModel& model;
  const model::Sheet& sheet;
  const model::Workbook* workbook;
  const formula::Engine* engine;
  PrintRenderOptions options;
  std::vector<layout::PrintPage> pages;
  std::unique_ptr<edit::CfCache> cfCache;
};

}  // namespace brivane::render
