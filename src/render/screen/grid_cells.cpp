// The grid painter's cell pass: fills and conditional-format decorations, merged ranges, borders and texts,
// with the displayed text of a value, its style, spilling into empty neighbours and the cache of layouts.
#include <algorithm>
#include <cmath>
#include <deque>

#include "edit/cf_evaluate.h"
#include "edit/cf_visual.h"
#include "model/date_serial.h"
#include "model/sheet.h"
#include "render/cell/cell_decorations.h"
#include "render/cell/cell_spill.h"
#include "render/cell/cell_text_style.h"
#include "render/screen/grid_painter.h"

namespace brivane::render {
namespace {

constexpr std::uint32_t kDefaultTextColour = 0xff201f1e;
// Reaching this number of entries empties the whole cache on the next miss; entries are not
// dropped one at a time.
constexpr std::size_t kLayoutCacheLimit = 8000;
// Keys hold whole texts: a few cells of megabytes must not keep their texts alive for the whole sheet.
// Longer texts than kCachedTextLimit are laid out for each cell (time linear in their length, once per
// cell) and not copied into a key at all.
constexpr std::size_t kLayoutCacheBytes = std::size_t{32} << 20;
constexpr std::size_t kCachedTextLimit = std::size_t{64} << 10;
// Largest pre-rendered text image, in pixels. At four bytes a pixel an image stays within 256 KiB,
// and one of 256 by 256 still fits because the test allows equality.
constexpr std::int64_t kImagePixelLimit = 65536;

// Whole pixels, kept where int arithmetic on them is safe (rectangles here lie near the image).
int wholePixel(double x) {
  // Converting a double outside int's range is undefined, so the value is clamped first. NaN is
  // handled apart because clamp's comparisons would let it through.
  constexpr double kLimit = 1 << 30;
  return std::isnan(x) ? 0 : static_cast<int>(std::clamp(x, -kLimit, kLimit));
}

// Covers every pixel the rectangle touches. The size comes from the rounded right and bottom
// edges, not from rounding the size: x 1.5 with width 2 ends at 3.5, giving left 1, right 4 and
// width 3, where a width of 2 would cut the last pixel.
juce::Rectangle<int> enclosing(juce::Rectangle<float> r) {
  const int left = wholePixel(std::floor(r.getX()));
  const int top = wholePixel(std::floor(r.getY()));
  return {left, top, wholePixel(std::ceil(static_cast<double>(r.getRight())) - left),
          wholePixel(std::ceil(static_cast<double>(r.getBottom())) - top)};
}

// Appends the value's raw bytes, so T must be a plain type without padding. Floats are matched by
// bits: 0.0 and -0.0 give different keys, which costs a second layout but never a wrong one.
template <typename T>
void appendBytes(std::string& key, T value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Estimates what an entry holds from sizes, not capacities. The image is not included, since it
// does not exist yet when the entry is stored; drawCellText adds its bytes once it is made.
std::size_t bytesOf(const std::string& key, const CachedTextLayout& entry) {
  std::size_t bytes = key.size() + sizeof entry;
  for (const TextLine& line : entry.layout.lines) {
    bytes += sizeof line + line.glyphs.size() * sizeof(PlacedGlyph) + line.text.getNumBytesAsUTF8();
  }
  return bytes;
}

}  // namespace

// A text that paintCells puts off until fills and borders are done. The pointers are borrowed from
// the sheet and from that call's results, so a job must not outlive the call.
struct GridPainter::CellTextJob {
  const model::Cell* cell = nullptr;
  const model::CellLook* look = nullptr;
  const edit::CfResult* cf = nullptr;  // in the cell pass's list of results
  std::int32_t row = 0;
  std::int32_t col = 0;
  juce::Rectangle<float> rect;
  bool merged = false;
  std::size_t rowIndex = 0;  // in the pane's rows; only for cells that are not merged
};

// The box's position is left out and only its size is used, which lets equal cells at different
// places share one layout. A null window stands for a box that shows whole; otherwise the visible
// part is in the key too, as the layout depends on it.
std::string layoutCacheKey(const CellTextRequest& request, const juce::Rectangle<float>* window) {
  // Fixed-size fields first, then the text with its length, then the family: no two requests share a key.
  std::string key;
  key.reserve(80 + request.text.size() + request.family.size());
  // One bit for each property, so bold with wrap gives 1 + 16 = 17. The window bit also tells
  // whether four more floats follow, so keys with and without a window cannot be confused.
  const std::int32_t flags = (request.bold ? 1 : 0) | (request.italic ? 2 : 0) | (request.underline ? 4 : 0) |
                             (request.strike ? 8 : 0) | (request.wrap ? 16 : 0) | (request.isNumber ? 32 : 0) |
                             (window != nullptr ? 64 : 0);
  appendBytes(key, request.size);
  for (const std::int32_t value : {flags, request.hAlign, request.vAlign, request.indent, request.rotation}) {
    appendBytes(key, value);
  }
  for (const float value : {request.rect.getWidth(), request.rect.getHeight(), request.zoom, request.overflowLeft,
                            request.overflowRight}) {
    appendBytes(key, value);
  }
  appendBytes(key, request.colour);
  if (window != nullptr) {
    for (const float value : {window->getX(), window->getY(), window->getWidth(), window->getHeight()}) {
      appendBytes(key, value);
    }
  }
  // The length marks where the text ends: without it, text "ab" with family "c" and text "a" with
  // family "bc" would end in the same bytes.
  appendBytes(key, request.text.size());
  key += request.text;
  key += request.family;
  return key;
}

// Paints in layers: ordinary cells' decorations, merged ranges over them, borders, then all texts.
// Texts must wait because one may spill into a neighbour whose fill would otherwise cover it.
void GridPainter::paintCells(juce::Graphics& g, PaneContext& pane, GridPaintStats& stats) {
  const model::Sheet& sheet = *pane.sheet;
  const auto zf = static_cast<float>(pane.zoom);
  const bool conditional = pane.options->conditionalFormats &&
                           sheet.conditionalFormatting.kind() == core::Json::Kind::Array &&
                           !sheet.conditionalFormatting.empty();
  const std::function<core::LocalTime()> clock = this->clock ? this->clock : model::systemClock();
  const auto conditionalAt = [&](std::int32_t r, std::int32_t c) -> std::optional<edit::CfResult> {
    if (!conditional || !edit::hasConditionalFormatAt(sheet, r, c, cfCache_)) return std::nullopt;
    return edit::evaluateConditionalFormats(sheet, workbook, r, c, cfCache_, clock);
  };

  // A result is large and few cells have one: jobs point into this list instead of holding a copy.
  std::deque<edit::CfResult> results;
  // Moves the result out of the caller's optional, so the decoration has to be worked out before
  // this is called. A deque keeps earlier elements in place on push_back; a vector could
  // reallocate and leave the jobs' pointers dangling.
  const auto kept = [&](std::optional<edit::CfResult>& cf) -> const edit::CfResult* {
    if (!cf) return nullptr;
    results.push_back(std::move(*cf));
    return &results.back();
  };
  std::vector<CellTextJob> jobs;
  // Neither count can be exceeded by the jobs, so the smaller is enough: 40 rows by 20 columns
  // over a sheet of 50 cells reserves 50, not 800.
  jobs.reserve(std::min<std::size_t>(sheet.cellCount(), pane.rows.size() * pane.cols.size()));
  for (std::size_t i = 0; i < pane.rows.size(); ++i) {
    const std::int32_t r = pane.rows[i];
    for (const std::int32_t c : pane.cols) {
      ++stats.cellsVisited;
      // Every cell of a merge is skipped here, its top-left one included; the loop over
      // pane.merged paints the range as one box.
      if (pane.mergeCovering(i, c) != nullptr) continue;
      const model::Cell* cell = sheet.findCell(r, c);
      std::optional<edit::CfResult> cf = conditionalAt(r, c);
      // A position without a cell can still be decorated by a conditional format, but it has no
      // text and so gets no job below.
      if (cell == nullptr && !cf) continue;
      const model::CellLook& look = sheet.styles.look(cell != nullptr && cell->styleIndex > 0
                                                          ? static_cast<std::size_t>(cell->styleIndex)
                                                          : 0);
      const juce::Rectangle<float> rect(
          static_cast<float>(pane.columnX(c)), static_cast<float>(pane.rowY(r)),
          static_cast<float>(pane.columnRight(c) - pane.columnX(c)), static_cast<float>(pane.rowBottom(r) - pane.rowY(r)));
      const CfDecoration decoration = cfDecorationFor(look, cf ? &*cf : nullptr);
      if (!decoration.empty()) paintCfDecoration(g, rect, decoration, zf);
      if (cell != nullptr) jobs.push_back(CellTextJob{cell, &look, kept(cf), r, c, rect, false, i});
    }
  }

  std::vector<CellTextJob> mergedJobs;
  for (const core::Range& range : pane.merged) {
    // The top-left cell supplies the text, look and conditional format of the whole range, even
    // when that cell itself lies outside the pane's rows and columns.
    const model::Cell* cell = sheet.findCell(range.r1, range.c1);
    const model::CellLook& look = sheet.lookAt(range.r1, range.c1);
    std::optional<edit::CfResult> cf = conditionalAt(range.r1, range.c1);
    const juce::Rectangle<float> rect = pane.rangeRect(range).toFloat();
    // Written as a negated comparison so that a NaN size is skipped along with zero and negative
    // ones.
    if (!(rect.getWidth() > 0) || !(rect.getHeight() > 0)) continue;
    const CfDecoration decoration = cfDecorationFor(look, cf ? &*cf : nullptr);
    if (!decoration.fill) {
      // Hides the inner grid lines and keeps the range's right and bottom ones.
      g.setColour(juce::Colours::white);
      g.fillRect(rect.getX(), rect.getY(), std::max(0.0f, rect.getWidth() - 1), std::max(0.0f, rect.getHeight() - 1));
    }
    paintCfDecoration(g, rect, decoration, zf);
    ++stats.mergedRanges;
    if (cell != nullptr) mergedJobs.push_back(CellTextJob{cell, &look, kept(cf), range.r1, range.c1, rect, true});
  }

  if (!pane.rows.empty() && !pane.cols.empty()) {
    // Borders are worked out once per style and then looked up by style index, and the border step
    // is skipped when no style has one.
    std::vector<CellBorders> borders(sheet.styles.size());
    bool anyBorder = false;
    for (std::size_t i = 0; i < sheet.styles.size(); ++i) {
      borders[i] = cellBordersOf(sheet.styles.look(i));
      anyBorder = anyBorder || !borders[i].empty();
    }
    if (anyBorder) {
      // Holds one more edge than there are columns: column j lies between xEdges[j] and xEdges[j +
      // 1]. The rows' edges are built the same way.
      std::vector<std::int32_t> xEdges{pane.columnX(pane.cols.front())};
      for (const std::int32_t c : pane.cols) xEdges.push_back(pane.columnRight(c));
      std::vector<std::int32_t> yEdges{pane.rowY(pane.rows.front())};
      for (const std::int32_t r : pane.rows) yEdges.push_back(pane.rowBottom(r));
      // A null cell, or a style index that is not positive or is past the table, falls back to
      // style 0. The borders are returned by value, so they do not depend on the scratch cell that
      // the next lookup reuses.
      const auto bordersOf = [&](const model::Cell* cell) {
        return borders[cell != nullptr && cell->styleIndex > 0 &&
                               static_cast<std::size_t>(cell->styleIndex) < borders.size()
                           ? static_cast<std::size_t>(cell->styleIndex)
                           : 0];
      };
      model::Cell scratch;
      const BordersAt bordersAt = [&](std::size_t i, std::size_t j) {
        const std::int32_t r = pane.rows[i];
        const std::int32_t c = pane.cols[j];
        // A merged cell takes the top-left cell's borders but keeps only the sides on the range's
        // outline. In B2:C3, cell C2 keeps top and right and loses bottom and left, so no line
        // crosses the range.
        if (const core::Range* m = pane.mergeCovering(i, c)) {
          CellBorders outer = bordersOf(sheet.peekCell(m->r1, m->c1, scratch));
          if (r != m->r1) outer.top = {};
          if (r != m->r2) outer.bottom = {};
          if (c != m->c1) outer.left = {};
          if (c != m->c2) outer.right = {};
          return outer;
        }
        const model::Cell* cell = sheet.peekCell(r, c, scratch);
        // An absent ordinary cell has no borders at all, whereas an absent top-left cell of a
        // merge gets those of style 0.
        return cell != nullptr ? bordersOf(cell) : CellBorders{};
      };
      paintBorders(g, xEdges, yEdges, bordersAt, zf);
    }
  }

  // Merged texts come last, so they lie over whatever the ordinary cells' texts have drawn.
  for (const CellTextJob& job : jobs) paintCellText(g, pane, job, stats);
  for (const CellTextJob& job : mergedJobs) paintCellText(g, pane, job, stats);
}

// Chooses the displayed text, resolves its style, measures the empty room it may spill into and
// hands the request to drawCellText. Cells with no content or an empty text leave early and are
// not counted as drawn.
void GridPainter::paintCellText(juce::Graphics& g, PaneContext& pane, const CellTextJob& job, GridPaintStats& stats) {
  if (!holdsContent(job.cell)) return;
  const model::Sheet& sheet = *pane.sheet;
  const GridPaintOptions& options = *pane.options;
  const edit::CfResult* cf = job.cf != nullptr && !job.cf->isEmpty() ? job.cf : nullptr;
  CellText text;
  // The formula's source wins when formulas are shown, then the cellDisplay callback if one is
  // set, and otherwise the cell's shown value.
  if (options.showFormulas && job.cell->formula) {
    text.text = *job.cell->formula;
    text.isText = true;
  } else if (cellDisplay) {
    text = cellDisplay(*job.cell, *job.look, job.row, job.col);
  } else {
    text = cellTextOf(formula::shownValue(job.cell, *job.look));
  }
  if (text.text.empty()) return;
  if (options.collectedTexts != nullptr) options.collectedTexts->push_back(text.text);

  const CellTextStyle textStyle = cellTextStyle(*job.look, text.align, cf);
  // Must be decided, like the copy for collectedTexts, before the text is moved into the request.
  const bool overflows = canOverflow(text, textStyle, job.merged);
  CellTextRequest request =
      cellFontRequest(std::move(text), textStyle, job.rect, static_cast<float>(pane.zoom), kDefaultTextColour);
  if (overflows) {
    const auto isFree = [&](std::int32_t n) {
      // Merges beyond the pane make no difference: the spill is cut at the pane's edge below.
      return !holdsContent(sheet.findCell(job.row, n)) && pane.mergeCovering(job.rowIndex, n) == nullptr;
    };
    const auto width = [&](std::int32_t n) { return pane.geometry->columns.sizeOf(n) * pane.zoom; };
    // Summed in double and kept within the pane, so sizes from the file cannot make the clip infinite.
    const double roomRight = std::max(0.0, static_cast<double>(pane.clip.getRight()) - job.rect.getRight());
    const double roomLeft = std::max(0.0, static_cast<double>(job.rect.getX()) - pane.clip.getX());
    // An hAlign of 0 spills only to the right, 2 only to the left, and other values both ways.
    // With 250 pixels of free neighbours but 100 left before the pane's edge, the spill is 100.
    if (textStyle.hAlign != 2) {
      request.overflowRight =
          static_cast<float>(std::min(roomRight, overflowExtent(job.col, 1, core::kMaxColumns, isFree, width)));
    }
    if (textStyle.hAlign != 0) {
      request.overflowLeft =
          static_cast<float>(std::min(roomLeft, overflowExtent(job.col, -1, core::kMaxColumns, isFree, width)));
    }
  }
  drawCellText(g, std::move(request), pane.clip);
  ++stats.textsDrawn;
}

// Gets a layout from the cache or makes one, then draws it directly or through a pre-rendered
// image. The request is taken by value because its box is moved to the origin.
void GridPainter::drawCellText(juce::Graphics& g, CellTextRequest request, juce::Rectangle<float> visible) {
  const float x = request.rect.getX();
  const float y = request.rect.getY();
  // Laid out with the box at the origin, so the layout serves every cell with the same request. A box
  // that does not show whole (a cell cut by the image's edge, a merge far larger than the image) is laid
  // out only as far as it shows, and keyed by that part.
  const juce::Rectangle<float> window = visible.translated(-x, -y);
  const bool whole = visible.contains(request.rect);
  request.rect.setPosition(0, 0);
  const auto layOut = [&] {
    CachedTextLayout entry;
    entry.layout = layoutVisibleCellText(*fonts_, request, window);
    return entry;
  };
  CachedTextLayout single;
  CachedTextLayout* cached = &single;
  if (request.text.size() > kCachedTextLimit) {
    single = layOut();
    // Marking it as imaged skips the pre-rendering block, whose byte count covers cached entries
    // only.
    single.imaged = true;  // drawn once, never pre-rendered
  } else {
    const std::string key = layoutCacheKey(request, whole ? nullptr : &window);
    auto found = layoutCache_.find(key);
    if (found == layoutCache_.end()) {
      // Tested before the insertion, so the new entry survives the clearing. The byte total may
      // pass its limit until the next miss, and has to be reset together with the map.
      if (layoutCache_.size() >= kLayoutCacheLimit || layoutCacheBytes_ > kLayoutCacheBytes) {
        layoutCache_.clear();
        layoutCacheBytes_ = 0;
      }
      CachedTextLayout entry = layOut();
      // The size has to be taken before the entry is moved into the map, which would leave its
      // lines empty.
      layoutCacheBytes_ += bytesOf(key, entry);
      found = layoutCache_.emplace(key, std::move(entry)).first;
    }
    cached = &found->second;
  }
  CachedTextLayout& entry = *cached;
  const CellTextLayout& layout = entry.layout;
  if (layout.lines.empty() || !(layout.clip.getWidth() > 0) || !(layout.clip.getHeight() > 0)) return;

  const juce::Rectangle<float> shown = layout.clip.getIntersection(window);
  const juce::Rectangle<int> clip = enclosing(shown);
  // Expects the target's origin at the box's corner. The clip is set before the rotation so that
  // it stays level while the text turns; the angle is negated because y runs down, making positive
  // rotations counter-clockwise.
  const auto drawInto = [&](juce::Graphics& target) {
    target.reduceClipRegion(clip);
    if (layout.rotation != 0) {
      target.addTransform(juce::AffineTransform::rotation(juce::degreesToRadians(-layout.rotation), layout.centreX,
                                                          layout.centreY));
    }
    drawTextLines(entry, target);
  };
  // The first use draws the glyphs directly and the second renders an image, so a text seen once
  // never pays for one. The flag is set before the size checks, so a region that is empty or too
  // large is not tried again.
  if (!entry.imaged) {
    ++entry.uses;
    if (entry.uses >= 2) {
      entry.imaged = true;
      // Leaves room for ink and smoothed edges outside the measured bounds: a font height of 20
      // gives 10 pixels, a height of 4 gives the minimum of 3.
      const float pad = std::max(3.0f, std::ceil(layout.font.getHeight() * 0.5f));
      const juce::Rectangle<int> region = enclosing(layout.inkBounds.expanded(pad).getIntersection(shown));
      if (region.getWidth() > 0 && region.getHeight() > 0 &&
          static_cast<std::int64_t>(region.getWidth()) * region.getHeight() <= kImagePixelLimit) {
        entry.image = juce::Image(juce::Image::ARGB, region.getWidth(), region.getHeight(), true,
                                  juce::SoftwareImageType());
        entry.originX = region.getX();
        entry.originY = region.getY();
        // Four bytes per ARGB pixel: an image of 200 by 20 adds 16000 bytes to the total that
        // triggers clearing.
        layoutCacheBytes_ += static_cast<std::size_t>(region.getWidth()) * static_cast<std::size_t>(region.getHeight()) * 4;
        juce::Graphics offscreen(entry.image);
        // Moves the region's corner to the image's pixel (0, 0); a region starting at x = -3 is
        // shifted right by 3. originX and originY undo the shift when the image is drawn.
        offscreen.addTransform(juce::AffineTransform::translation(static_cast<float>(-region.getX()),
                                                                  static_cast<float>(-region.getY())));
        drawInto(offscreen);
      }
    }
  }
  // The image can only be placed at whole pixels. A box at x = 10.5 is drawn from its glyphs
  // instead, as truncating would shift the text.
  if (entry.image.isValid() && x == std::floor(x) && y == std::floor(y)) {
    g.drawImageAt(entry.image, entry.originX + static_cast<int>(x), entry.originY + static_cast<int>(y));
    return;
  }
  // Restores the translation, clip and rotation on return, so they do not carry over to the next
  // text.
  const juce::Graphics::ScopedSaveState saved(g);
  g.addTransform(juce::AffineTransform::translation(x, y));
  drawInto(g);
}

void GridPainter::drawTextLines(const CachedTextLayout& entry, juce::Graphics& g) {
  const CellTextLayout& layout = entry.layout;
  g.setColour(juce::Colour(layout.colour));
  for (const TextLine& line : layout.lines) {
    if (line.text.isEmpty()) continue;
    // The baseline is rounded to a whole pixel in the box's own coordinates, before any rotation:
    // 13.4 becomes 13.
    drawGlyphs(g, layout.font, std::round(line.baseline), line.glyphs);
    if (layout.underline) g.fillRect(underlineRect(layout, line));
    if (layout.strikethrough) g.fillRect(strikeRect(layout, line));
  }
}

}  // namespace brivane::render
