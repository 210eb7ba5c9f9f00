#include "layout/print_content.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_set>

#include "edit/cf_cache.h"
#include "edit/cf_evaluate.h"
#include "layout/print_positions.h"
#include "layout/print_rows.h"
#include "model/date_serial.h"
#include "model/sheet.h"

namespace brivane::layout {
namespace {

// Inclusive ranges of band indices.
struct BandRect {
  std::uint32_t cb0, cb1, rb0, rb1;
};

struct Interval {
  std::uint32_t first, last;  // inclusive
};

// Band index of every printed column and every body row, and the bands' edges in sheet pixels.
struct BandMap {
  std::vector<std::uint32_t> columnBand;  // by column position
  std::vector<std::uint32_t> rowBand;     // by body row position
  std::vector<double> columnEdges;        // left edge of each column band and the right edge of the last
  std::vector<double> rowEdges;

  explicit BandMap(const PrintModel& model) {
    const auto fill = [](const std::vector<PrintBand>& bands, std::size_t count, std::vector<std::uint32_t>& out) {
      out.assign(count, 0);
      for (std::size_t b = 0; b < bands.size(); ++b) {
        const std::size_t end = std::min<std::size_t>(count, bands[b].first + bands[b].count);
        for (std::size_t i = bands[b].first; i < end; ++i) out[i] = static_cast<std::uint32_t>(b);
      }
    };
    fill(model.columnBands, model.columns.size(), columnBand);
    fill(model.rowBands, model.bodyRows.size(), rowBand);

    double x = model.areaLeft;
    std::size_t position = 0;
    for (const PrintBand& band : model.columnBands) {
      columnEdges.push_back(x);
      for (std::size_t k = 0; k < band.count && position < model.columnWidths.size(); ++k) x += model.columnWidths[position++];
    }
    columnEdges.push_back(x);
    for (const PrintBand& band : model.rowBands) {
      rowEdges.push_back(model.areaTop + model.bodyTops[std::min(band.first, model.bodyTops.size() - 1)]);
    }
    rowEdges.push_back(model.areaTop + model.bodyTops.back());
  }
};

// Bands [first, last] whose span meets [at, at + size), as the chart placement decides it; none when the
// size or every meeting band is empty.
std::optional<Interval> bandsMeeting(const std::vector<double>& edges, double at, double size) {
  if (!(size > 0) || edges.size() < 2) return std::nullopt;
  std::optional<Interval> out;
  // Bands are few next to pixels, but a sheet may have a million of them: search the first, walk on.
  const auto start = std::upper_bound(edges.begin(), edges.end() - 1, at);
  std::size_t b = start == edges.begin() ? 0 : static_cast<std::size_t>(start - edges.begin()) - 1;
  for (; b + 1 < edges.size() && edges[b] < at + size; ++b) {
    const double length = edges[b + 1] - edges[b];
    if (!(length > 0) || !(at + size > edges[b])) continue;
    const auto index = static_cast<std::uint32_t>(b);
    if (!out) out = Interval{index, index};
    out->last = index;
  }
  return out;
}

// Sorted, with overlapping and touching intervals joined.
std::vector<Interval> joined(std::vector<Interval> list) {
  std::ranges::sort(list, {}, &Interval::first);
  std::vector<Interval> out;
  for (const Interval& i : list) {
    if (!out.empty() && static_cast<std::uint64_t>(i.first) <= static_cast<std::uint64_t>(out.back().last) + 1) {
      out.back().last = std::max(out.back().last, i.last);
    } else {
      out.push_back(i);
    }
  }
  return out;
}

// `from` less `taken` (both joined).
std::vector<Interval> without(const std::vector<Interval>& from, const std::vector<Interval>& taken) {
  std::vector<Interval> out;
  std::size_t t = 0;
  for (Interval i : from) {
    std::uint64_t next = i.first;
    while (t < taken.size() && taken[t].last < next) ++t;
    for (std::size_t k = t; k < taken.size() && taken[k].first <= i.last; ++k) {
      if (taken[k].first > next) out.push_back({static_cast<std::uint32_t>(next), taken[k].first - 1});
      next = std::uint64_t{taken[k].last} + 1;
    }
    if (next <= i.last) out.push_back({static_cast<std::uint32_t>(next), i.last});
  }
  return out;
}

// How far a merged text's letters may move between its layout in its whole box and a page's layout of
// it in that page's part (the same layout placed elsewhere: rounding alone), pixels.
constexpr double kNear = 1;

class PageFinder {
 public:
  PageFinder(const PrintModel& model, const model::Sheet& sheet, const PrintContentSources& sources)
      : model_(model), sheet_(sheet), sources_(sources), bands_(model) {
    clock_ = sources.clock ? sources.clock : model::systemClock();
  }

