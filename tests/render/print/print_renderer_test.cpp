#include "render/print/print_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <regex>
#include <utility>
#include <vector>

#include "io/file_fixture.h"
#include "io/native/workbook_json.h"
#include "layout/pinned_fonts.h"
#include "layout/font_cache.h"
#include "model/json_fixture.h"
#include "model/sheet.h"
#include "render/pdf/pdf_document.h"
#include "render/pdf/pdf_oracle.h"

namespace brivane::render {
namespace {

using core::Json;

TEST(PrintRendererPages, OnePdfPagePerPrintedPage) {
  struct Case {
    const char* setup;
    std::int32_t lastRow;  // 0: nothing on the sheet
    std::size_t pages;
    const char* mediaBox;
    const char* flip;
  };
  // The page size goes through single precision: A4 is 793.7008 x 1122.5197 page pixels.
  const Case cases[] = {
      {"null", 0, 1, "[0,0,595.2756,841.8897]", "0.75 0 0 -0.75 0 841.8897 cm\n"},
      // Rows 1 and 100 only: the page of rows 49-96 holds nothing and is left out.
      {"null", 100, 2, "[0,0,595.2756,841.8897]", "0.75 0 0 -0.75 0 841.8897 cm\n"},
      {R"({"paperSize":"letter","orientation":"landscape"})", 1, 1, "[0,0,792,612]", "0.75 0 0 -0.75 0 612 cm\n"},
      {R"({"paperSize":"A5"})", 1, 1, "[0,0,419.5275,595.2756]", "0.75 0 0 -0.75 0 595.2756 cm\n"},
  };
  io::fixture::TempDir dir;
  layout::FontCache fonts({}, "Liberation Sans");
  for (const auto& c : cases) {
    model::Sheet sheet("s1", "Hoja1");
    sheet.pageSetup = model::parse(c.setup);
    if (c.lastRow > 0) {
      sheet.setCell(1, 1, model::Cell::number(1));
      sheet.setCell(c.lastRow, 1, model::Cell::number(1));
    }
    const layout::PrintModel printModel = layout::buildPrintModel(sheet, nullptr, Json::object());
    PrintRenderer renderer(fonts, printModel, sheet, nullptr, nullptr, PrintRenderOptions{});
    EXPECT_EQ(renderer.pages.size(), c.lastRow == 0 ? 0u : c.pages) << c.setup;

    PdfDocument document(true);
    renderer.renderPdf(document);
    ASSERT_TRUE(document.save(dir / "r.pdf", PdfMetadata{}).ok());
    const Json report = testing::checkPdf(dir / "r.pdf");
    ASSERT_EQ(report["pages"].size(), c.pages) << c.setup;
    for (const Json& page : report["pages"].elements()) {
      EXPECT_EQ(page["mediaBox"].dump(-1), c.mediaBox) << c.setup;
      // A page with cells starts with its white paper.
      EXPECT_EQ(page["content"].stringValue().substr(0, std::string(c.flip).size()), c.flip) << c.setup;
      if (c.lastRow == 0) {
        EXPECT_EQ(page["content"].stringValue(), c.flip) << c.setup;
      }
    }
  }
}

// One sheet "Datos" printed from its workbook Json; the PDF goes through both readers.
class PrintedSheet : public ::testing::Test {
 protected:
  void print(const std::string& sheetMembers, PrintRenderOptions options = {}) {
    auto book = io::readWorkbookJson(R"({"version":1,"name":"Libro","sheets":[{"id":"s1","name":"Datos",)" +
                                     sheetMembers + "}]}");
    ASSERT_TRUE(book.ok()) << book.message();
    workbook = std::make_unique<model::Workbook>(std::move(book).value());
    const model::Sheet& sheet = *workbook->sheets().at(0);
    const layout::PrintModel printModel = layout::buildPrintModel(sheet, nullptr, Json::object());
    PrintRenderer renderer(fonts, printModel, sheet, workbook.get(), nullptr, options);
    PdfDocument document(true);
    renderer.renderPdf(document);
    ASSERT_TRUE(document.save(file, PdfMetadata{}).ok());
    report = testing::checkPdf(file);
  }
  std::string content(std::size_t page = 0) const { return report["pages"].at(page)["content"].stringValue(); }
  bool has(const std::string& piece, std::size_t page = 0) const {
    return content(page).find(piece) != std::string::npos;
  }

