// Which printed page shows which chart and the image that prints it. Sheets are on A4 at 100 % with
// normal margins: 10 default columns (64 pixels) and 48 default rows (20 pixels) a page.
#include "render/print/chart_placement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "io/native/workbook_json.h"
#include "layout/pinned_fonts.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace brivane::render {
namespace {

using core::Json;

class ChartPlacement : public ::testing::Test {
 protected:
  // One sheet (id "s1") with numbers in the given cells, and the charts.
  void book(const std::string& cells, const std::string& chartList, const std::string& sheetMembers = "") {
    std::string members;
    std::size_t start = 0;
    while (start < cells.size()) {
      const std::size_t end = std::min(cells.find(' ', start), cells.size());
      if (!members.empty()) members += ",";
      members += "\"" + cells.substr(start, end - start) + R"(":{"t":"n","v":1})";
      start = end + 1;
    }
    auto read = io::readWorkbookJson(R"({"version":1,"name":"Libro","sheets":[{"id":"s1","name":"Datos",)" + sheetMembers + R"("cells":{)" +
                                     members + R"(}}],"charts":[)" + chartList + "]}");
    ASSERT_TRUE(read.ok()) << read.message();
    workbook = std::make_unique<model::Workbook>(std::move(read).value());
    model = layout::buildPrintModel(*workbook->sheets().at(0), nullptr, Json::object());
    pages = model.pages();
    charts = std::make_unique<SheetCharts>(model, *workbook->sheets().at(0), workbook->charts);
  }
  // "WxH" of each image on page `index`, in chart order.
  std::string images(std::size_t index) const {
    std::string list;
    for (const ChartImagePlan& plan : charts->onPage(pages.at(index), kPdfRasterScale)) {
      if (!list.empty()) list += " ";
      list += std::to_string(plan.imageWidth) + "x" + std::to_string(plan.imageHeight);
    }
    return list;
  }
  std::uint64_t pixels() const { return charts->rasterPixels(pages, kPdfRasterScale); }

  std::unique_ptr<model::Workbook> workbook;
  layout::PrintModel model;
  std::vector<layout::PrintPage> pages;
  std::unique_ptr<SheetCharts> charts;
};

TEST_F(ChartPlacement, ImagesAtThreePixelsAPixel) {
  struct Case {
    const char* chart;
    const char* image;
  };
  const Case cases[] = {
      {R"({"sheetId":"s1","range":"A1:B2"})", "1440x900"},  // the default frame at (0, 0)
      {R"({"sheetId":"s1","pos":{"x":10,"y":20,"w":50,"h":30}})", "360x240"},
      {R"({"sheetId":"s1","pos":{"w":480.5,"h":300.9}})", "1440x900"},
      {R"({"sheetId":"s1","pos":{"x":300,"y":500,"w":10000,"h":300}})", "30000x900"},
      {R"({"sheetId":"s1","pos":{"w":120,"h":10922}})", "360x32766"},
      {R"({"sheetId":"s1","pos":{"w":120,"h":20000}})", "360x32768"},  // laid out in 10922.67
  };
  for (const Case& c : cases) {
    book("A1 J48", c.chart);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(images(0), c.image) << c.chart;
  }
  book("A1 J48", R"({"sheetId":"s1","pos":{"x":10,"y":20,"w":50,"h":30}})");
  const ChartImagePlan plan = charts->onPage(pages[0], kPdfRasterScale).at(0);
  EXPECT_EQ(plan.frame, juce::Rectangle<double>(10, 20, 120, 80));
  EXPECT_EQ(plan.target, plan.frame);
  EXPECT_EQ(pixels(), 360u * 240u);
}

TEST_F(ChartPlacement, OnEveryPageTheFrameOverlaps) {
  // Rows 1-48 on page 1, 49-96 on page 2, 97-100 on page 3.
  book("A1 A50 A100", R"({"sheetId":"s1","pos":{"x":0,"y":900}})");
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(images(0), "1440x900");
  EXPECT_EQ(images(1), "1440x900");
  EXPECT_EQ(images(2), "");
  // On page 2 the frame starts 60 pixels above the body: its top 60 pixels fall on page 1.
  EXPECT_EQ(charts->onPage(pages[1], kPdfRasterScale).at(0).frame.getY(), 900 - 960);
  // One image for both pages.
  EXPECT_EQ(pixels(), 1440u * 900u);

  // Across: columns A-J on the first column of pages, K-T on the second.
  book("A1 T1", R"({"sheetId":"s1","pos":{"x":600,"y":0}},{"sheetId":"s1","pos":{"x":640,"y":0}})");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(images(0), "1440x900");
  EXPECT_EQ(images(1), "1440x900 1440x900");

  // Frames that touch a page body only at its edge, or lie beyond it, are not on it.
  book("A1 J48", R"({"sheetId":"s1","pos":{"x":-480,"y":0}},{"sheetId":"s1","pos":{"x":640,"y":0}},)"
                 R"({"sheetId":"s1","pos":{"x":0,"y":960}},{"sheetId":"s1","pos":{"x":-1e308,"y":1e308}},)"
                 R"({"sheetId":"s1","pos":{"x":-479,"y":-299}})");
  EXPECT_EQ(images(0), "1440x900");
}