  PrintedPages run() {
    collectConditionalFormats();
    collectCells();
    // The pages found so far, sorted: a merged text is not laid out on a page already printed.
    std::ranges::sort(points_);
    points_.erase(std::unique(points_.begin(), points_.end()), points_.end());
    sorted_ = points_.size();
    collectMerges();
    collectInPlaceTexts();
    collectTitleRows();
    collectSpills();
    collectCharts();
    std::ranges::sort(points_);
    points_.erase(std::unique(points_.begin(), points_.end()), points_.end());
    walk();
    return std::move(result_);
  }

 private:
  static std::uint64_t keyOf(std::uint32_t columnBand, std::uint32_t rowBand) {
    return (std::uint64_t{columnBand} << 32) | rowBand;
  }

  // The position of a sheet row among rows [first, end) of a row list.
  static std::optional<std::size_t> positionIn(const std::vector<PrintRow>& rows, std::size_t first, std::size_t end,
                                               std::int32_t row) {
    const auto from = rows.begin() + static_cast<std::ptrdiff_t>(first);
    const auto to = rows.begin() + static_cast<std::ptrdiff_t>(end);
    const auto it = std::lower_bound(from, to, row, [](const PrintRow& r, std::int32_t n) { return r.row < n; });
    if (it == to || it->row != row) return std::nullopt;
    return static_cast<std::size_t>(it - rows.begin());
  }
  std::optional<std::size_t> bodyPosition(std::int32_t row) const {
    return positionIn(model_.bodyRows, 0, model_.bodyRows.size(), row);
  }
  // The printed columns' positions [first, end) among sheet columns [c1, c2].
  std::pair<std::size_t, std::size_t> columnPositions(std::int32_t c1, std::int32_t c2) const {
    const auto& cols = model_.columns;
    return {static_cast<std::size_t>(std::ranges::lower_bound(cols, c1) - cols.begin()),
            static_cast<std::size_t>(std::ranges::upper_bound(cols, c2) - cols.begin())};
  }
  std::optional<std::size_t> columnPosition(std::int32_t col) const {
    const auto& columns = model_.columns;
    const auto it = std::ranges::lower_bound(columns, col);
    if (it == columns.end() || *it != col) return std::nullopt;
    return static_cast<std::size_t>(it - columns.begin());
  }

  bool styleShows(std::int32_t index) {
    const auto position = static_cast<std::size_t>(std::max(0, index));
    if (position >= styleShows_.size()) styleShows_.resize(position + 1, -1);
    std::int8_t& known = styleShows_[position];
    if (known < 0) known = lookShows(sheet_.styles.look(position)) ? 1 : 0;
    return known == 1;
  }

  static bool holdsValue(const model::Cell& cell) {
    if (const auto* text = std::get_if<std::string>(&cell.value)) return !text->empty();
    return !std::holds_alternative<std::monostate>(cell.value);
  }

  bool cellShows(const model::Cell& cell) { return holdsValue(cell) || styleShows(cell.styleIndex); }

  void addPoint(std::uint32_t columnBand, std::uint32_t rowBand) {
    const std::uint64_t key = keyOf(columnBand, rowBand);
    if (points_.empty() || points_.back() != key) points_.push_back(key);
  }

  // Whether a page is printed by the cells found first, or was found to be since (found).
  bool known(std::uint32_t columnBand, std::uint32_t rowBand) const {
    const std::uint64_t key = keyOf(columnBand, rowBand);
    const auto sorted = points_.begin() + static_cast<std::ptrdiff_t>(sorted_);
    return std::binary_search(points_.begin(), sorted, key) || found_.contains(key);
  }
  // A page printed for what a look-up costly enough to be spared on a known page found on it.
  void found(std::uint32_t columnBand, std::uint32_t rowBand) {
    const std::uint64_t key = keyOf(columnBand, rowBand);
    if (found_.insert(key).second) points_.push_back(key);
  }

  // The stored cells of rows [first, end) of a row list (made by `group`), each on the page of its column
  // band and of the row band `bandOf` gives its position: a cell with a value, a fill or a border. A cell
  // of a merge printed spanning shows nothing of its own but the sides it holds along the merge's edges,
  // which the merge draws there; the merge counts on its own.
  template <class BandOf>
  void collectCellsOf(const std::vector<PrintRow>& rows, std::size_t first, std::size_t end, const PrintRowGroup& group,
                      BandOf bandOf) {
    if (first >= end) return;
    const core::Range range{rows[first].row, model_.area.c1, rows[end - 1].row, model_.area.c2};
    sheet_.peekEachCellIn(range, [&](std::int32_t row, std::int32_t col, const model::Cell& cell) {
      const auto r = positionIn(rows, first, end, row);
      const auto c = r ? columnPosition(col) : std::nullopt;
      if (!c || !cellShows(cell)) return;
      if (const auto owner = group.ownerAt(*r, *c); owner && group.spans()[*owner].anchored) {
        if (!group.ownsAnchor(*owner) || !holdsEdgeSide(group.spans()[*owner], *r, *c, cell)) return;
      }
      addPoint(bands_.columnBand[*c], bandOf(*r));
    });
  }

