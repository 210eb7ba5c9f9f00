// Printed cells: fills and grid lines first for every cell of the page, then borders and text, so that
// no neighbour's fill covers a border. Looks, conditional-format overrides, border widths and the side
// two cells share follow the same rules as the screen; data bars, icons and conditional-format borders
// are not printed.
#include <algorithm>
#include <optional>

#include "edit/cf_evaluate.h"
#include "formula/engine.h"
#include "model/date_serial.h"
#include "render/cell/cell_borders.h"
#include "render/cell/cell_decorations.h"
#include "render/cell/cell_spill.h"
#include "render/cell/cell_text_layout.h"
#include "render/cell/cell_text_style.h"
#include "render/cell/drawing_float.h"
#include "render/print/print_renderer.h"

namespace brivane::render {
namespace {

constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kGridLine = 0xFFBFBFBF;
constexpr float kGridThickness = 2.0f / 3;
constexpr float kGridInset = 1.0f / 3;

// One side of one cell as it is printed: the runs of grid cells along it where this cell's side won.
struct PrintedSide {
  BorderSide side;
  std::vector<std::pair<std::size_t, std::size_t>> runs;  // [first, end) grid positions along the side

  void add(std::size_t at) {
    if (!runs.empty() && runs.back().second == at) {
      ++runs.back().second;
    } else {
      runs.emplace_back(at, at + 1);
    }
  }
};

struct PaintEntry {
  const layout::PageItem* item;
  juce::Rectangle<float> cell;
  juce::Rectangle<float> clip;
  std::optional<edit::CfResult> cf;
  PrintedSide top, bottom, left, right;
  // The grid rows and columns [first, end) the cell takes on the page.
  std::size_t rowFirst = 0, rowEnd = 0, columnFirst = 0, columnEnd = 0;
};

// As juce::Rectangle::getIntersection, except that no overlap gives the zero rectangle at the origin.
juce::Rectangle<float> intersection(juce::Rectangle<float> a, juce::Rectangle<float> b) {
  const float x = std::max(a.getX(), b.getX());
  const float y = std::max(a.getY(), b.getY());
  const float width = std::min(a.getRight(), b.getRight()) - x;
  const float height = std::min(a.getBottom(), b.getBottom()) - y;
  if (width < 0 || height < 0) return {};
  return {x, y, width, height};
}

// The page as a grid: its rows (every title row, then the page's body rows) by printed row, its columns
// those of the column band, with the entry that covers each grid cell and the whole-cell positions of
// the lines between them.
class PageGrid {
 public:
  PageGrid(const layout::PrintModel& model, const layout::PrintPage& page) : model_(model), page_(page) {
    const std::uint64_t columnEnd = std::min<std::uint64_t>(page.columnBand.first + page.columnBand.count,
                                                            model.columnWidths.size());
    columns_ = columnEnd > page.columnBand.first ? static_cast<std::size_t>(columnEnd - page.columnBand.first) : 0;
    const std::uint64_t bodyEnd =
        std::min<std::uint64_t>(page.rowBand.first + page.rowBand.count, model.bodyRows.size());
    bodyRows_ = bodyEnd > page.rowBand.first ? static_cast<std::size_t>(bodyEnd - page.rowBand.first) : 0;
    rows_ = model.titleRows.size() + bodyRows_;
    owners_.assign(rows_ * columns_, kNone);
    double x = 0;
    xs_.push_back(0);
    for (std::size_t j = 0; j < columns_; ++j) {
      x += model.columnWidths[page.columnBand.first + j];
      xs_.push_back(static_cast<float>(x));
    }
    double y = 0;
    ys_.push_back(0);
    for (std::size_t i = 0; i < rows_; ++i) {
      y += rowAt(i).height;
      ys_.push_back(static_cast<float>(y));
    }
  }

  std::size_t rows() const { return rows_; }
  std::size_t columns() const { return columns_; }
  float x(std::size_t line) const { return xs_[line]; }
  float y(std::size_t line) const { return ys_[line]; }

