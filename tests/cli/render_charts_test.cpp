// Charts printed by the render command, read back by poppler: `pdfimages -list` for the images on each
// page, `pdftoppm -r 96` (through tools/pdf_colours.py) for the colours. Sheets print on A4 at 100 % with
// normal margins: 48 default rows (20 pixels) a page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "render/pdf/pdf_oracle.h"

namespace brivane::cli::testing {
namespace {

using render::testing::checkPdf;
using render::testing::quoted;
using render::testing::runCommand;

// Two series over two categories, and a cell in row 100 so that the sheet prints on three pages.
constexpr const char* kCells =
    R"("A1":{"t":"s","v":""},"B1":{"t":"s","v":"Norte"},"C1":{"t":"s","v":"Sur"},)"
    R"("A2":{"t":"s","v":"Q1"},"B2":{"t":"n","v":5},"C2":{"t":"n","v":2},)"
    R"("A3":{"t":"s","v":"Q2"},"B3":{"t":"n","v":3},"C3":{"t":"n","v":8},"A100":{"t":"n","v":1})";

std::string bookJson(const std::string& sheets, const std::string& charts) {
  return R"({"version":1,"name":"Libro","sheets":[)" + sheets + R"(],"charts":[)" + charts + "]}";
}

std::string sheetJson(const std::string& id, const std::string& cells) {
  return R"({"id":")" + id + R"(","name":"Hoja)" + id + R"(","cells":{)" + cells + "}}";
}

class CliRenderCharts : public ::testing::Test {
 protected:
  RunResult render(const std::string& json) {
    writeBytes(dir / "book.json", json);
    return runCli({"render", "book.json", "out.pdf"}, dir.path());
  }
  // "page:WxH" for every image drawn, in the order poppler lists them.
  std::vector<std::string> images() {
    const auto listed = runCommand("pdfimages -list " + quoted(dir / "out.pdf"));
    EXPECT_EQ(listed.code, 0) << listed.text;
    std::vector<std::string> list;
    std::istringstream lines(listed.text);
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);  // the header and its rule
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string page, number, type, width, height;
      fields >> page >> number >> type >> width >> height;
      if (!page.empty()) list.push_back(page + ":" + width + "x" + height + (type == "image" ? "" : " " + type));
    }
    return list;
  }
  // Each image drawn, in the order poppler lists them, named by its object: "A" for the first object,
  // "B" for the next new one, and so on.
  std::vector<std::string> imageObjects() {
    const auto listed = runCommand("pdfimages -list " + quoted(dir / "out.pdf"));
    EXPECT_EQ(listed.code, 0) << listed.text;
    std::vector<std::string> objects;
    std::vector<std::string> names;
    std::istringstream lines(listed.text);
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string field, object;
      for (int i = 0; i < 10 && fields >> field; ++i) {}
      fields >> object;
      if (object.empty()) continue;
      const auto index = std::find(objects.begin(), objects.end(), object) - objects.begin();
      if (index == static_cast<std::ptrdiff_t>(objects.size())) objects.push_back(object);
      names.push_back(std::string(1, static_cast<char>('A' + index)));
    }
    return names;
  }
  core::Json colours(int page) {
    const auto counted = runCommand(std::string(BRIVANE_SOURCE_DIR) + "/tools/pdf_colours.py " +
                                    quoted(dir / "out.pdf") + " " + std::to_string(page) + " 4472C4 ED7D31");
    EXPECT_EQ(counted.code, 0) << counted.text;
    return parseJson(counted.text);
  }
  TempDir dir;
};

