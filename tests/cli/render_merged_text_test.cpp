// Which pages a merged text across pages prints on, read back by poppler: every printed page has ink
// (`pdftoppm`, through tools/pdf_colours.py) and words (`pdftotext -bbox`), and as many pages print as
// the text's twin shows ink on: the same sheet with a near-white fill on the merge, which prints every
// page its box crosses. Sheets print on A4 at 100 % with normal margins: 10 default columns (640 pixels)
// and 48 default rows (960 pixels) a page.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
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
  // The pages of a PDF, each with its ink (poppler's pixels) and, when asked, its words: one reading of
  // each for the whole document.
  struct Page {
    double ink = 0;
    std::string words;
  };
  std::vector<Page> pages(const std::string& name, int count, bool withWords = true) {
    std::vector<Page> out;
    if (count < 1) return out;
    const auto counted = runCommand(std::string(BRIVANE_SOURCE_DIR) + "/tools/pdf_colours.py " + quoted(dir / name) +
                                    " 1-" + std::to_string(count) + " ink");
    EXPECT_EQ(counted.code, 0) << counted.text;
    std::istringstream lines(counted.text);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty()) out.push_back(Page{core::Json::parse(line).value()["ink"].asNumber(-1), ""});
    }
    EXPECT_EQ(out.size(), static_cast<std::size_t>(count)) << name;
    if (!withWords) return out;
    const auto boxes = runCommand("pdftotext -bbox " + quoted(dir / name) + " -");
    const std::regex pageOrWord(R"(<page |<word [^>]*>([^<]*)<)");
    std::size_t k = 0;
    bool started = false;
    for (std::sregex_iterator it(boxes.text.begin(), boxes.text.end(), pageOrWord), end; it != end; ++it) {
      if (!(*it)[1].matched) {
        if (started) ++k;
        started = true;
        continue;
      }
      if (k >= out.size()) break;
      out[k].words += (out[k].words.empty() ? "" : " ") + (*it)[1].str();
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

// Title rows that end the printed area print in their place on the page that reaches them, and what they
// hold is the content of that page: their values, and a merged text whose letters lie in them there. The
// sheets: A1 "arriba", A100 and B101 in title rows 100:101 (LibreOffice's PDF of the same sheet has 2
// pages, the second with both titles); the same with A150 below them (3 pages in LibreOffice); a text at
// the bottom of a merge A1:C200 under title rows 199:200, beside D1 ".", whose twin (a near-white fill on
// the merge) prints the merge's five pages, with ink on the first and the last.
TEST_F(CliRenderMergedText, TitleRowsThatEndTheAreaPrintWhatTheyHold) {
  const struct {
    const char* name;
    std::string members;
    const char* look;  // the merge's, when the twin is asked for
    int pages;
    const char* words;
  } cases[] = {
      {"values",
       R"("cells":{"A1":{"t":"s","v":"arriba"},"A100":{"t":"s","v":"titulo cien"},"B101":{"t":"s","v":"titulo ciento uno"}},)"
       R"("pageSetup":{"titleRows":"100:101"})",
       nullptr, 2, "arriba | titulo cien titulo ciento uno"},
      // The last page repeats the title rows at its top, above A150.
      {"below",
       R"("cells":{"A1":{"t":"s","v":"arriba"},"A100":{"t":"s","v":"titulo cien"},"B101":{"t":"s","v":"titulo ciento uno"},)"
       R"("A150":{"t":"s","v":"abajo"}},"pageSetup":{"titleRows":"100:101"})",
       nullptr, 3, "arriba | titulo cien titulo ciento uno | titulo cien titulo ciento uno abajo"},
      {"merged", R"("merged":["A1:C200"],"cells":{"A1":{"t":"s","v":"al pie","s":1},"D1":{"t":"s","v":"."}},)"
                 R"("pageSetup":{"titleRows":"199:200"})",
       R"("align":{"v":"bottom"})", 2, ". | al pie"},
  };
  for (const auto& c : cases) {
    const std::string look = c.look != nullptr ? c.look : "";
    const int count = printed(c.name, book(c.members + R"(,"styles":[{},{)" + look + "}]"));
    EXPECT_EQ(count, c.pages) << c.name;
    std::string words;
    for (const Page& page : pages(std::string(c.name) + ".pdf", count)) {
      EXPECT_GT(page.ink, 0) << c.name << ": a blank page";
      words += (words.empty() ? "" : " | ") + page.words;
    }
    EXPECT_EQ(words, c.words) << c.name;
    if (c.look == nullptr) continue;
    const std::string twin = std::string(c.name) + "_twin";
    const int all = printed(twin, book(c.members + R"(,"styles":[{},{)" + look + kNearWhite + "}]"));
    int inked = 0;
    for (const Page& page : pages(twin + ".pdf", all, false)) inked += page.ink > 0 ? 1 : 0;
    EXPECT_EQ(all, 5) << c.name;
    EXPECT_EQ(inked, count) << c.name;
  }
}

// A merged text its box shows nothing of adds no page, however it is turned, indented and scaled, and one
// that shows keeps its page: the image of the merge (at scale 4) has dark pixels exactly when its text
// prints a page. The shapes: "tres catorce catorce" in B34:B35 of a column of 61 pixels, at indent 12
// (108 pixels), level, turned up 45 degrees and turned down, beside A400 "x"; the same turned down at
// indent 15 in M262:M281 beside A1 "x", fitted to the page's width and not; thirty words of 36 points
// turned 30 degrees down in AG83:AG87 (33 pixels wide), left and bottom. Their controls draw: indent 1,
// indent 2 fitted, and three words at the top.
TEST_F(CliRenderMergedText, MergedTextsDrawnNowhereAddNoPage) {
  std::string thirty;
  for (int i = 0; i < 30; ++i) thirty += i == 0 ? "palabra" : " palabra";
  const std::string narrow = R"("colWidths":{"B":61},"merged":["B34:B35"],"cells":{"A400":{"t":"s","v":"x"},)"
                             R"("B34":{"t":"s","v":"tres catorce catorce","s":1}})";
  const std::string down = R"("merged":["M262:M281"],"cells":{"A1":{"t":"s","v":"x"},"M262":{"t":"s","v":"tres catorce catorce","s":1}})";
  const std::string slanted = R"("colWidths":{"AG":33},"merged":["AG83:AG87"],"cells":{"A1":{"t":"s","v":"x"},"AG83":{"t":"s","v":")";
  const struct {
    const char* name;
    std::string members;
    const char* look;
    const char* range;  // the merge
    int pages;          // of which the merge's, when it draws, is one
    bool draws;
  } cases[] = {
      {"level", narrow, R"("align":{"h":"left","indent":12})", "B34:B35", 1, false},
      {"up", narrow, R"("align":{"h":"left","indent":12,"rotate":45})", "B34:B35", 1, false},
      {"down", narrow, R"("align":{"h":"left","indent":12,"rotate":180})", "B34:B35", 1, false},
      {"level_control", narrow, R"("align":{"h":"left","indent":1})", "B34:B35", 2, true},
      {"up_control", narrow, R"("align":{"h":"left","indent":1,"rotate":45})", "B34:B35", 2, true},
      {"down_control", narrow, R"("align":{"h":"left","indent":1,"rotate":180})", "B34:B35", 2, true},
      {"fitted", down + R"(,"pageSetup":{"fitToWidth":true})", R"("align":{"h":"left","indent":15,"rotate":180})",
       "M262:M281", 1, false},
      {"unfitted", down, R"("align":{"h":"left","indent":15,"rotate":180})", "M262:M281", 1, false},
      {"fitted_control", down + R"(,"pageSetup":{"fitToWidth":true})", R"("align":{"h":"left","indent":2,"rotate":180})",
       "M262:M281", 2, true},
      {"slanted", slanted + thirty + R"(","s":1}})", R"("font":{"size":36},"align":{"h":"left","v":"bottom","rotate":120})",
       "AG83:AG87", 1, false},
      {"slanted_control", slanted + R"(palabra palabra palabra","s":1}})",
       R"("font":{"size":36},"align":{"h":"left","v":"top","rotate":120})", "AG83:AG87", 2, true},
  };
  for (const auto& c : cases) {
    const std::string json = book(c.members + R"(,"styles":[{},{)" + c.look + "}]");
    const int count = printed(c.name, json);
    EXPECT_EQ(count, c.pages) << c.name;
    for (const Page& page : pages(std::string(c.name) + ".pdf", count, false)) {
      EXPECT_GT(page.ink, 0) << c.name << ": a blank page";
    }
    const RunResult image = run({"render", std::string(c.name) + ".json", std::string(c.name) + ".png", "--range",
                                 c.range, "--scale", "4"});
    ASSERT_EQ(image.code, 0) << image.err;
    // Pixels near black anywhere in the image (the window is cut to it).
    const std::string dark = "near:000000:0,0,100000,100000";
    const core::Json counts = render::testing::checkPng(dir / (std::string(c.name) + ".png"), {dark});
    EXPECT_EQ(counts[dark].asNumber(-1) > 0, c.draws) << c.name;
  }
}

// A few of the hand-run check's seeded random sheets (tools/merged_text_pages.py): merged texts turned,
// stacked, large and small, indented (some out of their box), under title rows (some ending the area,
// holding values of their own), across breaks, at 100 % and fitted to the page's width print no page
// without ink and leave none out, each printed page showing what its twin's page shows.
TEST_F(CliRenderMergedText, RandomSheetsPrintThePagesTheirLettersAreOn) {
  const auto checked = runCommand("BRIVANE_CLI=" + std::string(BRIVANE_CLI_PATH) + " " + std::string(BRIVANE_SOURCE_DIR) +
                                  "/tools/merged_text_pages.py --seed 11 --sheets 8 --work " + quoted(dir.path()));
  EXPECT_EQ(checked.code, 0) << checked.text;
  EXPECT_NE(checked.text.find("8 sheets: "), std::string::npos) << checked.text;
  EXPECT_NE(checked.text.find(" pages, 0 blank, 0 left out, 0 different"), std::string::npos) << checked.text;
}

}  // namespace
}  // namespace brivane::cli::testing
