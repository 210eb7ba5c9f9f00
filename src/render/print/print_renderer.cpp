// The print renderer's page passes (paper, headings, header and footer) and the surface that turns its
// drawing into PDF page content. Cells are painted in print_cells.cpp.
#include "render/print/print_renderer.h"

#include <algorithm>

#include "layout/font_cache.h"
#include "model/a1.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "render/cell/cell_text_layout.h"
#include "render/cell/drawing_float.h"
#include "render/pdf/pdf_document.h"
#include "render/pdf/pdf_page.h"
#include "render/pdf/pdf_resources.h"
#include "render/print/chart_placement.h"
#include "render/print/text_ink.h"

namespace brivane::render {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kHeadingFill = 0xFFF2F2F2;
constexpr std::uint32_t kHeadingLine = 0xFFBFBFBF;
constexpr std::uint32_t kHeaderFooterColour = 0xFF444444;
constexpr double kHeadingHeight = 18;
constexpr double kHeadingWidth = 32;    // at least; wider when the sheet's largest row number needs it
constexpr double kHeadingPadding = 2;   // either side of the widest row number
// 4 / 25.4 × 96 = 15.118, so this is in pixels at 96 to the inch, on the paper itself and not in
// the scaled space of the cells.
constexpr double kHeaderFooterInset = 15.118111;  // 4 mm from the paper's edge
constexpr const char* kSmallFontFamily = "Aptos";
constexpr double kSmallFontPoints = 9;

std::string utf8Of(const juce::String& text) { return text.toStdString(); }

// How a message names a chart: its title, else its id.
std::string chartName(const core::Json& chart) {
  // The title is tried first; one that is not a string, or is empty, falls through to the id, and
  // when neither serves the fixed words below stand in.
  for (const char* key : {"title", "id"}) {
    const core::Json& text = chart[key];
    if (text.kind() == core::Json::Kind::String && !text.stringValue().empty()) return text.stringValue();
  }
  return "sin título";
}

juce::String stringOf(const std::string& utf8) {
  return juce::String::fromUTF8(utf8.data(), static_cast<int>(utf8.size()));
}

// Forwards each call to one PDF page, which it points to without owning, so the page must outlive
// the surface. Only drawTextLayout decides anything itself: what of a text is written at all.
class PdfSurface final : public PrintRenderer::Surface {
 public:
  explicit PdfSurface(PdfPage& page) : page_(&page) {}

  void saveState() override { page_->saveState(); }
  void restoreState() override { page_->restoreState(); }
  void addTransform(const juce::AffineTransform& transform) override { page_->addTransform(transform); }
  void clipToRect(juce::Rectangle<float> r) override { page_->clipRect(r); }
  void fillRect(juce::Rectangle<float> r, juce::Colour colour) override { page_->fillRect(r, colour); }
  void drawLine(float x1, float y1, float x2, float y2, float thickness, juce::Colour colour,
                const std::vector<float>& dashes) override {
    page_->drawLine(x1, y1, x2, y2, thickness, colour, dashes);
  }
  void drawText(const juce::String& text, const juce::Font& font, float x, float baselineY,
                juce::Colour colour) override {
    page_->drawText(utf8Of(text), font, x, baselineY, colour);
  }
  void drawImage(const juce::Image& image, juce::Rectangle<float> destination) override {
    page_->drawImage(image, destination, 1.0f);
  }
  double rasterScale() const override { return kPdfRasterScale; }

  void drawTextLayout(const CellTextLayout& layout) override {
    // Written as a negated comparison so that a clip whose width or height is not a number is
    // turned away along with the empty ones.
    if (layout.lines.empty() || !(layout.clip.getWidth() > 0) || !(layout.clip.getHeight() > 0)) return;
    const juce::Colour colour(layout.colour);
    // This path applies neither the clip nor the turn, so clipsLayout has to answer true for any
    // layout that needs either.
    if (!clipsLayout(layout)) {
      for (const TextLine& line : layout.lines) {
        if (line.text.isEmpty()) continue;
        page_->drawText(utf8Of(line.text), layout.font, line.x, line.baseline, colour);
        for (const juce::Rectangle<float>& bar : lineBars(layout, line)) page_->fillRect(bar, colour);
      }
      return;
    }
    // What the clip hides stays out of the file, so that the text a reader finds is the text shown: only
    // the glyphs and bars whose ink reaches into the clip are written (writtenInk, as the page finder
    // counts them). A turned text is drawn level in a space turned about its centre.
    const layout::InkRect clip = inkRectOf(layout.clip);
    page_->saveState();
    // The clip is set before the turn because it is given in the surface's own axes; set after it,
    // the clip would be turned with the text.
    page_->clipRect(layout.clip);
    if (layout.rotation != 0) page_->addTransform(layoutTurn(layout));
    for (const TextLine& line : layout.lines) {
      if (line.text.isEmpty() || passesOver(layout, line)) continue;
      const std::vector<PdfGlyph> glyphs = lineGlyphs(layout, line);
      // A half-open range: 3 and 7 write glyphs 3 to 6. When the two are equal no glyph of the
      // line is written, yet its bars are still tested, each for itself.
      const auto [first, end] = glyphsShown(layout, glyphs, clip);
      if (first < end) {
        page_->drawGlyphRuns({glyphs.begin() + static_cast<std::ptrdiff_t>(first),
                              glyphs.begin() + static_cast<std::ptrdiff_t>(end)},
                             colour);
      }
      for (const juce::Rectangle<float>& bar : lineBars(layout, line)) {
        // The bar is level in the turned space while the clip is not, so the test takes the bar's
        // turned ink; the fill takes the level bar, since the page's transform turns it.
        if (layout::inkMeets(turnedInk(layout, bar), clip)) page_->fillRect(bar, colour);
      }
    }
    page_->restoreState();
  }

