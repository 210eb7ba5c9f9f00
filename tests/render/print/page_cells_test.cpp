// A printed page's grid and the screen's pane over the same cells give the cell pass the same things to
// decide, so that a PDF and a PNG of one range take the same decisions: fills, merged ranges, borders and
// the cell whose side wins each, texts with their alignment, spill and turning. Sheets print on A4 at
// 100 % with normal margins: 10 columns of 64 pixels and 48 rows of 20 pixels a page.
#include "render/print/page_cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "edit/cf_cache.h"
#include "edit/cf_evaluate.h"
#include "formula/display.h"
#include "io/native/workbook_json.h"
#include "layout/grid_geometry.h"
#include "model/date_serial.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "render/cell/cell_pass.h"
#include "render/cell/cell_text_style.h"
#include "render/print/print_reach.h"
#include "render/recording_canvas.h"
#include "render/screen/pane_cells.h"

namespace brivane::render {
namespace {

using core::Json;
using testing::RecordingCanvas;

// What both outputs decide; grounds without a fill, and the canvas's own grid lines, are left out: the
// page places every printed position, the pane only the cells that exist.
std::vector<std::string> decisions(const RecordingCanvas& canvas) {
  std::vector<std::string> kept;
  for (const char* kind : {"fill ", "hide ", "decoration ", "border ", "text "}) {
    for (std::string& call : canvas.only(kind)) kept.push_back(std::move(call));
  }
  std::sort(kept.begin(), kept.end());  // the page places merged ranges in their row, the pane after the rest
  return kept;
}

class SameCells : public ::testing::Test {
 protected:
  void book(const std::string& sheetMembers, const layout::SpillReach& reach = {}) {
    auto read = io::readWorkbookJson(R"({"version":1,"name":"Libro","sheets":[{"id":"s1","name":"Datos",)" +
                                     sheetMembers + "}]}");
    ASSERT_TRUE(read.ok()) << read.message();
    workbook = std::make_unique<model::Workbook>(std::move(read).value());
    model = layout::buildPrintModel(sheet(), nullptr, Json::object(), reach);
    pages = model.pages();
  }
  // The texts as the renderer measures them, on the pinned fonts.
  layout::SpillReach measured() {
    return [this](const core::Range& area) { return printSpillReach(sheet(), fonts, nullptr)(area); };
  }
  const model::Sheet& sheet() const { return *workbook->sheets().at(0); }

  ConditionalFormatsAt conditionalFormats() {
    return [this](std::int32_t r, std::int32_t c) -> std::optional<edit::CfResult> {
      if (!edit::hasConditionalFormatAt(sheet(), r, c, cfCache)) return std::nullopt;
      return edit::evaluateConditionalFormats(sheet(), workbook.get(), r, c, cfCache, model::systemClock());
    };
  }

  // Every call of one kind on a printed page.
  std::vector<std::string> printedCalls(std::size_t index, const std::string& kind) {
    const layout::PageContent content = model.pageContent(pages.at(index));
    PageCells cells(model, pages.at(index), content, sheet(), conditionalFormats());
    RecordingCanvas canvas(cells);
    paintCellPass(cells, canvas);
    return canvas.only(kind);
  }

  std::vector<std::string> printed(std::size_t index) {
    const layout::PageContent content = model.pageContent(pages.at(index));
    PageCells cells(model, pages.at(index), content, sheet(), conditionalFormats());
    RecordingCanvas canvas(cells);
    paintCellPass(cells, canvas);
    return decisions(canvas);
  }

