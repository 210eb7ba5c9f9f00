// The grid painter: panes, grid lines, cells, selection, indicators, filter buttons, split lines and
// headings. Cells go through the cell pass every output shares, on the pane's grid and a graphics canvas.
#include "render/screen/grid_painter.h"

#include <algorithm>
#include <cmath>

#include "model/a1.h"
#include "model/date_serial.h"
#include "model/sheet.h"
#include "model/sheet_objects.h"
#include "render/cell/cell_pass.h"
#include "render/cell/cell_text_style.h"
#include "render/screen/pane_cells.h"
#include "render/screen/screen_canvas.h"

namespace brivane::render {
namespace {

// Paints a sheet onto a graphics context in layers, where later drawing covers earlier drawing.
// Control runs from the public entry point through the geometry's panes; each pane is resolved
// once into visible rows, columns, merges and a clip, and its layer methods take their positions
// from that record, so lines, fills and frames meet on the same whole pixels. Split lines and
// headings follow outside the pane clips. One statistics object passes by reference through the
// layers and gathers their counts. The conditional-format cache and the last sheet's address
// survive between paints, so a painter carries state from one call to the next.
constexpr std::uint32_t kWhite = 0xffffffff;
constexpr std::uint32_t kGridLine = 0xffe1e1e1;
constexpr std::uint32_t kSplitLine = 0xff605e5c;
constexpr std::uint32_t kAccent = 0xff217346;
// The top byte is alpha: 0x59 is 89 of 255, about 35 percent, so the cells painted earlier stay
// readable under the tint. Painting it twice on one spot darkens that spot.
constexpr std::uint32_t kSelectionTint = 0x599bc2e6;
constexpr std::uint32_t kHeadingBackground = 0xfff8f9fa;
constexpr std::uint32_t kHeadingSeparator = 0xffd9d9d9;
constexpr std::uint32_t kHeadingPartly = 0xffe6f2ec;
constexpr std::uint32_t kHeadingText = 0xff323130;
constexpr std::uint32_t kCornerMark = 0xffa19f9d;

// Grows the rectangle on each side: 100 x 50 at (46, 21) grown by 4 gives 108 x 58 at (42, 17).
// The size stops at zero, so a negative amount cannot turn it inside out.
juce::Rectangle<float> grown(juce::Rectangle<float> r, float by) {
  return {r.getX() - by, r.getY() - by, std::max(0.0f, r.getWidth() + 2 * by), std::max(0.0f, r.getHeight() + 2 * by)};
}

// 2 when a range holding the index spans the whole other axis, else 1 when any holds it, else 0.
int headingState(const GridSelection* selection, std::int32_t index, bool column) {
  if (selection == nullptr) return 0;
  int state = 0;
  for (const core::Range& range : selection->rangesOrActiveCell()) {
    const core::Range r = range.normalized();
    const bool holds = column ? index >= r.c1 && index <= r.c2 : index >= r.r1 && index <= r.r2;
    if (!holds) continue;
    // The tests are inequalities because the range is normalised but not clamped, so one that
    // reaches past the sheet's limits still counts as whole.
    const bool whole = column ? r.r1 <= 1 && r.r2 > core::kMaxRows - 1 : r.c1 <= 1 && r.c2 > core::kMaxColumns - 1;
    // Nothing ranks above 2, so the search can end here. A state of 1 has to keep looking, since a
    // later range may cover the whole column or row.
    if (whole) return 2;
    state = 1;
  }
  return state;
}

juce::Colour headingFill(int state) {
  return juce::Colour(state == 2 ? kAccent : state == 1 ? kHeadingPartly : kHeadingBackground);
}

juce::Colour headingInk(int state) {
  return juce::Colour(state == 2 ? kWhite : state == 1 ? kAccent : kHeadingText);
}

}  // namespace

// The result holds at least one range, so callers may use back() without a test. Without ranges it
// is the active cell as a range of one cell.
std::vector<core::Range> GridSelection::rangesOrActiveCell() const {
  if (!ranges.empty()) return ranges;
  return {core::Range{activeRow, activeCol, activeRow, activeCol}};
}

void drawFrame(juce::Graphics& g, juce::Rectangle<float> rect, float thickness) {
  const float w = rect.getWidth();
  const float h = rect.getHeight();
  // Written as negated comparisons so that a NaN size is turned away together with zero and
  // negative ones.
  if (!(w > 0) || !(h > 0)) return;
  // Limits the thickness to half the shorter side: a frame of 2 on a rectangle 3 high becomes 1.5,
  // so the top and bottom strips meet without overlapping.
  const float t = std::min({thickness, w / 2, h / 2});
  const float x = rect.getX();
  const float y = rect.getY();
  g.fillRect(x, y, w, t);
  g.fillRect(x, y + h - t, w, t);
  // The side strips start below the top strip and end above the bottom one, so no corner is filled
  // twice, which would show with a translucent colour.
  g.fillRect(x, y + t, t, h - 2 * t);
  g.fillRect(x + w - t, y + t, t, h - 2 * t);
}

// Top and bottom strips take the full width, left and right ones only the height of the overlap,
// so the parts never overlap and a translucent fill stays even. A 100 x 60 rectangle at (0, 0)
// with a 30 x 20 hole at (20, 10) gives 100 x 10 above, 100 x 30 below, 20 x 20 to the left and 50
// x 20 to the right.
std::vector<juce::Rectangle<float>> subtractRect(juce::Rectangle<float> rect, juce::Rectangle<float> hole) {
  const juce::Rectangle<float> overlap = rect.getIntersection(hole);
  if (overlap.isEmpty()) return {rect};
  const std::vector<juce::Rectangle<float>> strips = {
      {rect.getX(), rect.getY(), rect.getWidth(), overlap.getY() - rect.getY()},
      {rect.getX(), overlap.getBottom(), rect.getWidth(), rect.getBottom() - overlap.getBottom()},
      {rect.getX(), overlap.getY(), overlap.getX() - rect.getX(), overlap.getHeight()},
      {overlap.getRight(), overlap.getY(), rect.getRight() - overlap.getRight(), overlap.getHeight()},
  };
  std::vector<juce::Rectangle<float>> parts;
  for (const auto& strip : strips) {
    if (strip.getWidth() > 0 && strip.getHeight() > 0) parts.push_back(strip);
  }
  return parts;
}

// Keeps a pointer to the font cache, which therefore has to outlive the painter.
GridPainter::GridPainter(layout::FontCache& fonts)
    : fonts_(&fonts), cfCache_(edit::CfCache::create()), layoutCache_(fonts) {}

GridPaintStats GridPainter::paint(juce::Graphics& g, const model::Sheet& sheet, layout::GridGeometry& geometry,
                                  const GridPaintOptions& options) {
  // Sheets are told apart by address, and the stored pointer is only compared, never followed.
  // Conditional-format results cached for one sheet must not be used for another.
  if (&sheet != lastSheet_) {
    edit::CfCache::reset(cfCache_);
    lastSheet_ = &sheet;
  }
  GridPaintStats stats;
  const std::vector<layout::Pane> panes = geometry.panes(0);
  for (const layout::Pane& pane : panes) paintPane(g, sheet, geometry, pane, options, stats);

  const layout::GridHeaderBands bands = geometry.headerBands();
  if (bands.bodyWidth > 0 && bands.bodyHeight > 0) {
    g.setColour(juce::Colour(kSplitLine));
    const double zoom = geometry.zoom;
    if (geometry.frozenCols > 0) {
      // The line lies on the last pixel column of the frozen part, not on the first scrolling one.
      // With a 46 pixel header and 128 frozen pixels it is at 46 + 128 - 1 = 173. The minimum
      // keeps it inside the body when the frozen columns are wider than the view: a body of 100
      // gives 145.
      const double x = bands.rowHeaderWidth + std::min(bands.bodyWidth, geometry.frozenColsExtent() * zoom) - 1;
      g.fillRect(juce::Rectangle<float>(static_cast<float>(roundedPixel(x)), static_cast<float>(bands.columnHeaderHeight), 1,
                                        static_cast<float>(bands.bodyHeight)));
    }
    if (geometry.frozenRows > 0) {
      const double y = bands.columnHeaderHeight + std::min(bands.bodyHeight, geometry.frozenRowsExtent() * zoom) - 1;
      g.fillRect(juce::Rectangle<float>(static_cast<float>(bands.rowHeaderWidth), static_cast<float>(roundedPixel(y)),
                                        static_cast<float>(bands.bodyWidth), 1));
    }
  }
  // Comes after the panes and split lines because the heading bands fill their own background over
  // whatever reached them. A null selection gives every heading the plain state.
  if (options.headings) {
    paintHeadings(g, geometry, panes, options.selection ? &*options.selection : nullptr, stats);
  }
  return stats;
}

void GridPainter::paintPane(juce::Graphics& g, const model::Sheet& sheet, layout::GridGeometry& geometry,
                            const layout::Pane& pane, const GridPaintOptions& options, GridPaintStats& stats) {
  std::optional<GridPane> view = gridPaneOf(sheet, geometry, pane);
  if (!view) return;
  PaneContext context;
  // Moves the resolved pane into the base part of the context, which adds just the options
  // pointer. The context lives for this call only, so the layer methods must not keep references
  // to it.
  static_cast<GridPane&>(context) = std::move(*view);
  context.options = &options;
  ++stats.panes;

  // Restores the clip on return. Without it the next pane, the split lines and the headings would
  // be cut to this pane.
  const juce::Graphics::ScopedSaveState saved(g);
  // The conversion to integers loses nothing, since gridPaneOf has already widened the clip to
  // whole pixels.
  g.reduceClipRegion(context.clip.toNearestInt());
  if (!options.whiteTarget) {
    g.setColour(juce::Colour(kWhite));
    g.fillRect(context.clip);
  }
  if (options.gridlines.value_or(sheet.gridlines)) {
    g.setColour(juce::Colour(kGridLine));
    for (const std::int32_t c : context.cols) {
      // A column's line takes its own last pixel: a column ending at 110 has its line at 109, and
      // the next column starts clean at 110. Lines come before cells so that cell fills can cover
      // them.
      g.fillRect(juce::Rectangle<float>(static_cast<float>(context.columnRight(c) - 1), context.clip.getY(), 1,
                                        context.clip.getHeight()));
    }
    for (const std::int32_t r : context.rows) {
      g.fillRect(juce::Rectangle<float>(context.clip.getX(), static_cast<float>(context.rowBottom(r) - 1),
                                        context.clip.getWidth(), 1));
    }
  }
  // The order matters: the selection tint goes over the cells but under the comment marks and
  // filter buttons, which keep their colours. The active cell's frame and the fill handle come
  // last so that nothing in the pane hides them.
  paintCells(g, context, stats);
  if (options.selection) paintSelection(g, context);
  if (options.commentIndicators) paintCommentIndicators(g, context, stats);
  if (options.filterButtons) paintFilterButtons(g, context, stats);
  if (options.selection) paintActiveCell(g, context);
}

void GridPainter::paintCells(juce::Graphics& g, const PaneContext& pane, GridPaintStats& stats) {
  const model::Sheet& sheet = *pane.sheet;
  const GridPaintOptions& options = *pane.options;
  const std::function<core::LocalTime()> clock = this->clock ? this->clock : model::systemClock();
  const ConditionalFormatsAt conditionalAt =
      options.conditionalFormats ? conditionalFormatsOf(sheet, workbook, clock, cfCache_) : noConditionalFormats();
  const auto display = [&](const model::Cell& cell, const model::CellLook& look, std::int32_t r, std::int32_t c) {
    // Formula display wins over cellDisplay, but only for cells that have a formula; the others
    // fall through to the normal display. Marking the formula as text keeps it from being treated
    // as its numeric result.
    if (options.showFormulas && cell.formula) {
      CellText text;
      text.text = *cell.formula;
      text.isText = true;
      return text;
    }
    if (cellDisplay) return cellDisplay(cell, look, r, c);
    return cellTextOf(formula::shownValue(&cell, look));
  };
  PaneCells cells(pane, conditionalAt, display);
  GraphicsCellCanvas canvas(g, cells, layoutCache_, pane.clip, options.collectedTexts);
  const CellPassCounts counts = paintCellPass(cells, canvas);
  // Counts the grid positions of the visible rows and columns, so 30 rows by 12 columns add 360,
  // with positions under a merge included.
  stats.cellsVisited += static_cast<std::int32_t>(pane.rows.size() * pane.cols.size());
  stats.mergedRanges += counts.merges;
  stats.textsDrawn += counts.texts;
}

void GridPainter::paintSelection(juce::Graphics& g, const PaneContext& pane) {
  const GridSelection& selection = *pane.options->selection;
  const core::Range activeRange = pane.geometry->mergeAt(selection.activeRow, selection.activeCol);
  const juce::Rectangle<float> active = pane.rangeRect(activeRange).toFloat();
  // Ranges are cut 4 pixels outside the pane, not at its edge. A range that runs on past the pane
  // then has its cut side, and the frame drawn there, outside the clip, instead of showing a false
  // border along the pane's edge. The cut also keeps huge ranges down to a small rectangle.
  const juce::Rectangle<float> window = grown(pane.clip, 4);
  const std::vector<core::Range> ranges = selection.rangesOrActiveCell();
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const juce::Rectangle<float> area = pane.rangeRect(ranges[i]).toFloat().getIntersection(window);
    if (area.isEmpty()) continue;
    g.setColour(juce::Colour(kSelectionTint));
    // Only the last range gets a frame and leaves the active cell untinted; the earlier ones are
    // just tinted.
    if (i + 1 < ranges.size()) {
      g.fillRect(area);
      continue;
    }
    // A last range that is just the active cell, or its merge, gets no tint, and paintActiveCell
    // draws its frame. Clamping also normalises, so a range stored from its bottom right corner to
    // its top left still compares equal.
    if (clampedRange(ranges[i]) == activeRange) continue;
    for (const auto& part : subtractRect(area, active)) g.fillRect(part);
    g.setColour(juce::Colour(kAccent));
    drawFrame(g, area, static_cast<float>(std::max(1.0, std::round(pane.zoom))));
  }
}

