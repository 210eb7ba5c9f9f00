// Framed merged ranges from files of other programs, which keep a frame cell by cell: the top on the first
// row's cells, the bottom on the last row's, the left on the first column's, the right on the last
// column's. The workbooks are written by openpyxl (tools/merged_frame_fixtures.py), printed and drawn by
// the render command, and read back by outside readers: pdftoppm rasterises a page at 96 dpi, and
// tools/png_pixels.py and tools/pdf_colours.py count its red pixels. Cells are the file's default 64 x 20
// pixels; a thin side is 1 pixel, a thick one 3, drawn on screen over the grid line's last pixels and in
// print inside the range's box.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "render/pdf/pdf_oracle.h"
#include "render/png_oracle.h"

namespace brivane::cli::testing {
namespace {

using render::testing::checkPng;
using render::testing::quoted;
using render::testing::runCommand;

constexpr const char* kRed = "ff0000";

std::string window(int x0, int y0, int x1, int y1) {
  return std::string("near:") + kRed + ":" + std::to_string(x0) + "," + std::to_string(y0) + "," + std::to_string(x1) +
         "," + std::to_string(y1);
}

std::vector<int> boxOf(const core::Json& box) {
  std::vector<int> out;
  if (box.kind() == core::Json::Kind::Array) {
    for (std::size_t i = 0; i < box.size(); ++i) out.push_back(static_cast<int>(box.at(i).asNumber(0)));
  }
  return out;
}

// The red box of an image, [x0, y0, x1, y1) (empty when nothing is red), and its red pixels along each
// side, in strips 8 pixels across centred on the side and 4 pixels short of its corners: top, right,
// bottom, left. The strips lie along `where` when given, so that one reading of the image serves both;
// else along the box, read first.
struct Frame {
  std::vector<int> box;
  std::array<int, 4> sides{};
};

Frame frameOf(const std::filesystem::path& png, std::vector<int> where = {}) {
  const std::string box = std::string("box:") + kRed;
  if (where.empty()) where = boxOf(checkPng(png, {box})[box]);
  if (where.size() != 4) return {};
  const int x0 = where[0], y0 = where[1], x1 = where[2], y1 = where[3];
  const std::vector<std::string> strips = {window(x0 + 4, y0 - 4, x1 - 4, y0 + 4), window(x1 - 4, y0 + 4, x1 + 4, y1 - 4),
                                           window(x0 + 4, y1 - 4, x1 - 4, y1 + 4), window(x0 - 4, y0 + 4, x0 + 4, y1 - 4)};
  std::vector<std::string> questions = strips;
  questions.push_back(box);
  const core::Json counts = checkPng(png, questions);
  Frame frame{boxOf(counts[box]), {}};
  for (std::size_t i = 0; i < strips.size(); ++i) frame.sides[i] = static_cast<int>(counts[strips[i]].asNumber(-1));
  return frame;
}

class CliMergedFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") != 0) GTEST_SKIP() << "openpyxl missing";
    const auto made = runCommand("/usr/bin/python3 " +
                                 quoted(std::filesystem::path(BRIVANE_SOURCE_DIR) / "tools" / "merged_frame_fixtures.py") +
                                 " " + quoted(dir.path()));
    ASSERT_EQ(made.code, 0) << made.text;
  }
  void render(const std::vector<std::string>& args) {
    const RunResult r = runCli(args, dir.path());
    ASSERT_EQ(r.code, 0) << r.err;
  }
  // The top-left 680 x 500 pixels of a printed page at 96 dpi, as a PNG: the frames lie within them.
  std::filesystem::path rasterised(const std::string& pdf, int page) {
    const std::filesystem::path out = dir / (pdf + "-" + std::to_string(page));
    const auto made = runCommand("pdftoppm -r 96 -png -singlefile -x 0 -y 0 -W 680 -H 500 -f " + std::to_string(page) +
                                 " -l " + std::to_string(page) + " " + quoted(dir / pdf) + " " + quoted(out));
    EXPECT_EQ(made.code, 0) << made.text;
    return out.string() + ".png";
  }
  TempDir dir;
};