  // Records which grid cells the entry (at `index` of the list) covers on this page.
  void place(const layout::PrintCell& cell, bool title, PaintEntry& entry, std::size_t index) {
    const auto span = rowsOf(cell, title);
    const std::uint64_t band = page_.columnBand.first;
    const std::uint64_t first = std::max<std::uint64_t>(cell.position, band);
    const std::uint64_t end =
        std::min<std::uint64_t>(cell.position + static_cast<std::uint64_t>(std::max(1, cell.colSpan)), band + columns_);
    if (!span || first >= end) return;
    entry.rowFirst = span->first;
    entry.rowEnd = span->second;
    entry.columnFirst = static_cast<std::size_t>(first - band);
    entry.columnEnd = static_cast<std::size_t>(end - band);
    for (std::size_t i = entry.rowFirst; i < entry.rowEnd; ++i) {
      for (std::size_t j = entry.columnFirst; j < entry.columnEnd; ++j) owners_[i * columns_ + j] = index;
    }
  }

  std::size_t owner(std::size_t i, std::size_t j) const { return owners_[i * columns_ + j]; }

  // The grid rows [first, end) the cell takes on this page, none when it lies outside it.
  std::optional<std::pair<std::size_t, std::size_t>> rowsOf(const layout::PrintCell& cell, bool title) const {
    const std::vector<layout::PrintRow>& group = title ? model_.titleRows : model_.bodyRows;
    const auto found = std::lower_bound(group.begin(), group.end(), cell.row,
                                        [](const layout::PrintRow& row, std::int32_t r) { return row.row < r; });
    if (found == group.end() || found->row != cell.row) return std::nullopt;
    const auto index = static_cast<std::uint64_t>(found - group.begin());
    const std::uint64_t end = index + static_cast<std::uint64_t>(std::max(1, cell.rowSpan));
    if (title) return std::pair<std::size_t, std::size_t>(index, std::min<std::uint64_t>(end, group.size()));
    const std::uint64_t first = std::max(index, page_.rowBand.first);
    const std::uint64_t last = std::min<std::uint64_t>(end, page_.rowBand.first + bodyRows_);
    if (first >= last) return std::nullopt;
    const std::size_t titles = model_.titleRows.size();
    const std::uint64_t top = page_.rowBand.first;
    return std::pair<std::size_t, std::size_t>(titles + (first - top), titles + (last - top));
  }

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

 private:
  const layout::PrintRow& rowAt(std::size_t i) const {
    return i < model_.titleRows.size() ? model_.titleRows[i]
                                       : model_.bodyRows[page_.rowBand.first + (i - model_.titleRows.size())];
  }