 private:
  PdfPage* page_;
};

}  // namespace

std::unique_ptr<PrintRenderer::Surface> makePdfSurface(PdfPage& page) { return std::make_unique<PdfSurface>(page); }

// The charts exist only when there is a workbook. paintDrawings relies on this: its test for
// charts is also what lets it dereference the workbook.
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
      cfCache(edit::CfCache::create()),
      charts(workbook != nullptr ? std::make_shared<const SheetCharts>(model, sheet, workbook->charts) : nullptr) {}

PrintRenderer::~PrintRenderer() = default;

float PrintRenderer::pageWidth() const { return static_cast<float>(model.paperWidthMm * kPixelsPerMm); }

float PrintRenderer::pageHeight() const { return static_cast<float>(model.paperHeightMm * kPixelsPerMm); }

juce::Font PrintRenderer::smallFont() { return fonts.getFont(kSmallFontFamily, kSmallFontPoints, false, false); }

void PrintRenderer::renderPdf(PdfDocument& document) {
  const double width = pageWidth();
  const double height = pageHeight();
  // A model without pages still gives a document of one blank page, with no header or footer.
  if (pages.empty()) {
    document.addPage(width, height);
    return;
  }
  for (std::size_t i = 0; i < pages.size(); ++i) {
    PdfSurface surface(*document.addPage(width, height));
    renderPage(surface, i);
  }
}

// The index must be below the number of pages, as it is used unchecked here. The paper is filled
// first because everything else is painted over it; headings, cells and drawings then follow in
// the model's scaled space, and the header and footer come after the state is restored, in paper
// pixels.
void PrintRenderer::renderPage(Surface& surface, std::size_t pageIndex) {
  surface.fillRect({0, 0, pageWidth(), pageHeight()}, juce::Colour(kWhite));
  surface.saveState();
  // A scale of zero or less would collapse or mirror the page, so it counts as 1.
  const double scale = model.scale > 0 ? model.scale : 1;
  // Scaling comes first and the shift second, so the margins keep their size at any scale: at
  // scale 0.5 with a left margin of 40 pixels, x = 100 lands at 90, not at 70. The origin becomes
  // the corner where the cells begin, and the headings lie at negative coordinates, up in the
  // margins.
  surface.addTransform(juce::AffineTransform::scale(toDrawingFloat(scale))
                           .translated(toDrawingFloat(model.margins.left * kPixelsPerCm),
                                       toDrawingFloat(model.margins.top * kPixelsPerCm)));
  const layout::PrintPage& page = pages[pageIndex];
  if (options.headings) paintHeadings(surface, page);
  paintCells(surface, page);
  if (options.drawings) paintDrawings(surface, page);
  surface.restoreState();
  paintHeaderFooter(surface, pageIndex);
}

void PrintRenderer::paintDrawings(Surface& surface, const layout::PrintPage& page) {
  if (!charts || charts->empty()) return;
  // Made at the first page that paints drawings and kept for the following ones, so the raster
  // scale is that of the first surface.
  if (!paintedCharts_) paintedCharts_ = std::make_unique<PaintedCharts>(*charts, pages, surface.rasterScale());
  for (const ChartLeftOut& left : paintChartsOnPage(surface, *charts, page, fonts, *workbook, engine, *paintedCharts_)) {
    // A chart may be painted on several pages but is warned of once, recognised by its address;
    // the message keeps the count from the first page that reported it.
    if (std::find(warnedCharts_.begin(), warnedCharts_.end(), left.chart) != warnedCharts_.end()) continue;
    warnedCharts_.push_back(left.chart);
    warnings.push_back("El gráfico «" + chartName(*left.chart) + "» no muestra " + std::to_string(left.values) +
                       " de sus valores; amplíe el gráfico o reduzca su rango.");
  }
}

// Uses the scale PdfSurface reports, so the figure is for PDF output; it is 0 when drawings are
// off or there is no workbook.
std::uint64_t PrintRenderer::chartRasterPixels() const {
  return options.drawings && charts ? charts->rasterPixels(pages, kPdfRasterScale) : 0;
}

