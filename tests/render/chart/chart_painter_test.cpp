// The chart painter on a software image: which charts paint, which show a message, the plot's margins,
// the hover texts, and charts whose numbers reach the ends of the double range.
#include "render/chart/chart_painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "io/native/workbook_json.h"
#include "layout/font_cache.h"
#include "layout/pinned_fonts.h"
#include "model/json_fixture.h"
#include "model/workbook.h"

namespace brivane::render {
namespace {

using chart::ChartPaintResult;
using chart::ChartPaintStatus;
using core::Json;

constexpr std::uint32_t kBlue = 0xff4472c4;
constexpr std::uint32_t kOrange = 0xffed7d31;

// A cell of the fixture: a number when the text reads as one, else a text; "" leaves the cell empty.
std::string cellJson(const std::string& text) {
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  if (!text.empty() && end != nullptr && *end == '\0') return R"({"t":"n","v":)" + text + "}";
  return R"({"t":"s","v":")" + text + R"("})";
}

std::string columnName(std::size_t c) {
  std::string name;
  for (std::size_t n = c + 1; n > 0; n = (n - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  return name;
}

class ChartPainter : public ::testing::Test {
 protected:
  // Sheet "Datos" (id s1) holds the rows from A1.
  void sheet(const std::vector<std::vector<std::string>>& rows) {
    std::string cells;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        if (rows[r][c].empty()) continue;
        if (!cells.empty()) cells += ",";
        cells += "\"" + columnName(c) + std::to_string(r + 1) + "\":" + cellJson(rows[r][c]);
      }
    }
    auto book = io::readWorkbookJson(R"({"version":1,"name":"Libro","sheets":[{"id":"s1","name":"Datos","cells":{)" +
                                     cells + "}}]}");
    ASSERT_TRUE(book.ok()) << book.message();
    workbook = std::make_unique<model::Workbook>(std::move(book).value());
  }

  // Paints the chart at scale 1 on white; `image` keeps the pixels.
  ChartPaintResult paint(const std::string& chartJson, bool withRegions = true) {
    const Json chart = model::parse(chartJson);
    const juce::Rectangle<double> frame = chartFrameSize(chart);
    image = juce::Image(juce::Image::ARGB, static_cast<int>(frame.getWidth()), static_cast<int>(frame.getHeight()),
                        true);
    juce::Graphics g(image);
    g.fillAll(juce::Colours::white);
    return paintChart(fonts, g, *workbook, nullptr, chart, withRegions);
  }

  std::size_t countColour(std::uint32_t argb) const {
    std::size_t count = 0;
    for (int y = 0; y < image.getHeight(); ++y) {
      for (int x = 0; x < image.getWidth(); ++x) count += image.getPixelAt(x, y).getARGB() == argb;
    }
    return count;
  }
  bool allWhite() const {
    return countColour(0xffffffff) == static_cast<std::size_t>(image.getWidth()) * image.getHeight();
  }

  static std::vector<std::string> texts(const ChartPaintResult& result) {
    std::vector<std::string> list;
    for (const auto& region : result.regions) list.push_back(region.text);
    return list;
  }

  layout::FontCache fonts = layout::makeFontCache();
  std::unique_ptr<model::Workbook> workbook;
  juce::Image image;
};

TEST(ChartFrame, SizeFromPos) {
  struct Case {
    const char* pos;
    double width;
    double height;
  };
  const Case cases[] = {
      {"", 480, 300},                                  // no "pos": the default frame
      {R"(,"pos":{"w":50,"h":30})", 120, 80},          // raised to the minimum
      {R"(,"pos":{"w":480.9,"h":-300.5})", 480, 80},   // truncated towards zero
      {R"(,"pos":{"w":"wide","h":null})", 480, 300},   // not numbers: the defaults
      {R"(,"pos":{"w":2147483648,"h":2147483647})", 120, 2147483647},  // 2^31 counts as 0
      {R"(,"pos":{"w":1e308,"h":-1e308})", 120, 80},
      {R"(,"pos":{"w":10000,"h":300})", 10000, 300},
  };
  for (const Case& c : cases) {
    const juce::Rectangle<double> frame = chartFrameSize(model::parse(std::string("{\"type\":\"line\"") + c.pos + "}"));
    EXPECT_EQ(frame.getX(), 0) << c.pos;
    EXPECT_EQ(frame.getY(), 0) << c.pos;
    EXPECT_EQ(frame.getWidth(), c.width) << c.pos;
    EXPECT_EQ(frame.getHeight(), c.height) << c.pos;
  }
}

TEST_F(ChartPainter, MessagesInsteadOfTheChart) {
  sheet({{"", "Norte", "Sur"}, {"Q1", "", "5"}, {"Q2", "", "7"}, {"Q3", "0", "1"}, {"Q4", "-2", "3"}});
  struct Case {
    const char* chart;
    ChartPaintStatus status;
    const char* message;
  };
  const Case cases[] = {
      {R"({"range":"Nada!A1:C3"})", ChartPaintStatus::InvalidRange, "Rango no válido: Nada!A1:C3"},
      {R"({"type":"pie","range":""})", ChartPaintStatus::InvalidRange, "Rango no válido: "},
      {R"({"range":42})", ChartPaintStatus::InvalidRange, "Rango no válido: "},
      {R"({"type":"line","range":"Datos!B1:B3"})", ChartPaintStatus::NoData, "Sin datos"},
      {R"({"type":"line","range":"E1:F9"})", ChartPaintStatus::NoData, "Sin datos"},
      // The pie reads only its first series: zeros and negatives, while the second has positive values.
      {R"({"type":"pie","range":"A1:C5"})", ChartPaintStatus::NoData, "Sin datos"},
      {R"({"type":"doughnut","range":"A3:C5","switchRC":"true"})", ChartPaintStatus::NoData, "Sin datos"},
      {R"({"type":"scatter","range":"B1:B3"})", ChartPaintStatus::NoData, "Sin datos"},
  };
  for (const Case& c : cases) {
    const ChartPaintResult result = paint(c.chart);
    EXPECT_EQ(result.status, c.status) << c.chart;
    EXPECT_EQ(result.message, c.message) << c.chart;
    EXPECT_TRUE(result.regions.empty()) << c.chart;
    // The message is written, in grey: no series colour anywhere.
    EXPECT_FALSE(allWhite()) << c.chart;
    EXPECT_EQ(countColour(kBlue) + countColour(kOrange), 0u) << c.chart;
  }
  // With data the same sheet paints.
  const ChartPaintResult column = paint(R"({"range":"A1:C5"})");
  EXPECT_EQ(column.status, ChartPaintStatus::Painted);
  EXPECT_EQ(column.message, "");
}

TEST_F(ChartPainter, TypeNamesAreCaseSensitive) {
  sheet({{"", "Norte", "Sur"}, {"Q1", "5", "2"}, {"Q2", "3", "8"}});
  const auto bounds = [&](const std::string& chart) {
    std::vector<juce::Rectangle<float>> list;
    for (const auto& region : paint(chart).regions) list.push_back(region.path.getBounds());
    return list;
  };
  const auto column = bounds(R"({"type":"column","range":"A1:C3"})");
  ASSERT_EQ(column.size(), 4u);
  // Columns are taller than wide here, horizontal bars wider than tall.
  EXPECT_GT(column[0].getHeight(), column[0].getWidth());
  EXPECT_EQ(bounds(R"({"type":"Bar","range":"A1:C3"})"), column);
  EXPECT_EQ(bounds(R"({"type":7,"range":"A1:C3"})"), column);
  EXPECT_EQ(bounds(R"({"range":"A1:C3"})"), column);
  const auto bar = bounds(R"({"type":"bar","range":"A1:C3"})");
  ASSERT_EQ(bar.size(), 4u);
  EXPECT_GT(bar[0].getWidth(), bar[0].getHeight());
}

TEST_F(ChartPainter, PlotMarginsFollowTitleAndLegend) {
  // One series whose largest value is the top of its scale (0 to 10 in steps of 1).
  sheet({{"", "Norte", "Sur"}, {"Q1", "10", "4"}, {"Q2", "5", "10"}});
  struct Case {
    const char* chart;
    float top;     // of the bar of 10: the plot's top
    float bottom;  // of every bar: the plot's bottom, where 0 is
  };
  const Case cases[] = {
      {R"({"range":"A1:B3"})", 10, 300 - 26},                               // no title; no legend, 8 + 18 below
      {R"({"range":"A1:B3","title":""})", 10, 300 - 26},                    // an empty title is no title
      {R"({"range":"A1:B3","title":"Ventas"})", 32, 300 - 26},
      {R"({"range":"A1:C3"})", 10, 300 - 26 - 18},                          // two series: a one-row legend
      {R"({"range":"A1:B3","pos":{"w":200,"h":150}})", 10, 150 - 26},
  };
  for (const Case& c : cases) {
    const ChartPaintResult result = paint(c.chart);
    ASSERT_FALSE(result.regions.empty()) << c.chart;
    const juce::Rectangle<float> tallest = result.regions[0].path.getBounds();
    EXPECT_FLOAT_EQ(tallest.getY(), c.top) << c.chart;
    for (const auto& region : result.regions) EXPECT_FLOAT_EQ(region.path.getBounds().getBottom(), c.bottom) << c.chart;
  }
}

TEST_F(ChartPainter, ColumnsOfTwoSeriesInPaletteOrder) {
  sheet({{"", "Norte", "Sur"}, {"Q1", "5", "2"}, {"Q2", "3", "8"}});
  const ChartPaintResult result = paint(R"({"range":"A1:C3"})");
  EXPECT_EQ(texts(result),
            (std::vector<std::string>{"Norte · Q1: 5", "Norte · Q2: 3", "Sur · Q1: 2", "Sur · Q2: 8"}));
  // In each category the first series' bar stands left of the second's.
  EXPECT_LT(result.regions[0].path.getBounds().getRight(), result.regions[2].path.getBounds().getX());
  EXPECT_LT(result.regions[1].path.getBounds().getRight(), result.regions[3].path.getBounds().getX());
  const juce::Point<float> north = result.regions[0].path.getBounds().getCentre();
  const juce::Point<float> south = result.regions[3].path.getBounds().getCentre();
  EXPECT_EQ(image.getPixelAt(static_cast<int>(north.x), static_cast<int>(north.y)).getARGB(), kBlue);
  EXPECT_EQ(image.getPixelAt(static_cast<int>(south.x), static_cast<int>(south.y)).getARGB(), kOrange);
}

TEST_F(ChartPainter, HoverTextsOfEachType) {
  sheet({{"x", "y1", "y2"}, {"1.5", "2", "7"}, {"3", "4", "-1"}});
  const ChartPaintResult scatter = paint(R"({"type":"scatter","range":"A1:C3"})");
  EXPECT_EQ(texts(scatter), (std::vector<std::string>{"y1: (1,5; 2)", "y1: (3; 4)", "y2: (1,5; 7)", "y2: (3; -1)"}));

  sheet({{"", "Ventas"}, {"Uno", "1"}, {"Dos", "2"}});
  EXPECT_EQ(texts(paint(R"({"type":"pie","range":"A1:B3"})")),
            (std::vector<std::string>{"Uno: 1 (33%)", "Dos: 2 (67%)"}));
  // 12.5 % rounds up.
  sheet({{"", "Ventas"}, {"Uno", "1"}, {"Dos", "7"}});
  EXPECT_EQ(texts(paint(R"({"type":"doughnut","range":"A1:B3"})")),
            (std::vector<std::string>{"Uno: 1 (13%)", "Dos: 7 (88%)"}));

  // Only one positive value: a whole ring, its hole left white.
  sheet({{"", "Ventas"}, {"Uno", "0"}, {"Dos", "4"}, {"Tres", "-1"}});
  const ChartPaintResult ring = paint(R"({"type":"doughnut","range":"A1:B4"})");
  EXPECT_EQ(texts(ring), (std::vector<std::string>{"Dos: 4 (100%)"}));
  const juce::Rectangle<float> disc = ring.regions.at(0).path.getBounds();
  const juce::Point<float> centre = disc.getCentre();
  EXPECT_EQ(image.getPixelAt(static_cast<int>(centre.x), static_cast<int>(centre.y)).getARGB(), 0xffffffffu);
  // Halfway between the hole (0.55 of the radius) and the rim: the second palette colour.
  const float ringY = centre.y - disc.getHeight() * 0.5f * 0.8f;
  EXPECT_EQ(image.getPixelAt(static_cast<int>(centre.x), static_cast<int>(ringY)).getARGB(), kOrange);
  const ChartPaintResult pie = paint(R"({"type":"pie","range":"A1:B4"})");
  EXPECT_EQ(image.getPixelAt(static_cast<int>(centre.x), static_cast<int>(centre.y)).getARGB(), kOrange);
  EXPECT_EQ(texts(pie), (std::vector<std::string>{"Dos: 4 (100%)"}));

  sheet({{"", "Norte"}, {"Q1", "5"}, {"Q2", ""}, {"Q3", "2.5"}});
  EXPECT_EQ(texts(paint(R"({"type":"area","range":"A1:B4"})")),
            (std::vector<std::string>{"Norte", "Norte · Q1: 5", "Norte", "Norte · Q3: 2,5"}));
}

TEST_F(ChartPainter, LineDotsOnlyWhereNeeded) {
  // 40 categories: a run of 5, a gap, one value alone, a gap, a run of 30.
  std::vector<std::vector<std::string>> rows{{"", "Norte"}};
  for (int i = 1; i <= 40; ++i) {
    const bool gap = i == 6 || i == 8;
    rows.push_back({"C" + std::to_string(i), gap ? "" : std::to_string(i)});
  }
  sheet(rows);
  EXPECT_EQ(texts(paint(R"({"type":"line","range":"A1:B41"})")), (std::vector<std::string>{"Norte · C7: 7"}));
  // Up to 30 categories every point has its dot.
  rows.resize(31);
  sheet(rows);
  EXPECT_EQ(paint(R"({"type":"line","range":"A1:B31"})").regions.size(), 28u);
}

TEST_F(ChartPainter, RegionsAreOptionalAndChangeNoPixel) {
  sheet({{"", "Norte", "Sur"}, {"Q1", "5", "2"}, {"Q2", "3", "8"}});
  for (const char* type : {"column", "bar", "line", "area", "pie", "doughnut", "scatter"}) {
    const std::string chart = std::string(R"({"range":"A1:C3","title":"Ventas","type":")") + type + "\"}";
    const ChartPaintResult with = paint(chart);
    const juce::Image drawn = image.createCopy();
    const ChartPaintResult without = paint(chart, false);
    EXPECT_FALSE(with.regions.empty()) << type;
    EXPECT_TRUE(without.regions.empty()) << type;
    EXPECT_EQ(without.status, ChartPaintStatus::Painted) << type;
    bool same = true;
    for (int y = 0; y < image.getHeight() && same; ++y) {
      for (int x = 0; x < image.getWidth() && same; ++x) same = image.getPixelAt(x, y) == drawn.getPixelAt(x, y);
    }
    EXPECT_TRUE(same) << type;
  }
}

TEST_F(ChartPainter, NumbersAtTheEndsOfTheDoubleRange) {
  // Scales over such values are not finite: what cannot be placed is left out, nothing else breaks.
  sheet({{"", "a", "b"}, {"Q1", "1e308", "-1e308"}, {"Q2", "1.7976931348623157e308", "5"}, {"Q3", "5e-324", "0"}});
  const std::string longTitle(100000, 'T');
  for (const char* type : {"column", "bar", "line", "area", "pie", "doughnut", "scatter"}) {
    const ChartPaintResult result =
        paint(std::string(R"({"range":"A1:C4","type":")") + type + R"(","title":")" + longTitle + "\"}");
    EXPECT_NE(result.status, ChartPaintStatus::InvalidRange) << type;
    for (const auto& region : result.regions) {
      const juce::Rectangle<float> b = region.path.getBounds();
      EXPECT_TRUE(std::isfinite(b.getX()) && std::isfinite(b.getY()) && std::isfinite(b.getWidth()) &&
                  std::isfinite(b.getHeight()))
          << type << " " << region.text;
    }
  }
}

}  // namespace
}  // namespace brivane::render