  void collectCells() {
    collectCellsOf(model_.bodyRows, 0, model_.bodyRows.size(), *model_.bodyGroup,
                   [&](std::size_t r) { return bands_.rowBand[r]; });
  }

  // Whether the cell at row position r and printed column c holds a side along an edge of the merge it lies in.
  bool holdsEdgeSide(const MergeSpan& s, std::size_t r, std::size_t c, const model::Cell& cell) const {
    const model::CellLook& look = sheet_.styles.look(static_cast<std::size_t>(std::max(0, cell.styleIndex)));
    return (s.topShown && r == s.row0 && lineDrawn(look.top)) ||
           (s.bottomShown && r + 1 == s.row1 && lineDrawn(look.bottom)) ||
           (s.leftShown && c == s.col0 && lineDrawn(look.left)) ||
           (s.rightShown && c + 1 == s.col1 && lineDrawn(look.right));
  }

  // What a merged cell printed spanning draws besides its text: its fill (its own, or one a conditional
  // format gives it) over all its box, else the sides it has; its cell, to lay its text out, when its
  // anchor holds something that shows.
  struct MergeDrawing {
    std::optional<PrintCell> cell;
    bool fill = false;
    bool top = false;
    bool bottom = false;
    bool left = false;
    bool right = false;
  };
  MergeDrawing drawingOf(const PrintRowGroup& group, std::size_t span) {
    const MergeSpan& s = group.spans()[span];
    MergeDrawing out;
    model::Cell scratch;
    const model::Cell* anchor = sheet_.peekCell(s.row, s.col, scratch);
    if (anchor == nullptr || !cellShows(*anchor)) {
      out.fill = conditionalFillAt(s.row, s.col);
      return out;
    }
    out.cell = group.anchorCell(*model_.cellContext, span);
    const model::CellLook& look = out.cell->look->look;
    out.fill = look.fill || conditionalFillAt(s.row, s.col);
    out.top = s.topShown && lineDrawn(look.top);
    out.bottom = s.bottomShown && lineDrawn(look.bottom);
    out.left = s.leftShown && lineDrawn(look.left);
    out.right = s.rightShown && lineDrawn(look.right);
    return out;
  }

  // A merged cell printed spanning is on the pages where it draws something: its fill on every page its
  // box crosses, a side on those along that edge, and its text on those the text lies on. The rest of its
  // box is empty paper.
  void collectMerges() {
    const PrintRowGroup& group = *model_.bodyGroup;
    for (const std::uint32_t i : group.drawn()) {
      const MergeSpan& s = group.spans()[i];
      const BandRect rect{bands_.columnBand[s.col0], bands_.columnBand[s.col1 - 1], bands_.rowBand[s.row0],
                          bands_.rowBand[s.row1 - 1]};
      // Within one page already printed, nothing it draws adds a page.
      if (rect.cb0 == rect.cb1 && rect.rb0 == rect.rb1 && known(rect.cb0, rect.rb0)) continue;
      const MergeDrawing drawing = drawingOf(group, i);
      if (drawing.fill) {
        certain_.push_back(rect);
        continue;
      }
      if (drawing.top) certain_.push_back({rect.cb0, rect.cb1, rect.rb0, rect.rb0});
      if (drawing.bottom) certain_.push_back({rect.cb0, rect.cb1, rect.rb1, rect.rb1});
      if (drawing.left) certain_.push_back({rect.cb0, rect.cb0, rect.rb0, rect.rb1});
      if (drawing.right) certain_.push_back({rect.cb1, rect.cb1, rect.rb0, rect.rb1});
      if (drawing.cell && !drawing.cell->text.empty()) collectMergedText(s, *drawing.cell, rect);
    }
  }

  // A merged cell's box: across in sheet pixels, down in those of a row list's tops (from `base`).
  InkRect boxOf(const MergeSpan& s, const std::vector<double>& tops, double base) const {
    const double left = model_.areaLeft + model_.columnLefts[s.col0] - s.leadWidth;
    const double top = base + tops[s.row0] - s.leadHeight;
    return {left, top, model_.areaLeft + model_.columnLefts[s.col1] + s.trailWidth,
            base + tops[s.row1] + s.trailHeight};
  }

  // The part of a box within [left, right) x [top, bottom), from the box's corner, widened on every side
  // by the room a layout placed elsewhere may move its letters by.
  static InkRect nearPartOf(const InkRect& box, double left, double top, double right, double bottom) {
    return {std::max(left, box.left) - box.left - kNear, std::max(top, box.top) - box.top - kNear,
            std::min(right, box.right) - box.left + kNear, std::min(bottom, box.bottom) - box.top + kNear};
  }

  // Bands [first, last] whose span meets [at, at + size) widened likewise.
  static std::optional<Interval> bandsNear(const std::vector<double>& edges, double at, double size) {
    return bandsMeeting(edges, at - kNear, size + 2 * kNear);
  }

