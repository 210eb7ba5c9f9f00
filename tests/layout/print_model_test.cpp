#include "layout/print_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "formula/engine.h"
#include "io/native/workbook_json.h"
#include "model/json_fixture.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "layout/printed_book.h"

namespace brivane::layout {
namespace {

using core::Json;
using model::Cell;
using model::parse;
using testing::PrintedBook;
using testing::slots;

// Band and page arithmetic below, at 100 % on A4 portrait with normal margins: a default column is
// 64 px = 48 pt against 494.36 + 0.5 pt of printable width (10 columns a band), a default row 20 px =
// 15 pt against 733.61 pt (48 rows a band).

model::Sheet sheetWith(std::initializer_list<std::pair<std::int32_t, std::int32_t>> cells, const char* setup = "null") {
  model::Sheet sheet("s1", "Hoja1");
  for (const auto& [row, col] : cells) sheet.setCell(row, col, Cell::number(row * 1000 + col));
  sheet.pageSetup = parse(setup);
  return sheet;
}

std::vector<std::int32_t> rowNumbers(const std::vector<PrintRow>& rows) {
  std::vector<std::int32_t> out;
  for (const PrintRow& row : rows) out.push_back(row.row);
  return out;
}

// The page of the first row band and column band, listed or not: how the cells of bands that print nothing
// can still be looked at.
PrintPage firstBands(const PrintModel& m) {
  PrintPage page;
  page.rowBand = m.rowBands.at(0);
  page.columnBand = m.columnBands.at(0);
  page.titleHeight = m.titleTops.back();
  return page;
}

std::string bands(const std::vector<PrintBand>& list) {
  std::string out;
  for (const PrintBand& b : list) out += "{" + std::to_string(b.first) + "," + std::to_string(b.count) + "}";
  return out;
}

TEST(PrintModelArea, WhatIsPrinted) {
  struct Case {
    const char* name;
    model::Sheet sheet;
    core::Range area;
    std::int32_t pages;
  };
  // Every row and column of the area prints; only pages with something on them count.
  Case cases[] = {
      {"used range", sheetWith({{2, 3}, {40, 1}}), {2, 1, 40, 3}, 1},
      {"whole columns shrink to the used rows", sheetWith({{40, 2}}, R"({"printArea":"A:C"})"), {1, 1, 40, 3}, 1},
      {"whole columns on an empty sheet keep their extent, all blank", sheetWith({}, R"({"printArea":"A:C"})"),
       {1, 1, 1048576, 3}, 0},
      {"whole rows shrink to the used columns", sheetWith({{1, 5}}, R"({"printArea":"1:3"})"), {1, 1, 3, 5}, 1},
      {"20,000 rows: the first and last pages", sheetWith({{1, 1}, {20000, 1}}), {1, 1, 20000, 1}, 2},
      {"300 columns: the first and last bands", sheetWith({{1, 1}, {1, 300}}), {1, 1, 1, 300}, 2},
      {"far rows from the first used row", sheetWith({{30000, 2}, {50000, 2}}), {30000, 2, 50000, 2}, 2},
      {"unreadable area prints the used range", sheetWith({{3, 3}}, R"({"printArea":"nada"})"), {3, 3, 3, 3}, 1},
      {"an area beyond the used cells holds nothing", sheetWith({{1, 1}}, R"({"printArea":"B2:C3"})"),
       {2, 2, 3, 3}, 0},
  };
  for (auto& c : cases) {
    const PrintModel m = buildPrintModel(c.sheet, nullptr, Json::object());
    EXPECT_TRUE(m.hasArea) << c.name;
    EXPECT_EQ(m.area, c.area) << c.name;
    EXPECT_EQ(m.pageCount, c.pages) << c.name;
    EXPECT_EQ(static_cast<std::int32_t>(m.pages().size()), c.pages) << c.name;
  }
}

// A print area may name its own sheet, quoted or not, in any letter case; one naming another sheet, or
// one that reads as no range, prints the used range with a warning that says which.
TEST(PrintModelArea, AreaNamingItsSheet) {
  struct Case {
    const char* sheetName;
    const char* printArea;
    core::Range area;
    const char* warning;  // empty: none
  };
  const Case cases[] = {
      {"Datos", "Datos!B2:C5", {2, 2, 5, 3}, ""},
      {"Mis datos", "'Mis datos'!$B$2:$C$5", {2, 2, 5, 3}, ""},
      {"Datos", "DATOS!B:C", {1, 2, 40, 3}, ""},
      {"Datos", "Otra!B2:C5", {1, 1, 40, 4},
       "El área de impresión «Otra!B2:C5» de la hoja «Datos» es de otra hoja: se imprime el rango usado"},
      {"Datos", "Datos!B2:", {1, 1, 40, 4},
       "El área de impresión «Datos!B2:» de la hoja «Datos» no se lee como un rango: se imprime el rango usado"},
      {"Mis datos", "Mis datos!B2:C5", {1, 1, 40, 4},
       "El área de impresión «Mis datos!B2:C5» de la hoja «Mis datos» no se lee como un rango: se imprime el "
       "rango usado"},
  };
  for (const Case& c : cases) {
    model::Sheet sheet = sheetWith({{1, 1}, {40, 4}});
    sheet.name = c.sheetName;
    sheet.pageSetup = Json::object();
    sheet.pageSetup.set("printArea", c.printArea);
    const PrintModel m = buildPrintModel(sheet, nullptr, Json::object());
    EXPECT_EQ(m.area, c.area) << c.printArea;
    EXPECT_EQ(m.warnings, *c.warning == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.warning})
        << c.printArea;
  }
}

TEST(PrintModelArea, NothingToPrint) {
  const model::Sheet sheet = sheetWith({}, R"({"printArea":"nada","orientation":"landscape"})");
  const PrintModel m = buildPrintModel(sheet, nullptr, Json::object());
  EXPECT_FALSE(m.hasArea);
  EXPECT_EQ(m.area, (core::Range{0, 0, 0, 0}));
  EXPECT_TRUE(m.pages().empty());
  EXPECT_TRUE(m.columns.empty() && m.bodyRows.empty() && m.rowBands.empty() && m.columnBands.empty());
  EXPECT_EQ(m.pageCount, 0);
  EXPECT_EQ(m.scale, 1);
  EXPECT_EQ(m.setup.orientation, 1u);
  EXPECT_EQ(m.paperWidthMm, 297);
  EXPECT_NEAR(m.printableWidth, 740.98, 0.005);
}

TEST(PrintModelRows, TitlesHiddenRowsAndSizes) {
  model::Sheet sheet = sheetWith({{5, 1}, {200, 4}}, R"({"printArea":"A5:D200","titleRows":"1:2"})");
  PrintModel m = buildPrintModel(sheet, nullptr, Json::object());
  EXPECT_EQ(rowNumbers(m.titleRows), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(m.bodyRows.size(), 196u);
  EXPECT_EQ(m.bodyRows.front().row, 5);
  EXPECT_EQ(m.titleHeight, 30);
  EXPECT_NEAR(m.bodyHeight, 703.61, 0.005);
  EXPECT_EQ(m.rowBandCount, 5);  // 46 body rows of 15 pt under 30 pt of titles
  EXPECT_EQ(m.pageCount, 2);     // rows 5 and 200 hold the only values

  // Title rows inside the area print only as titles; hidden rows and columns are left out. Grid lines
  // give every position of a page a cell.
  sheet.pageSetup = parse(R"({"printArea":"A5:D12","titleRows":"$6:$5","gridlines":true})");
  sheet.hiddenRows = {8, 10};
  sheet.hiddenCols = {2};
  m = buildPrintModel(sheet, nullptr, Json::object());
  EXPECT_EQ(rowNumbers(m.titleRows), (std::vector<std::int32_t>{5, 6}));
  EXPECT_EQ(rowNumbers(m.bodyRows), (std::vector<std::int32_t>{7, 9, 11, 12}));
  EXPECT_EQ(m.columns, (std::vector<std::int32_t>{1, 3, 4}));
  const PageContent content = m.pageContent(firstBands(m));
  ASSERT_EQ(content.rows.size(), 6u);
  for (const PageRow& row : content.rows) EXPECT_EQ(row.cells.size(), 3u);

  // Unusable widths and heights print at the defaults; others as stored.
  sheet.colWidths = {{"A", std::nan("")}, {"C", 0}, {"D", 100}};
  sheet.rowHeights = {{"7", 0}, {"9", std::nan("")}, {"11", 33}};
  m = buildPrintModel(sheet, nullptr, Json::object());
  EXPECT_EQ(m.columnWidths, (std::vector<double>{64, 64, 100}));
  EXPECT_EQ(m.totalWidth, 228);
  std::vector<double> heights;
  for (const PrintRow& row : m.bodyRows) heights.push_back(row.height);
  EXPECT_EQ(heights, (std::vector<double>{20, 20, 33, 20}));
  EXPECT_EQ(m.totalHeight, 40 + 93);

  // Every body row hidden: the area's rows are its title rows, and the value A5 holds prints them on one
  // page (as LibreOffice prints the same sheet).
  sheet.hiddenRows = {7, 8, 9, 10, 11, 12};
  m = buildPrintModel(sheet, nullptr, Json::object());
  EXPECT_TRUE(m.bodyRows.empty());
  EXPECT_EQ(bands(m.rowBands), "{0,0}");
  EXPECT_EQ(m.pageCount, 1);
  ASSERT_EQ(m.pages().size(), 1u);
  const PageContent titlesOnly = m.pageContent(m.pages().front());
  ASSERT_EQ(titlesOnly.items.size(), 6u);
  for (const PageItem& item : titlesOnly.items) EXPECT_TRUE(item.title);
}

// A width or height stored as 0, or as no number, stands for the sheet's default, as the grid draws it;
// a hidden column or row is left out.
TEST(PrintModelRows, SizesStoredAsZeroTakeTheSheetsDefault) {
  model::Sheet sheet = sheetWith({{1, 1}, {4, 4}});
  sheet.defaultColWidth = 40;
  sheet.defaultRowHeight = 30;
  sheet.colWidths["A"] = 0;
  sheet.colWidths["B"] = std::nan("");
  sheet.colWidths["C"] = 100;
  sheet.hiddenCols.insert(4);
  sheet.rowHeights["1"] = 0;
  sheet.rowHeights["2"] = std::nan("");
  sheet.rowHeights["3"] = 10;
  const PrintModel m = buildPrintModel(sheet, nullptr, Json::object());
  EXPECT_EQ(m.columnWidths, (std::vector<double>{40, 40, 100}));
  std::vector<double> heights;
  for (const PrintRow& row : m.bodyRows) heights.push_back(row.height);
  EXPECT_EQ(heights, (std::vector<double>{30, 30, 10, 30}));
}

TEST(PrintModelScale, FitScaleAndBands) {
  struct Case {
    const char* name;
    const char* setup;
    const char* options;
    std::vector<std::pair<const char*, double>> widths;
    double scale;
    const char* columnBands;
  };
  const Case cases[] = {
      {"fit shrinks 1000 px", "{}", R"({"fitToWidth":true})",
       {{"A", 400}, {"B", 600}}, 494.3622047244095 / 750, "{0,2}"},
      {"fit never enlarges", "{}", R"({"fitToWidth":true})", {{"A", 100}}, 1, "{0,1}"},
      {"half scale fits 1319 px", R"({"scale":50})", "{}", {{"A", 660}, {"B", 659}}, 0.5, "{0,2}"},
      {"half scale splits 1320 px", R"({"scale":50})", "{}", {{"A", 660}, {"B", 660}}, 0.5, "{0,1}{1,1}"},
      {"a column wider than the page has its own band", "{}", "{}", {{"A", 64}, {"B", 1000}, {"C", 64}}, 1,
       "{0,1}{1,1}{2,1}"},
      {"scale 1e308 is 400 %", R"({"scale":1e308})", "{}", {{"A", 64}}, 4, "{0,1}"},
      {"huge widths fit at the smallest scale", "{}", R"({"fitToWidth":true})", {{"A", 1e308}, {"B", 1e308}}, 0.1,
       "{0,1}{1,1}"},
  };
  for (const auto& c : cases) {
    model::Sheet sheet = sheetWith({{1, 1}, {1, static_cast<std::int32_t>(c.widths.size())}}, c.setup);
    for (const auto& [letters, width] : c.widths) sheet.colWidths[letters] = width;
    const PrintModel m = buildPrintModel(sheet, nullptr, parse(c.options));
    EXPECT_DOUBLE_EQ(m.scale, c.scale) << c.name;
    EXPECT_EQ(bands(m.columnBands), c.columnBands) << c.name;
  }

  // A row taller than the page body has a page of its own.
  model::Sheet tall = sheetWith({{1, 1}, {3, 1}});
  tall.rowHeights["2"] = 2000;
  EXPECT_EQ(bands(buildPrintModel(tall, nullptr, Json::object()).rowBands), "{0,1}{1,1}{2,1}");
}

TEST(PrintModelScale, MarginsWiderThanThePaperMakeEveryCellAPage) {
  const model::Sheet sheet = sheetWith(
      {{1, 1}, {50, 5}, {100, 10}}, R"({"printArea":"A1:J100","margins":{"top":100,"right":100,"bottom":100,"left":100}})");
  const PrintModel m = buildPrintModel(sheet, nullptr, Json::object());
  EXPECT_EQ(m.columnBandCount, 10);
  EXPECT_EQ(m.rowBandCount, 100);
  EXPECT_EQ(m.pageCount, 3);
  EXPECT_EQ(m.bodyHeight, 8);
}

TEST(PrintModelBands, SplittingRules) {
  // 4 px is 3 pt at scale 1: two fit exactly within 5.5 + 0.5.
  EXPECT_EQ(bands(splitColumnBands(2, 5.5, 0.5, {4, 4}, 1)), "{0,2}");
  EXPECT_EQ(bands(splitColumnBands(3, 5.5, 0.5, {4, 4, 4}, 1)), "{0,2}{2,1}");
  EXPECT_EQ(bands(splitColumnBands(3, 5.5, 0.5, {4, 4, 4}, 0.5)), "{0,3}");
  EXPECT_EQ(bands(splitColumnBands(2, 1, 0, {100, 100}, 1)), "{0,1}{1,1}");
  EXPECT_EQ(bands(splitColumnBands(0, 100, 0, {}, 1)), "");
  std::vector<PrintRow> rows(3);
  for (PrintRow& row : rows) row.height = 8;  // 6 pt
  EXPECT_EQ(bands(splitRowBands(3, 12, 0, rows, 1)), "{0,2}{2,1}");
}

// A manual break ends a page after its row or column, besides the breaks the page size makes; title
// rows and hidden rows are not printed body rows, so the page starts at the next one printed.
TEST(PrintModelBands, ManualBreaks) {
  EXPECT_EQ(bands(splitColumnBands(4, 100, 0, {4, 4, 4, 4}, 1, {1, 3})), "{0,1}{1,2}{3,1}");
  model::Sheet sheet = sheetWith({}, R"({"titleRows":"$1:$1","rowBreaks":[5,10,60,500],"colBreaks":[2,12]})");
  for (std::int32_t row = 1; row <= 100; ++row) {
    for (std::int32_t col = 1; col <= 15; ++col) sheet.setCell(row, col, Cell::number(row));
  }
  sheet.hiddenRows = {6, 7};
  const PrintModel m = buildPrintModel(sheet, nullptr, Json::object());
  // Body rows start at row 2: row 8 is position 4, row 11 position 7; 47 rows a band besides the title.
  EXPECT_EQ(bands(m.rowBands), "{0,4}{4,3}{7,47}{54,3}{57,40}");
  EXPECT_EQ(bands(m.columnBands), "{0,2}{2,10}{12,3}");
}

// Columns fitted to one page wide make one band: manual column breaks give way, and row breaks still end
// pages (30 columns with breaks after rows 20 and 40 and after column J print 3 pages, as LibreOffice
// prints them). Unfitted, the column break holds.
TEST(PrintModelBands, FittedWidthLeavesColumnBreaksOut) {
  model::Sheet sheet = sheetWith({});
  for (std::int32_t row = 1; row <= 50; ++row) {
    for (std::int32_t col = 1; col <= 30; ++col) sheet.setCell(row, col, Cell::number(row));
  }
  struct Case {
    const char* setup;
    const char* options;
    const char* columnBands;
    std::int32_t pages;
  };
  const Case cases[] = {
      {R"({"fitToWidth":true,"rowBreaks":[20,40],"colBreaks":[10]})", "{}", "{0,30}", 3},
      {R"({"rowBreaks":[20,40],"colBreaks":[10]})", R"({"fitToWidth":true})", "{0,30}", 3},
      {R"({"rowBreaks":[20,40],"colBreaks":[10]})", "{}", "{0,10}{10,10}{20,10}", 9},
  };
  for (const Case& c : cases) {
    sheet.pageSetup = parse(c.setup);
    const PrintModel m = buildPrintModel(sheet, nullptr, parse(c.options));
    EXPECT_EQ(bands(m.rowBands), "{0,20}{20,20}{40,10}") << c.setup;
    EXPECT_EQ(bands(m.columnBands), c.columnBands) << c.setup;
    EXPECT_EQ(m.pageCount, c.pages) << c.setup;
  }
}

TEST(PrintModelPages, DownThenAcross) {
  model::Sheet sheet = sheetWith({});
  for (std::int32_t row = 1; row <= 100; ++row) {
    for (std::int32_t col = 1; col <= 15; ++col) sheet.setCell(row, col, Cell::number(row * 1000 + col));
  }
  const PrintModel m = buildPrintModel(sheet, nullptr, Json::object());
  EXPECT_EQ(bands(m.columnBands), "{0,10}{10,5}");
  EXPECT_EQ(bands(m.rowBands), "{0,48}{48,48}{96,4}");
  const std::vector<PrintPage> pages = m.pages();
  ASSERT_EQ(pages.size(), 6u);
  struct Expected {
    std::uint64_t column, row;
    double width, bodyHeight;
  };
  const Expected expected[] = {{0, 0, 640, 960}, {0, 1, 640, 960}, {0, 2, 640, 80},
                               {1, 0, 320, 960}, {1, 1, 320, 960}, {1, 2, 320, 80}};
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i].number, static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(pages[i].columnBandIndex, expected[i].column) << i;
    EXPECT_EQ(pages[i].rowBandIndex, expected[i].row) << i;
    EXPECT_EQ(pages[i].width, expected[i].width) << i;
    EXPECT_EQ(pages[i].bodyHeight, expected[i].bodyHeight) << i;
    EXPECT_EQ(pages[i].titleHeight, 0) << i;
  }