TEST_F(ChartPlacement, HiddenRowsAndColumnsTakeNoRoom) {
  // Row 1 and column A hidden: the printed area B3:J48 starts at the sheet's left edge and 20 pixels
  // (row 2) below its top, so a frame at (64, 20) sits at the top of the area's second column. Frames are
  // at least 120 x 80.
  book("B3 J48", R"({"sheetId":"s1","pos":{"x":64,"y":20,"w":50,"h":30}})", R"("hiddenRows":[1],"hiddenCols":[1],)");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(charts->onPage(pages[0], kPdfRasterScale).at(0).frame, juce::Rectangle<double>(64, 0, 120, 80));
}

TEST_F(ChartPlacement, ChartsStandOnTheirRowsUnderTitleRows) {
  // A chart at the top of row 6 (y 100) and one at the top of row 51 (y 1000); values in rows 1, 2, 5,
  // 60 and 100. With one title row, a page holds 47 body rows below its 20 pixels of titles.
  struct Case {
    const char* name;
    const char* setup;
    double firstY;   // of the first chart on page 1
    double secondY;  // of the second on page 2
  };
  const Case cases[] = {
      // Title row 1 above rows 2-48 on page 1 and above rows 49-95 on page 2: row 6 at 20 + 4 x 20 and
      // row 51 at 20 + 2 x 20.
      {"the first row repeated", R"({"titleRows":"1:1"})", 100, 60},
      // Row 1 first, the title row 2 in its place, then rows 3-48; page 2 has row 2 above rows 49-95.
      {"a title row under a report title", R"({"titleRows":"2:2"})", 100, 60},
      // Title rows above the area A5:A100: rows 1 and 2 above rows 5-50, then above rows 51-96.
      {"title rows above the area", R"({"titleRows":"1:2","printArea":"A5:A100"})", 60, 40},
      {"no title rows", "null", 100, 40},
  };
  for (const Case& c : cases) {
    book("A1 A2 A5 A60 A100",
         R"({"sheetId":"s1","pos":{"x":0,"y":100,"w":120,"h":80}},{"sheetId":"s1","pos":{"x":0,"y":1000,"w":120,"h":80}})",
         std::string(R"("pageSetup":)") + c.setup + ",");
    ASSERT_GE(pages.size(), 2u) << c.name;
    const std::vector<ChartImagePlan> first = charts->onPage(pages[0], kPdfRasterScale);
    ASSERT_EQ(first.size(), 1u) << c.name;
    EXPECT_EQ(first[0].frame.getY(), c.firstY) << c.name;
    const std::vector<ChartImagePlan> second = charts->onPage(pages[1], kPdfRasterScale);
    ASSERT_EQ(second.size(), 1u) << c.name;
    EXPECT_EQ(second[0].frame.getY(), c.secondY) << c.name;
  }
}

TEST_F(ChartPlacement, OnlyTheSheetsOwnCharts) {
  const std::string charts = R"({"sheetId":"s2"},{"pos":{"w":200}},{"sheetId":7,"pos":{"w":300}})";
  book("A1", charts);
  EXPECT_EQ(images(0), "");
  EXPECT_TRUE(this->charts->empty());
  // A chart without a readable "sheetId" belongs to a sheet whose id is empty.
  model::Sheet unnamed("", "Datos");
  unnamed.setCell(1, 1, model::Cell::number(1));
  const layout::PrintModel unnamedModel = layout::buildPrintModel(unnamed, nullptr, Json::object());
  const SheetCharts unnamedCharts(unnamedModel, unnamed, workbook->charts);
  std::string sizes;
  for (const ChartImagePlan& plan : unnamedCharts.onPage(unnamedModel.pages().at(0), kPdfRasterScale)) {
    sizes += std::to_string(plan.imageWidth) + "x" + std::to_string(plan.imageHeight) + " ";
  }
  EXPECT_EQ(sizes, "600x900 900x900 ");
  // No print area: nothing at all.
  book("", R"({"sheetId":"s1"})");
  EXPECT_TRUE(pages.empty());
  EXPECT_TRUE(this->charts->empty());
}

