// The render and convert commands writing PNG images, run as a process; every PNG written goes through
// pngcheck and the zlib-only pixel reader. Default cells are 64 x 20 pixels, headings 46 and 21.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "cli_runner.h"
#include "model/a1.h"
#include "render/pdf/pdf_oracle.h"
#include "render/png_oracle.h"

namespace brivane::cli::testing {
namespace {

using render::testing::checkPng;

std::string book(const std::string& sheetMembers) {
  return R"({"version":1,"name":"Libro","sheets":[{"id":"s1","name":"Hoja1")" + sheetMembers + "}]}";
}

class CliRenderPng : public ::testing::Test {
 protected:
  CliRenderPng() {
    write("b.json", book(R"(,"cells":{"A1":{"t":"n","v":1},"C10":{"t":"s","v":"fin"}})"));
    write("t.json", book(R"(,"cells":{"A1":{"t":"n","v":1},"B30":{"t":"n","v":2}})"));
    write("e.json", book(R"(,"cells":{})"));
  }
  void SetUp() override {
    // An image of one empty cell, for what shows nothing.
    write("one.json", book(R"(,"cells":{"A1":{"t":"s","v":" "}})"));
    run({"render", "one.json", "empty.png"});
  }
  RunResult run(std::vector<std::string> args) { return runCli(args, dir.path()); }
  void write(std::string_view name, std::string_view bytes) { writeBytes(dir / name, bytes); }
  bool exists(std::string_view name) { return std::filesystem::exists(dir / name); }
  // Runs, expects the one summary line, and checks the file with both readers.
  core::Json rendered(std::vector<std::string> args, const std::string& line,
                      const std::vector<std::string>& questions = {}) {
    const RunResult r = run(args);
    EXPECT_EQ(r.out, line);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 0);
    return checkPng(dir / args[2], questions);
  }
  void refused(std::vector<std::string> args, const std::string& err, int code) {
    const RunResult r = run(args);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.code, code);
    EXPECT_FALSE(exists(args[2])) << args[2];
  }
  TempDir dir;
};

TEST_F(CliRenderPng, SizesAndScales) {
  const core::Json plain =
      rendered({"render", "b.json", "o.png", "--range", "A1:C10"}, "o.png: A1:C10, 192x200 px\n", {"p:63,5", "p:62,5"});
  EXPECT_EQ(plain["width"].asNumber(0), 192);
  EXPECT_EQ(plain["height"].asNumber(0), 200);
  EXPECT_EQ(plain["colourType"].asNumber(0), 2);
  EXPECT_EQ(plain["bitDepth"].asNumber(0), 8);
  // Column A's grid line, on by the sheet's default.
  EXPECT_EQ(plain["p:63,5"].stringValue(), "e1e1e1");
  EXPECT_EQ(plain["p:62,5"].stringValue(), "ffffff");

  const core::Json headed = rendered({"render", "b.json", "h.png", "--range", "A1:C10", "--headers"},
                                     "h.png: A1:C10, 238x221 px\n", {"p:45,100", "p:100,20", "p:109,30"});
  EXPECT_EQ(headed["p:45,100"].stringValue(), "d9d9d9");  // the row headings' separator
  EXPECT_EQ(headed["p:100,20"].stringValue(), "d9d9d9");  // under the column headings
  EXPECT_EQ(headed["p:109,30"].stringValue(), "e1e1e1");  // column A's grid line after the headings

  rendered({"render", "b.json", "s.png", "--range", "A1:C10", "--scale", "2", "--headers"},
           "s.png: A1:C10, 476x442 px\n");
  rendered({"render", "b.json", "x.png", "--range", "A1:C10", "--scale", "10"}, "x.png: A1:C10, 768x800 px\n");
  rendered({"render", "b.json", "i.png", "--range", "A1:A1", "--scale", "inf"}, "i.png: A1:A1, 64x20 px\n");
  rendered({"render", "b.json", "m.png", "--range", "A1:A1", "--scale", "0.05"}, "m.png: A1:A1, 6x2 px\n");

  // At 0.5 the column headings would end at 10.5 px; the image still starts on the first row's edge, so
  // grid lines stay one sharp pixel: column A's at x=31, row 1's at y=9.
  const core::Json half = rendered({"render", "b.json", "half.png", "--range", "A1:C10", "--scale", "0.5"},
                                   "half.png: A1:C10, 96x100 px\n", {"p:31,5", "p:30,5", "p:40,9", "p:40,10"});
  EXPECT_EQ(half["p:31,5"].stringValue(), "e1e1e1");
  EXPECT_EQ(half["p:30,5"].stringValue(), "ffffff");
  EXPECT_EQ(half["p:40,9"].stringValue(), "e1e1e1");
  EXPECT_EQ(half["p:40,10"].stringValue(), "ffffff");
}