  // Where a merged cell's text lies in its whole box, laid out there as a page lays it out: from the box's
  // corner. It tells the pages its letters may lie on; each of those then lays it out as it prints it.
  std::vector<InkQuad> wholeInk(const PrintCell& cell, const InkRect& box) const {
    PageItem whole;
    whole.cell = &cell;
    whole.width = box.right - box.left;
    whole.height = box.bottom - box.top;
    whole.clipWidth = whole.width;
    whole.clipHeight = whole.height;
    return sources_.mergedInk(cell, whole);
  }

  // Whether a page writes a letter of a merged cell's text: the page places the cell at position r of its
  // run of rows from `source`, lays its text out there and cuts it as it prints it. Only the letters in
  // the page's rows [countedTop, countedBottom) count (pixels from the top of the printable area).
  bool textOnPage(const PrintCell& cell, std::uint64_t r, RowSource source, PageSlot slot,
                  double countedTop = -std::numeric_limits<double>::infinity(),
                  double countedBottom = std::numeric_limits<double>::infinity()) const {
    const PrintPage page = model_.pageAt(slot);
    const PageRowOrder order(model_, page);
    for (const PageRowRun& run : order.runs()) {
      if (run.source != source) continue;
      const RunPlacement placement(order, run, model_.columnLefts, page.columnBand);
      if (!placement.meets(cell, r)) continue;
      const PageItem item = placement.place(cell, r);
      const InkRect counted{item.clipX, std::max(item.clipY, countedTop), item.clipX + item.clipWidth,
                            std::min(item.clipY + item.clipHeight, countedBottom)};
      if (!(counted.right > counted.left) || !(counted.bottom > counted.top)) continue;
      for (const InkQuad& quad : sources_.mergedInk(cell, item)) {
        if (inkMeets(quad, counted)) return true;
      }
    }
    return false;
  }

  // Takes each of the pages (column band << 32 | row band, sorted, once) not known yet where a page writes
  // a letter of the text (textOnPage).
  template <class OnPage>
  void takeTextPages(std::vector<std::uint64_t>& pages, OnPage onPage) {
    std::ranges::sort(pages);
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    for (const std::uint64_t key : pages) {
      const auto cb = static_cast<std::uint32_t>(key >> 32);
      const auto rb = static_cast<std::uint32_t>(key & 0xFFFFFFFFu);
      if (!known(cb, rb) && onPage(PageSlot{cb, rb})) found(cb, rb);
    }
  }

  // The pages a merged cell's text lies on, within those its box crosses: those where the page writes one
  // of its letters. A band that prints the title rows in their place lays the text out in other rows
  // (collectInPlaceTexts).
  void collectMergedText(const MergeSpan& s, const PrintCell& cell, const BandRect& rect) {
    if (!sources_.mergedInk) {
      certain_.push_back(rect);
      return;
    }
    std::vector<std::uint64_t> pages;
    if (rect.cb0 == rect.cb1 && rect.rb0 == rect.rb1) {
      pages.push_back(keyOf(rect.cb0, rect.rb0));
    } else {
      // The pages near its letters as its whole box places them.
      const InkRect box = boxOf(s, model_.bodyTops, model_.areaTop);
      for (const InkQuad& quad : wholeInk(cell, box)) {
        const InkRect bounds = boundsOf(quad);
        const auto across = bandsNear(bands_.columnEdges, box.left + bounds.left, bounds.right - bounds.left);
        const auto down = bandsNear(bands_.rowEdges, box.top + bounds.top, bounds.bottom - bounds.top);
        if (!across || !down) continue;
        for (std::uint32_t cb = std::max(rect.cb0, across->first); cb <= std::min(rect.cb1, across->last); ++cb) {
          for (std::uint32_t rb = std::max(rect.rb0, down->first); rb <= std::min(rect.rb1, down->last); ++rb) {
            const InkRect part = nearPartOf(box, bands_.columnEdges[cb], bands_.rowEdges[rb], bands_.columnEdges[cb + 1],
                                            bands_.rowEdges[rb + 1]);
            if (inkMeets(quad, part)) pages.push_back(keyOf(cb, rb));
          }
        }
      }
    }
    std::erase_if(pages, [&](std::uint64_t key) {
      return model_.titlesInPlace(model_.rowBands[static_cast<std::uint32_t>(key & 0xFFFFFFFFu)]);
    });
    takeTextPages(pages, [&](PageSlot slot) { return textOnPage(cell, s.row0, RowSource::Body, slot); });
  }