  // The pane scrolled to the page's first row and column, as large as the page's cells.
  std::vector<std::string> shown(std::size_t index) {
    const layout::PrintPage& page = pages.at(index);
    layout::GridGeometry geometry;
    geometry.loadSheet(sheet());
    geometry.setViewportSize(layout::kRowHeaderWidth + page.width,
                             layout::kColumnHeaderHeight + page.titleHeight + page.bodyHeight);
    const std::int32_t column = model.columns.at(page.columnBand.first);
    const std::int32_t row = model.bodyRows.at(page.rowBand.first).row;
    geometry.setScroll(geometry.columns.offsetOf(column), geometry.rows.offsetOf(row));
    const std::optional<GridPane> pane = gridPaneOf(sheet(), geometry, geometry.panes(0).at(0));
    if (!pane) return {};
    PaneCells cells(*pane, conditionalFormats(),
                    [](const model::Cell& cell, const model::CellLook& look, std::int32_t, std::int32_t) {
                      return cellTextOf(formula::shownValue(&cell, look));
                    });
    RecordingCanvas canvas(cells);
    paintCellPass(cells, canvas);
    return decisions(canvas);
  }

  std::unique_ptr<model::Workbook> workbook;
  layout::PrintModel model;
  std::vector<layout::PrintPage> pages;
  std::unique_ptr<edit::CfCache> cfCache = edit::CfCache::create();
  layout::FontCache fonts = layout::makeFontCache();
};

bool anyStartsWith(const std::vector<std::string>& calls, const std::string& start) {
  return std::any_of(calls.begin(), calls.end(), [&](const std::string& call) { return call.rfind(start, 0) == 0; });
}

TEST_F(SameCells, FillsBordersAndTexts) {
  book(R"("cells":{)"
       R"("A1":{"t":"s","v":"un texto largo que sigue","s":1},"D1":{"t":"n","v":1},)"
       R"("C2":{"t":"s","v":"a la izquierda largo","s":2},"E2":{"t":"s","v":"centrado muy largo","s":3},)"
       R"("A3":{"t":"n","v":1234567890123},"B3":{"t":"s","v":"girado","s":4},"C3":{"t":"s","v":"roto en líneas","s":5},)"
       R"("A4":{"t":"n","v":5,"s":6},"A5":{"t":"n","v":1,"s":7},"B4":{"t":"s","v":"mezcla que no se derrama","s":6},)"
       R"("F4":{"t":"s","v":"","s":6},"A6":{"t":"s","v":"tapado por la mezcla"},"A7":{"t":"n","v":20},"A8":{"t":"n","v":-2},"J9":{"t":"s","v":"al borde largo"}},)"
       R"("merged":["B4:D6","G7:G8"],)"
       R"("styles":[{},{"font":{"bold":true}},{"align":{"h":"right"}},{"align":{"h":"center"}},)"
       R"({"align":{"rotate":45}},{"align":{"wrap":true}},)"
       R"({"fill":{"type":"solid","color":"#DDEBF7"},"border":{"top":{"style":"thick","color":"#FF0000"},)"
       R"("bottom":{"style":"medium"},"left":{"style":"thin"},"right":{"style":"dashed"}}},)"
       R"({"border":{"top":{"style":"thin","color":"#0000FF"}}}],)"
       R"("conditionalFormatting":[)"
       R"({"type":"cellIs","operator":"gt","values":[10],"ranges":["A7:A8"],"format":{"fill":"#FFC7CE","fontColor":"#9C0006"}},)"
       R"({"type":"dataBar","ranges":["A7:A8"]},)"
       R"({"type":"cellIs","operator":"lt","values":[0],"ranges":["A8"],"format":{"border":{"style":"dashed"}}}])");
  ASSERT_EQ(pages.size(), 1u);
  const std::vector<std::string> onPaper = printed(0);
  EXPECT_EQ(onPaper, shown(0));
  // The pass saw each kind of decision at least once, and a number shown in General came with its value.
  for (const char* kind : {"fill ", "hide ", "decoration ", "border ", "text "}) {
    EXPECT_TRUE(std::any_of(onPaper.begin(), onPaper.end(), [&](const std::string& call) {
      return call.compare(0, std::string(kind).size(), kind) == 0;
    })) << kind;
  }
  EXPECT_TRUE(std::any_of(onPaper.begin(), onPaper.end(), [](const std::string& call) {
    return call.ends_with(" general 1.23457e+12");
  }));
}

// A merged range cut by the page's edge, as by the pane's: no side at the cut, on either side of it.
TEST_F(SameCells, MergedRangesCutByThePage) {
  book(R"("cells":{"B40":{"t":"s","v":"alta","s":1},"H5":{"t":"s","v":"ancha","s":1},"A100":{"t":"n","v":1},)"
       R"("Y1":{"t":"n","v":1},"B39":{"t":"n","v":1,"s":2},"K7":{"t":"n","v":1,"s":2}},)"
       R"("merged":["B40:D60","H5:L6"],)"
       R"("styles":[{},{"fill":{"type":"solid","color":"#FFF2CC"},"border":{"top":{"style":"medium"},)"
       R"("bottom":{"style":"medium"},"left":{"style":"medium"},"right":{"style":"medium"}}},)"
       R"({"border":{"bottom":{"style":"thin"},"left":{"style":"thin"}}}])");
  ASSERT_GE(pages.size(), 4u);
  for (std::size_t index = 0; index < pages.size(); ++index) {
    EXPECT_EQ(printed(index), shown(index)) << "page " << index + 1;
  }
}

// A frame kept cell by cell, as other programs keep it, around B40:D60, which the page break after row 48
// cuts: each page draws the sides of its part, the right and bottom ones from the cells that hold them,
// thick where D41:D45 hold a thick side, and the pane over the same rows draws the same.
TEST_F(SameCells, FramesKeptCellByCell) {
  // Style 1 + top 1, right 2, bottom 4, left 8 (thin red); 16 more with a thick right side.
  std::string styles = "{}";
  for (int style = 1; style < 32; ++style) {
    const int mask = style % 16;
    std::string border;
    const auto add = [&](const char* name, const char* kind) {
      border += std::string(border.empty() ? "" : ",") + "\"" + name + R"(":{"style":")" + kind + R"(","color":"#FF0000"})";
    };
    if (mask & 1) add("top", "thin");
    if (mask & 2) add("right", style >= 16 ? "thick" : "thin");
    if (mask & 4) add("bottom", "thin");
    if (mask & 8) add("left", "thin");
    styles += R"(,{"border":{)" + border + "}}";
  }
  std::string cells = R"("A1":{"t":"n","v":1},"A100":{"t":"n","v":2})";
  for (std::int32_t row = 40; row <= 60; ++row) {
    for (std::int32_t col = 2; col <= 4; ++col) {
      const int mask = (row == 40 ? 1 : 0) | (col == 4 ? 2 : 0) | (row == 60 ? 4 : 0) | (col == 2 ? 8 : 0);
      if (mask == 0) continue;
      const int style = mask + (col == 4 && row >= 41 && row <= 45 ? 16 : 0);
      cells += ",\"" + core::columnLetters(col) + std::to_string(row) + R"(":{"t":"s","v":"","s":)" +
               std::to_string(style) + "}";
    }
  }
  book(R"("cells":{)" + cells + R"(},"merged":["B40:D60"],"styles":[)" + styles + "]");
  ASSERT_EQ(pages.size(), 3u);
  for (std::size_t index = 0; index < pages.size(); ++index) {
    EXPECT_EQ(printed(index), shown(index)) << "page " << index + 1;
  }
  // The range's stretches on each page, by side: rows 40..48 on the first, 49..60 on the second.
  const auto count = [&](std::size_t page, const std::string& start, const std::string& end) {
    const std::vector<std::string> borders = printedCalls(page, start);
    return std::count_if(borders.begin(), borders.end(), [&](const std::string& call) { return call.ends_with(end); });
  };
  EXPECT_EQ(count(0, "border h", " ff0000 B40"), 3);
  EXPECT_EQ(count(0, "border v", " ff0000 B40"), 18);
  EXPECT_EQ(count(0, "border v", " style 4 ff0000 B40"), 5);
  EXPECT_EQ(count(1, "border h", " ff0000 B40"), 3);
  EXPECT_EQ(count(1, "border v", " ff0000 B40"), 24);
  EXPECT_EQ(count(2, "border ", ""), 0);
}

// A merged range anchored above and left of the print area shows its part in it, fill, text and the sides
// it has there, as the pane scrolled to the area's first cell shows it.
TEST_F(SameCells, MergeAnchoredBeforeThePrintArea) {
  book(R"("cells":{"A1":{"t":"s","v":"Título fusionado con relleno","s":1},"E2":{"t":"n","v":10},)"
       R"("F7":{"t":"n","v":42}},"merged":["A1:D3"],"pageSetup":{"printArea":"B2:F7"},)"
       R"("styles":[{},{"fill":{"type":"solid","color":"#FFC000"},"border":{"top":{"style":"thin"},)"
       R"("bottom":{"style":"thin"},"left":{"style":"thin"},"right":{"style":"thin"}}}])");
  ASSERT_EQ(pages.size(), 1u);
  const std::vector<std::string> onPaper = printed(0);
  EXPECT_EQ(onPaper, shown(0));
  EXPECT_TRUE(std::any_of(onPaper.begin(), onPaper.end(), [](const std::string& call) {
    return call.rfind("fill -64,-20 256x60", 0) == 0;
  }));
}

// A merged title whose first (or last) column or first row is hidden prints its fill, text and sides over
// the part that shows, as the screen draws it: the hidden ones take no room and carry no side. One wholly
// hidden prints nothing.
TEST_F(SameCells, MergesOverHiddenRowsAndColumns) {
  const struct {
    const char* hidden;
    const char* merge;
    const char* text;  // the start of the title's text call; empty: none
  } cases[] = {
      {R"("hiddenCols":[1])", "A1:D1", "text Informe anual in 0,0 192x20"},
      {R"("hiddenRows":[1])", "A1:F2", "text Informe anual in 0,0 384x20"},
      {R"("hiddenCols":[4])", "A1:D1", "text Informe anual in 0,0 192x20"},
      {R"("hiddenCols":[1,2])", "A1:B1", ""},
  };
  for (const auto& c : cases) {
    book(std::string(c.hidden) + R"(,"cells":{"A1":{"t":"s","v":"Informe anual","s":1},"A3":{"t":"n","v":1},)"
         R"("F4":{"t":"n","v":2}},"merged":[")" + c.merge + R"("],)"
         R"("styles":[{},{"fill":{"type":"solid","color":"#FFC000"},"align":{"h":"center"},"border":{)"
         R"("top":{"style":"thin"},"bottom":{"style":"thin"},"left":{"style":"thin"},"right":{"style":"thin"}}}])");
    ASSERT_EQ(pages.size(), 1u) << c.merge;
    const std::vector<std::string> onPaper = printed(0);
    EXPECT_EQ(onPaper, shown(0)) << c.hidden << " " << c.merge;
    if (*c.text != 0) {
      EXPECT_TRUE(anyStartsWith(onPaper, c.text)) << c.hidden << " " << c.merge;
    } else {
      EXPECT_FALSE(anyStartsWith(onPaper, "text Informe")) << c.hidden << " " << c.merge;
    }
  }
}

// A text that runs past the page's columns goes on in the next band over the columns its run takes:
// the next page places its cell off the grid, draws no ground for it and shows its text from the band's
// left edge. The run is handed in as the painters measure it.
TEST_F(SameCells, TextRunningIntoTheNextBand) {
  book(R"("cells":{"A1":{"t":"n","v":1},"J2":{"t":"s","v":"Etiqueta que sigue en la página siguiente","s":1}},)"
       R"("styles":[{},{"fill":{"type":"solid","color":"#DDEBF7"}}])");
  model = layout::buildPrintModel(sheet(), nullptr, Json::object(), [](const core::Range&) {
    return std::vector<layout::TextRun>{{2, 10, 10, 16}};
  });
  pages = model.pages();
  ASSERT_EQ(pages.size(), 2u);
  const layout::PageContent content = model.pageContent(pages[1]);
  PageCells cells(model, pages[1], content, sheet(), conditionalFormats());
  RecordingCanvas canvas(cells);
  paintCellPass(cells, canvas);
  // Page 2 holds K:P, 384 pixels; J2 lies 64 pixels left of it, its ground on page 1 only.
  EXPECT_TRUE(canvas.only("fill ").empty());
  EXPECT_EQ(canvas.only("text "),
            std::vector<std::string>{"text Etiqueta que sigue en la página siguiente in -64,20 64x20 left 0 right 384 "
                                     "turned 0 align 0 123456 shows 0,20 384x20"});
  // On page 1 it runs to the band's edge.
  const std::vector<std::string> first = printed(0);
  EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](const std::string& call) {
    return call.rfind("text Etiqueta", 0) == 0 && call.find("left 0 right 0 ") != std::string::npos &&
           call.find("shows 576,20 64x20") != std::string::npos;
  }));
}