TEST_F(CliRenderCharts, EachChartOnThePagesItOverlaps) {
  const RunResult r = render(bookJson(
      sheetJson("s1", kCells),
      R"({"sheetId":"s1","range":"A1:C3","pos":{"x":0,"y":0}},)"
      R"({"sheetId":"s1","range":"A1:C3","type":"line","pos":{"x":10,"y":400,"w":50,"h":30}},)"
      R"({"sheetId":"s1","range":"A1:C3","type":"pie","pos":{"x":0,"y":900}},)"
      R"({"sheetId":"s2","range":"A1:C3","pos":{"x":0,"y":0}},)"
      R"({"range":"A1:C3","type":"bar","pos":{"x":0,"y":0}})"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "out.pdf: 3 pages\n");
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(checkPdf(dir / "out.pdf")["pages"].size(), 3u);
  // The pie from y 900 crosses into page 2 whole; the charts of another sheet or of none are not printed.
  EXPECT_EQ(images(), (std::vector<std::string>{"1:1440x900", "1:360x240", "1:1440x900", "2:1440x900"}));
  // Each chart's image is stored once, and both pages show the pie's.
  EXPECT_EQ(imageObjects(), (std::vector<std::string>{"A", "B", "C", "C"}));
}

TEST_F(CliRenderCharts, ChartsAcrossPageBreaksArePaintedAndCountedOnce) {
  // Ten charts in a column across the break between columns J and K, from y 0 every 310 pixels, on two
  // sheets: each image shows on two or four of a sheet's six pages. Images differ by their titles.
  std::string charts;
  for (int sheet = 1; sheet <= 2; ++sheet) {
    for (int i = 0; i < 10; ++i) {
      charts += std::string(charts.empty() ? "" : ",") + R"({"sheetId":"s)" + std::to_string(sheet) +
                R"(","range":"A1:C3","title":"G)" + std::to_string(sheet * 10 + i) + R"(","pos":{"x":400,"y":)" +
                std::to_string(i * 310) + "}}";
    }
  }
  const RunResult r = render(bookJson(sheetJson("s1", kCells) + "," + sheetJson("s2", kCells), charts));
  EXPECT_EQ(r.err, "");
  ASSERT_EQ(r.code, 0);
  checkPdf(dir / "out.pdf");
  const std::vector<std::string> objects = imageObjects();
  EXPECT_GT(objects.size(), 40u);
  EXPECT_EQ(std::set<std::string>(objects.begin(), objects.end()).size(), 20u);
}

TEST_F(CliRenderCharts, SeriesColoursAndMessages) {
  // Columns on page 1, "Sin datos" and "Rango no válido: " on page 2.
  const RunResult r = render(bookJson(
      sheetJson("s1", kCells),
      R"({"sheetId":"s1","range":"A1:C3","pos":{"x":0,"y":0,"w":190,"h":200}},)"
      R"({"sheetId":"s1","range":"E1:F3","pos":{"x":0,"y":960,"w":190,"h":150}},)"
      R"({"sheetId":"s1","range":"Nada!A1:C3","pos":{"x":0,"y":1200,"w":190,"h":150}})"));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(images(), (std::vector<std::string>{"1:570x600", "2:570x450", "2:570x450"}));
  const core::Json first = colours(1);
  EXPECT_GT(first["4472C4"].asNumber(0), 100) << first.dump(-1);
  EXPECT_GT(first["ED7D31"].asNumber(0), 100) << first.dump(-1);
  const core::Json second = colours(2);
  EXPECT_EQ(second["4472C4"].asNumber(-1), 0) << second.dump(-1);
  EXPECT_EQ(second["ED7D31"].asNumber(-1), 0) << second.dump(-1);
}

TEST_F(CliRenderCharts, ColumnsThatDoNotFitAreCountedOnce) {
  // 5,000 numbers: the default 480-pixel frame has a plot 422 pixels wide, so at 3 image pixels a pixel
  // 1,012 columns get a pixel of their own (80 % of 1,266) and 3,988 are left out. The chart crosses
  // from page 1 into page 2 and is warned about once; the line over the same values shows them all.
  std::string cells;
  for (int r = 1; r <= 5000; ++r) cells += std::string(r > 1 ? "," : "") + "\"A" + std::to_string(r) + R"(":{"t":"n","v":)" + std::to_string(r % 97) + "}";
  const RunResult r = render(bookJson(sheetJson("s1", cells),
                                      R"({"sheetId":"s1","range":"A1:A5000","title":"Muchas","pos":{"x":100,"y":900}},)"
                                      R"({"sheetId":"s1","range":"A1:A5000","type":"line","pos":{"x":100,"y":1300}})"));
  EXPECT_EQ(r.err, "warning: El gráfico «Muchas» no muestra 3988 de sus valores; amplíe el gráfico o reduzca su rango.\n");
  EXPECT_EQ(r.code, 0);
  checkPdf(dir / "out.pdf");
  const std::vector<std::string> list = images();
  EXPECT_EQ(std::count(list.begin(), list.end(), "1:1440x900"), 1);
  EXPECT_EQ(std::count(list.begin(), list.end(), "2:1440x900"), 2);
}