  // The merged texts of the bands whose pages print the title rows in their place: their merged cells lie
  // in the rows they print, the title rows among them, so that one across them is taller there than on the
  // other pages and its text lies elsewhere in it. What lies over the title rows counts on the band that
  // reaches their place (titlePlaceBand), not on one that only repeats them at its top.
  void collectInPlaceTexts() {
    if (!model_.inPlaceGroup || !sources_.mergedInk) return;
    const PrintRowGroup& group = *model_.inPlaceGroup;
    const std::vector<double>& tops = model_.inPlaceTops;
    const std::uint64_t place = *model_.titlePlace;
    const std::optional<std::uint32_t> placeBand = model_.titlePlaceBand();
    const auto topOf = [&](std::uint64_t position) { return tops[std::min<std::uint64_t>(position, tops.size() - 1)]; };
    for (std::uint32_t rb = 0; rb < model_.rowBands.size(); ++rb) {
      const PrintBand& band = model_.rowBands[rb];
      if (!model_.titlesInPlace(band)) continue;
      // The band's rows in the list with the title rows put in: [first, end), the title rows at `place`.
      const std::uint64_t first = band.first;
      const std::uint64_t end =
          std::min<std::uint64_t>(band.first + band.count, model_.bodyRows.size()) + model_.inPlaceTitles;
      // Of the page's rows (from the top of the printable area), those that count: all, or but the title
      // rows it repeats.
      const bool repeats = rb != placeBand;
      const double countedTop = repeats ? topOf(place + model_.inPlaceTitles) - topOf(first)
                                        : -std::numeric_limits<double>::infinity();
      std::vector<std::pair<double, double>> rows{{topOf(first), topOf(end)}};
      if (repeats) rows = {{topOf(first), topOf(place)}, {topOf(place + model_.inPlaceTitles), topOf(end)}};
      for (const std::uint32_t i : group.drawn()) {
        const MergeSpan& s = group.spans()[i];
        if (s.row0 >= end || s.row1 <= first) continue;
        model::Cell scratch;
        const model::Cell* anchor = sheet_.peekCell(s.row, s.col, scratch);
        if (anchor == nullptr || !holdsValue(*anchor)) continue;
        const PrintCell cell = group.anchorCell(*model_.cellContext, i);
        if (cell.text.empty()) continue;
        const InkRect box = boxOf(s, tops, 0);
        std::vector<std::uint64_t> pages;
        for (const InkQuad& quad : wholeInk(cell, box)) {
          const InkRect bounds = boundsOf(quad);
          const auto across = bandsNear(bands_.columnEdges, box.left + bounds.left, bounds.right - bounds.left);
          if (!across) continue;
          for (std::uint32_t cb = std::max(bands_.columnBand[s.col0], across->first);
               cb <= std::min(bands_.columnBand[s.col1 - 1], across->last); ++cb) {
            const bool near = std::ranges::any_of(rows, [&](const std::pair<double, double>& part) {
              return inkMeets(quad, nearPartOf(box, bands_.columnEdges[cb], part.first, bands_.columnEdges[cb + 1], part.second));
            });
            if (near) pages.push_back(keyOf(cb, rb));
          }
        }
        takeTextPages(pages, [&](PageSlot slot) { return textOnPage(cell, s.row0, RowSource::InPlace, slot, countedTop); });
      }
    }
  }

  // What the title rows within the printed area hold, on the pages of the band that prints them where they
  // lie (titlePlaceBand): their cells, merged cells, texts over their free neighbours and the cells their
  // conditional formats fill, as those pages print them. The pages that only repeat them at their top do
  // not count them. (The merged texts of a page that prints them in their place are collectInPlaceTexts'.)
  void collectTitleRows() {
    const std::optional<std::uint32_t> placeBand = model_.titlePlaceBand();
    if (!placeBand) return;
    const std::uint32_t rb = *placeBand;
    const PrintPage page = model_.pageAt({0, rb});
    const PageRowOrder order(model_, page);
    for (const PageRowRun& run : order.runs()) {
      // The run's title rows within the area: [first, end) of its list.
      const std::vector<PrintRow>& rows = order.rowsOf(run.source);
      std::size_t first = run.first;
      std::size_t end = run.first + run.count;
      while (first < end && (!order.isTitle(run.source, first) || rows[first].row < model_.area.r1)) ++first;
      while (end > first && !order.isTitle(run.source, end - 1)) --end;
      if (first >= end) continue;
      const PrintRowGroup& group = order.groupOf(run.source);
      collectCellsOf(rows, first, end, group, [&](std::size_t) { return rb; });
      collectTitleMerges(order, run, first, end, rb);
      collectTitleSpills(rows, first, end, rb);
      collectTitleConditionalFormats(rows, first, end, rb);
    }
  }