TEST_F(CliRenderPng, RangesChosen) {
  rendered({"convert", "b.json", "c.PNG"}, "c.PNG: A1:C10, 192x200 px\n");
  rendered({"render", "b.json", "r.png", "--range", "C5:A1"}, "r.png: A1:C5, 192x100 px\n");
  rendered({"render", "t.json", "col.png", "--range", "B:B"}, "col.png: B1:B30, 64x600 px\n");
  rendered({"render", "e.json", "col.png", "--range", "B:B"}, "col.png: B1:B1, 64x20 px\n");
  rendered({"render", "t.json", "row.png", "--range", "2:3"}, "row.png: A2:B3, 128x40 px\n");
  rendered({"render", "e.json", "e.png"}, "e.png: A1:A1, 64x20 px\n");
  write("two.json", R"({"version":1,"sheets":[{"id":"s1","name":"Uno","cells":{}},)"
                    R"({"id":"s2","name":"Dos","cells":{"D4":{"t":"n","v":1}}}]})");
  rendered({"render", "two.json", "d.png", "--sheet", "Dos"}, "d.png: D4:D4, 64x20 px\n");
}

// Without a range, the used range grown over its merges and the columns its texts run into, as they are
// drawn; what would make the image too large is left out, down to the used range.
TEST_F(CliRenderPng, DefaultRangeGrowsAsFarAsItCan) {
  // Merges of two whole columns each, chained from A to XFD: the whole sheet, far too large.
  std::string merges;
  for (std::int32_t col = 1; col < 16384; ++col) {
    merges += std::string(merges.empty() ? "" : ",") + "\"" + core::columnLetters(col) + "1:" +
              core::columnLetters(col + 1) + "1048576\"";
  }
  write("merges.json", book(R"(,"merged":[)" + merges + R"(],"cells":{"A1":{"t":"n","v":1},"B2":{"t":"n","v":2}})"));
  rendered({"render", "merges.json", "m.png"}, "m.png: A1:B2, 128x40 px\n");
  // B is stored 0 wide, which stands for the sheet's default of 40: "Ventas del mes" (89.8 pixels, from
  // 3 inside A) ends in C (80..120), as it is drawn.
  write("zero.json", book(R"(,"defaults":{"colWidth":40},"colWidths":{"B":0},)"
                          R"("cells":{"A1":{"t":"s","v":"Ventas del mes"}})"));
  rendered({"render", "zero.json", "z.png"}, "z.png: A1:C1, 120x20 px\n");
  // Bold by a rule, the text ends in F of columns 60 wide (in E in the regular face).
  write("bold.json", book(R"(,"colWidths":{"A":60,"B":60,"C":60,"D":60,"E":60,"F":60,"G":60,"H":60},)"
                          R"("cells":{"A1":{"t":"s","v":"Regla en negrita que pasa a la columna siguiente"}},)"
                          R"("conditionalFormatting":[{"type":"formula","formula":"=VERDADERO","ranges":["A1"],)"
                          R"("format":{"bold":true}}])"));
  rendered({"render", "bold.json", "b.png"}, "b.png: A1:F1, 360x20 px\n");
  // A text at 1e308 points draws nothing and widens nothing.
  write("huge.json", book(R"(,"styles":[{},{"font":{"size":1e308}}],"cells":{"A1":{"t":"s","v":"Enorme","s":1}})"));
  rendered({"render", "huge.json", "h.png"}, "h.png: A1:A1, 64x20 px\n");
}

// A title centred across A1:F1 (a run of six columns of 64 pixels) is drawn about x = 192, as it prints.
TEST_F(CliRenderPng, TitleCentredAcrossASelection) {
  std::string cells = R"("A1":{"t":"s","v":"Informe trimestral de ventas","s":1})";
  for (const char* at : {"B1", "C1", "D1", "E1", "F1"}) cells += ",\"" + std::string(at) + "\":{\"s\":1}";
  write("across.json", book(R"(,"styles":[{},{"align":{"h":"centerContinuous"}}],"cells":{)" + cells + "}"));
  const core::Json image = rendered({"render", "across.json", "a.png"}, "a.png: A1:F1, 384x20 px\n", {"row:12"});
  std::vector<std::size_t> ink;
  const core::Json& row = image["row:12"];
  for (std::size_t x = 0; x < row.size(); ++x) {
    if (std::stoi(row.at(x).stringValue().substr(0, 2), nullptr, 16) < 0x80) ink.push_back(x);
  }
  ASSERT_FALSE(ink.empty());
  EXPECT_NEAR(static_cast<double>(ink.front() + ink.back()) / 2, 192, 3) << ink.front() << ".." << ink.back();
}

