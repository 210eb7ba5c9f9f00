// One sheet laid out for print: the printed rectangle, the printed columns and rows, the scale, the cut
// into page-wide and page-high bands, the pages that have something on them in print order, and the cells
// placed on each page, made when that page is asked for. Pure geometry and content; drawing belongs to
// the renderer. Building never fails on sheet content.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "layout/axis_metrics.h"
#include "layout/default_area.h"
#include "layout/ink_quad.h"
#include "layout/page_row_order.h"
#include "layout/page_setup.h"
#include "layout/print_cell.h"
#include "model/a1.h"
#include "model/merge_index.h"

namespace brivane::formula {
class Engine;
}

namespace brivane::layout {

// A model lists its printed pages up to this many; past it only their number is known (no document of
// more pages is written).
inline constexpr std::int64_t kMaxListedPages = 100'000;

// The most cells (rows times columns of each printed page, empty ones included) the pages of one document
// may hold: where grid lines print, each is drawn on its own.
inline constexpr std::int64_t kMaxPrintedCells = 10'000'000;

// A printed row of the model: its cells are made per page (PrintModel::pageContent), so that a sheet of a
// million rows costs the model 16 bytes a row.
struct PrintRow {
  std::int32_t row = 0;
  double height = 0;  // pixels
};

// A row of one page with its cells: one per printed column of the page's band unless covered by a merge,
// and the anchors of merged cells that reach into the page from the left.
struct PageRow {
  std::int32_t row = 0;
  double height = 0;  // pixels
  std::vector<PrintCell> cells;
  std::size_t run = 0;         // of the page's row order, the run it belongs to
  std::uint64_t position = 0;  // in that run's row list (a row above the run holds the anchors reaching in)
};

// Positions into the model's body rows or printed columns.
struct PrintBand {
  std::uint64_t first = 0;
  std::uint64_t count = 0;
};

struct PrintPage {
  std::int32_t number = 0;  // 1-based, in print order
  std::uint64_t columnBandIndex = 0;
  std::uint64_t rowBandIndex = 0;
  PrintBand rowBand;
  PrintBand columnBand;
  double width = 0;        // pixels: the band's columns
  double titleHeight = 0;  // pixels: the title rows the page shows, every one or none
  double bodyHeight = 0;   // pixels: the band's body rows
  // The band's first rows when they lie above the title rows on the sheet: they print first, then the
  // title rows and the rest of the band, in the sheet's order.
  std::uint64_t leadRows = 0;
  double leadHeight = 0;  // pixels