// Title rows repeat on every page, but a page shows only those that start on it: a title span of
// thousands of rows gives each page's grid the rows it shows, not all of them.
TEST_F(SameCells, GridHoldsTheTitleRowsAPageShows) {
  book(R"("cells":{"A1":{"t":"s","v":"título","s":1},"A5000":{"t":"n","v":1},"A6000":{"t":"n","v":2}},)"
       R"("pageSetup":{"titleRows":"$1:$4000"},"styles":[{},{"border":{"bottom":{"style":"thin"}}}])");
  ASSERT_FALSE(pages.empty());
  for (std::size_t index = 0; index < pages.size(); ++index) {
    const layout::PageContent content = model.pageContent(pages[index]);
    PageCells cells(model, pages[index], content, sheet(), conditionalFormats());
    EXPECT_EQ(cells.rows(), model.shownTitleRows() + pages[index].rowBand.count) << "page " << index + 1;
    EXPECT_LT(cells.rows(), 100u) << "page " << index + 1;
  }
}

// On a page that prints rows above the title rows, a text continued from the previous band goes on along
// its own row: with title row 3 under a long title in A1 and a note in A2, on the page of columns K..P
// (640 pixels right of A) the title goes on at row 1's top and the note at row 2's, and nothing at the
// title row's.
TEST_F(SameCells, ContinuedTextsKeepTheirRowsAboveTheTitleRows) {
  std::string cells = R"("A1":{"t":"s","v":"Informe anual de ventas por región"},"A2":{"t":"s","v":"Cifras en miles"})";
  for (std::int32_t col = 1; col <= 16; ++col) {
    cells += ",\"" + core::columnLetters(col) + "3\":{\"t\":\"s\",\"v\":\"Col\"}";
    cells += ",\"" + core::columnLetters(col) + "4\":{\"t\":\"n\",\"v\":" + std::to_string(col) + "}";
  }
  book(R"("cells":{)" + cells + R"(},"pageSetup":{"titleRows":"3:3"})", [](const core::Range&) {
    return std::vector<layout::TextRun>{{1, 1, 1, 16}, {2, 1, 1, 16}};
  });
  ASSERT_EQ(pages.size(), 2u);
  std::vector<std::string> continued;
  for (const std::string& call : printedCalls(1, "text ")) {
    if (call.find(" in -640,") != std::string::npos) continued.push_back(call.substr(0, call.find(" left ")));
  }
  EXPECT_EQ(continued, (std::vector<std::string>{"text Informe anual de ventas por región in -640,0 64x20",
                                                 "text Cifras en miles in -640,20 64x20"}));
}