  io::fixture::TempDir dir;
  std::filesystem::path file = dir / "p.pdf";
  layout::FontCache fonts = layout::makeFontCache();
  std::unique_ptr<model::Workbook> workbook;
  Json report;
};

TEST_F(PrintedSheet, TextIsType3GlyphsThatReadersGiveBack) {
  print(R"("cells":{"A1":{"t":"s","v":"Hola"},"B2":{"t":"s","v":"Ñandú 3,5"}})");
  const std::string text = testing::pdfText(file);
  EXPECT_NE(text.find("Hola"), std::string::npos) << text;
  EXPECT_NE(text.find("Ñandú 3,5"), std::string::npos) << text;
  const std::string fontsTable = testing::pdfFonts(file);
  const std::regex type3("\\n\\[none\\] +Type 3 +Custom +yes +no +yes +[0-9]+ +0\\n");
  EXPECT_TRUE(std::regex_search(fontsTable, type3)) << fontsTable;
  EXPECT_EQ(fontsTable.find("TrueType"), std::string::npos) << fontsTable;
}

TEST_F(PrintedSheet, ScaleAndMarginsPlaceTheModel) {
  // Normal margins: 1.78 cm left and 1.91 cm top, so the model point (100, 0) lands at (117.2756, 72.1890).
  print(R"("cells":{"A1":{"t":"n","v":1}},"pageSetup":{"scale":50})");
  EXPECT_TRUE(has("q\n0.5 0 0 0.5 67.2756 72.189 cm\n")) << content();
  EXPECT_EQ(content().find("0.75 0 0 -0.75 0 841.8897 cm\n1 1 1 rg\n0 0 793.7008 1122.5197 re f\n"), 0u) << content();
}

TEST_F(PrintedSheet, GridLinesAndBorderStyles) {
  print(R"("cells":{"A1":{"t":"s","v":"","s":1},"B1":{"t":"n","v":1}},"pageSetup":{"gridlines":true},)"
        R"("styles":[{},{"border":{"top":{"style":"thin"},"bottom":{"style":"mediumDashed"},)"
        R"("left":{"style":"double","color":"nada"},"right":{"style":"dotted","color":"#FF0000"}}}])");
  // Cells are 64 x 20 pixels; grid lines sit 1/3 pixel inside every cell edge, borders half their width.
  const std::vector<std::string> expected = {
      "q\n0.6667 w 0 J 0 j\n0.749 0.749 0.749 RG\n0 0.3333 m\n64 0.3333 l\nS\nQ\n",
      "q\n0.6667 w 0 J 0 j\n0.749 0.749 0.749 RG\n63.6667 0 m\n63.6667 20 l\nS\nQ\n",
      "q\n0.6667 w 0 J 0 j\n0.749 0.749 0.749 RG\n64.3333 0 m\n64.3333 20 l\nS\nQ\n",
      "q\n1 w 0 J 0 j\n0 0 0 RG\n0 0.5 m\n64 0.5 l\nS\nQ\n",
      "q\n2 w 0 J 0 j\n[6 4 ] 0 d\n0 0 0 RG\n0 19 m\n64 19 l\nS\nQ\n",
      "q\n1 w 0 J 0 j\n0 0 0 RG\n0.5 0 m\n0.5 20 l\nS\nQ\nq\n1 w 0 J 0 j\n0 0 0 RG\n2.5 0 m\n2.5 20 l\nS\nQ\n",
      "q\n1 w 0 J 0 j\n[1 1 ] 0 d\n1 0 0 RG\n63.5 0 m\n63.5 20 l\nS\nQ\n",
  };
  for (const std::string& piece : expected) EXPECT_TRUE(has(piece)) << piece << "\n" << content();
  // Borders come after every cell's grid lines.
  EXPECT_GT(content().find("[6 4 ] 0 d"), content().rfind("0.749 0.749 0.749 RG"));
}

// Two cells that touch print their shared side once, as on screen: the lower (or right) cell's side only
// when it is strictly heavier, each line inside the cell that owns it. Widths and dashes by the border table.
TEST_F(PrintedSheet, SharedSidesPrintOnce) {
  print(R"("cells":{"A1":{"t":"n","v":1,"s":1},"A2":{"t":"n","v":1,"s":2},"B1":{"t":"n","v":1,"s":3},)"
        R"("B2":{"t":"n","v":1,"s":2},"C1":{"t":"n","v":1,"s":4},"D1":{"t":"n","v":1,"s":5},)"
        R"("A3":{"t":"n","v":1,"s":6},"E1":{"t":"n","v":1,"s":3},"E2":{"t":"n","v":1},"F2":{"t":"n","v":1,"s":7}},)"
        R"("merged":["E1:F1"],"styles":[{},)"
        R"({"border":{"bottom":{"style":"thick","color":"#FF0000"}}},)"
        R"({"border":{"top":{"style":"thin","color":"#0000FF"}}},)"
        R"({"border":{"bottom":{"style":"thin","color":"#FF0000"}}},)"
        R"({"border":{"right":{"style":"medium","color":"#00FF00"}}},)"
        R"({"border":{"left":{"style":"thin","color":"#0000FF"}}},)"
        R"({"border":{"top":{"style":"slantDashDot"}}},)"
        R"({"border":{"top":{"style":"medium","color":"#0000FF"}}}])");
  const std::vector<std::string> printed = {
      "q\n3 w 0 J 0 j\n1 0 0 RG\n0 18.5 m\n64 18.5 l\nS\nQ\n",      // A1's thick bottom over A2's thin top
      "q\n1 w 0 J 0 j\n1 0 0 RG\n64 19.5 m\n128 19.5 l\nS\nQ\n",    // B1 keeps a tie with B2
      "q\n2 w 0 J 0 j\n0 1 0 RG\n191 0 m\n191 20 l\nS\nQ\n",        // C1's medium right over D1's thin left
      "q\n2 w 0 J 0 j\n[6 2 2 2 ] 0 d\n0 0 0 RG\n0 41 m\n64 41 l\nS\nQ\n",  // slantDashDot: 2 px, 3-1-1-1
      "q\n1 w 0 J 0 j\n1 0 0 RG\n256 19.5 m\n320 19.5 l\nS\nQ\n",   // the merge's bottom above E2
      "q\n2 w 0 J 0 j\n0 0 1 RG\n320 21 m\n384 21 l\nS\nQ\n",       // F2's heavier top under the merge
  };
  for (const std::string& piece : printed) EXPECT_TRUE(has(piece)) << piece << "\n" << content();
  for (const char* lost : {"0 0 1 RG\n0 20.5 m", "0 0 1 RG\n64 20.5 m", "0 0 1 RG\n192.5 0 m",
                                  "1 0 0 RG\n256 19.5 m\n384 19.5 l", "1 0 0 RG\n320 19.5 m"}) {
    EXPECT_FALSE(has(lost)) << lost << "\n" << content();
  }
}

TEST_F(PrintedSheet, FillsFromStylesAndConditionalFormats) {
  print(R"("cells":{"A1":{"t":"n","v":1,"s":1},"A2":{"t":"n","v":3,"s":2},"A3":{"t":"n","v":2,"s":1},)"
        R"("B1":{"t":"n","v":1},"B2":{"t":"n","v":9}},)"
        R"("styles":[{},{"fill":{"type":"solid","color":"#0000FF"}},{"fill":{"type":"solid","color":"rojo"}}],)"
        R"("conditionalFormatting":[)"
        R"({"type":"cellIs","operator":"lt","values":[2],"ranges":["A1:A3"],"format":{"fill":"#00FF00"}},)"
        R"({"type":"colorScale","ranges":["A1:A3"],"scale":{"colors":["#000000","#FFFFFF"]}},)"
        R"({"type":"dataBar","ranges":["B1:B2"]},{"type":"iconSet","ranges":["B1:B2"]}])");
  // A1: the rule's fill over the cell's own and the scale's; A2: the scale's top colour (the cell's own
  // fill text is not a colour); A3: the scale's middle; B: nothing.
  EXPECT_TRUE(has("0 1 0 rg\n0 0 64 20 re f\n")) << content();
  EXPECT_TRUE(has("1 1 1 rg\n0 20 64 20 re f\n")) << content();
  EXPECT_TRUE(std::regex_search(content(), std::regex("\\n(0\\.(49|50)[0-9]* ){3}rg\\n0 40 64 20 re f\\n")))
      << content();
  EXPECT_FALSE(has("0 0 1 rg")) << content();
  EXPECT_FALSE(has("64 0 64 20 re f")) << content();
  EXPECT_FALSE(has("64 20 64 20 re f")) << content();
  EXPECT_FALSE(has(" Do\n")) << content();
}

TEST_F(PrintedSheet, HeadingsOfThePrintedColumnsAndRowsOnly) {
  print(R"("cells":{"C3":{"t":"s","v":"solo"}})", PrintRenderOptions{true, true, true, 0});
  std::string text = testing::pdfText(file);
  std::erase_if(text, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
  EXPECT_EQ(text, "C3solo");
  // The letter's cell: 18 pixels above the printed cells, grey with its bottom and right lines.
  EXPECT_TRUE(has("0.949 0.949 0.949 rg\n0 -18 64 18 re f\n")) << content();
  EXPECT_TRUE(has("0.949 0.949 0.949 rg\n-32 0 32 20 re f\n")) << content();
}

TEST_F(PrintedSheet, RowNumbersFitTheirBand) {
  // The last row of the sheet: its number needs more than the 32 pixels four digits take, and every page
  // of the sheet gets the wider band. Where poppler finds the number's glyphs, in points: the band ends at
  // the left margin (1.78 cm, 50.46 points) and starts its width before.
  print(R"("cells":{"A1048576":{"t":"s","v":"fin"}})", PrintRenderOptions{true, true, true, 0});
  const std::string page = content();
  std::smatch found;
  ASSERT_TRUE(std::regex_search(page, found, std::regex("0.949 0.949 0.949 rg\n-([0-9.]+) 0 ([0-9.]+) 20 re f\n")))
      << page;
  const double width = std::stod(found[1].str());
  EXPECT_EQ(found[1].str(), found[2].str());
  EXPECT_GT(width, 32);
  const testing::CommandOutput boxes = testing::runCommand("pdftotext -bbox " + testing::quoted(file) + " -");
  std::smatch word;
  const std::regex number("xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">1048576<");
  ASSERT_TRUE(std::regex_search(boxes.text, word, number)) << boxes.text;
  const double marginLeft = 1.78 / 2.54 * 72;
  EXPECT_GT(std::stod(word[1].str()), marginLeft - width * 0.75);
  EXPECT_LT(std::stod(word[2].str()), marginLeft);
}

TEST_F(PrintedSheet, HeaderAndFooterTexts) {
  // Page numbers count printed pages: rows 1 and 120 fill the first and third row bands, and the page of
  // row 120 is the second.
  print(R"("cells":{"A1":{"t":"n","v":1},"A120":{"t":"n","v":2}},)"
        R"("pageSetup":{"headerFooter":{"header":"page","footer":"sheet"}})");
  ASSERT_EQ(report["pages"].size(), 2u);
  const std::string second = testing::pdfText(file, 2, 2);
  EXPECT_NE(second.find("Página 2"), std::string::npos) << second;

  print(R"("cells":{"A1":{"t":"n","v":1},"A60":{"t":"n","v":1},"A120":{"t":"n","v":2}},)"
        R"("pageSetup":{"headerFooter":{"header":"page","footer":"sheet"}})");
  ASSERT_EQ(report["pages"].size(), 3u);
  const std::string third = testing::pdfText(file, 3, 3);
  EXPECT_NE(third.find("Página 3"), std::string::npos) << third;
  EXPECT_NE(third.find("Datos"), std::string::npos) << third;
  EXPECT_EQ(third.find("Página 2"), std::string::npos) << third;
  // In grey, the header's top 4 mm below the paper's top edge.
  EXPECT_TRUE(has("BT\n0.2667 0.2667 0.2667 rg\n1 0 0 -1 ", 2)) << content(2);
}

TEST_F(PrintedSheet, NoHeaderCodeNoTextNoCellTextNoGlyphs) {
  print(R"("cells":{"A1":{"t":"s","v":"","s":1}},"styles":[{},{"fill":{"type":"solid","color":"#FF0000"}}],)"
        R"("pageSetup":{"headerFooter":{"header":"none","footer":"none"}})");
  EXPECT_TRUE(has("1 0 0 rg\n0 0 64 20 re f\n")) << content();
  EXPECT_FALSE(has("BT")) << content();
  EXPECT_EQ(testing::pdfFonts(file).find("Type 3"), std::string::npos);
}

// Each word pdftotext finds with its box (PDF points from the top-left corner): left, top, right, bottom.
std::vector<std::pair<std::string, std::array<double, 4>>> wordBoxes(const std::filesystem::path& file) {
  const testing::CommandOutput out = testing::runCommand("pdftotext -bbox " + testing::quoted(file) + " -");
  EXPECT_EQ(out.code, 0) << out.text;
  std::vector<std::pair<std::string, std::array<double, 4>>> words;
  const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(out.text.begin(), out.text.end(), word); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    words.push_back({m[5].str(), {std::stod(m[1].str()), std::stod(m[2].str()), std::stod(m[3].str()),
                                  std::stod(m[4].str())}});
  }
  return words;
}

// Column headers turned upwards and stacked letter by letter in 30-pixel columns print as on screen: each
// whole word, or its letters one per line, reads back from the PDF.
TEST_F(PrintedSheet, TurnedAndStackedTextsPrintAsOnScreen) {
  print(R"("cells":{"A1":{"t":"s","v":"Enero","s":1},"B1":{"t":"s","v":"Febrero","s":1},)"
        R"("C1":{"t":"s","v":"Marzo","s":1},"D1":{"t":"s","v":"Abril","s":1},"A2":{"t":"s","v":"Mayo","s":2},)"
        R"("B3":{"t":"s","v":"Junio","s":3},"D4":{"t":"n","v":1}},"merged":["B3:C4"],)"
        R"("colWidths":{"A":30,"B":30,"C":30,"D":30},"rowHeights":{"1":80,"2":100},)"
        R"("styles":[{},{"align":{"rotate":90}},{"align":{"rotate":255}},{"align":{"rotate":-90}}])");
  const std::string text = testing::pdfText(file);
  for (const char* word : {"Enero", "Febrero", "Marzo", "Abril", "M\na\ny\no", "Junio"}) {
    EXPECT_NE(text.find(word), std::string::npos) << word << " in " << text;
  }
  EXPECT_EQ(text.find("EneroFebrero"), std::string::npos) << text;
  // Turned about its centre: counter-clockwise for 90 degrees, clockwise for -90 (y goes down the page).
  EXPECT_TRUE(std::regex_search(content(), std::regex("\n-?0 -1 1 -?0 [-0-9.]+ [-0-9.]+ cm\n"))) << content();
  EXPECT_TRUE(std::regex_search(content(), std::regex("\n-?0 1 -1 -?0 [-0-9.]+ [-0-9.]+ cm\n"))) << content();
  // Every word of a turned header stands inside its column: a 30-pixel column is 22.5 points wide, the
  // first one starting at the left margin of 1.78 cm (50.46 points).
  for (const auto& [word, box] : wordBoxes(file)) {
    if (word == "Enero") {
      EXPECT_GE(box[0], 50.4);
      EXPECT_LE(box[2], 50.46 + 22.5);
      EXPECT_GT(box[3] - box[1], box[2] - box[0]) << "upright words are taller than wide";
    }
  }
}

// A General number shows as many digits as fit, a fixed format "#" signs; shrinking fits both a number
// and a text to their cells (64 pixels, 48 points, from 50.46 points).
TEST_F(PrintedSheet, GeneralNumbersAndShrunkTextsFitTheirCells) {
  print(R"("cells":{"A1":{"t":"n","v":0.3333333333333333},"A2":{"t":"n","v":1234567.891,"s":1},)"
        R"("A3":{"t":"n","v":1234567.891,"s":2},"A4":{"t":"s","v":"Texto reducido largo","s":3},)"
        R"("A5":{"t":"n","v":12345678901234}},)"
        R"("styles":[{},{"numFmt":"#.##0,00"},{"numFmt":"#.##0,00","align":{"shrink":true}},)"
        R"({"align":{"shrink":true}}])");
  const std::string text = testing::pdfText(file);
  for (const char* shown : {"0,333333\n", "\n#######\n", "1.234.567,89", "Texto reducido largo", "1,23E+13"}) {
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " in " << text;
  }
  for (const auto& [word, box] : wordBoxes(file)) {
    EXPECT_GE(box[0], 50.4) << word;
    EXPECT_LE(box[2], 50.46 + 48) << word;
  }
}

// A title centred across a selection prints centred over its run: its own cell and the empty cells to
// its right in the same alignment (A1:F1 from the left margin of 50.46 points is centred at 50.46 + 3 x
// 48 points; from C1, the run C1:F1 at 50.46 + 4 x 48). Empty cells to its left are not part of the run,
// as LibreOffice lays them out.
TEST_F(PrintedSheet, TitlesCentredAcrossASelection) {
  const struct {
    const char* cell;
    double centre;
  } cases[] = {{"A1", 50.46 + 144}, {"C1", 50.46 + 192}};
  for (const auto& c : cases) {
    std::string cells = R"("A3":{"t":"n","v":1},"F3":{"t":"n","v":6})";
    for (const char* column : {"A", "B", "C", "D", "E", "F"}) {
      const std::string at = std::string(column) + "1";
      cells += ",\"" + at + "\":" +
               (at == c.cell ? R"({"t":"s","v":"Informe trimestral de ventas","s":1})" : R"({"s":1})");
    }
    print(R"("cells":{)" + cells + R"(},"styles":[{},{"align":{"h":"centerContinuous"}}])");
    double left = 1e9;
    double right = -1e9;
    for (const auto& [word, box] : wordBoxes(file)) {
      if (word == "Informe" || word == "ventas") {
        left = std::min(left, box[0]);
        right = std::max(right, box[2]);
      }
    }
    ASSERT_LT(left, right) << c.cell;
    EXPECT_NEAR((left + right) / 2, c.centre, 1.0) << c.cell << ": " << left << ".." << right;
  }
}

}  // namespace
}  // namespace brivane::render