  // Where the page's charts show, from the top of the printable area: below the title rows, or over
  // every row of a page that keeps the title rows in their place.
  double drawingTop() const { return leadRows > 0 ? 0.0 : titleHeight; }
  double drawingHeight() const { return leadRows > 0 ? titleHeight + bodyHeight : bodyHeight; }
};

// One cell on one page, in pixels: x from the left of the page's column band, y from the top of the
// printable area (body rows start below the title rows, but for a page's lead rows). Points into the
// model that made it.
struct PageItem {
  const PrintCell* cell = nullptr;
  std::size_t row = 0;  // of the page's rows, the one the cell belongs to
  bool title = false;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double clipX = 0;
  double clipY = 0;
  double clipWidth = 0;
  double clipHeight = 0;
};

// A page's cells, made when it is printed: the rows of its bands (and those holding the anchors of merged
// cells that reach into them), run by run of the page's row order, and the page's items, which point into
// those rows.
struct PageContent {
  std::vector<PageRow> rows;
  std::vector<PageItem> items;
};

// One printed page as its bands.
struct PageSlot {
  std::uint32_t columnBand = 0;
  std::uint32_t rowBand = 0;
};

class PrintRowGroup;
class PrintCellContext;
class PrintPositions;

struct HeaderFooterContext {
  std::int32_t pageNumber = 0;
  std::int32_t pageCount = 0;
  std::string sheetName;
  double date = 0;  // a date serial of the 1900 system
};

// Sizes of rows, columns, bands, pages and items are unscaled sheet pixels; `scale` and 0.75 make points.
struct PrintModel {
  core::Range area{0, 0, 0, 0};
  bool hasArea = false;  // false: nothing to print, no rows, columns, bands or pages
  std::vector<std::int32_t> columns;
  std::vector<double> columnWidths;
  // Lefts of the printed columns from the first, and the right of the last (one more entry than columns).
  std::vector<double> columnLefts;
  std::vector<PrintRow> titleRows;
  std::vector<PrintRow> bodyRows;
  double totalWidth = 0;
  double totalHeight = 0;
  double scale = 1;  // 0.1..4
  double printableWidth = 0;   // points
  double printableHeight = 0;  // points
  double titleHeight = 0;      // points, scaled
  double bodyHeight = 0;       // points left for body rows on every page
  std::int32_t columnBandCount = 0;
  std::int32_t rowBandCount = 0;
  // Pages with something on them (a value, fill, border, conditional-format fill or chart; title rows,
  // headers and footers do not count), at most INT32_MAX. The others are not printed.
  std::int32_t pageCount = 0;
  // The cells of the printed pages: each page's rows times its columns, summed (0 when the pages are not
  // listed).
  std::int64_t printedCells = 0;
  std::vector<PrintBand> rowBands;
  std::vector<PrintBand> columnBands;
  PageSetup setup;
  Margins margins{};
  double paperWidthMm = 0;
  double paperHeightMm = 0;
  // What the user should hear about the sheet's setup: a print area that could not be used.
  std::vector<std::string> warnings;
  double areaLeft = 0;  // sheet pixels left of the area's first column
  double areaTop = 0;   // and above its first row
  // The widths of all the sheet's columns as printed (hidden ones 0): texts run over them.
  AxisMetrics sheetColumns{core::kMaxColumns, 64};
  // The printed pages in print order: down the sheet first, then across. Empty when there are more than
  // kMaxListedPages.
  std::vector<PageSlot> pageSlots;
  // Tops of the title rows and of the body rows from the first of each (one more entry than rows).
  std::vector<double> titleTops;
  std::vector<double> bodyTops;
  // Where the title rows fall among the body rows when they lie above the area's last row: the position
  // of the first body row below them.
  std::optional<std::uint64_t> titlePlace;
  // When the title rows lie within the area's rows, the rows of a page that keeps them in their place:
  // the body rows with the title rows a page shows put in at titlePlace, their tops, and their cells.
  std::vector<PrintRow> inPlaceRows;
  std::vector<double> inPlaceTops;
  std::uint64_t inPlaceTitles = 0;  // title rows among them
  // Texts that run over their free neighbours (found when the model was built with a reach), by row:
  // a page prints those that run into it from beyond its columns.
  std::vector<TextRun> textRuns;
  // What makes the cells of a page; they point at the looks it keeps. The sheet must outlive the model.
  std::shared_ptr<PrintCellContext> cellContext;
  std::shared_ptr<const PrintPositions> positions;  // which positions of a page get a cell
  std::shared_ptr<const PrintRowGroup> titleGroup;
  std::shared_ptr<const PrintRowGroup> bodyGroup;
  std::shared_ptr<const PrintRowGroup> inPlaceGroup;  // null without inPlaceRows
  // The sheet's merged ranges, read once for every page.
  std::shared_ptr<const model::MergeIndex> merges;