  // Page 6: columns K..O from the band's left edge, rows 97..100 from the top.
  const PageContent content = m.pageContent(pages[5]);
  const std::vector<PageItem>& items = content.items;
  ASSERT_EQ(items.size(), 20u);
  EXPECT_EQ(items.front().cell->address, "K97");
  EXPECT_EQ(items.front().x, 0);
  EXPECT_EQ(items.front().y, 0);
  EXPECT_EQ(items.back().cell->address, "O100");
  EXPECT_EQ(items.back().x, 256);
  EXPECT_EQ(items.back().y, 60);
  EXPECT_EQ(items.back().cell->text, "100015");
  EXPECT_EQ(items.back().clipWidth, 64);
  EXPECT_EQ(items.back().clipHeight, 20);
}

TEST(PrintModelPages, MergedCellsAcrossBands) {
  // Row 2 fills the first page with row 1 (970 px = 727.5 pt of 733.61), so row 3 starts the second.
  // Grid lines give every position of a page a cell.
  model::Sheet sheet = sheetWith({{1, 1}, {4, 4}}, R"({"gridlines":true})");
  sheet.rowHeights["2"] = 950;
  sheet.merged = {"C3:B2"};
  sheet.setCell(2, 2, Cell::text("unida"));
  const PrintModel m = buildPrintModel(sheet, nullptr, Json::object());
  ASSERT_EQ(bands(m.rowBands), "{0,2}{2,2}");
  const std::vector<PrintPage> pages = m.pages();
  ASSERT_EQ(pages.size(), 2u);
  // Row 2 holds A2, the anchor B2 and D2.
  const PageContent firstContent = m.pageContent(pages[0]);
  ASSERT_EQ(firstContent.rows.size(), 2u);
  ASSERT_EQ(firstContent.rows[1].cells.size(), 3u);
  EXPECT_EQ(firstContent.rows[1].cells[1].address, "B2");
  EXPECT_EQ(firstContent.rows[1].cells[1].colSpan, 2);
  EXPECT_EQ(firstContent.rows[1].cells[1].rowSpan, 2);

  auto itemAt = [](const std::vector<PageItem>& items, const std::string& address) -> const PageItem* {
    for (const PageItem& item : items) {
      if (item.cell->address == address) return &item;
    }
    return nullptr;
  };
  const std::vector<PageItem>& first = firstContent.items;
  const PageItem* b2 = itemAt(first, "B2");
  ASSERT_NE(b2, nullptr);
  EXPECT_EQ(b2->x, 64);
  EXPECT_EQ(b2->y, 20);
  EXPECT_EQ(b2->width, 128);
  EXPECT_EQ(b2->height, 970);
  EXPECT_EQ(b2->clipY, 20);
  EXPECT_EQ(b2->clipHeight, 950);  // cut at the band's bottom
  EXPECT_EQ(itemAt(first, "C2"), nullptr);

  // Row 3 holds A3 and D3; B2 reaches in from the row above.
  const PageContent secondContent = m.pageContent(pages[1]);
  const std::vector<PageItem>& second = secondContent.items;
  b2 = itemAt(second, "B2");
  ASSERT_NE(b2, nullptr);
  EXPECT_EQ(b2->y, -950);  // one row height above the band's top
  EXPECT_EQ(b2->clipY, 0);
  EXPECT_EQ(b2->clipHeight, 20);
  EXPECT_EQ(itemAt(second, "A2"), nullptr);
  EXPECT_EQ(itemAt(second, "B3"), nullptr);
  ASSERT_NE(itemAt(second, "A3"), nullptr);
  EXPECT_EQ(itemAt(second, "A3")->y, 0);

  // Across: J1:L1 starts in the first column band (A..J) and reaches into the second, where its anchor
  // is placed one column left of the band and clipped at the band's edge.
  model::Sheet wide = sheetWith({{1, 1}, {2, 12}}, R"({"gridlines":true})");
  wide.merged = {"J1:L1"};
  wide.setCell(1, 10, Cell::text("ancha"));
  const PrintModel w = buildPrintModel(wide, nullptr, Json::object());
  ASSERT_EQ(bands(w.columnBands), "{0,10}{10,2}");
  const std::vector<PrintPage> widePages = w.pages();
  ASSERT_EQ(widePages.size(), 2u);
  const PageContent right = w.pageContent(widePages[1]);
  ASSERT_EQ(right.items.size(), 3u);  // J1, then K2 and L2
  EXPECT_EQ(right.items[0].cell->address, "J1");
  EXPECT_EQ(right.items[0].x, -64);
  EXPECT_EQ(right.items[0].width, 192);
  EXPECT_EQ(right.items[0].clipX, 0);
  EXPECT_EQ(right.items[0].clipWidth, 128);
}