void GridPainter::paintActiveCell(juce::Graphics& g, const PaneContext& pane) {
  const GridSelection& selection = *pane.options->selection;
  const float zoom = static_cast<float>(pane.zoom);
  g.setColour(juce::Colour(kAccent));
  // Tests the stored ranges, not the fallback, so a selection with only an active cell shows no
  // handle.
  if (pane.options->fillHandle && !selection.ranges.empty()) {
    const juce::Rectangle<float> last = pane.rangeRect(selection.rangesOrActiveCell().back()).toFloat();
    const float side = 8 * zoom;
    // The handle sits across the corner of the last range, 5 units inside and 3 outside. At zoom 1
    // a corner at (200, 100) gives a square from 195 to 203 across and 95 to 103 down.
    const juce::Rectangle<float> handle(last.getRight() - 5 * zoom, last.getBottom() - 5 * zoom, side, side);
    if (side > 0 && pane.clip.getWidth() > 0 && pane.clip.getHeight() > 0 && handle.intersects(pane.clip)) {
      g.fillRect(handle);
      g.setColour(juce::Colour(kWhite));
      drawFrame(g, handle, std::max(zoom, 1.0f));
      // Sets the accent again because the active cell's frame below relies on the colour chosen at
      // the top.
      g.setColour(juce::Colour(kAccent));
    }
  }
  const juce::Rectangle<float> cell =
      pane.rangeRect(pane.geometry->mergeAt(selection.activeRow, selection.activeCol)).toFloat().getIntersection(
          grown(pane.clip, 4));
  if (cell.getWidth() > 0 && cell.getHeight() > 0) {
    // Twice the zoom, rounded and at least one pixel: zoom 0.5 gives 1, 1 gives 2 and 1.5 gives 3.
    drawFrame(g, cell, static_cast<float>(std::max(1.0, std::round(2 * pane.zoom))));
  }
}