  // The merged cells that meet the title rows [first, end) of a run of the place band's pages.
  void collectTitleMerges(const PageRowOrder& order, const PageRowRun& run, std::size_t first, std::size_t end,
                          std::uint32_t rb) {
    const PrintRowGroup& group = order.groupOf(run.source);
    const std::uint64_t runEnd = run.first + run.count;
    const std::vector<double>& tops = order.topsOf(run.source);
    for (const std::uint32_t i : group.drawn()) {
      const MergeSpan& s = group.spans()[i];
      if (s.row0 >= end || s.row1 <= first) continue;
      const MergeDrawing drawing = drawingOf(group, i);
      const std::uint32_t cb0 = bands_.columnBand[s.col0];
      const std::uint32_t cb1 = bands_.columnBand[s.col1 - 1];
      // Of its sides, those on the page's rows.
      if (drawing.fill || (drawing.top && s.row0 >= run.first) || (drawing.bottom && s.row1 <= runEnd)) {
        certain_.push_back({cb0, cb1, rb, rb});
      } else {
        if (drawing.left) certain_.push_back({cb0, cb0, rb, rb});
        if (drawing.right) certain_.push_back({cb1, cb1, rb, rb});
      }
      // The merged texts of a page that prints the title rows in their place are collectInPlaceTexts'.
      if (run.source != RowSource::Title || !drawing.cell || drawing.cell->text.empty() || !sources_.mergedInk) continue;
      const PrintCell& cell = *drawing.cell;
      const double countedTop = run.y + tops[first] - tops[run.first];
      const double countedBottom = run.y + tops[end] - tops[run.first];
      std::vector<std::uint64_t> pages;
      for (std::uint32_t cb = cb0; cb <= cb1; ++cb) pages.push_back(keyOf(cb, rb));
      takeTextPages(pages, [&](PageSlot slot) {
        return textOnPage(cell, s.row0, RowSource::Title, slot, countedTop, countedBottom);
      });
    }
  }

  // Texts of the title rows [first, end) printed over their empty neighbours.
  void collectTitleSpills(const std::vector<PrintRow>& rows, std::size_t first, std::size_t end, std::uint32_t rb) {
    if (sources_.textRuns == nullptr) return;
    for (const TextRun& run : *sources_.textRuns) {
      if (positionIn(rows, first, end, run.row)) spillInto(run, rb);
    }
  }

  // The title rows [first, end) within the areas of conditional formats that may fill a cell: a cell they
  // fill puts its page on paper, as does the budget's end.
  void collectTitleConditionalFormats(const std::vector<PrintRow>& rows, std::size_t first, std::size_t end,
                                      std::uint32_t rb) {
    if (!mayFill_) return;
    for (const edit::CfRule& rule : edit::CfCache::get(cfCache_).rulesFor(sheet_)) {
      if (!ruleMayFill(rule)) continue;
      for (const core::Range& area : rule.areas) {
        const auto& cols = model_.columns;
        const auto [c0, c1] = columnPositions(area.c1, area.c2);
        for (std::size_t r = first; r < end; ++r) {
          if (rows[r].row < area.r1 || rows[r].row > area.r2) continue;
          for (std::size_t c = c0; c < c1; ++c) {
            const std::uint32_t cb = bands_.columnBand[c];
            if (known(cb, rb)) continue;
            if (filledAt(rows[r].row, cols[c]) != false) found(cb, rb);
          }
        }
      }
    }
  }

  // A text printed over its empty neighbours is on every page of the row band it runs into.
  void spillInto(const TextRun& run, std::uint32_t rowBand) {
    const auto [c0, c1] = columnPositions(run.first, run.last);
    if (c0 >= c1) return;
    for (std::uint32_t band = bands_.columnBand[c0]; band <= bands_.columnBand[c1 - 1]; ++band) {
      points_.push_back(keyOf(band, rowBand));
    }
  }

  void collectSpills() {
    if (sources_.textRuns == nullptr) return;
    for (const TextRun& run : *sources_.textRuns) {
      if (const auto r = bodyPosition(run.row)) spillInto(run, bands_.rowBand[*r]);
    }
  }

  void collectCharts() {
    for (const chart::ChartFrameRect& frame : sources_.charts) {
      const auto across = bandsMeeting(bands_.columnEdges, frame.x, frame.width);
      // The body rows leave out the title rows within the area: a frame below them moves up by theirs.
      const auto down = bandsMeeting(bands_.rowEdges, frame.y - model_.titlePixelsAbove(frame.y), frame.height);
      if (across && down) certain_.push_back({across->first, across->last, down->first, down->last});
    }
  }

  // Only rules that can fill a cell matter: the others show nothing on an empty cell.
  void collectConditionalFormats() {
    if (sheet_.conditionalFormatting.kind() != core::Json::Kind::Array || sheet_.conditionalFormatting.empty()) return;
    const std::vector<edit::CfRule>& rules = edit::CfCache::get(cfCache_).rulesFor(sheet_);
    ruleCount_ = static_cast<std::int64_t>(rules.size());
    for (const edit::CfRule& rule : rules) {
      if (!ruleMayFill(rule)) continue;
      mayFill_ = true;
      for (const core::Range& area : rule.areas) {
        const auto& rows = model_.bodyRows;
        const auto r0 = static_cast<std::size_t>(std::ranges::lower_bound(rows, area.r1, {}, &PrintRow::row) - rows.begin());
        const auto r1 = static_cast<std::size_t>(std::ranges::upper_bound(rows, area.r2, {}, &PrintRow::row) - rows.begin());
        const auto [c0, c1] = columnPositions(area.c1, area.c2);
        if (r0 >= r1 || c0 >= c1) continue;
        candidates_.push_back(
            {bands_.columnBand[c0], bands_.columnBand[c1 - 1], bands_.rowBand[r0], bands_.rowBand[r1 - 1]});
      }
    }
  }