TEST(PrintModelPages, MergesThatDoNotAnchorHere) {
  struct Case {
    const char* name;
    std::vector<std::string> merged;
    const char* area;
    std::vector<const char*> row3;  // addresses printed in row 3, with their spans
  };
  const Case cases[] = {
      // D3 belongs to the second merge, anchored at B2 in the same group: printed by that anchor.
      {"first merge wins", {"B3:C3", "B2:D4"}, "A1:D4", {"A3 1x1", "B3 2x1"}},
      // A merge anchored above or left of the area prints its part in it from its own anchor.
      {"anchor above the area", {"A1:B4"}, "A3:C4", {"A1 2x2", "C3 1x1"}},
      {"anchor column left of the area", {"A3:C3"}, "B3:C4", {"A3 2x1"}},
      {"span cut at the area's last column", {"B3:Z3"}, "A3:C4", {"A3 1x1", "B3 2x1"}},
      {"unreadable merges are ignored", {"nada", "B3"}, "A3:C3", {"A3 1x1", "C3 1x1", "B3 1x1"}},
  };
  for (const auto& c : cases) {
    // Grid lines give every position a cell.
    model::Sheet sheet =
        sheetWith({{1, 1}}, (std::string(R"({"gridlines":true,"printArea":")") + c.area + "\"}").c_str());
    sheet.merged = c.merged;
    const PrintModel m = buildPrintModel(sheet, nullptr, Json::object());
    const PageContent content = m.pageContent(firstBands(m));
    std::vector<std::string> row3;
    for (const PageRow& row : content.rows) {
      if (row.row != 3) continue;
      for (const PrintCell& cell : row.cells) {
        row3.push_back(cell.address + " " + std::to_string(cell.colSpan) + "x" + std::to_string(cell.rowSpan));
      }
    }
    std::sort(row3.begin(), row3.end());
    std::vector<std::string> expected(c.row3.begin(), c.row3.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(row3, expected) << c.name;
  }
}

// A merge anchored before the area lies partly off the page: its box starts where its anchor does, and
// only the part in the area shows. A page that only such a merge reaches prints.
TEST(PrintModelPages, MergeAnchoredBeforeTheArea) {
  model::Sheet sheet = sheetWith({{1, 1}}, R"({"printArea":"B2:F7"})");
  sheet.merged = {"A1:D3"};
  const PrintModel m = buildPrintModel(sheet, nullptr, Json::object());
  ASSERT_EQ(m.pageCount, 1);
  const PageContent content = m.pageContent(m.pages().at(0));
  const auto anchor = std::find_if(content.items.begin(), content.items.end(),
                                   [](const PageItem& item) { return item.cell->address == "A1"; });
  ASSERT_NE(anchor, content.items.end());
  EXPECT_EQ(anchor->cell->colSpan, 3);  // B:D of the printed columns
  EXPECT_EQ(anchor->cell->rowSpan, 2);  // rows 2 and 3
  EXPECT_DOUBLE_EQ(anchor->x, -64);
  EXPECT_DOUBLE_EQ(anchor->y, -20);
  EXPECT_DOUBLE_EQ(anchor->width, 4 * 64);
  EXPECT_DOUBLE_EQ(anchor->height, 3 * 20);
  EXPECT_DOUBLE_EQ(anchor->clipX, 0);
  EXPECT_DOUBLE_EQ(anchor->clipY, 0);
  EXPECT_DOUBLE_EQ(anchor->clipWidth, 3 * 64);
  EXPECT_DOUBLE_EQ(anchor->clipHeight, 2 * 20);
  // The cells it covers print nothing of their own.
  for (const PageItem& item : content.items) {
    EXPECT_FALSE(item.cell->row <= 3 && item.cell->col <= 4 && item.cell->address != "A1") << item.cell->address;
  }
}

// Without a print area, what prints is the used range over the merges that start in it (files from many
// writers store none of a merge's covered cells) and over the columns its texts run into, which the
// painters measure and hand in; the pages such a text reaches print.
TEST(PrintModelArea, MergesAndRunningTextsWidenTheDefaultArea) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::int32_t, std::int32_t>> cells;
    std::vector<std::string> merged;
    std::vector<TextRun> runs;
    const char* setup;
    core::Range area;
    std::int32_t pages;
  };
  const Case cases[] = {
      {"a title merged over A1:H1 above data in A3:D8", {{1, 1}, {3, 1}, {8, 4}}, {"A1:H1"}, {}, "null",
       {1, 1, 8, 8}, 1},
      {"merges reached through other merges", {{1, 1}, {2, 2}}, {"D3:F5", "B2:D3"}, {}, "null", {1, 1, 5, 6}, 1},
      {"corners in either order", {{1, 1}, {2, 2}}, {"C4:B2"}, {}, "null", {1, 1, 4, 3}, 1},
      {"a merge starting outside does not count", {{2, 2}, {3, 3}}, {"A1:B2", "D1:E2"}, {}, "null",
       {2, 2, 3, 3}, 1},
      {"a label in J2 running to P2 prints on the next band too", {{1, 1}, {2, 10}}, {}, {{2, 10, 10, 16}},
       "null", {1, 1, 2, 16}, 2},
      {"a right-aligned text running left of the used range", {{2, 14}, {3, 15}}, {}, {{2, 14, 11, 14}}, "null",
       {2, 11, 3, 15}, 1},
      {"a merge in the columns a text reaches", {{1, 1}, {2, 2}}, {"C1:C4"}, {{2, 2, 2, 3}}, "null",
       {1, 1, 4, 3}, 1},
      {"a print area keeps its extent; the pages the text reaches print", {{1, 1}, {2, 10}}, {},
       {{2, 10, 10, 16}}, R"({"printArea":"A1:T2"})", {1, 1, 2, 20}, 2},
      {"a print area: a text reaching past it prints no more pages", {{1, 1}, {2, 10}}, {},
       {{2, 10, 10, 16}}, R"({"printArea":"A1:J2"})", {1, 1, 2, 10}, 1},
  };
  for (const Case& c : cases) {
    model::Sheet sheet("s1", "Hoja1");
    for (const auto& [row, col] : c.cells) sheet.setCell(row, col, Cell::number(row * 1000 + col));
    sheet.pageSetup = parse(c.setup);
    sheet.merged = c.merged;
    std::vector<core::Range> asked;
    const SpillReach reach = [&](const core::Range& area) {
      asked.push_back(area);
      return c.runs;
    };
    const PrintModel m = buildPrintModel(sheet, nullptr, Json::object(), reach);
    EXPECT_EQ(m.area, c.area) << c.name;
    EXPECT_EQ(m.pageCount, c.pages) << c.name;
    ASSERT_EQ(asked.size(), 1u) << c.name;  // asked once, over the area before the texts widen it
  }
}