  const layout::PrintModel& model_;
  const layout::PrintPage& page_;
  std::size_t columns_ = 0;
  std::size_t bodyRows_ = 0;
  std::size_t rows_ = 0;
  std::vector<std::size_t> owners_;
  std::vector<float> xs_;
  std::vector<float> ys_;
};

// Decides, with the screen's rule, which of two touching sides prints, and hands each side's winning
// stretches to the cell that owns it. A merged cell's sides count only on the range's outer edges.
void resolveBorders(const PageGrid& grid, std::vector<PaintEntry>& entries) {
  const auto bordersAt = [&](std::size_t i, std::size_t j) {
    const std::size_t owner = grid.owner(i, j);
    if (owner == PageGrid::kNone) return CellBorders{};
    const PaintEntry& entry = entries[owner];
    return CellBorders{i == 0 || grid.owner(i - 1, j) != owner ? entry.top.side : BorderSide{},
                       j + 1 == grid.columns() || grid.owner(i, j + 1) != owner ? entry.right.side : BorderSide{},
                       i + 1 == grid.rows() || grid.owner(i + 1, j) != owner ? entry.bottom.side : BorderSide{},
                       j == 0 || grid.owner(i, j - 1) != owner ? entry.left.side : BorderSide{}};
  };
  forEachBorderSegment(grid.rows(), grid.columns(), bordersAt, [&](const BorderSegment& s) {
    if (s.side.style == 0) return;
    if (s.horizontal) {
      const std::size_t owner = grid.owner(s.fromEarlier ? s.line - 1 : s.line, s.cell);
      if (owner != PageGrid::kNone) (s.fromEarlier ? entries[owner].bottom : entries[owner].top).add(s.cell);
    } else {
      const std::size_t owner = grid.owner(s.cell, s.fromEarlier ? s.line - 1 : s.line);
      if (owner != PageGrid::kNone) (s.fromEarlier ? entries[owner].right : entries[owner].left).add(s.cell);
    }
  });
}

}  // namespace

void PrintRenderer::paintCells(Surface& surface, const layout::PrintPage& page) {
  const layout::PageContent content = model.pageContent(page);
  const std::vector<layout::PageItem>& items = content.items;
  const bool gridlines = model.setup.gridlines;
  // The run's clock, as the formulas read it, so that date rules agree with TODAY() in the cells.
  const std::function<core::LocalTime()> clock = engine != nullptr ? engine->clock() : model::systemClock();
  // Built only when some cell of the page has a border: most pages of a long sheet have none.
  std::optional<PageGrid> grid;
  bool anyBorder = false;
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
                     std::nullopt,
                     {},
                     {},
                     {},
                     {}};
    if (options.conditionalFormats && workbook != nullptr &&
        edit::hasConditionalFormatAt(sheet, cell.row, cell.col, cfCache)) {
      entry.cf = edit::evaluateConditionalFormats(sheet, workbook, cell.row, cell.col, cfCache, clock);
    }
    const model::CellLook& look = cell.look->look;
    const CellBorders borders = cellBordersOf(look);
    entry.top.side = borders.top;
    entry.bottom.side = borders.bottom;
    entry.left.side = borders.left;
    entry.right.side = borders.right;
    anyBorder = anyBorder || !borders.empty();

