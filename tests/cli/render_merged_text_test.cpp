// Which pages a merged text across pages prints on, read back by poppler: every printed page has ink
// (`pdftoppm`, through tools/pdf_colours.py) and words (`pdftotext -bbox`), and as many pages print as
// the text's twin shows ink on: the same sheet with a near-white fill on the merge, which prints every
// page its box crosses. Sheets print on A4 at 100 % with normal margins: 10 default columns (640 pixels)
// and 48 default rows (960 pixels) a page.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "cli_runner.h"
#include "render/pdf/pdf_oracle.h"
#include "render/png_oracle.h"

namespace brivane::cli::testing {
namespace {

using render::testing::checkPdf;
using render::testing::quoted;
using render::testing::runCommand;

constexpr const char* kNearWhite = R"(,"fill":{"type":"solid","color":"#FFFEFE"})";

std::string book(const std::string& members) {
  return R"({"version":1,"name":"Unidas","sheets":[{"id":"s1","name":"Hoja1",)" + members + "}]}";
}

class CliRenderMergedText : public ::testing::Test {
 protected:
  RunResult run(std::vector<std::string> args) { return runCli(args, dir.path()); }
  // The pages of a PDF, each with its ink (poppler's pixels) and, when asked, its words.
  struct Page {
    double ink = 0;
    std::string words;
  };
  std::vector<Page> pages(const std::string& name, int count, bool withWords = true) {
    std::vector<Page> out;
    const std::regex word(R"(<word [^>]*>([^<]*)<)");
    for (int page = 1; page <= count; ++page) {
      const auto counted = runCommand(std::string(BRIVANE_SOURCE_DIR) + "/tools/pdf_colours.py " + quoted(dir / name) +
                                      " " + std::to_string(page) + " ink");
      EXPECT_EQ(counted.code, 0) << counted.text;
      Page p{core::Json::parse(counted.text).value()["ink"].asNumber(-1), ""};
      if (!withWords) {
        out.push_back(p);
        continue;
      }
      const auto boxes = runCommand("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                                    quoted(dir / name) + " -");
      for (std::sregex_iterator it(boxes.text.begin(), boxes.text.end(), word), end; it != end; ++it) {
        p.words += (p.words.empty() ? "" : " ") + (*it)[1].str();
      }
      out.push_back(p);
    }
    return out;
  }
  // Renders a workbook document to NAME.pdf: the pages the command says it printed.
  int printed(const std::string& name, const std::string& json) {
    writeBytes(dir / (name + ".json"), json);
    const RunResult r = run({"render", name + ".json", name + ".pdf"});
    EXPECT_EQ(r.code, 0) << r.err;
    checkPdf(dir / (name + ".pdf"));
    std::smatch count;
    if (!std::regex_search(r.out, count, std::regex(R"(: (\d+) pages?)"))) return -1;
    return std::stoi(count[1].str());
  }
  TempDir dir;
};

// The four shapes a merged text used to print blank pages in:
// - five short lines turned 45 degrees at 36 points, right and bottom, in A1:U60 (1,344 by 1,200 pixels,
//   bands meeting at 640 and 1,280 across and 960 down): the turned line runs from the box's bottom up
//   to the right through the pages of columns K:T above and below row 48 and on into U above it; the
//   upright box around it also covers U below row 48, where no letter lies;
// - a text at the top of A1:B150 with title rows 2:3 that cross it: it lies in row 1, on the first page;
// - an 18-point text of small letters (no capitals, no ascenders) at the bottom of A20:B21 (rows of 40
//   and 22 pixels) after a manual break after row 20: its line's box reaches above row 21, its letters
//   do not;
// - a text pushed out of its one-column merge A1:A60 by its indent (its leading blanks fill the room the
//   indent leaves): it draws nothing; B1 holds a number.
TEST_F(CliRenderMergedText, PagesHoldTheLettersDrawnOnThem) {
  const struct {
    const char* name;
    std::string members;  // the anchor's style is the second
    std::string look;     // its members
    int pages;
    const char* words;  // on the printed pages, in order, each page's joined by " | "
  } cases[] = {
      {"turned", R"("merged":["A1:U60"],"cells":{"A1":{"t":"s","v":"uno\ndos\ntres\ncuatro\ncinco","s":1}})",
       R"("font":{"size":36},"align":{"h":"right","v":"bottom","rotate":45})", 3, ""},
      {"titles", R"("merged":["A1:B150"],"cells":{"A1":{"t":"s","v":"Arriba","s":1}},"pageSetup":{"titleRows":"2:3"})",
       R"("align":{"v":"top"})", 1, "Arriba"},
      {"level", R"("merged":["A20:B21"],"cells":{"A20":{"t":"s","v":"sumas","s":1}},"rowHeights":{"20":40,"21":22},)"
                R"("pageSetup":{"rowBreaks":[20]})",
       R"("font":{"size":18},"align":{"v":"bottom"})", 1, "sumas"},
      {"indent", R"("merged":["A1:A60"],"cells":{"A1":{"t":"s","v":"  Texto","s":1},"B1":{"t":"n","v":1}})",
       R"("align":{"h":"left","v":"bottom","indent":6})", 1, "1"},
  };
  for (const auto& c : cases) {
    const int count = printed(c.name, book(c.members + R"(,"styles":[{},{)" + c.look + "}]"));
    EXPECT_EQ(count, c.pages) << c.name;
    std::string words;
    for (const Page& page : pages(std::string(c.name) + ".pdf", count)) {
      EXPECT_GT(page.ink, 0) << c.name << ": a blank page";
      EXPECT_NE(page.words, "") << c.name << ": a page without words";
      words += (words.empty() ? "" : " | ") + page.words;
    }
    if (*c.words != '\0') {
      EXPECT_EQ(words, c.words) << c.name;
    }

    // The twin prints every page of the merge's box; those with ink are the pages the text is on.
    const std::string twin = std::string(c.name) + "_twin";
    const int all = printed(twin, book(c.members + R"(,"styles":[{},{)" + c.look + kNearWhite + "}]"));
    int inked = 0;
    for (const Page& page : pages(twin + ".pdf", all, false)) inked += page.ink > 0 ? 1 : 0;
    EXPECT_GT(all, count) << c.name;
    EXPECT_EQ(inked, count) << c.name;
  }
}

// The image of the turned text's range shows its letters in the same bands as the pages: K:T above and
// below row 48 and U above it.
TEST_F(CliRenderMergedText, TheImageOfATurnedTextShowsItInThePrintedBands) {
  writeBytes(dir / "t.json", book(R"("merged":["A1:U60"],"cells":{"A1":{"t":"s","v":"uno\ndos\ntres\ncuatro\ncinco","s":1}},)"
                                  R"("styles":[{},{"font":{"size":36},"align":{"h":"right","v":"bottom","rotate":45}}])"));
  const RunResult r = run({"render", "t.json", "t.png", "--range", "A1:U60"});
  ASSERT_EQ(r.code, 0) << r.err;
  const struct {
    const char* band;
    bool ink;
  } bands[] = {
      {"dark:0,0,640,960", false},     {"dark:0,960,640,1200", false},     {"dark:640,0,1280,960", true},
      {"dark:640,960,1280,1200", true}, {"dark:1280,0,1344,960", true}, {"dark:1280,960,1344,1200", false},
  };
  std::vector<std::string> questions;
  for (const auto& b : bands) questions.push_back(b.band);
  const core::Json counts = render::testing::checkPng(dir / "t.png", questions);
  for (const auto& b : bands) EXPECT_EQ(counts[b.band].asNumber(-1) > 0, b.ink) << b.band;
}

// A few of the hand-run check's seeded random sheets (tools/merged_text_pages.py): merged texts turned,
// stacked, large and small, indented, under title rows and across breaks print no page without ink and
// leave none out, each printed page showing what its twin's page shows.
TEST_F(CliRenderMergedText, RandomSheetsPrintThePagesTheirLettersAreOn) {
  const auto checked = runCommand("BRIVANE_CLI=" + std::string(BRIVANE_CLI_PATH) + " " + std::string(BRIVANE_SOURCE_DIR) +
                                  "/tools/merged_text_pages.py --seed 11 --sheets 8 --work " + quoted(dir.path()));
  EXPECT_EQ(checked.code, 0) << checked.text;
  EXPECT_NE(checked.text.find("8 sheets: "), std::string::npos) << checked.text;
  EXPECT_NE(checked.text.find(" pages, 0 blank, 0 left out, 0 different"), std::string::npos) << checked.text;
}

}  // namespace
}  // namespace brivane::cli::testing