TEST(PrintModelContent, PagesWithNothingOnThemAreLeftOut) {
  // A1:T96 is two column bands by two row bands: pages (0,0), (0,1), (1,0) and (1,1). Each case puts
  // something on the far page (1,1) (K49:T96) besides a value in A1.
  struct Case {
    const char* name;
    const char* cells;   // besides A1
    const char* extra;   // more sheet members
    const char* charts;
    const char* slots;
  };
  const Case cases[] = {
      {"a value", R"("P60":{"t":"n","v":1})", "", "[]", "(0,0)(1,1)"},
      {"a text", R"("P60":{"t":"s","v":"x"})", "", "[]", "(0,0)(1,1)"},
      {"an empty text", R"("P60":{"t":"s","v":""})", "", "[]", "(0,0)"},
      {"a fill", R"("P60":{"t":"s","v":"","s":1})", R"(,"styles":[{},{"fill":{"type":"solid","color":"#FFC000"}}])",
       "[]", "(0,0)(1,1)"},
      {"a border", R"("P60":{"t":"s","v":"","s":1})", R"(,"styles":[{},{"border":{"left":{"style":"thin"}}}])", "[]",
       "(0,0)(1,1)"},
      {"bold alone shows nothing", R"("P60":{"t":"s","v":"","s":1})", R"(,"styles":[{},{"font":{"bold":true}}])",
       "[]", "(0,0)"},
      {"a merge reaching from its anchor's page", R"("J48":{"t":"s","v":"unida"})", R"(,"merged":["J48:K49"])", "[]",
       "(0,0)(0,1)(1,0)(1,1)"},
      {"an empty merge", R"("J48":{"t":"s","v":""})", R"(,"merged":["J48:K49"])", "[]", "(0,0)"},
      {"a chart's frame", "", "", R"([{"sheetId":"s1","type":"column","range":"A1:A2","pos":{"x":700,"y":1000,"w":200,"h":100}}])",
       "(0,0)(1,1)"},
      {"another sheet's chart", "", "", R"([{"sheetId":"s2","range":"A1:A2","pos":{"x":700,"y":1000,"w":200,"h":100}}])",
       "(0,0)"},
      {"a conditional fill of empty cells", "",
       R"j(,"conditionalFormatting":[{"type":"formula","ranges":["P60:Q61"],"formula":"=ESBLANCO(P60)","format":{"fill":"#FFC7CE"}}])j",
       "[]", "(0,0)(1,1)"},
      {"a rule that fills nothing", "",
       R"(,"conditionalFormatting":[{"type":"formula","ranges":["K49:T96"],"formula":"=K49>5","format":{"fill":"#FFC7CE"}}])",
       "[]", "(0,0)"},
      {"a rule without a fill", "",
       R"(,"conditionalFormatting":[{"type":"formula","ranges":["P60"],"formula":"=VERDADERO","format":{"fontColor":"#FF0000"}}])",
       "[]", "(0,0)"},
  };
  for (const auto& c : cases) {
    std::string cells = R"({"A1":{"t":"n","v":1})";
    if (*c.cells != '\0') cells += std::string(",") + c.cells;
    const PrintedBook book(R"("cells":)" + cells + R"(},"pageSetup":{"printArea":"A1:T96"})" + c.extra, c.charts);
    const PrintModel m = book.model();
    ASSERT_EQ(m.columnBandCount, 2) << c.name;
    ASSERT_EQ(m.rowBandCount, 2) << c.name;
    EXPECT_EQ(slots(m), c.slots) << c.name;
    EXPECT_EQ(m.pageCount, static_cast<std::int32_t>(m.pages().size())) << c.name;
  }
}