    surface.saveState();
    surface.clipToRect(entry.clip);
    if (const auto fill = cfDecorationFor(look, entry.cf ? &*entry.cf : nullptr).fill) {
      surface.fillRect(entry.cell, juce::Colour(*fill));
    }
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
  if (anyBorder) {
    grid.emplace(model, page);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      grid->place(*entries[i].item->cell, entries[i].item->title, entries[i], i);
    }
    resolveBorders(*grid, entries);
  }

  // Which positions of the column band each row of the page leaves free for a neighbour's text: a cell
  // of its own (not merged, not covered by a merge) that holds nothing. Made for a row when first asked.
  const std::uint64_t bandEnd = page.columnBand.first + page.columnBand.count;
  std::vector<std::vector<bool>> free(content.rows.size());
  const auto spillFree = [&](std::size_t k, std::uint64_t position) {
    std::vector<bool>& row = free[k];
    if (row.empty()) {
      row.assign(static_cast<std::size_t>(page.columnBand.count), false);
      for (const layout::PrintCell& c : content.rows[k].cells) {
        if (c.colSpan > 1 || c.rowSpan > 1 || c.position < page.columnBand.first || c.position >= bandEnd) continue;
        row[static_cast<std::size_t>(c.position - page.columnBand.first)] =
            !holdsContent(sheet.findCell(c.row, c.col));
      }
    }
    return row[static_cast<std::size_t>(position - page.columnBand.first)];
  };

  for (const PaintEntry& entry : entries) {
    const layout::PrintCell& cell = *entry.item->cell;
    surface.saveState();
    surface.clipToRect(entry.clip);
    // A stretch along a side lies inside the cell against its edge; one that reaches a corner of the cell
    // ends where the cell's own box does.
    const juce::Rectangle<float> r = entry.cell;
    const auto xAt = [&](std::size_t line) {
      return line == entry.columnFirst ? r.getX()
             : line == entry.columnEnd ? r.getRight()
                                       : r.getX() + (grid->x(line) - grid->x(entry.columnFirst));
    };
    const auto yAt = [&](std::size_t line) {
      return line == entry.rowFirst ? r.getY()
             : line == entry.rowEnd ? r.getBottom()
                                    : r.getY() + (grid->y(line) - grid->y(entry.rowFirst));
    };
    for (const auto& [first, end] : entry.top.runs) {
      drawBorderSide(surface, entry.top.side, xAt(first), r.getY(), xAt(end), r.getY(), 0, 1);
    }
    for (const auto& [first, end] : entry.bottom.runs) {
      drawBorderSide(surface, entry.bottom.side, xAt(first), r.getBottom(), xAt(end), r.getBottom(), 0, -1);
    }
    for (const auto& [first, end] : entry.left.runs) {
      drawBorderSide(surface, entry.left.side, r.getX(), yAt(first), r.getX(), yAt(end), 1, 0);
    }
    for (const auto& [first, end] : entry.right.runs) {
      drawBorderSide(surface, entry.right.side, r.getRight(), yAt(first), r.getRight(), yAt(end), -1, 0);
    }
    surface.restoreState();
    if (cell.text.empty()) continue;

    CellText text;
    text.text = cell.text;
    text.isNumber = cell.isNumber;
    text.isText = cell.isText;
    if (cell.look->textColour) {
      text.colour = 0xFF000000u | *cell.look->textColour;
      text.hasColour = true;
    }
    CellTextStyle style = cellTextStyle(cell.look->look, cell.look->valueAlign, entry.cf ? &*entry.cf : nullptr);
    const bool spills = canOverflow(text, style, cell.colSpan > 1 || cell.rowSpan > 1) &&
                        cell.position >= page.columnBand.first && cell.position < bandEnd;
    style.rotation = 0;  // the print surface draws no turned text
    CellTextRequest request = cellFontRequest(text, style, r, 1, kBlack);
    juce::Rectangle<float> clip = entry.clip;
    if (spills) {
      // The screen's rule over the page's row, cut at the page's column band: columns are numbered from
      // 1 at the band's first.
      const std::uint64_t first = page.columnBand.first;
      const auto column = static_cast<std::int32_t>(cell.position - first + 1);
      const auto limit = static_cast<std::int32_t>(bandEnd - first);
      const auto at = [first](std::int32_t n) { return first + static_cast<std::uint64_t>(n - 1); };
      const auto isFree = [&](std::int32_t n) { return spillFree(entry.item->row, at(n)); };
      const auto width = [&](std::int32_t n) { return model.columnWidths[at(n)]; };
      // Kept within the band, so that sizes from the file cannot make the clip infinite.
      const layout::PageItem& item = *entry.item;
      const double roomRight = std::max(0.0, page.width - (item.x + item.width));
      const double roomLeft = std::max(0.0, item.x);
      if (style.hAlign != 2) {
        request.overflowRight = static_cast<float>(std::min(roomRight, overflowExtent(column, 1, limit, isFree, width)));
      }
      if (style.hAlign != 0) {
        request.overflowLeft = static_cast<float>(std::min(roomLeft, overflowExtent(column, -1, limit, isFree, width)));
      }
      clip = {clip.getX() - request.overflowLeft, clip.getY(),
              clip.getWidth() + request.overflowLeft + request.overflowRight, clip.getHeight()};
    }
    CellTextLayout layout = layoutCellText(fonts, request);
    layout.clip = intersection(layout.clip, clip);
    surface.drawTextLayout(layout);
  }
}

void PrintRenderer::drawBorderSide(Surface& surface, const BorderSide& side, float x1, float y1, float x2, float y2,
                                   float nx, float ny) {
  const juce::Colour colour(side.colour);
  if (side.style == kDoubleBorder) {
    for (const float offset : {0.5f, 2.5f}) {
      surface.drawLine(x1 + offset * nx, y1 + offset * ny, x2 + offset * nx, y2 + offset * ny, 1, colour, {});
    }
    return;
  }
  const auto w = static_cast<float>(std::max<std::int32_t>(1, borderWidth(side.style)));
  std::vector<float> dashes;
  for (const std::int32_t length : dashPattern(side.style)) dashes.push_back(static_cast<float>(length) * w);
  const float offset = w / 2;
  surface.drawLine(x1 + offset * nx, y1 + offset * ny, x2 + offset * nx, y2 + offset * ny, w, colour, dashes);
}

}  // namespace brivane::render
