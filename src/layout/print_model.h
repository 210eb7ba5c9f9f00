// One sheet laid out for print: the printed rectangle within its caps, the printed columns and rows, the
// scale, the cut into page-wide and page-high bands, the pages in print order and the cells placed on each
// page. Pure geometry and content; drawing belongs to the renderer. Building never fails on sheet content.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "layout/page_setup.h"
#include "layout/print_cell.h"
#include "model/a1.h"

namespace brivane::formula {
class Engine;
}

namespace brivane::layout {

// At most this many rows and columns of a sheet are printed, from the first of the area.
inline constexpr std::int32_t kMaxPrintedRows = 10'000;
inline constexpr std::int32_t kMaxPrintedColumns = 256;

struct PrintRow {
  std::int32_t row = 0;
  double height = 0;              // pixels
  std::vector<PrintCell> cells;   // one per printed column unless covered by a merge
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
  double titleHeight = 0;  // pixels: every title row
  double bodyHeight = 0;   // pixels: the band's body rows
};

// One cell on one page, in pixels: x from the left of the page's column band, y from the top of the
// printable area (body rows start below the title rows). Points into the model that made it.
struct PageItem {
  const PrintCell* cell = nullptr;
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
  std::int32_t pageCount = 0;
  std::vector<PrintBand> rowBands;
  std::vector<PrintBand> columnBands;
  PageSetup setup;
  Margins margins{};
  double paperWidthMm = 0;
  double paperHeightMm = 0;
  // The largest row span among the cells of titleRows and of bodyRows (at least 1), kept at building so
  // that each page's items need not scan every row.
  std::int32_t titleRowSpanMax = 1;
  std::int32_t bodyRowSpanMax = 1;
  // What the printed cells' style pointers point at.
  std::shared_ptr<const PrintLooks> looks;

  // Down the sheet first, then across: every row band of the first column band, then the next.
  std::vector<PrintPage> pages() const;
  // The title rows' items, then those of the page's body rows.
  std::vector<PageItem> pageItems(const PrintPage& page) const;
};

// The options (a Json object, {"fitToWidth": true} or empty) go before the sheet's own page setup.
// Without an engine cells print their stored values.
PrintModel buildPrintModel(const model::Sheet& sheet, const formula::Engine* engine, const core::Json& options);

// Groups items of size (pixels x 0.75 x scale) in order; a band closes when the next item would pass
// limit + tolerance, and an item larger than the limit gets a band of its own. No items, no bands.
std::vector<PrintBand> splitColumnBands(std::size_t count, double limit, double tolerance,
                                        const std::vector<double>& columnWidths, double scale);
std::vector<PrintBand> splitRowBands(std::size_t count, double limit, double tolerance,
                                     const std::vector<PrintRow>& rows, double scale);

// "&P" page number, "&N" page count, "&A" sheet name, "&D" date as dd/mm/yyyy (either letter case),
// "&&" one "&"; any other "&" stays as written.
std::string expandHeaderFooter(std::string_view text, const HeaderFooterContext& context);
std::string headerFooterForPage(int code, const HeaderFooterContext& context);

}  // namespace brivane::layout