TEST(PrintModelContent, FarCellsAndTitleRows) {
  // Two cells at the sheet's corners: 1,639 x 21,846 bands, two of them printed, numbered 1 and 2.
  const PrintedBook far(R"("cells":{"A1":{"t":"n","v":1},"XFD1048576":{"t":"n","v":2}})");
  const PrintModel m = far.model();
  EXPECT_EQ(m.area, (core::Range{1, 1, 1048576, 16384}));
  EXPECT_EQ(m.columnBandCount, 1639);
  EXPECT_EQ(m.rowBandCount, 21846);
  EXPECT_EQ(slots(m), "(0,0)(1638,21845)");
  const std::vector<PrintPage> pages = m.pages();
  EXPECT_EQ(pages.back().number, 2);
  const PageContent last = m.pageContent(pages.back());
  ASSERT_FALSE(last.items.empty());
  EXPECT_EQ(last.items.back().cell->address, "XFD1048576");
  EXPECT_EQ(last.items.back().cell->text, "2");

  // Title rows repeat on printed pages but print none of their own there: a value in a title row is on
  // the first page alone, where the row lies in the area (LibreOffice prints the same three pages).
  const PrintedBook titles(R"("cells":{"A1":{"t":"s","v":"Título"},"A60":{"t":"n","v":1},"A200":{"t":"n","v":2}},)"
                           R"("pageSetup":{"titleRows":"1:1"})");
  const PrintModel t = titles.model();
  EXPECT_EQ(t.rowBandCount, 5);
  EXPECT_EQ(slots(t), "(0,0)(0,1)(0,4)");
  const PageContent first = t.pageContent(t.pages().front());
  ASSERT_FALSE(first.items.empty());
  EXPECT_TRUE(first.items.front().title);
  EXPECT_EQ(first.items.front().cell->text, "Título");
}