TEST_F(CliRenderPng, OptionErrors) {
  for (const char* scale : {"0", "-1", "2x", "nan"}) {
    refused({"render", "b.json", "o.png", "--scale", scale},
            usage(std::string("invalid --scale '") + scale + "'"), 2);
  }
  refused({"render", "b.json", "o.png", "--range", "zz"}, usage("invalid --range 'zz'"), 2);
  refused({"render", "b.json", "o.png", "--sheet", "nope", "--range", "zz"}, "error: no sheet called 'nope'\n", 1);
}

TEST_F(CliRenderPng, NothingVisible) {
  write("hidden.json", book(R"(,"hiddenCols":[2],"cells":{"A1":{"t":"n","v":1},"B30":{"t":"n","v":2}})"));
  refused({"render", "hidden.json", "o.png", "--range", "B:B"},
          "error: El rango B1:B30 no tiene filas o columnas visibles.\n", 1);
}

TEST_F(CliRenderPng, SizeLimits) {
  write("wide.json", book(R"(,"defaults":{"colWidth":32768,"rowHeight":3000},"cells":{})"));
  const core::Json wide = rendered({"render", "wide.json", "w.png"}, "w.png: A1:A1, 32768x3000 px\n");
  EXPECT_EQ(wide["width"].asNumber(0), 32768);
  write("over.json", book(R"(,"defaults":{"colWidth":32769,"rowHeight":1},"cells":{})"));
  refused({"render", "over.json", "o.png"},
          "error: La imagen de 32769 x 1 píxeles es demasiado grande; reduzca el rango o la escala.\n", 1);
  write("area.json", book(R"(,"defaults":{"colWidth":20000,"rowHeight":6000},"cells":{})"));
  refused({"render", "area.json", "o.png"},
          "error: La imagen de 20000 x 6000 píxeles es demasiado grande; reduzca el rango o la escala.\n", 1);
}

// An image within the limits whose pixels the machine cannot give ends as every failed allocation does.
TEST_F(CliRenderPng, ImageThatCannotBeAllocated) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the limit leaves";
#endif
  write("tall.json", book(R"(,"defaults":{"colWidth":32768,"rowHeight":3040},"cells":{})"));
  // Through the shell, whose ulimit limits the address space (KiB) of the program it runs.
  const auto limited = [&](const std::string& args) {
    return render::testing::runCommand("cd " + render::testing::quoted(dir.path()) + " && ulimit -v 256000 && exec " +
                                       BRIVANE_CLI_PATH + " " + args);
  };
  const auto r = limited("render tall.json t.png");  // the image needs 299 MB
  EXPECT_EQ(r.text, "error: out of memory\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(exists("t.png"));
  // The same limit leaves room for a small image.
  const auto small = limited("render e.json e.png");
  EXPECT_EQ(small.code, 0) << small.text;
}

TEST_F(CliRenderPng, HostileSizes) {
  // Two rows of 1e308 are brought to the largest row height when the file opens, with a warning: the
  // whole sheet is then too tall for an image, and the rows below them still print.
  write("tall.json", book(R"(,"rowHeights":{"1":1e308,"2":1e308},"cells":{"A1":{"t":"n","v":1},"A4":{"t":"n","v":1}})"));
  const std::string clamped = "warning: Se ha ajustado \"rowHeights\" a su rango válido en 1 hoja\n";
  refused({"render", "tall.json", "o.png"},
          clamped + "error: La imagen de 64 x 2000040 píxeles es demasiado grande; reduzca el rango o la escala.\n", 1);
  const RunResult below = run({"render", "tall.json", "t.png", "--range", "A3:A4"});
  EXPECT_EQ(below.out, "t.png: A3:A4, 64x40 px\n");
  EXPECT_EQ(below.err, clamped);
  EXPECT_EQ(below.code, 0);
  checkPng(dir / "t.png", {});
  write("tiny.json", book(R"(,"defaults":{"colWidth":0.01,"rowHeight":0.01},)"
                          R"("cells":{"A1":{"t":"n","v":1},"XFD1048575":{"t":"n","v":2}})"));
  refused({"render", "tiny.json", "o.png"},
          "error: El rango A1:XFD1048575 tiene demasiadas celdas visibles para una imagen; reduzca el rango.\n", 1);
  refused({"render", "b.json", "o.png", "--scale", "1e308", "--range", "A1:ZZ200"},
          "error: La imagen de 179712 x 16000 píxeles es demasiado grande; reduzca el rango o la escala.\n", 1);

  // A text beside a column of 1e308 pixels (the widest column once opened) spills into it only as far as
  // the image goes.
  write("sp.json", book(R"(,"colWidths":{"B":1e308},"cells":{"A1":{"t":"s","v":"WWWWWWWWWWWW"}})"));
  const RunResult wide = run({"render", "sp.json", "sp.png"});
  EXPECT_EQ(wide.out, "sp.png: A1:A1, 64x20 px\n");
  EXPECT_EQ(wide.err, "warning: Se ha ajustado \"colWidths\" a su rango válido en 1 hoja\n");
  EXPECT_EQ(wide.code, 0);
  const core::Json spilled = checkPng(dir / "sp.png", {"dark:0,0,64,20"});
  EXPECT_GT(spilled["dark:0,0,64,20"].asNumber(0), 20);
}