void GridPainter::paintCommentIndicators(juce::Graphics& g, const PaneContext& pane, GridPaintStats& stats) {
  const core::Json& comments = pane.sheet->comments;
  if (comments.kind() != core::Json::Kind::Object || comments.empty()) return;
  for (const auto& [key, value] : comments.members()) {
    if (value.kind() == core::Json::Kind::Null) continue;
    // The keys are cell references in text form; one that does not parse is passed over and the
    // rest are still painted.
    const auto ref = core::tryParseCellRef(key);
    if (!ref) continue;
    const layout::Pane& p = pane.pane;
    if (ref->row < p.firstRow || ref->row > p.lastRow || ref->col < p.firstCol || ref->col > p.lastCol) continue;
    // Hidden rows and columns have size zero, and a mark there would land on a neighbouring cell.
    if (!(pane.geometry->rows.sizeOf(ref->row) > 0) || !(pane.geometry->columns.sizeOf(ref->col) > 0)) continue;
    const auto top = static_cast<float>(pane.rowY(ref->row));
    const auto right = static_cast<float>(pane.columnRight(ref->col));
    float size = 6;
    juce::Colour colour(0xffc00000);
    if (model::isThreadedComment(value)) {
      size = 8;
      colour = juce::Colour(model::commentsFromJson(value).resolved ? 0xffa0a0a0 : 0xff7719aa);
    }
    size *= static_cast<float>(pane.zoom);
    juce::Path triangle;
    // The right angle sits in the cell's top right corner. At zoom 1.5 a plain comment's legs are
    // 6 x 1.5 = 9 pixels, a threaded one's 12.
    triangle.addTriangle(right - size, top, right, top, right, top + size);
    g.setColour(colour);
    g.fillPath(triangle);
    ++stats.commentIndicators;
  }
}