TEST(PrintModelContent, CellsOnlyWhereSomethingPrints) {
  // A1:C3 with values in A1 and C3: a position without a stored cell gets a cell of the page only where
  // something can print there.
  struct Case {
    const char* name;
    const char* cells;  // besides A1 and C3
    const char* extra;  // more sheet members
    const char* setup;  // more page setup members
    const char* placed;
  };
  const Case cases[] = {
      {"stored cells only", "", "", "", "A1 C3"},
      {"a stored cell without a value", R"(,"B2":{"t":"s","v":"","s":1})", R"(,"styles":[{},{"font":{"bold":true}}])",
       "", "A1 B2 C3"},
      {"grid lines print every cell", "", "", R"(,"gridlines":true)", "A1 B1 C1 A2 B2 C2 A3 B3 C3"},
      {"a default fill", "", R"(,"styles":[{"fill":{"type":"solid","color":"#FFC000"}}])", "",
       "A1 B1 C1 A2 B2 C2 A3 B3 C3"},
      {"a conditional fill", "",
       R"j(,"conditionalFormatting":[{"type":"formula","ranges":["B1:B3"],"formula":"=ESBLANCO(B1)","format":{"fill":"#FFC7CE"}}])j",
       "", "A1 B1 B2 B3 C3"},
      {"a rule without a fill", "",
       R"(,"conditionalFormatting":[{"type":"formula","ranges":["B1:B3"],"formula":"=VERDADERO","format":{"fontColor":"#FF0000"}}])",
       "", "A1 C3"},
      {"an empty merge's anchor", "", R"(,"merged":["B2:C2"])", "", "A1 B2 C3"},
  };
  for (const auto& c : cases) {
    const PrintedBook book(std::string(R"("cells":{"A1":{"t":"n","v":1},"C3":{"t":"n","v":2})") + c.cells +
                           R"(},"pageSetup":{"printArea":"A1:C3")" + c.setup + "}" + c.extra);
    const PrintModel m = book.model();
    ASSERT_EQ(m.pages().size(), 1u) << c.name;
    EXPECT_EQ(m.printedCells, 9) << c.name;  // the page's rows times its columns, whatever they hold
    std::string placed;
    for (const PageItem& item : m.pageContent(m.pages().front()).items) {
      placed += (placed.empty() ? "" : " ") + item.cell->address;
    }
    EXPECT_EQ(placed, c.placed) << c.name;
  }
}