TEST_F(CliRenderCharts, RasterBudget) {
  std::string many;
  for (int i = 0; i < 10000; ++i) many += std::string(i ? "," : "") + R"({"sheetId":"s1"})";
  const RunResult r = render(bookJson(sheetJson("s1", kCells), many));
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "error: Los gráficos del PDF tendrían 12960000000 píxeles; el máximo es 200.000.000. Reduzca el número o "
            "el tamaño de los gráficos.\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.pdf"));

  // The total runs over the sheets: 100 charts of 1,296,000 pixels pass on the first, and the second's
  // 100 more stop the print.
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += std::string(i ? "," : "") + R"({"sheetId":"s1"},{"sheetId":"s2"})";
  const RunResult two = render(bookJson(sheetJson("s1", kCells) + "," + sheetJson("s2", kCells), hundred));
  EXPECT_EQ(two.err,
            "error: Los gráficos del PDF tendrían 259200000 píxeles; el máximo es 200.000.000. Reduzca el número o "
            "el tamaño de los gráficos.\n");
  EXPECT_EQ(two.code, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.pdf"));
}

TEST_F(CliRenderCharts, HostileChartsPrintCleanly) {
  const std::string longText(100000, 'x');
  const std::string cells = std::string(kCells) + R"(,"A4":{"t":"s","v":")" + longText +
                            R"("},"B4":{"t":"n","v":1e308},"C4":{"t":"n","v":-1.7976931348623157e308})";
  const RunResult r = render(bookJson(
      sheetJson("s1", cells),
      R"({"sheetId":"s1","range":"A1:C4","pos":{"x":0,"y":0,"w":2e9,"h":2e9}},)"
      R"({"sheetId":"s1","range":"A1:C3","pos":{"x":20,"y":30}},)"
      R"({"sheetId":"s1","range":"A:XFD","type":"line","title":")" + longText + R"(","pos":{"x":5,"y":500}},)"
      R"({"sheetId":"s1","range":"A1:C4","pos":{"x":-1e308,"y":5,"w":1e308}},)"
      R"({"sheetId":"s1","range":"A1:C4","type":"scatter","title":")" + longText + R"(","pos":{"x":5,"y":1000}},)"
      R"({"sheetId":"s1","range":"A1:C4","type":"pie","pos":{"x":5,"y":1400,"w":-1e308,"h":"x"}},)"
      R"({"sheetId":"s1","range":"A1:C4","type":"area","switchRC":true,"pos":{"x":5,"y":1500}})"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "out.pdf: 3 pages\n");
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(checkPdf(dir / "out.pdf")["pages"].size(), 3u);
  // The huge chart is rasterised only where it shows, at its own density (under 1 pixel per page
  // pixel here), never beyond three times the body; the chart beside it keeps its whole image.
  bool besideIt = false;
  for (const std::string& image : images()) {
    const std::size_t colon = image.find(':');
    const std::size_t times = image.find('x');
    EXPECT_LE(std::stoi(image.substr(colon + 1, times - colon - 1)), 2400) << image;
    EXPECT_LE(std::stoi(image.substr(times + 1)), 3369) << image;
    besideIt = besideIt || image == "1:1440x900";
  }
  EXPECT_TRUE(besideIt);
}

}  // namespace
}  // namespace brivane::cli::testing