void GridPainter::paintFilterButtons(juce::Graphics& g, const PaneContext& pane, GridPaintStats& stats) {
  if (pane.sheet->autofilter.kind() != core::Json::Kind::Object) return;
  // The reader normalises its argument; the painted sheet stays as it is.
  core::Json autofilter = pane.sheet->autofilter;
  const auto range = model::autoFilterFromJson(autofilter);
  if (!range) return;
  const std::int32_t headerRow = range->r1;
  const layout::Pane& p = pane.pane;
  if (headerRow < p.firstRow || headerRow > p.lastRow || !(pane.geometry->rows.sizeOf(headerRow) > 0)) return;
  const auto filtered = model::autoFilterColumnsFromJson(autofilter);
  const std::int32_t last = std::min(p.lastCol, range->c2);
  // Walks only the columns that the filter range and the pane share: a filter on columns 3 to 8 in
  // a pane showing 1 to 5 gives 3 to 5, and no overlap gives no pass.
  for (std::int32_t column = std::max(range->c1, p.firstCol); column <= last; ++column) {
    if (!(pane.geometry->columns.sizeOf(column) > 0)) continue;
    const juce::Rectangle<float> cell = pane.rangeRect(pane.geometry->mergeAt(headerRow, column)).toFloat();
    if (!(cell.getWidth() > 0) || !(cell.getHeight() > 0)) continue;
    // Filtered columns are keyed by their offset from the range's first column, not by sheet
    // column: column 5 in a range starting at 3 is looked up as 2.
    const bool active = filtered.contains(column - range->c1);
    // The button keeps its 14 pixels at any zoom, one pixel short of the right edge. It is centred
    // vertically, 3 pixels down in a 20 pixel cell; in a cell lower than 14 it starts at the
    // cell's top.
    const juce::Rectangle<float> button(cell.getRight() - 15, cell.getY() + std::max(0.0f, (cell.getHeight() - 14) / 2),
                                        14, 14);
    g.setColour(juce::Colour(active ? kAccent : kWhite));
    g.fillRect(button);
    g.setColour(juce::Colour(active ? kAccent : kCornerMark));
    drawFrame(g, button, 1);
    const float cx = button.getX() + 7;
    const float cy = button.getY() + 7;
    juce::Path arrow;
    arrow.addTriangle(cx - 3, cy - 1.5f, cx + 3, cy - 1.5f, cx, cy + 2);
    g.setColour(juce::Colour(active ? kWhite : kSplitLine));
    g.fillPath(arrow);
    ++stats.filterButtons;
  }
}