TEST_F(CliRenderPng, HeavyContent) {
  // A 200,000-character text spilling from A1 over the 40 columns a text may take, and the same text
  // wrapped in A2.
  const std::string text(200'000, 'x');
  write("long.json", book(R"(,"styles":[{},{"align":{"wrap":true}}],"cells":{"A1":{"t":"s","v":")" + text +
                          R"("},"A2":{"t":"s","v":")" + text + R"(","s":1}})"));
  const core::Json longText = rendered({"render", "long.json", "long.png"}, "long.png: A1:AO2, 2624x40 px\n",
                                       {"dark:0,0,64,20", "dark:0,20,64,40"});
  EXPECT_GT(longText["dark:0,0,64,20"].asNumber(0), 20);
  EXPECT_GT(longText["dark:0,20,64,40"].asNumber(0), 20);

  // 5,000 merged pairs of cells, each with its own text.
  std::string merged;
  std::string cells;
  for (int r = 1; r <= 5000; ++r) {
    const std::string row = std::to_string(r);
    merged += (r > 1 ? ",\"A" : "\"A") + row + ":B" + row + "\"";
    cells += (r > 1 ? ",\"A" : "\"A") + row + R"(":{"t":"s","v":"texto )" + row + "\"}";
  }
  write("merges.json", book(R"(,"merged":[)" + merged + R"(],"cells":{)" + cells + "}"));
  rendered({"render", "merges.json", "m.png", "--range", "A:B", "--scale", "0.1"},
           "m.png: A1:B5000, 13x10000 px\n");
}

// The pixel rows of a PNG as the zlib-only reader gives them.
std::vector<std::string> pixelRows(const std::filesystem::path& file, int height) {
  std::vector<std::string> questions;
  for (int y = 0; y < height; ++y) questions.push_back("row:" + std::to_string(y));
  const core::Json report = checkPng(file, questions);
  std::vector<std::string> rows;
  for (const std::string& question : questions) rows.push_back(report[question].dump(0));
  return rows;
}

// Text far longer than its cell shows: the image holds what the text cut to its visible start holds, with
// the same layout (left-aligned lines, wrapped lines from the top, stacked characters from the top). The
// 20 MB line once overflowed JUCE's 32-bit edge tables and crashed.
TEST_F(CliRenderPng, LongTextsShowWhatTheirVisibleStartShows) {
  std::string words;
  words.reserve(20'000'000);
  while (words.size() < 20'000'000) words += "abc def ";
  const std::string xs(200'000, 'x');
  std::string pairs;
  while (pairs.size() < 240'000) pairs += "ab cd ";
  const struct {
    const char* name;
    const char* style;
    const std::string& text;
    std::size_t shown;  // characters enough to pass the cell's edges
  } cases[] = {
      {"line", "{}", words, 40},
      {"wrapped", R"({"align":{"wrap":true,"v":"top"}})", xs, 400},
      {"words", R"({"align":{"wrap":true,"v":"top"}})", pairs, 300},
      {"stacked", R"({"align":{"rotate":255,"v":"top"}})", xs, 10},
  };
  for (const auto& c : cases) {
    const auto oneCell = [&](const std::string& name, std::string_view text) {
      write(name, book(R"(,"styles":[{},)" + std::string(c.style) + R"(],"cells":{"A1":{"t":"s","v":")" +
                       std::string(text) + R"(","s":1}})"));
    };
    const std::string name = c.name;
    oneCell(name + ".json", c.text);
    oneCell(name + "-cut.json", std::string_view(c.text).substr(0, c.shown));
    // A1 alone: the default range would reach as far as each line runs, and the whole line runs further.
    rendered({"render", name + ".json", name + ".png", "--range", "A1"}, name + ".png: A1:A1, 64x20 px\n");
    rendered({"render", name + "-cut.json", name + "-cut.png", "--range", "A1"},
             name + "-cut.png: A1:A1, 64x20 px\n");
    const std::vector<std::string> cut = pixelRows(dir / (name + "-cut.png"), 20);
    EXPECT_EQ(pixelRows(dir / (name + ".png"), 20), cut) << name;
    EXPECT_NE(cut, pixelRows(dir / "empty.png", 20)) << name << ": the cut text shows nothing";
  }
}

