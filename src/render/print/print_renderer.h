// Prints the pages of one sheet's print model into a PDF document, one PDF page per printed page (one
// blank page when the model has nothing to print): the white paper, the headings, the cells (fills, grid
// lines, borders, text), the sheet's charts and the header and footer. The page size comes from the
// model's paper.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>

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
class PdfPage;
class PaintedCharts;
class SheetCharts;
struct BorderSide;
struct CellTextLayout;

struct PrintRenderOptions {
  bool headings = false;           // row numbers and column letters
  bool drawings = true;            // the sheet's charts
  bool conditionalFormats = true;  // conditional formats applied to cells
  double date = 0;                 // the date serial "&D" prints
};

// Image pixels per page pixel of what the PDF surface rasterises (the charts).
inline constexpr double kPdfRasterScale = 3;

// Pixels of 1/96 inch in a millimetre and in a centimetre.
inline constexpr double kPixelsPerMm = 3.7795275590551185;
inline constexpr double kPixelsPerCm = 37.79527559055118;

class PrintRenderer {
 public:
  // What a page is drawn on, in page pixels (1/96 inch, y down from the paper's top-left corner),
  // further mapped by the transforms added.
  class Surface {
   public:
    virtual ~Surface() = default;
    virtual void saveState() = 0;
    virtual void restoreState() = 0;
    virtual void addTransform(const juce::AffineTransform& transform) = 0;
    virtual void clipToRect(juce::Rectangle<float> r) = 0;
    virtual void fillRect(juce::Rectangle<float> r, juce::Colour colour) = 0;
    // An empty dash pattern draws a solid line.
    virtual void drawLine(float x1, float y1, float x2, float y2, float thickness, juce::Colour colour,
                          const std::vector<float>& dashes) = 0;
    virtual void drawTextLayout(const CellTextLayout& layout) = 0;
    virtual void drawText(const juce::String& text, const juce::Font& font, float x, float baselineY,
                          juce::Colour colour) = 0;
    virtual void drawImage(const juce::Image& image, juce::Rectangle<float> destination) = 0;
    // Image pixels per page pixel for what can only be painted with juce::Graphics.
    virtual double rasterScale() const = 0;
  };

  PrintRenderer(layout::FontCache& fonts, const layout::PrintModel& model, const model::Sheet& sheet,
                const model::Workbook* workbook, const formula::Engine* engine, PrintRenderOptions options);
  ~PrintRenderer();

  // Page size in page pixels, kept in single precision as the page records hold it.
  float pageWidth() const;
  float pageHeight() const;

  void renderPdf(PdfDocument& document);
  void renderPage(Surface& surface, std::size_t pageIndex);

  void paintHeadings(Surface& surface, const layout::PrintPage& page);
  void paintCells(Surface& surface, const layout::PrintPage& page);
  void paintDrawings(Surface& surface, const layout::PrintPage& page);
  // The pixels of the chart images that printing every page to PDF rasterises.
  std::uint64_t chartRasterPixels() const;
  void paintHeaderFooter(Surface& surface, std::size_t pageIndex);
  // One border line of a cell from (x1, y1) to (x2, y2); (nx, ny) is the unit vector into the cell.
  void drawBorderSide(Surface& surface, const BorderSide& side, float x1, float y1, float x2, float y2,
                      float nx, float ny);
  void drawHeadingCell(Surface& surface, const std::string& text, juce::Rectangle<float> r);
  // Centred on the whole paper width.
  void drawCentredText(Surface& surface, const std::string& text, float baselineY);
  static float textWidth(const juce::Font& font, const juce::String& text);

  layout::FontCache& fonts;
  const layout::PrintModel& model;
  const model::Sheet& sheet;
  const model::Workbook* workbook;
  const formula::Engine* engine;
  PrintRenderOptions options;
  std::vector<layout::PrintPage> pages;
  std::unique_ptr<edit::CfCache> cfCache;
  std::shared_ptr<const SheetCharts> charts;  // the sheet's charts; null without a workbook
  // What the user should hear about: one line for each chart that left values out.
  std::vector<std::string> warnings;

 private:
  juce::Font smallFont();  // headings, header and footer
  // Pixels of the band of row numbers left of the cells.
  double rowHeadingWidth();

  std::optional<double> rowHeadingWidth_;

  std::vector<const core::Json*> warnedCharts_;
  std::unique_ptr<PaintedCharts> paintedCharts_;  // made by the first page that draws charts
};

// The surface that draws on a PDF page; the page must outlive it.
std::unique_ptr<PrintRenderer::Surface> makePdfSurface(PdfPage& page);

}  // namespace brivane::render