void PrintRenderer::paintHeadings(Surface& surface, const layout::PrintPage& page) {
  // Counted from the band's own left edge, so the first heading of every page starts at 0
  // whichever column it names.
  double x = 0;
  // A band may reach past the model's columns and is cut there: with 10 columns, a band of 5 from
  // index 8 ends at 10 and gives two headings.
  const std::size_t columnEnd =
      std::min<std::uint64_t>(model.columns.size(), page.columnBand.first + page.columnBand.count);
  for (std::size_t k = page.columnBand.first; k < columnEnd; ++k) {
    const double width = model.columnWidths[k];
    drawHeadingCell(surface, core::columnLetters(model.columns[k]),
                    {toDrawingFloat(x), toDrawingFloat(-kHeadingHeight), toDrawingFloat(width),
                     toDrawingFloat(kHeadingHeight)});
    x += width;
  }
  const double headingWidth = rowHeadingWidth();
  // The same row order PageCells uses, so that each number stands beside its row.
  const layout::PageRowOrder order(model, page);
  for (std::size_t i = 0; i < order.size(); ++i) {
    const layout::PrintRow& row = order.row(i);
    drawHeadingCell(surface, std::to_string(row.row),
                    {toDrawingFloat(-headingWidth), toDrawingFloat(order.top(i)), toDrawingFloat(headingWidth),
                     toDrawingFloat(row.height)});
  }
}

double PrintRenderer::rowHeadingWidth() {
  if (!rowHeadingWidth_) {
    // Every page of the sheet gets the same band, as wide as its largest row number needs: numbers with
    // more digits are never narrower.
    std::int32_t largest = 0;
    // Only the last row of each list is looked at, which needs both lists in ascending order. With
    // both empty the width is measured for 0.
    if (!model.titleRows.empty()) largest = model.titleRows.back().row;
    if (!model.bodyRows.empty()) largest = std::max(largest, model.bodyRows.back().row);
    // A number 30 pixels wide needs 30 + 2 × 2 = 34 and widens the band; one of 25 needs 29, and
    // the minimum of 32 holds.
    const double needed = textWidth(smallFont(), juce::String(largest)) + 2 * kHeadingPadding;
    // Kept for the renderer's life, so rows changed in the model afterwards do not alter it.
    rowHeadingWidth_ = std::max(kHeadingWidth, needed);
  }
  return *rowHeadingWidth_;
}

void PrintRenderer::drawHeadingCell(Surface& surface, const std::string& text, juce::Rectangle<float> r) {
  surface.fillRect(r, juce::Colour(kHeadingFill));
  const juce::Colour line(kHeadingLine);
  // Only the bottom and right edges are drawn, so neighbouring headings share one line instead of
  // doubling it. The fill goes first, or it would cover them.
  surface.drawLine(r.getX(), r.getBottom(), r.getRight(), r.getBottom(), 0.5f, line, {});
  surface.drawLine(r.getRight(), r.getY(), r.getRight(), r.getBottom(), 0.5f, line, {});
  const juce::Font font = smallFont();
  const juce::String shown = stringOf(text);
  // Half the difference of ascent and descent puts the middle of the letters' height on the middle
  // of the cell: with a top of -18, a height of 18, ascent 9 and descent 3 the baseline is -6, and
  // the text spans -15 to -3.
  surface.drawText(shown, font, r.getX() + r.getWidth() / 2 - textWidth(font, shown) / 2,
                   r.getY() + r.getHeight() / 2 + (font.getAscent() - font.getDescent()) / 2,
                   juce::Colour(0xFF000000));
}

float PrintRenderer::textWidth(const juce::Font& font, const juce::String& text) {
  juce::GlyphArrangement arrangement;
  arrangement.addLineOfText(font, text, 0, 0);
  // A count of -1 takes in all glyphs, and true counts white space too, so spaces at the ends of a
  // text shift its centring.
  return arrangement.getBoundingBox(0, -1, true).getWidth();
}

void PrintRenderer::paintHeaderFooter(Surface& surface, std::size_t pageIndex) {
  const auto text = [&](int code) {
    if (pageIndex >= pages.size()) return std::string();
    // Page numbers start at 1 for the reader: index 0 of 3 pages is page 1 of 3.
    const layout::HeaderFooterContext context{static_cast<std::int32_t>(pageIndex + 1),
                                              static_cast<std::int32_t>(pages.size()), sheet.name, options.date};
    return layout::headerFooterForPage(code, context);
  };
  const juce::Font font = smallFont();
  // The baseline lies an ascent below the inset, so the top of the letters keeps the distance from
  // the paper's edge; the footer does the same with the descent at the bottom.
  drawCentredText(surface, text(model.setup.headerCode), static_cast<float>(kHeaderFooterInset) + font.getAscent());
  drawCentredText(surface, text(model.setup.footerCode),
                  pageHeight() - static_cast<float>(kHeaderFooterInset) - font.getDescent());
}

void PrintRenderer::drawCentredText(Surface& surface, const std::string& text, float baselineY) {
  if (text.empty()) return;
  const juce::Font font = smallFont();
  const juce::String shown = stringOf(text);
  // Centred on the whole paper, not between the margins, so unequal margins do not move it.
  surface.drawText(shown, font, pageWidth() / 2 - textWidth(font, shown) / 2, baselineY,
                   juce::Colour(kHeaderFooterColour));
}

}  // namespace brivane::render