// Long texts placed from their end or turned, and merges far larger than the image: each image is
// written whole, with ink where the text crosses it. A case is a style, the text and the range drawn.
struct FarText {
  const char* name;
  const char* members;
  const std::string& text;
  const char* range;
  bool inked;
};

class CliRenderFarText : public CliRenderPng {
 protected:
  void drawEach(std::initializer_list<FarText> cases) {
    for (const FarText& c : cases) {
      const std::string name = c.name;
      write(name + ".json",
            book("," + std::string(c.members) + R"("cells":{"A1":{"t":"s","v":")" + c.text + R"(","s":1}})"));
      const RunResult r = run({"render", name + ".json", name + ".png", "--range", c.range});
      EXPECT_EQ(r.code, 0) << name;
      EXPECT_EQ(r.err, "") << name;
      const core::Json image = checkPng(dir / (name + ".png"), {"dark:0,0,64,20"});
      if (c.inked) {
        EXPECT_GT(image["dark:0,0,64,20"].asNumber(0), 0) << name;
      }
    }
  }
  const std::string xs = std::string(200'000, 'x');
};

TEST_F(CliRenderFarText, LongTextsPlacedFromTheirEndOrTurned) {
  std::string words;
  words.reserve(20'000'000);
  while (words.size() < 20'000'000) words += "abc def ";
  drawEach({
      {"right", R"("styles":[{},{"align":{"h":"right"}}],)", words, "A1:A1", true},
      {"bottom", R"("styles":[{},{"align":{"wrap":true}}],"rowHeights":{"1":409},)", xs, "A1:A1", true},
      {"turned", R"("styles":[{},{"align":{"rotate":90}}],)", xs, "A1:A1", true},
      {"slanted", R"("styles":[{},{"align":{"rotate":30,"h":"right"}}],)", xs, "A1:A1", false},
  });
}

// Whole-sheet merges once handed JUCE translations beyond the int range.
TEST_F(CliRenderFarText, WholeSheetMerges) {
  drawEach({
      {"corner", R"("styles":[{},{"align":{"wrap":true,"v":"top"}}],"merged":["A1:XFD1048576"],)", xs, "A1:C3", true},
      {"sheet", R"("styles":[{},{"align":{"h":"center","v":"center"}}],"merged":["A1:XFD1048576"],)", xs,
       "XE1048570:XFD1048576", false},
      {"middle", R"("styles":[{},{"align":{"rotate":45,"h":"center","v":"center"}}],"merged":["A1:XFD1048576"],)",
       xs, "HZZ524280:IAB524290", false},
  });
}

// Spaces beyond ASCII and the word joiner draw nothing, as a plain space does, whatever locale the process
// runs in: the C library's classification in the "C" locale knows no space beyond ASCII, and the font has
// no glyph for an ideographic space, which then drew as missing-glyph boxes.
TEST_F(CliRenderPng, BlankCharactersDrawNothing) {
  const std::vector<std::string> empty = pixelRows(dir / "empty.png", 20);
  for (const char* blank : {"\u3000\u3000\u3000", "\u2060\u2060", "\u00a0\u2007\u202f", "\u1680\u205f\u2028"}) {
    write("blank.json", book(R"(,"cells":{"A1":{"t":"s","v":")" + std::string(blank) + R"("}})"));
    rendered({"render", "blank.json", "blank.png"}, "blank.png: A1:A1, 64x20 px\n");
    EXPECT_EQ(pixelRows(dir / "blank.png", 20), empty) << blank;
  }
}

TEST_F(CliRenderPng, UnwritableTargets) {
  refused({"render", "b.json", "nodir/o.png"},
          "error: No se pudo escribir el archivo «" + (dir / "nodir" / "o.png").string() + "»: " +
              std::strerror(ENOENT) + "\n",
          1);
  EXPECT_FALSE(exists("nodir"));
  write("file", "x");
  refused({"render", "b.json", "file/o.png"},
          "error: No se pudo escribir el archivo «" + (dir / "file" / "o.png").string() + "»: " +
              std::strerror(ENOTDIR) + "\n",
          1);
}

}  // namespace
}  // namespace brivane::cli::testing