// The sheet rows of a page's items in the order they are placed, runs of consecutive rows as "a-b".
std::string placedRows(const PageContent& content) {
  std::vector<std::int32_t> rows;
  for (const PageItem& item : content.items) {
    if (rows.empty() || rows.back() != item.cell->row) rows.push_back(item.cell->row);
  }
  std::string out;
  for (std::size_t i = 0; i < rows.size();) {
    std::size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    if (!out.empty()) out += ",";
    out += std::to_string(rows[i]) + (j > i ? "-" + std::to_string(rows[j]) : "");
    i = j + 1;
  }
  return out;
}

TEST(PrintModelPages, TitleRowsKeepTheSheetsOrder) {
  // With one title row, 47 body rows of 20 pixels a page. Title rows among the printed rows print where
  // they fall on the page whose band reaches them, after the rows above them; later pages repeat them at
  // the top, and a page wholly above them prints none. Title rows above the area repeat on every page;
  // every page lies above title rows below the area, and none prints them or keeps room for them.
  struct Case {
    const char* name;
    const char* cells;
    const char* setup;
    std::vector<std::string> pages;
  };
  const Case cases[] = {
      {"a report title above the title row", R"("A1":{"t":"s","v":"Informe"},"A2":{"t":"s","v":"Mes"},)"
       R"("A60":{"t":"n","v":1},"A100":{"t":"n","v":2})", R"({"titleRows":"2:2"})",
       {"1-48", "2,49-95", "2,96-100"}},
      {"a title row further down", R"("A1":{"t":"n","v":1},"A50":{"t":"n","v":1},"A60":{"t":"s","v":"Mes"},)"
       R"("A100":{"t":"n","v":2},)"
       R"("A200":{"t":"n","v":3})", R"({"titleRows":"60:60"})",
       {"1-47", "48-95", "60,96-142", "60,190-200"}},
      {"title rows above the area", R"("A5":{"t":"n","v":1})", R"({"titleRows":"1:2","printArea":"A5:A50"})",
       {"1-2,5-50"}},
      {"a title row below the area", R"("A1":{"t":"n","v":1},"A60":{"t":"n","v":2},"A300":{"t":"s","v":"Mes"})",
       R"({"titleRows":"300:300","printArea":"A1:A60"})", {"1-48", "49-60"}},
      // Title rows 99:101 over the area's last row: only 99 and 100 are title rows (room for two: 46 body
      // rows a page), and the last page ends with row 100.
      {"title rows across the area's last row",
       R"("A1":{"t":"n","v":1},"A50":{"t":"n","v":2},"A95":{"t":"n","v":4},"A99":{"t":"s","v":"Mes"},)"
       R"("A100":{"t":"n","v":3},)"
       R"("A101":{"t":"s","v":"fuera"})",
       R"({"titleRows":"99:101","printArea":"A1:A100"})", {"1-46", "47-92", "93-100"}},
  };
  for (const auto& c : cases) {
    // Grid lines give every position a cell, so that each printed row is listed.
    const PrintedBook book(std::string(R"("cells":{)") + c.cells + R"(},"pageSetup":{"gridlines":true,)" +
                           (c.setup + 1));
    const PrintModel m = book.model();
    std::vector<std::string> pages;
    for (const PrintPage& page : m.pages()) pages.push_back(placedRows(m.pageContent(page)));
    EXPECT_EQ(pages, c.pages) << c.name;
  }

  // On the first page of the report, rows 1, 2 and 3 follow each other from the top.
  const PrintedBook report(R"("cells":{"A1":{"t":"s","v":"Informe"},"A2":{"t":"s","v":"Mes"},"A3":{"t":"n","v":1}},)"
                           R"("pageSetup":{"titleRows":"2:2"})");
  const PrintModel m = report.model();
  const PageContent first = m.pageContent(m.pages().at(0));
  ASSERT_EQ(first.items.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(first.items[i].cell->row, static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(first.items[i].y, 20.0 * static_cast<double>(i)) << i;
    EXPECT_EQ(first.items[i].title, i == 1) << i;
  }
}

TEST(PrintModelContent, RulesOverEmptyCellsDecidedOncePerPage) {
  // Rules over whole columns A:J and values in A1 and in the last row, pages of 48 rows; a rule can fill
  // only the pages where it reads something. Ten rules testing every empty cell of 2,084 pages would be
  // far past the checking budget: a rule that tells no empty cell apart is decided once a page. Rules
  // that do tell them apart are tested cell by cell, over a shorter sheet.
  const auto rule = [](const std::string& body) {
    return R"({"ranges":["A:J"],"format":{"fill":"#FFC7CE"},)" + body + "}";
  };
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += (i > 0 ? "," : "") + rule(R"("type":"cellIs","operator":"gt","values":[5])");
  struct Case {
    const char* name;
    std::string rules;
    std::int32_t lastRow;
    const char* more;  // cells besides A1 and J of the last row
    std::int32_t pages;
    const char* slots;  // when not empty
  };
  const Case cases[] = {
      {"ten ordinary rules", ten, 100000, "", 2, "(0,0)(0,2083)"},
      {"a rule every empty cell meets", rule(R"("type":"formula","formula":"=1=1")"), 100000, "", 2084, ""},
      {"a rule reading another column", rule(R"("type":"formula","formula":"=$L1=1")"), 10000,
       R"(,"L5000":{"t":"n","v":1})", 3, "(0,0)(0,104)(0,208)"},
      {"a rule reading its row", rule(R"("type":"formula","formula":"=FILA()=5000")"), 10000, "", 3,
       "(0,0)(0,104)(0,208)"},
  };
  for (const auto& c : cases) {
    const std::string last = std::to_string(c.lastRow);
    const PrintedBook book(std::string(R"("cells":{"A1":{"t":"n","v":1},"J)") + last + R"(":{"t":"n","v":1})" +
                           c.more + R"(},"pageSetup":{"printArea":"A1:J)" + last +
                           R"("},"conditionalFormatting":[)" + c.rules + "]");
    const PrintModel m = book.model();
    ASSERT_EQ(m.rowBandCount, (c.lastRow + 47) / 48) << c.name;
    EXPECT_EQ(m.pageCount, c.pages) << c.name;
    if (*c.slots != '\0') {
      EXPECT_EQ(slots(m), c.slots) << c.name;
    }
  }
}