  // Whether the conditional formats of a cell fill it, or may, once the budget is spent.
  bool conditionalFillAt(std::int32_t row, std::int32_t col) { return mayFill_ && filledAt(row, col) != false; }

  // Whether the conditional formats at a position fill it; none when the budget is spent.
  std::optional<bool> filledAt(std::int32_t row, std::int32_t col) {
    if (budget_ <= 0) return std::nullopt;
    --budget_;
    if (!edit::hasConditionalFormatAt(sheet_, row, col, cfCache_)) return false;
    budget_ -= ruleCount_;
    const auto cf = edit::evaluateConditionalFormats(sheet_, sources_.workbook, row, col, cfCache_, clock_);
    return cf && ((cf->format.fill && !cf->format.fill->empty()) || (cf->scaleColor && !cf->scaleColor->empty()));
  }

  // Whether every rule that covers the position gives all empty cells the same outcome.
  bool uniformAt(std::int32_t row, std::int32_t col) {
    const std::vector<edit::CfRule>& rules = edit::CfCache::get(cfCache_).rulesFor(sheet_);
    if (uniform_.empty()) uniform_.assign(rules.size(), -1);
    budget_ -= ruleCount_;
    for (std::size_t i = 0; i < rules.size(); ++i) {
      if (!std::ranges::any_of(rules[i].areas, [&](const core::Range& a) { return a.contains(row, col); })) continue;
      if (uniform_[i] < 0) uniform_[i] = edit::sameOnEveryEmptyCell(rules[i], edit::CfCache::get(cfCache_)) ? 1 : 0;
      if (uniform_[i] == 0) return false;
    }
    return true;
  }

  // Whether a conditional format fills some cell of the page; without budget left the page counts. The
  // stored cells are tested one by one. The rules' areas cut the page into regions that each area covers
  // whole or not at all; where every rule covering a region gives all empty cells the same outcome, one
  // empty cell decides the region, else each is tested.
  bool conditionallyFilled(std::uint32_t columnBand, std::uint32_t rowBand) {
    const PrintBand& columns = model_.columnBands[columnBand];
    const PrintBand& rows = model_.rowBands[rowBand];
    const std::size_t r0 = rows.first;
    const std::size_t r1 = rows.first + rows.count;
    const std::size_t c0 = columns.first;
    const std::size_t c1 = columns.first + columns.count;
    if (r0 >= r1 || c0 >= c1) return false;
    const auto rowAt = [&](std::size_t r) { return model_.bodyRows[r].row; };
    const auto colAt = [&](std::size_t c) { return model_.columns[c]; };

    std::optional<bool> filled = false;
    sheet_.peekEachCellIn(core::Range{rowAt(r0), colAt(c0), rowAt(r1 - 1), colAt(c1 - 1)},
                          [&](std::int32_t row, std::int32_t col, const model::Cell&) {
                            if (filled == false && bodyPosition(row) && columnPosition(col)) filled = filledAt(row, col);
                          });
    if (filled != false) return true;

    std::vector<std::size_t> rowCuts{r0, r1};
    std::vector<std::size_t> columnCuts{c0, c1};
    for (const edit::CfRule& rule : edit::CfCache::get(cfCache_).rulesFor(sheet_)) {
      for (const core::Range& area : rule.areas) {
        const auto& bodyRows = model_.bodyRows;
        const auto& printed = model_.columns;
        const auto top = static_cast<std::size_t>(std::ranges::lower_bound(bodyRows, area.r1, {}, &PrintRow::row) - bodyRows.begin());
        const auto bottom = static_cast<std::size_t>(std::ranges::upper_bound(bodyRows, area.r2, {}, &PrintRow::row) - bodyRows.begin());
        const auto left = static_cast<std::size_t>(std::ranges::lower_bound(printed, area.c1) - printed.begin());
        const auto right = static_cast<std::size_t>(std::ranges::upper_bound(printed, area.c2) - printed.begin());
        if (std::max(top, r0) >= std::min(bottom, r1) || std::max(left, c0) >= std::min(right, c1)) continue;
        rowCuts.insert(rowCuts.end(), {std::clamp(top, r0, r1), std::clamp(bottom, r0, r1)});
        columnCuts.insert(columnCuts.end(), {std::clamp(left, c0, c1), std::clamp(right, c0, c1)});
      }
      if (budget_ <= 0) return true;
      budget_ -= static_cast<std::int64_t>(rule.areas.size());
    }
    for (std::vector<std::size_t>* cuts : {&rowCuts, &columnCuts}) {
      std::ranges::sort(*cuts);
      cuts->erase(std::unique(cuts->begin(), cuts->end()), cuts->end());
    }

    for (std::size_t i = 0; i + 1 < rowCuts.size(); ++i) {
      for (std::size_t j = 0; j + 1 < columnCuts.size(); ++j) {
        if (budget_ <= 0) return true;
        --budget_;
        if (regionFilled(rowCuts[i], rowCuts[i + 1], columnCuts[j], columnCuts[j + 1]) != false) return true;
      }
    }
    return false;
  }