TEST_F(ChartPlacement, AbsurdFramesRasteriseOnlyWhatShows) {
  // 2e9 x 2e9 is laid out in 10922.67 a side; only the part inside each page body is rasterised, at the
  // same density, while the chart beside it keeps its whole image.
  book("A1 A50 A100 T1 T50 T100",
       R"({"sheetId":"s1","pos":{"x":-5,"y":-7,"w":2e9,"h":2e9}},{"sheetId":"s1","pos":{"x":20,"y":30}})");
  ASSERT_EQ(pages.size(), 6u);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const auto plans = charts->onPage(pages[i], kPdfRasterScale);
    ASSERT_FALSE(plans.empty()) << i;
    const ChartImagePlan& huge = plans[0];
    EXPECT_LE(huge.imageWidth, 2400) << i;
    EXPECT_LE(huge.imageHeight, 3369) << i;
    // The image covers the body part of the frame.
    EXPECT_EQ(huge.target, huge.frame.getIntersection({0, 0, pages[i].width, pages[i].bodyHeight})) << i;
    if (i == 0) {
      ASSERT_EQ(plans.size(), 2u);
      EXPECT_EQ(plans[1].imageWidth, 1440);
      EXPECT_EQ(plans[1].imageHeight, 900);
    }
  }

  // 10,000 x 10,000 would be 900 M pixels: each page gets its own 3-a-pixel part. Page 1 shows the
  // frame from (100, 200) to the body's edge (640, 960).
  book("A1 A50 A100 T1 T50 T100", R"({"sheetId":"s1","pos":{"x":100,"y":200,"w":10000,"h":10000}})");
  const ChartImagePlan first = charts->onPage(pages[0], kPdfRasterScale).at(0);
  EXPECT_EQ(first.imageWidth, 540 * 3);
  EXPECT_EQ(first.imageHeight, 760 * 3);
  EXPECT_EQ(first.target, juce::Rectangle<double>(100, 200, 540, 760));
  // The chart keeps its coordinates: its pixel (0, 0) is the image's (0, 0) on page 1, and on the page
  // below it lies 760 pixels above the image.
  EXPECT_EQ(juce::Point<float>(0, 0).transformedBy(first.transform), juce::Point<float>(0, 0));
  const ChartImagePlan below = charts->onPage(pages[1], kPdfRasterScale).at(0);
  EXPECT_EQ(juce::Point<float>(0, 760).transformedBy(below.transform), juce::Point<float>(0, 0));
  EXPECT_EQ(below.imageWidth, 540 * 3);
  EXPECT_EQ(below.imageHeight, 960 * 3);
}

TEST_F(ChartPlacement, PixelsOfManyCharts) {
  std::string many;
  for (int i = 0; i < 10000; ++i) many += std::string(i ? "," : "") + R"({"sheetId":"s1"})";
  book("A1 J48", many);
  EXPECT_EQ(pixels(), 12960000000u);
  // Charts that never reach a page cost nothing.
  book("A1 J48", R"({"sheetId":"s1","pos":{"x":5000}},{"sheetId":"s2"})");
  EXPECT_EQ(pixels(), 0u);
}

TEST_F(ChartPlacement, AWholeImageCountsOnceHoweverManyPagesShowIt) {
  // Four pages (2 x 2); the first chart crosses the row break, the second both breaks, the third (of the
  // smallest frame, 120 x 80) none.
  book("A1 A96 T1 T96", R"({"sheetId":"s1","pos":{"x":0,"y":900}},{"sheetId":"s1","pos":{"x":400,"y":900}},)"
                          R"({"sheetId":"s1","pos":{"x":700,"y":0,"w":50,"h":30}})");
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(pixels(), 2u * 1440 * 900 + 360 * 240);
  std::size_t shown = 0;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    for (const ChartImagePlan& plan : charts->onPage(pages[i], kPdfRasterScale)) {
      EXPECT_TRUE(plan.whole);
      ++shown;
    }
  }
  EXPECT_EQ(shown, 2u + 4 + 1);
  const auto uses = charts->wholeImageUses(pages, kPdfRasterScale);
  const auto& list = workbook->charts.elements();
  EXPECT_EQ(uses.at(&list[0]), 2u);
  EXPECT_EQ(uses.at(&list[1]), 4u);
  EXPECT_EQ(uses.at(&list[2]), 1u);

  // A chart rasterised only where it shows counts each page's part, and is no whole image.
  book("A1 A96 T1 T96", R"({"sheetId":"s1","pos":{"x":100,"y":200,"w":10000,"h":10000}})");
  EXPECT_FALSE(charts->onPage(pages[0], kPdfRasterScale).at(0).whole);
  EXPECT_TRUE(charts->wholeImageUses(pages, kPdfRasterScale).empty());
  EXPECT_EQ(pixels(), 3u * 3 * (540 * 760 + 540 * 960 + 640 * 760 + 640 * 960));
}

}  // namespace
}  // namespace brivane::render
