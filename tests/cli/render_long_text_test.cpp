// Long texts in every alignment through `render`, to PDF and to PNG, made in the test: each output shows
// the part of the text its cell shows, and a turned text of any length prints the words the image shows.
// Which words show follows from where each alignment puts a line's start and end (a line turned 90
// degrees reads upwards from its start, one turned -90 downwards). The same inputs at hundreds of
// megabytes are timed by bench/long_texts.sh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "render/pdf/pdf_oracle.h"
#include "render/png_oracle.h"

namespace brivane::cli::testing {
namespace {

// "palabra0 palabra1 ..." of at least `bytes` bytes, ending with a whole word; `count` gets the words.
std::string words(std::size_t bytes, std::size_t& count) {
  std::string text;
  text.reserve(bytes + 16);
  count = 0;
  while (text.size() < bytes) {
    if (count > 0) text += ' ';
    text += "palabra" + std::to_string(count++);
  }
  return text;
}

std::string word(std::size_t i) { return "palabra" + std::to_string(i); }

// What pdftotext reads of the file, without white space: a turned line's letters may come apart.
std::string printedLetters(const std::filesystem::path& file) {
  std::string text = render::testing::pdfText(file);
  std::erase_if(text, [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
  return text;
}

// The numbers of the words pdftotext reads whole: those a space follows (the last may be cut by the edge).
std::vector<std::size_t> printedWords(const std::filesystem::path& file) {
  const std::string text = render::testing::pdfText(file);
  std::vector<std::size_t> found;
  const std::regex pattern("palabra([0-9]+) ");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
    found.push_back(std::stoul((*it)[1]));
  }
  return found;
}

class CliRenderLongText : public ::testing::Test {
 protected:
  // A1 holds the text with the look's alignment, in a column and row of the given sizes.
  void write(const std::string& name, const std::string& text, const std::string& align, int width, int height,
             const std::string& more = "") {
    writeBytes(dir / name, R"({"version":1,"name":"Libro","sheets":[{"id":"s1","name":"Hoja1","styles":[{},{"align":)" +
                               align + R"(}],"colWidths":{"A":)" + std::to_string(width) +
                               R"(},"rowHeights":{"1":)" + std::to_string(height) + "}" + more +
                               R"(,"cells":{"A1":{"t":"s","s":1,"v":")" + text + R"("}}}]})");
  }
  // Renders to PDF and PNG; the PNG's cell A1 (width x height pixels) has ink.
  void render(const std::string& name, int width, int height) {
    for (const std::string& out : {name + ".pdf", name + ".png"}) {
      const RunResult r = runCli({"render", name + ".json", out}, dir.path());
      EXPECT_EQ(r.code, 0) << out << r.err;
      EXPECT_EQ(r.err, "") << out;
    }
    render::testing::checkPdf(dir / (name + ".pdf"));
    const std::string box = "dark:0,0," + std::to_string(width) + "," + std::to_string(height);
    const core::Json image = render::testing::checkPng(dir / (name + ".png"), {box});
    EXPECT_GT(image[box].asNumber(0), 0) << name;
  }
  TempDir dir;
};

// A turned text longer than a kilobyte once printed nothing where the image showed a part of it away from
// its start. Each case puts the line's start or its end in the cell, in a 200 x 400 cell or a merge.
TEST_F(CliRenderLongText, TurnedTextsPrintTheWordsTheImageShows) {
  const struct {
    const char* name;
    const char* align;
    bool start;  // the line's start shows, else its end
    const char* more;
  } cases[] = {
      {"90 from the bottom", R"({"rotate":90})", true, ""},
      {"90 from the top", R"({"rotate":90,"v":"top"})", false, ""},
      {"-90 from the top", R"({"rotate":-90,"v":"top"})", true, ""},
      {"-90 from the bottom", R"({"rotate":-90})", false, ""},
      {"45 from the bottom left", R"({"rotate":45})", true, ""},
      {"45 from the top right", R"({"rotate":45,"v":"top","h":"right"})", false, ""},
      {"-90 in a merge", R"({"rotate":-90})", false, R"(,"merged":["A1:B2"])"},
  };
  for (const std::size_t bytes : {std::size_t{1100}, std::size_t{1000000}}) {
    std::size_t count = 0;
    const std::string text = words(bytes, count);
    for (const auto& c : cases) {
      const std::string name = "turned" + std::to_string(&c - cases);
      write(name + ".json", text, c.align, 200, 400, c.more);
      render(name, 200, 400);
      const std::string expected = c.start ? word(0) + word(1) : word(count - 2) + word(count - 1);
      EXPECT_NE(printedLetters(dir / (name + ".pdf")).find(expected), std::string::npos)
          << c.name << ", " << bytes << " bytes: " << printedLetters(dir / (name + ".pdf")).substr(0, 300);
    }
  }
}

// Texts of a megabyte in every alignment: each prints and draws the part its cell shows. (A line runs
// 7 million pixels; a line start farther than 10 million pixels from its box is drawn from there.)
TEST_F(CliRenderLongText, MegabyteTextsShowTheirPartInEveryAlignment) {
  std::size_t count = 0;
  const std::string text = words(1 << 20, count);
  const struct {
    const char* name;
    const char* align;
    int width;
    int height;
    std::string first;  // the first words printed, or the last
    std::string last;
  } cases[] = {
      {"level", R"({})", 64, 20, word(0), ""},
      {"right", R"({"h":"right"})", 200, 20, "", word(count - 1)},
      {"wrapped", R"({"wrap":true})", 200, 200, "", word(count - 2) + word(count - 1)},
      {"wrapped from the top", R"({"wrap":true,"v":"top"})", 200, 200, word(0) + word(1) + word(2), ""},
      {"stacked", R"({"rotate":255})", 200, 400, "", word(count - 1)},
      {"turned", R"({"rotate":90})", 200, 400, word(0) + word(1), ""},
  };
  for (const auto& c : cases) {
    const std::string name = "long" + std::to_string(&c - cases);
    write(name + ".json", text, c.align, c.width, c.height);
    render(name, c.width, c.height);
    const std::string letters = printedLetters(dir / (name + ".pdf"));
    if (!c.first.empty()) {
      EXPECT_EQ(letters.find(c.first), 0u) << c.name << ": " << letters.substr(0, 200);
    }
    if (!c.last.empty()) {
      ASSERT_GE(letters.size(), c.last.size()) << c.name;
      EXPECT_EQ(letters.substr(letters.size() - c.last.size()), c.last) << c.name << ": " << letters;
    }
  }
  // A centred line shows its middle: words from neither end, all of them in order.
  write("centred.json", text, R"({"h":"center"})", 200, 20);
  render("centred", 200, 20);
  const std::vector<std::size_t> shown = printedWords(dir / "centred.pdf");
  ASSERT_FALSE(shown.empty());
  EXPECT_GT(shown.front(), count / 3);
  EXPECT_LT(shown.back(), count * 2 / 3);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
}

}  // namespace
}  // namespace brivane::cli::testing