  // The pages of pageSlots, numbered from 1. Title rows print at the top of every page, except where
  // they lie among the printed rows: the page whose band holds the rows just above them prints them
  // after those rows, and a page wholly above them prints none (so title rows below the area print on
  // no page, and the model keeps none).
  std::vector<PrintPage> pages() const;
  // The page of a slot, numbered as given.
  PrintPage pageAt(PageSlot slot, std::int32_t number = 0) const;
  // The row band whose pages print the title rows where they lie in the printed area: the band that
  // reaches their place (the first, when no printed row lies above them). What those rows hold within
  // the area counts on these pages alone; none without title rows in the area.
  std::optional<std::uint32_t> titlePlaceBand() const;
  // Sheet pixels of the title rows within the area above a position (pixels down from the sheet's top;
  // of a title row it falls in, the part above it): room the body rows, which leave those rows out, do
  // not take.
  double titlePixelsAbove(double sheetY) const;
  // Where a position down the sheet prints on the page, from the top of the printable area.
  double pageY(const PrintPage& page, double sheetY) const;
  // How many title rows a page shows: those that start within the printable height.
  std::size_t shownTitleRows() const;
  // Whether the pages of a row band that print the title rows print them in their place among the band's
  // rows (PageRowOrder), the band reaching the place where they lie.
  bool titlesInPlace(const PrintBand& rowBand) const;
  // The items of the page's rows in their order (PageRowOrder), each row's in column order.
  PageContent pageContent(const PrintPage& page) const;
};

// Where the cells of one run of a page's rows lie on the page: the one placement of the page's items,
// which the page finder also asks of a merged cell on a page it may print. The order, run and prefix must
// outlive the placement.
class RunPlacement {
 public:
  // `columnLefts`: the model's; `columnBand`: the page's.
  RunPlacement(const PageRowOrder& order, const PageRowRun& run, const std::vector<double>& columnLefts,
               const PrintBand& columnBand);

  // Whether a cell at position r of the run's list (the run's own rows, or one above them holding the
  // anchor of a merged cell that reaches in) lies on the run's rows and the band's columns.
  bool meets(const PrintCell& cell, std::uint64_t r) const;
  // Its item: where it lies and the part of it the page shows.
  PageItem place(const PrintCell& cell, std::uint64_t r) const;

 private:
  const PageRowOrder& order_;
  const PageRowRun& run_;
  const std::vector<double>& tops_;
  const std::vector<double>& x_;
  std::uint64_t total_;
  std::uint64_t first_;
  std::uint64_t end_;
  std::uint64_t bandFirst_;
  std::uint64_t bandEnd_;
  double left_;
  double bandWidth_;
  double top_;
  double bottom_;
};

// Where the text of a merged cell puts ink on a page that places it as `item` (page pixels): the shape
// of each letter, underline and strike-through the page writes there, as that page lays the text out in
// the item's box and cuts it at the item's clip; none when it draws nothing there. Measuring text belongs
// to the painters, which hand it in.
using MergedTextInk = std::function<std::vector<InkQuad>(const PrintCell& anchor, const PageItem& item)>;

// The options (a Json object, {"fitToWidth": true} or empty) go before the sheet's own page setup.
// Without an engine cells print their stored values; with one, the workbook's charts of the sheet widen
// the default print area, and conditional formats (at the engine's clock) count as content of a page. The
// reach widens the default area over the texts that run past its edges. The ink tells the pages a merged
// cell's text lies on from those its box only crosses; without it, the text counts on all of them.
PrintModel buildPrintModel(const model::Sheet& sheet, const formula::Engine* engine, const core::Json& options,
                           const SpillReach& reach = {}, const MergedTextInk& ink = {});

// Groups items of size (pixels x 0.75 x scale) in order; a band closes when the next item would pass
// limit + tolerance, and an item larger than the limit gets a band of its own. A band also closes before
// each position of `breaksBefore` (ascending; manual page breaks). No items, no bands.
std::vector<PrintBand> splitColumnBands(std::size_t count, double limit, double tolerance,
                                        const std::vector<double>& columnWidths, double scale,
                                        const std::vector<std::size_t>& breaksBefore = {});
std::vector<PrintBand> splitRowBands(std::size_t count, double limit, double tolerance,
                                     const std::vector<PrintRow>& rows, double scale,
                                     const std::vector<std::size_t>& breaksBefore = {});

// "&P" page number, "&N" page count, "&A" sheet name, "&D" date as dd/mm/yyyy (either letter case),
// "&&" one "&"; any other "&" stays as written.
std::string expandHeaderFooter(std::string_view text, const HeaderFooterContext& context);
std::string headerFooterForPage(int code, const HeaderFooterContext& context);

}  // namespace brivane::layout