  // Whether a conditional format fills an empty cell of the region [r0, r1) x [c0, c1) of body row and
  // column positions, which every rule's area covers whole or not at all; none when the budget is spent.
  std::optional<bool> regionFilled(std::size_t r0, std::size_t r1, std::size_t c0, std::size_t c1) {
    const std::int32_t top = model_.bodyRows[r0].row;
    const std::int32_t left = model_.columns[c0];
    if (!edit::hasConditionalFormatAt(sheet_, top, left, cfCache_)) return false;
    const bool uniform = uniformAt(top, left);
    model::Cell scratch;
    for (std::size_t r = r0; r < r1; ++r) {
      for (std::size_t c = c0; c < c1; ++c) {
        const std::int32_t row = model_.bodyRows[r].row;
        const std::int32_t col = model_.columns[c];
        if (sheet_.peekCell(row, col, scratch) != nullptr) continue;  // stored cells are tested on their own
        const std::optional<bool> filled = filledAt(row, col);
        if (filled != false || uniform) return filled;
      }
    }
    return false;
  }

  void take(std::uint32_t columnBand, std::uint32_t rowBand) {
    ++result_.count;
    if (listing_) result_.slots.push_back({columnBand, rowBand});
    if (listing_ && result_.count > kMaxListedPages) {
      listing_ = false;
      result_.slots.clear();
      result_.slots.shrink_to_fit();
    }
  }

  // Column bands in order, each's row bands in order: the print order.
  void walk() {
    std::size_t point = 0;
    const auto columnBands = static_cast<std::uint32_t>(model_.columnBands.size());
    for (std::uint32_t cb = 0; cb < columnBands; ++cb) {
      std::vector<Interval> sure;
      for (; point < points_.size() && (points_[point] >> 32) == cb; ++point) {
        const auto rb = static_cast<std::uint32_t>(points_[point] & 0xFFFFFFFFu);
        sure.push_back({rb, rb});
      }
      for (const BandRect& r : certain_) {
        if (r.cb0 <= cb && cb <= r.cb1) sure.push_back({r.rb0, r.rb1});
      }
      std::vector<Interval> maybe;
      for (const BandRect& r : candidates_) {
        if (r.cb0 <= cb && cb <= r.cb1) maybe.push_back({r.rb0, r.rb1});
      }
      if (sure.empty() && maybe.empty()) continue;
      const std::vector<Interval> certain = joined(std::move(sure));
      const std::vector<Interval> open = without(joined(std::move(maybe)), certain);
      std::size_t i = 0;
      std::size_t j = 0;
      while (i < certain.size() || j < open.size()) {
        const bool sureNext = j == open.size() || (i < certain.size() && certain[i].first < open[j].first);
        const Interval span = sureNext ? certain[i++] : open[j++];
        for (std::uint64_t rb = span.first; rb <= span.last; ++rb) {
          if (!listing_ && (sureNext || budget_ <= 0)) {
            result_.count += static_cast<std::int64_t>(span.last - rb + 1);  // counted, not listed
            break;
          }
          const auto band = static_cast<std::uint32_t>(rb);
          if (sureNext || conditionallyFilled(cb, band)) take(cb, band);
        }
      }
    }
  }

  const PrintModel& model_;
  const model::Sheet& sheet_;
  const PrintContentSources& sources_;
  BandMap bands_;
  std::function<core::LocalTime()> clock_;
  std::unique_ptr<edit::CfCache> cfCache_;
  std::int64_t ruleCount_ = 0;
  bool mayFill_ = false;  // whether some rule may fill a cell
  std::vector<std::int8_t> uniform_;  // by rule: whether sameOnEveryEmptyCell, -1 until asked
  std::int64_t budget_ = kConditionalCheckBudget;
  std::vector<std::int8_t> styleShows_;
  std::vector<std::uint64_t> points_;  // column band << 32 | row band
  std::size_t sorted_ = 0;            // of points_, the first ones, sorted, found before the merged texts
  std::unordered_set<std::uint64_t> found_;  // pages found since, by look-ups spared on known pages
  std::vector<BandRect> certain_;
  std::vector<BandRect> candidates_;
  bool listing_ = true;
  PrintedPages result_;
};

}  // namespace

PrintedPages findPrintedPages(const PrintModel& model, const model::Sheet& sheet, const PrintContentSources& sources) {
  // An area of title rows alone prints them on the page of its one band.
  if (!model.hasArea || model.columns.empty() || !model.bodyGroup) return {};
  if (model.bodyRows.empty() && !model.titlePlaceBand()) return {};
  return PageFinder(model, sheet, sources).run();
}

}  // namespace brivane::layout