// A text's continuation on the next band keeps the look a conditional format gives the cell: bold and red
// by a rule, as in its own cell.
TEST_F(SameCells, ContinuationsKeepTheirConditionalLook) {
  book(R"("cells":{"A1":{"t":"n","v":1},"J2":{"t":"s","v":"Etiqueta en negrita y roja por una regla"}},)"
       R"("conditionalFormatting":[{"type":"formula","formula":"=VERDADERO","ranges":["J2"],)"
       R"("format":{"bold":true,"fontColor":"#FF0000"}}])",
       [](const core::Range&) { return std::vector<layout::TextRun>{{2, 10, 10, 16}}; });
  ASSERT_EQ(pages.size(), 2u);
  for (const std::size_t page : {0u, 1u}) {
    const std::vector<std::string> texts = printedCalls(page, "text Etiqueta");
    ASSERT_EQ(texts.size(), 1u) << "page " << page + 1;
    EXPECT_NE(texts[0].find(" ff0000 "), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find(" bold"), std::string::npos) << texts[0];
  }
}

// A merged range across the title rows prints whole on the page that keeps the title rows in their place
// (its rows follow the sheet's there, as on screen), and its title-row part repeats with the title rows
// on later pages: its box placed over rows 2..5 from a row above them, cut to the title rows, with its
// left and right sides only.
TEST_F(SameCells, MergesAcrossTheTitleRows) {
  book(R"("cells":{"A1":{"t":"n","v":1},"D2":{"t":"s","v":"Fusión","s":1},"A3":{"t":"s","v":"Cabecera"},)"
       R"("A120":{"t":"n","v":1}},)"
       R"("merged":["D2:D5"],"pageSetup":{"titleRows":"3:4"},)"
       R"("styles":[{},{"fill":{"type":"solid","color":"#FFC000"},"align":{"v":"center"},"border":{)"
       R"("top":{"style":"thin"},"bottom":{"style":"thin"},"left":{"style":"thin"},"right":{"style":"thin"}}}])");
  ASSERT_GE(pages.size(), 2u);
  const std::vector<std::string> first = printed(0);
  EXPECT_EQ(first, shown(0));
  EXPECT_TRUE(anyStartsWith(first, "fill 192,20 64x80 ffc000"));
  EXPECT_TRUE(anyStartsWith(first, "text Fusión in 192,20 64x80"));

  const std::vector<std::string> later = printedCalls(1, "");
  EXPECT_TRUE(anyStartsWith(later, "fill 192,-20 64x80 ffc000"));
  EXPECT_TRUE(anyStartsWith(later, "text Fusión in 192,-20 64x80"));
  std::vector<std::string> sides;
  for (const std::string& call : later) {
    if (call.rfind("border ", 0) == 0 && call.ends_with(" D2")) sides.push_back(call.substr(0, 8));
  }
  EXPECT_EQ(sides, (std::vector<std::string>{"border v", "border v", "border v", "border v"}));
}

