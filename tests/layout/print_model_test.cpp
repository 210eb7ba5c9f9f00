#include "layout/print_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/json_fixture.h"
#include "model/sheet.h"

namespace brivane::layout {
namespace {

using core::Json;
using model::Cell;
using model::parse;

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
  Case cases[] = {
      {"used range", sheetWith({{2, 3}, {40, 1}}), {2, 1, 40, 3}, 1},
      {"whole columns shrink to the used rows", sheetWith({{40, 2}}, R"({"printArea":"A:C"})"), {1, 1, 40, 3}, 1},
      {"whole columns on an empty sheet keep their extent", sheetWith({}, R"({"printArea":"A:C"})"),
       {1, 1, 10000, 3}, 209},
      {"whole rows shrink to the used columns", sheetWith({{1, 5}}, R"({"printArea":"1:3"})"), {1, 1, 3, 5}, 1},
      {"rows capped at 10,000", sheetWith({{1, 1}, {20000, 1}}), {1, 1, 10000, 1}, 209},
      {"columns capped at 256", sheetWith({{1, 1}, {1, 300}}), {1, 1, 1, 256}, 26},
      {"caps count from the first row", sheetWith({{30000, 2}, {50000, 2}}), {30000, 2, 39999, 2}, 209},
      {"unreadable area prints the used range", sheetWith({{3, 3}}, R"({"printArea":"nada"})"), {3, 3, 3, 3}, 1},
      {"an area beyond the used cells", sheetWith({{1, 1}}, R"({"printArea":"B2:C3"})"), {2, 2, 3, 3}, 1},
  };
  for (auto& c : cases) {
    const PrintModel m = buildPrintModel(c.sheet, nullptr, Json::object());
    EXPECT_TRUE(m.hasArea) << c.name;
    EXPECT_EQ(m.area, c.area) << c.name;
    EXPECT_EQ(m.pageCount, c.pages) << c.name;
    EXPECT_EQ(static_cast<std::int32_t>(m.pages().size()), c.pages) << c.name;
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
  EXPECT_EQ(m.pageCount, 5);  // 46 body rows of 15 pt under 30 pt of titles

  // Title rows inside the area print only as titles; hidden rows and columns are left out.
  sheet.pageSetup = parse(R"({"printArea":"A5:D12","titleRows":"$6:$5"})");
  sheet.hiddenRows = {8, 10};
  sheet.hiddenCols = {2};
  m = buildPrintModel(sheet, nullptr, Json::object());
  EXPECT_EQ(rowNumbers(m.titleRows), (std::vector<std::int32_t>{5, 6}));
  EXPECT_EQ(rowNumbers(m.bodyRows), (std::vector<std::int32_t>{7, 9, 11, 12}));
  EXPECT_EQ(m.columns, (std::vector<std::int32_t>{1, 3, 4}));
  for (const PrintRow& row : m.bodyRows) EXPECT_EQ(row.cells.size(), 3u);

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

  // Every body row hidden: one page per column band, holding the title rows only.
  sheet.hiddenRows = {7, 8, 9, 10, 11, 12};
  m = buildPrintModel(sheet, nullptr, Json::object());
  EXPECT_TRUE(m.bodyRows.empty());
  EXPECT_EQ(bands(m.rowBands), "{0,0}");
  ASSERT_EQ(m.pages().size(), 1u);
  const std::vector<PageItem> items = m.pageItems(m.pages().front());
  ASSERT_EQ(items.size(), 6u);
  for (const PageItem& item : items) EXPECT_TRUE(item.title);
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
  const model::Sheet sheet =
      sheetWith({}, R"({"printArea":"A1:J100","margins":{"top":100,"right":100,"bottom":100,"left":100}})");
  const PrintModel m = buildPrintModel(sheet, nullptr, Json::object());
  EXPECT_EQ(m.columnBandCount, 10);
  EXPECT_EQ(m.rowBandCount, 100);
  EXPECT_EQ(m.pageCount, 1000);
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

TEST(PrintModelPages, DownThenAcross) {
  const model::Sheet sheet = sheetWith({{1, 1}, {100, 15}});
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
  const std::vector<PageItem> items = m.pageItems(pages[5]);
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
  model::Sheet sheet = sheetWith({{1, 1}, {4, 4}});
  sheet.rowHeights["2"] = 950;
  sheet.merged = {"C3:B2"};
  sheet.setCell(2, 2, Cell::text("unida"));
  const PrintModel m = buildPrintModel(sheet, nullptr, Json::object());
  ASSERT_EQ(bands(m.rowBands), "{0,2}{2,2}");
  EXPECT_EQ(m.bodyRowSpanMax, 2);
  // Row 2 holds A2, the anchor B2 and D2; row 3 holds A3 and D3.
  ASSERT_EQ(m.bodyRows[1].cells.size(), 3u);
  EXPECT_EQ(m.bodyRows[1].cells[1].address, "B2");
  EXPECT_EQ(m.bodyRows[1].cells[1].colSpan, 2);
  EXPECT_EQ(m.bodyRows[1].cells[1].rowSpan, 2);
  EXPECT_EQ(m.bodyRows[2].cells.size(), 2u);

  const std::vector<PrintPage> pages = m.pages();
  auto itemAt = [](const std::vector<PageItem>& items, const std::string& address) -> const PageItem* {
    for (const PageItem& item : items) {
      if (item.cell->address == address) return &item;
    }
    return nullptr;
  };
  const std::vector<PageItem> first = m.pageItems(pages[0]);
  const PageItem* b2 = itemAt(first, "B2");
  ASSERT_NE(b2, nullptr);
  EXPECT_EQ(b2->x, 64);
  EXPECT_EQ(b2->y, 20);
  EXPECT_EQ(b2->width, 128);
  EXPECT_EQ(b2->height, 970);
  EXPECT_EQ(b2->clipY, 20);
  EXPECT_EQ(b2->clipHeight, 950);  // cut at the band's bottom
  EXPECT_EQ(itemAt(first, "C2"), nullptr);

  const std::vector<PageItem> second = m.pageItems(pages[1]);
  b2 = itemAt(second, "B2");
  ASSERT_NE(b2, nullptr);
  EXPECT_EQ(b2->y, -950);  // one row height above the band's top
  EXPECT_EQ(b2->clipY, 0);
  EXPECT_EQ(b2->clipHeight, 20);
  EXPECT_EQ(itemAt(second, "A2"), nullptr);
  EXPECT_EQ(itemAt(second, "B3"), nullptr);
  ASSERT_NE(itemAt(second, "A3"), nullptr);
  EXPECT_EQ(itemAt(second, "A3")->y, 0);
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
      {"anchor above the area prints 1x1", {"A1:B4"}, "A3:C4", {"A3 1x1", "B3 1x1", "C3 1x1"}},
      {"anchor column left of the area", {"A3:C3"}, "B3:C4", {"B3 1x1", "C3 1x1"}},
      {"span cut at the area's last column", {"B3:Z3"}, "A3:C4", {"A3 1x1", "B3 2x1"}},
      {"unreadable merges are ignored", {"nada", "B3"}, "A3:C3", {"A3 1x1", "C3 1x1", "B3 1x1"}},
  };
  for (const auto& c : cases) {
    model::Sheet sheet = sheetWith({{1, 1}}, (std::string(R"({"printArea":")") + c.area + "\"}").c_str());
    sheet.merged = c.merged;
    const PrintModel m = buildPrintModel(sheet, nullptr, Json::object());
    std::vector<std::string> row3;
    for (const PrintRow& row : m.bodyRows) {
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