void GridPainter::paintHeadings(juce::Graphics& g, layout::GridGeometry& geometry,
                                const std::vector<layout::Pane>& panes, const GridSelection* selection,
                                GridPaintStats& stats) {
  const double zoom = geometry.zoom;
  // Rounded with the same function as the cell edges, so the bands end where an unscrolled grid
  // begins. A 46 unit header at zoom 1.25 is 57.5 and becomes 58.
  const auto hw = static_cast<float>(roundedPixel(layout::kRowHeaderWidth * zoom));
  const auto hh = static_cast<float>(roundedPixel(layout::kColumnHeaderHeight * zoom));
  const auto viewW = static_cast<float>(geometry.viewportWidth);
  const auto viewH = static_cast<float>(geometry.viewportHeight);
  g.setColour(juce::Colour(kHeadingBackground));
  g.fillRect(0.0f, 0.0f, viewW, hh);
  g.fillRect(0.0f, hh, hw, std::max(0.0f, viewH - hh));
  g.setFont(fonts_->getFont("Segoe UI", 11 * 0.75 * zoom, false, false));

  std::vector<double> handled;
  for (const layout::Pane& p : panes) {
    // Panes one above the other start at the same x and show the same columns, so each distinct x
    // is painted once; otherwise headings would be drawn and counted twice.
    if (std::find(handled.begin(), handled.end(), p.x) != handled.end()) continue;
    handled.push_back(p.x);
    // Only these two panes move sideways; frozen columns keep a scroll of zero. The vertical
    // scroll stays zero because column edges do not use it.
    const GridPixels context{&geometry, zoom,
                             p.id == layout::Pane::Body || p.id == layout::Pane::FrozenRows ? geometry.scrollX : 0, 0};
    const juce::Graphics::ScopedSaveState saved(g);
    const auto left = static_cast<int>(std::floor(p.x));
    // Keeps a partly scrolled column's heading from running over the frozen headings or the
    // corner.
    g.reduceClipRegion(left, 0, static_cast<int>(std::ceil(p.x + p.width)) - left, static_cast<int>(hh));
    for (std::int32_t c = p.firstCol; c <= p.lastCol; ++c) {
      if (!(geometry.columns.sizeOf(c) > 0)) continue;
      const std::int32_t x1 = context.columnX(c);
      const std::int32_t w = context.columnRight(c) - x1;
      // A very narrow column can round to no pixels at all even though its size is above zero.
      if (w <= 0) continue;
      const int state = headingState(selection, c, true);
      const juce::Rectangle<float> box(static_cast<float>(x1), 0, static_cast<float>(w), hh - 1);
      g.setColour(headingFill(state));
      g.fillRect(box);
      g.setColour(juce::Colour(kHeadingSeparator));
      g.fillRect(box.getRight() - 1, 0.0f, 1.0f, hh - 1);
      if (state == 1) {
        g.setColour(juce::Colour(kAccent));
        // Two pixels directly above the band's bottom separator: in a band 21 high the accent
        // covers 18 to 20 and the separator 20 to 21.
        g.fillRect(box.getX(), hh - 3, box.getWidth(), 2.0f);
      }
      g.setColour(headingInk(state));
      g.drawText(core::columnLetters(c), box, juce::Justification::centred, false);
      ++stats.columnHeadings;
    }
  }
  // The list now holds y positions, so the x values have to go first or an equal number would skip
  // a pane's rows.
  handled.clear();
  for (const layout::Pane& p : panes) {
    if (std::find(handled.begin(), handled.end(), p.y) != handled.end()) continue;
    handled.push_back(p.y);
    // The mirror case of the columns: the body and the frozen columns move vertically, the frozen
    // rows stay put.
    const GridPixels context{&geometry, zoom, 0,
                             p.id == layout::Pane::Body || p.id == layout::Pane::FrozenColumns ? geometry.scrollY : 0};
    const juce::Graphics::ScopedSaveState saved(g);
    const auto top = static_cast<int>(std::floor(p.y));
    g.reduceClipRegion(0, top, static_cast<int>(hw), static_cast<int>(std::ceil(p.y + p.height)) - top);
    for (std::int32_t r = p.firstRow; r <= p.lastRow; ++r) {
      if (!(geometry.rows.sizeOf(r) > 0)) continue;
      const std::int32_t y1 = context.rowY(r);
      const std::int32_t h = context.rowBottom(r) - y1;
      if (h <= 0) continue;
      const int state = headingState(selection, r, false);
      const juce::Rectangle<float> box(0, static_cast<float>(y1), hw - 1, static_cast<float>(h));
      g.setColour(headingFill(state));
      g.fillRect(box);
      g.setColour(juce::Colour(kHeadingSeparator));
      g.fillRect(0.0f, box.getBottom() - 1, hw - 1, 1.0f);
      if (state == 1) {
        g.setColour(juce::Colour(kAccent));
        g.fillRect(hw - 3, box.getY(), 2.0f, box.getHeight());
      }
      g.setColour(headingInk(state));
      g.drawText(juce::String(r), box, juce::Justification::centred, false);
      ++stats.rowHeadings;
    }
  }

  // The long separators and the corner follow once the pane clips are gone, and the corner's fill
  // covers anything drawn beneath it.
  g.setColour(juce::Colour(kHeadingSeparator));
  g.fillRect(hw, hh - 1, std::max(0.0f, viewW - hw), 1.0f);
  g.fillRect(hw - 1, hh, 1.0f, std::max(0.0f, viewH - hh));
  g.setColour(juce::Colour(kHeadingBackground));
  g.fillRect(0.0f, 0.0f, hw, hh);
  g.setColour(juce::Colour(kHeadingSeparator));
  g.fillRect(hw - 1, 0.0f, 1.0f, hh);
  g.fillRect(0.0f, hh - 1, hw, 1.0f);
  juce::Path corner;
  // The mark has fixed legs of 10 pixels, 3 in from the corner's edges: with bands of 46 and 21
  // its points are (33, 18), (43, 18) and (43, 8).
  corner.addTriangle(hw - 13, hh - 3, hw - 3, hh - 3, hw - 3, hh - 13);
  g.setColour(juce::Colour(kCornerMark));
  g.fillPath(corner);
}

}  // namespace brivane::render