// B2:J20 framed in thin red, cell by cell or on B2 alone (as this program's own files keep it): all four
// sides drawn, every pixel of their length, in the image and on paper. The image draws B2:J20's edges at
// x 64 and 640, y 20 and 400, each over the pixel before the edge; paper inside the box, 576 x 380 pixels.
TEST_F(CliMergedFrames, FramesKeptCellByCellOrOnTheFirstCellAreClosed) {
  for (const std::string name : {"frame_cells", "frame_anchor"}) {
    render({"render", name + ".xlsx", name + ".png", "--range", "A1:K21"});
    const Frame drawn = frameOf(dir / (name + ".png"), {63, 19, 640, 400});
    EXPECT_EQ(drawn.box, (std::vector<int>{63, 19, 640, 400})) << name;
    EXPECT_EQ(drawn.sides, (std::array<int, 4>{569, 373, 569, 373})) << name;

    render({"render", name + ".xlsx", name + ".pdf"});
    const Frame printed = frameOf(rasterised(name + ".pdf", 1));
    ASSERT_EQ(printed.box.size(), 4u) << name;
    EXPECT_EQ(printed.box[2] - printed.box[0], 576) << name;
    EXPECT_EQ(printed.box[3] - printed.box[1], 380) << name;
    EXPECT_EQ(printed.sides, (std::array<int, 4>{568, 372, 568, 372})) << name;
  }
}

// Right sides that change along their length: D2:D5 and H2:H5 hold a thick side, D6:D9 and H6:H9 none,
// and F2 (not B2) a thin one of its own. Each row draws the side its cell holds, else the first cell's:
// 3 pixels across on rows 2-5 of both ranges, none on rows 6-9 of B2:D9, 1 on those of F2:H9. Counted over
// 72 pixel rows of each half, clear of the top and bottom sides, by the right edges of D and H.
TEST_F(CliMergedFrames, ASideThatChangesAlongItsLength) {
  render({"render", "frame_varying.xlsx", "frame_varying.png", "--range", "A1:I10"});
  render({"render", "frame_varying.xlsx", "frame_varying.pdf"});
  const std::filesystem::path png = dir / "frame_varying.png";
  const std::filesystem::path page = rasterised("frame_varying.pdf", 1);
  // The image from A1 at its origin; the page from B2's top left corner, where its red box starts.
  const std::string box = std::string("box:") + kRed;
  const std::vector<int> printed = boxOf(checkPng(page, {box})[box]);
  ASSERT_EQ(printed.size(), 4u);
  const struct {
    std::filesystem::path file;
    int left;  // of column B
    int top;   // of row 2
  } outputs[] = {{png, 64, 20}, {page, printed[0], printed[1]}};
  for (const auto& out : outputs) {
    std::vector<std::string> questions;
    for (const int right : {out.left + 192, out.left + 448}) {  // the right edges of D and H
      questions.push_back(window(right - 6, out.top + 4, right + 4, out.top + 76));
      questions.push_back(window(right - 6, out.top + 84, right + 4, out.top + 156));
    }
    const core::Json counts = checkPng(out.file, questions);
    std::vector<int> found;
    for (const std::string& q : questions) found.push_back(static_cast<int>(counts[q].asNumber(-1)));
    EXPECT_EQ(found, (std::vector<int>{216, 0, 216, 72})) << out.file;
  }
}

// B2:T100 framed cell by cell over a print area of 5 x 7 pages (manual breaks after every 4th column and
// 15th row): the pages its sides lie on print, 20 of them, as LibreOffice prints them, each with its part of
// the frame. Pages run down then across: the first column band's seven, the top and bottom pages of the
// three between, the last band's seven. B2's corner page holds 14 rows of the left side (280 pixels) and
// three columns of the top (192) less the corner's shared pixel; a middle page of the side 15 rows.
TEST_F(CliMergedFrames, AFrameOverManyPagesPrintsWhereItsSidesLie) {
  render({"render", "frame_pages.xlsx", "frame_pages.pdf"});
  const auto info = runCommand("pdfinfo " + quoted(dir / "frame_pages.pdf"));
  ASSERT_NE(info.text.find("Pages:           20\n"), std::string::npos) << info.text;
  const auto counted = runCommand("python3 " + quoted(std::filesystem::path(BRIVANE_SOURCE_DIR) / "tools" / "pdf_colours.py") +
                                  " " + quoted(dir / "frame_pages.pdf") + " 1-20 " + kRed);
  ASSERT_EQ(counted.code, 0) << counted.text;
  std::vector<int> reds;
  std::istringstream lines(counted.text);
  for (std::string line; std::getline(lines, line);) {
    auto parsed = core::Json::parse(line);
    ASSERT_TRUE(parsed.ok()) << line;
    reds.push_back(static_cast<int>(parsed.value()[kRed].asNumber(-1)));
  }
  EXPECT_EQ(reds, (std::vector<int>{471, 300, 300, 300, 300, 300, 391, 256, 256, 256, 256, 256, 256, 535, 300, 300,
                                    300, 300, 300, 455}));
}

}  // namespace
}  // namespace brivane::cli::testing