TEST(PrintModelContent, TooManyPagesAreCountedNotListed) {
  // Margins that leave no room make every row a page of its own.
  model::Sheet sheet = sheetWith({}, R"({"margins":{"top":100,"right":1,"bottom":100,"left":1}})");
  const auto rows = static_cast<std::int32_t>(kMaxListedPages) + 1;
  for (std::int32_t row = 1; row <= rows; ++row) sheet.setCell(row, 1, Cell::number(row));
  const PrintModel m = buildPrintModel(sheet, nullptr, Json::object());
  EXPECT_EQ(m.rowBandCount, rows);
  EXPECT_EQ(m.pageCount, rows);
  EXPECT_TRUE(m.pageSlots.empty());
  EXPECT_TRUE(m.pages().empty());
}

TEST(PrintModelArea, ChartsWidenTheDefaultArea) {
  const std::string cells = R"("cells":{"A1":{"t":"n","v":1},"D5":{"t":"n","v":2}})";
  struct Case {
    const char* name;
    std::string members;
    const char* pos;
    core::Range area;
  };
  // Default columns are 64 px and rows 20 px: x 540 lies in column I (512..576), x 1060 in Q
  // (1024..1088); y 420 starts row 22, y 680 ends row 34.
  const Case cases[] = {
      {"below and right of the cells", cells, R"({"x":540,"y":420,"w":520,"h":260})", {1, 1, 34, 17}},
      {"wider than the cells", cells, R"({"x":10,"y":10,"w":560,"h":80})", {1, 1, 5, 9}},
      {"inside the cells", cells, R"({"x":0,"y":0,"w":150,"h":80})", {1, 1, 5, 4}},
      {"a chart alone", R"("cells":{})", R"({"x":140,"y":50,"w":120,"h":80})", {3, 3, 7, 5}},
      {"a print area of its own stays", cells + R"(,"pageSetup":{"printArea":"A1:B2"})",
       R"({"x":540,"y":420,"w":520,"h":260})", {1, 1, 2, 2}},
      // Hidden rows and columns take no room under a chart: with rows 21 and 22 hidden, y 680 ends row
      // 36; with column C hidden, x 540 lies in J and x 1060 in R.
      {"below hidden rows", cells + R"(,"hiddenRows":[21,22])", R"({"x":540,"y":420,"w":520,"h":260})",
       {1, 1, 36, 17}},
      {"right of a hidden column", cells + R"(,"hiddenCols":[3])", R"({"x":540,"y":420,"w":520,"h":260})",
       {1, 1, 34, 18}},
  };
  for (const auto& c : cases) {
    const PrintedBook book(c.members, std::string(R"([{"sheetId":"s1","type":"column","range":"A1:A2","pos":)") +
                                          c.pos + "}]");
    const PrintModel m = book.model();
    ASSERT_TRUE(m.hasArea) << c.name;
    EXPECT_EQ(m.area, c.area) << c.name;
  }
}

TEST(PrintModelHeaderFooter, CodesExpandPerPage) {
  const HeaderFooterContext page2{2, 7, "Ventas", 45721};  // 2025-03-05
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"Página &P", "Página 2"}, {"&p de &N", "2 de 7"},   {"&n", "7"},
      {"&D", "05/03/2025"},      {"&d", "05/03/2025"},     {"&A / &a", "Ventas / Ventas"},
      {"&&P", "&P"},             {"&X y &", "&X y &"},     {"&", "&"},
      {"", ""},                  {"&\xC3\xB1", "&\xC3\xB1"},
  };
  for (const auto& c : cases) EXPECT_EQ(expandHeaderFooter(c.text, page2), c.expected) << c.text;

  EXPECT_EQ(expandHeaderFooter("&D", HeaderFooterContext{1, 1, "", 45300.75}), "09/01/2024");
  EXPECT_EQ(headerFooterForPage(1, page2), "Página 2");
  EXPECT_EQ(headerFooterForPage(2, page2), "Ventas");
  EXPECT_EQ(headerFooterForPage(3, page2), "");
}

}  // namespace
}  // namespace brivane::layout