// A merged range that runs past the print area's right and bottom edges keeps its whole box, as the screen
// keeps it for the same range: its text is laid out over E10:H14 and cut at the area's edges, where it has
// no side.
TEST_F(SameCells, MergesPastTheAreasEdges) {
  book(R"("cells":{"C3":{"t":"n","v":1},"E10":{"t":"s","v":"Fusión E10:H14 que sale del área","s":1}},)"
       R"("merged":["E10:H14"],"pageSetup":{"printArea":"C3:F12"},)"
       R"("styles":[{},{"fill":{"type":"solid","color":"#DDEBF7"},"align":{"h":"center","v":"center"},"border":{)"
       R"("top":{"style":"thin"},"bottom":{"style":"thin"},"left":{"style":"thin"},"right":{"style":"thin"}}}])");
  ASSERT_EQ(pages.size(), 1u);
  const std::vector<std::string> onPaper = printed(0);
  EXPECT_EQ(onPaper, shown(0));
  EXPECT_TRUE(anyStartsWith(onPaper, "text Fusión E10:H14 que sale del área in 128,140 256x100"));
}

// A text left of the print area that runs into it prints there, as the screen shows it in the same range:
// A1's text over B1:D1 of the area B1:E5, up to E1, which holds something.
TEST_F(SameCells, TextsRunningIntoTheAreaFromBeside) {
  book(R"("cells":{"A1":{"t":"s","v":"Un texto largo en A1 que entra en el área"},"E1":{"t":"n","v":5},)"
       R"("B2":{"t":"n","v":1}},"pageSetup":{"printArea":"B1:E5"})",
       measured());
  ASSERT_EQ(pages.size(), 1u);
  const std::vector<std::string> onPaper = printed(0);
  EXPECT_EQ(onPaper, shown(0));
  EXPECT_TRUE(anyStartsWith(onPaper, "text Un texto largo en A1 que entra en el área in -64,0 64x20 left 0 right 192 "));
}

}  // namespace
}  // namespace brivane::render
