// Printed cells: fills and grid lines first for every cell of the page, then borders and text, so that
// no neighbour's fill covers a border. Conditional formats give fills, font colours and font flags;
// their data bars, icons and borders are not printed.
#include <algorithm>
#include <optional>

#include "edit/cf_evaluate.h"
#include "formula/engine.h"
#include "model/date_serial.h"
#include "render/cell/cell_decorations.h"
#include "render/cell/cell_text_layout.h"
#include "render/cell/drawing_float.h"
#include "render/print/print_renderer.h"

namespace brivane::render {
namespace {

constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kGridLine = 0xFFBFBFBF;
constexpr float kGridThickness = 2.0f / 3;
constexpr float kGridInset = 1.0f / 3;
constexpr std::int32_t kDoubleBorder = 3;
constexpr std::int32_t kDashedBorder = 1;
constexpr std::int32_t kDottedBorder = 2;
constexpr const char* kDefaultFamily = "Aptos";
constexpr double kDefaultPoints = 11;

struct PaintEntry {
  const layout::PageItem* item;
  juce::Rectangle<float> cell;
  juce::Rectangle<float> clip;
  std::optional<edit::CfResult> cf;
};

std::optional<juce::Colour> colourOf(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  if (const auto argb = parseHexColour(*text)) return juce::Colour(*argb);
  return std::nullopt;
}

CellTextStyle textStyleOf(const layout::PrintStyle& style, const std::optional<edit::CfResult>& cf) {
  CellTextStyle out;
  out.family = style.fontName.value_or(kDefaultFamily);
  out.size = style.fontSize.value_or(kDefaultPoints);
  out.bold = style.bold;
  out.italic = style.italic;
  out.underline = style.underline;
  out.strike = style.strike;
  std::optional<std::string> colour = style.fontColor;
  if (cf) {
    if (cf->format.fontColor) colour = cf->format.fontColor;
    if (cf->format.bold) out.bold = *cf->format.bold;
    if (cf->format.italic) out.italic = *cf->format.italic;
    if (cf->format.underline) out.underline = *cf->format.underline;
  }
  if (const auto parsed = colour ? parseHexColour(*colour) : std::nullopt) {
    out.colour = *parsed;
    out.hasColour = true;
  }
  out.hAlign = style.hAlign == 1 || style.hAlign == 2 ? style.hAlign : 0;
  out.vAlign = style.vAlign == 0 || style.vAlign == 1 ? style.vAlign : 2;
  out.wrap = style.wrap;
  return out;
}

// As juce::Rectangle::getIntersection, except that no overlap gives the zero rectangle at the origin.
juce::Rectangle<float> intersection(juce::Rectangle<float> a, juce::Rectangle<float> b) {
  const float x = std::max(a.getX(), b.getX());
  const float y = std::max(a.getY(), b.getY());
  const float width = std::min(a.getRight(), b.getRight()) - x;
  const float height = std::min(a.getBottom(), b.getBottom()) - y;
  if (width < 0 || height < 0) return {};
  return {x, y, width, height};
}

}  // namespace

void PrintRenderer::paintCells(Surface& surface, const layout::PrintPage& page) {
  const layout::PageContent content = model.pageContent(page);
  const std::vector<layout::PageItem>& items = content.items;
  const bool gridlines = model.setup.gridlines;
  // The run's clock, as the formulas read it, so that date rules agree with TODAY() in the cells.
  const std::function<core::LocalTime()> clock = engine != nullptr ? engine->clock() : model::systemClock();
  std::vector<PaintEntry> entries;
  entries.reserve(items.size());
  for (const layout::PageItem& item : items) {
    if (!(item.clipWidth > 0) || !(item.clipHeight > 0)) continue;
    const layout::PrintCell& cell = *item.cell;
    PaintEntry entry{&item,
                     {toDrawingFloat(item.x), toDrawingFloat(item.y), toDrawingFloat(item.width),
                      toDrawingFloat(item.height)},
                     {toDrawingFloat(item.clipX), toDrawingFloat(item.clipY), toDrawingFloat(item.clipWidth),
                      toDrawingFloat(item.clipHeight)},
                     std::nullopt};
    if (options.conditionalFormats && workbook != nullptr &&
        edit::hasConditionalFormatAt(sheet, cell.row, cell.col, cfCache)) {
      entry.cf = edit::evaluateConditionalFormats(sheet, workbook, cell.row, cell.col, cfCache, clock);
    }
    std::optional<std::string> fillText = cell.printStyle->fillColor;
    if (entry.cf && entry.cf->format.fill) {
      fillText = entry.cf->format.fill;
    } else if (entry.cf && entry.cf->scaleColor) {
      fillText = entry.cf->scaleColor;
    }

    surface.saveState();
    surface.clipToRect(entry.clip);
    if (const auto fill = colourOf(fillText)) surface.fillRect(entry.cell, *fill);
    if (gridlines) {
      const juce::Rectangle<float> r = entry.cell;
      const juce::Colour grey(kGridLine);
      surface.drawLine(r.getX(), r.getY() + kGridInset, r.getRight(), r.getY() + kGridInset, kGridThickness, grey, {});
      surface.drawLine(r.getX(), r.getBottom() - kGridInset, r.getRight(), r.getBottom() - kGridInset, kGridThickness,
                       grey, {});
      surface.drawLine(r.getX() + kGridInset, r.getY(), r.getX() + kGridInset, r.getBottom(), kGridThickness, grey, {});
      surface.drawLine(r.getRight() - kGridInset, r.getY(), r.getRight() - kGridInset, r.getBottom(), kGridThickness,
                       grey, {});
    }
    surface.restoreState();
    entries.push_back(std::move(entry));
  }

  for (const PaintEntry& entry : entries) {
    const layout::PrintCell& cell = *entry.item->cell;
    const layout::PrintStyle& style = *cell.printStyle;
    const juce::Rectangle<float> r = entry.cell;
    surface.saveState();
    surface.clipToRect(entry.clip);
    if (style.borderTop) drawBorderSide(surface, *style.borderTop, r.getX(), r.getY(), r.getRight(), r.getY(), 0, 1);
    if (style.borderBottom) {
      drawBorderSide(surface, *style.borderBottom, r.getX(), r.getBottom(), r.getRight(), r.getBottom(), 0, -1);
    }
    if (style.borderLeft) drawBorderSide(surface, *style.borderLeft, r.getX(), r.getY(), r.getX(), r.getBottom(), 1, 0);
    if (style.borderRight) {
      drawBorderSide(surface, *style.borderRight, r.getRight(), r.getY(), r.getRight(), r.getBottom(), -1, 0);
    }
    surface.restoreState();
    if (cell.text.empty()) continue;

    CellText text;
    text.text = cell.text;
    const CellTextRequest request = cellFontRequest(text, textStyleOf(style, entry.cf), r, 1, kBlack);
    CellTextLayout layout = layoutCellText(fonts, request);
    layout.clip = intersection(layout.clip, entry.clip);
    surface.drawTextLayout(layout);
  }
}

void PrintRenderer::drawBorderSide(Surface& surface, const layout::PrintBorder& side, float x1, float y1, float x2,
                                   float y2, float nx, float ny) {
  const juce::Colour colour(parseHexColour(side.color).value_or(kBlack));
  if (side.pattern == kDoubleBorder) {
    for (const float offset : {0.5f, 2.5f}) {
      surface.drawLine(x1 + offset * nx, y1 + offset * ny, x2 + offset * nx, y2 + offset * ny, 1, colour, {});
    }
    return;
  }
  const auto w = static_cast<float>(std::max<std::int32_t>(1, side.width));
  std::vector<float> dashes;
  if (side.pattern == kDashedBorder) dashes = {3 * w, 3 * w};
  if (side.pattern == kDottedBorder) dashes = {w, w};
  const float offset = w / 2;
  surface.drawLine(x1 + offset * nx, y1 + offset * ny, x2 + offset * nx, y2 + offset * ny, w, colour, dashes);
}

}  // namespace brivane::render
