// Where texts run over their free neighbours, as the default area and the pages take it, on the pinned
// fonts (Liberation Sans, 11 points). Widths come from the font files by the oracle script: a text starts
// 3 pixels inside a left-aligned cell and ends 3 pixels inside a right-aligned one; the cases keep every
// text's end well inside a column.
#include "render/cell/spill_reach.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "edit/cf_cache.h"
#include "edit/cf_visual.h"
#include "formula/display.h"
#include "io/native/workbook_json.h"
#include "layout/pinned_fonts.h"
#include "layout/text_widths.h"
#include "model/date_serial.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "render/cell/cell_text_style.h"

namespace brivane::render {
namespace {

using testing::sansWidth;

layout::FontCache& fonts() {
  static layout::FontCache cache = layout::makeFontCache();
  return cache;
}

std::string runsText(const std::vector<layout::TextRun>& runs) {
  std::string out;
  for (const layout::TextRun& run : runs) {
    out += core::columnLetters(run.col) + std::to_string(run.row) + ":" + core::columnLetters(run.first) + "-" +
           core::columnLetters(run.last) + " ";
  }
  return out;
}

TEST(SpillRuns, TheColumnsATextTakes) {
  // Columns of 40 pixels. "Hola mundo cruel" is 102.9 pixels: from D's left edge plus 3 it ends at 105.9,
  // in F (80..120); ending 3 pixels before D's right edge it starts at -65.9, in B (-80..-40). "Ventas del
  // mes" (89.8) centred in D runs 24.9 past each side: into C and E only.
  ASSERT_GT(3 + sansWidth("Hola mundo cruel"), 80 + 10);
  ASSERT_LT(3 + sansWidth("Hola mundo cruel"), 120 - 10);
  ASSERT_LT((sansWidth("Ventas del mes") - 40) / 2, 40 - 10);
  ASSERT_GT((sansWidth("Hola mundo cruel") - 80) / 2, 10);
  ASSERT_LT((sansWidth("Hola mundo cruel") - 80) / 2, 40 - 10);
  ASSERT_GT((160 - sansWidth("Hola mundo cruel")) / 2, 10);
  const std::string longText = R"("Hola mundo cruel")";
  const struct {
    const char* name;
    std::string cells;
    std::string extra;
    std::string runs;
  } cases[] = {
      {"left-aligned, to the right", R"("D2":{"t":"s","v":)" + longText + "}", "", "D2:D-F "},
      {"right-aligned, to the left", R"("D2":{"t":"s","v":)" + longText + R"(,"s":1})", "", "D2:B-D "},
      {"centred, both ways", R"("D2":{"t":"s","v":"Ventas del mes","s":2})", "", "D2:C-E "},
      {"a number never runs", R"("D2":{"t":"n","v":123456789012345})", "", ""},
      {"a text that fits takes its own cell only", R"("D2":{"t":"s","v":"Hola"})", "", ""},
      {"stopped by a cell holding something", R"("D2":{"t":"s","v":)" + longText + R"(},"F2":{"t":"n","v":1})", "",
       "D2:D-E "},
      {"an empty text does not stop it", R"("D2":{"t":"s","v":)" + longText + R"(},"E2":{"t":"s","v":""})", "",
       "D2:D-F "},
      {"stopped by a merge", R"("D2":{"t":"s","v":)" + longText + "}", R"("merged":["F1:G2"],)", "D2:D-E "},
      {"a merged cell does not run", R"("D2":{"t":"s","v":)" + longText + "}", R"("merged":["D2:D3"],)", ""},
      {"a wrapped text does not run", R"("D2":{"t":"s","v":)" + longText + R"(,"s":3})", "", ""},
      {"a hidden column takes no width", R"("D2":{"t":"s","v":)" + longText + "}", R"("hiddenCols":[5],)",
       "D2:D-G "},
      {"a hidden row runs nowhere", R"("D2":{"t":"s","v":)" + longText + "}", R"("hiddenRows":[2],)", ""},
      {"each text of a row up to the next, a neighbour holding something left alone",
       R"("A3":{"t":"s","v":"Ventas del mes","s":1},"B3":{"t":"s","v":)" + longText + R"(},"J3":{"t":"s","v":)" +
           longText + "}",
       "", "B3:B-D J3:J-L "},
      // Centred across a selection, over its run: D:E (80 wide) puts the text from -11.5 to 91.5, into C
      // and F; D:G (160 wide) from 28.6 to 131.5, within the run. A neighbour out of the alignment ends
      // the run, and the text is centred in D alone.
      {"centred across D:E", R"("D2":{"t":"s","v":)" + longText + R"(,"s":4},"E2":{"s":4})", "", "D2:C-F "},
      {"centred across D:G", R"("D2":{"t":"s","v":)" + longText + R"(,"s":4},"E2":{"s":4},"F2":{"s":4},"G2":{"s":4})",
       "", "D2:D-G "},
      {"centred across D alone", R"("D2":{"t":"s","v":"Ventas del mes","s":4},"E2":{"s":2})", "", "D2:C-E "},
  };
  for (const auto& c : cases) {
    auto read = io::readWorkbookJson(R"({"version":1,"name":"Libro","sheets":[{"id":"s1","name":"Datos",)" + c.extra +
                                     R"("colWidths":{"A":40,"B":40,"C":40,"D":40,"E":40,"F":40,"G":40,"H":40,"I":40,"J":40,"K":40,"L":40},)"
                                     R"("styles":[{},{"align":{"h":"right"}},{"align":{"h":"center"}},{"align":{"wrap":true}},)"
                                     R"({"align":{"h":"centerContinuous"}}],)"
                                     R"("cells":{)" + c.cells + "}}]}");
    ASSERT_TRUE(read.ok()) << read.message();
    const model::Workbook book = std::move(read).value();
    const model::Sheet& sheet = *book.sheets().at(0);
    const CellTextAt shown = [](const model::Cell& cell, const model::CellLook& look, std::int32_t, std::int32_t) {
      return cellTextOf(formula::shownValue(&cell, look));
    };
    const std::vector<layout::TextRun> runs = spillRuns(sheet, *sheet.usedRange(), fonts(), shown);
    EXPECT_EQ(runsText(runs), c.runs) << c.name;
  }
}

// A text runs as far as it draws, in the look it is drawn in: a conditional format's bold widens it as
// the style's does, and a text whose lines lie off its row, or at no place at all, runs nowhere. Columns
// of 60 pixels: "Regla en negrita que pasa a la columna siguiente" ends at 3 + 288.4 = 291.4 in E
// (240..300) in the regular face and at 3 + 307.2 = 310.2 in F (300..360) in the bold one.
TEST(SpillRuns, AsTheTextIsDrawn) {
  const std::string text = "Regla en negrita que pasa a la columna siguiente";
  ASSERT_LT(3 + sansWidth(text), 300 - 5);
  ASSERT_GT(3 + testing::oracleWidth("Liberation Sans", "Bold", "14.67", text), 300 + 5);
  const std::string rule = R"("conditionalFormatting":[{"type":"formula","formula":"=%s","ranges":["A1"],)"
                           R"("format":{"bold":true}}],)";
  const auto ruleOf = [&](const char* formula) {
    std::string out = rule;
    out.replace(out.find("%s"), 2, formula);
    return out;
  };
  const struct {
    const char* name;
    std::string extra;
    std::int32_t style;
    std::string runs;
  } cases[] = {
      {"regular", "", 0, "A1:A-E "},
      {"bold by its style", "", 1, "A1:A-F "},
      {"bold by a rule", ruleOf("VERDADERO"), 0, "A1:A-F "},
      {"a rule that does not hold", ruleOf("FALSO"), 0, "A1:A-E "},
      // Lines of 1e38 points stand 1.7e38 pixels apart: the one baseline lies far above the row.
      {"lines off the row", "", 2, ""},
      // 1e308 points make lines of no finite height or place.
      {"lines at no place", "", 3, ""},
  };
  for (const auto& c : cases) {
    auto read = io::readWorkbookJson(
        R"({"version":1,"name":"Libro","sheets":[{"id":"s1","name":"Datos",)" + c.extra +
        R"("colWidths":{"A":60,"B":60,"C":60,"D":60,"E":60,"F":60,"G":60,"H":60},)"
        R"("styles":[{},{"font":{"bold":true}},{"font":{"size":1e38}},{"font":{"size":1e308}}],)"
        R"("cells":{"A1":{"t":"s","v":")" + text + R"(","s":)" + std::to_string(c.style) + "}}}]}");
    ASSERT_TRUE(read.ok()) << read.message();
    const model::Workbook book = std::move(read).value();
    const model::Sheet& sheet = *book.sheets().at(0);
    const CellTextAt shown = [](const model::Cell& cell, const model::CellLook& look, std::int32_t, std::int32_t) {
      return cellTextOf(formula::shownValue(&cell, look));
    };
    const std::function<core::LocalTime()> clock = model::systemClock();
    std::unique_ptr<edit::CfCache> cache = edit::CfCache::create();
    const std::vector<layout::TextRun> runs =
        spillRuns(sheet, *sheet.usedRange(), fonts(), shown, conditionalFormatsOf(sheet, &book, clock, cache));
    EXPECT_EQ(runsText(runs), c.runs) << c.name;
  }
}

// Texts beside a range that run into it are its runs too, and those that stay out of it are not.
TEST(SpillRuns, TextsBesideTheRange) {
  auto read = io::readWorkbookJson(
      R"({"version":1,"name":"Libro","sheets":[{"id":"s1","name":"Datos",)"
      R"("colWidths":{"A":40,"B":40,"C":40,"D":40,"E":40,"F":40,"G":40,"H":40,"I":40,"J":40},)"
      R"("styles":[{},{"align":{"h":"right"}}],)"
      R"("cells":{"A1":{"t":"s","v":"Hola mundo cruel"},"J2":{"t":"s","v":"Hola mundo cruel","s":1},)"
      R"("A3":{"t":"s","v":"Hola"},"E4":{"t":"n","v":1}}}]})");
  ASSERT_TRUE(read.ok()) << read.message();
  const model::Workbook book = std::move(read).value();
  const model::Sheet& sheet = *book.sheets().at(0);
  const CellTextAt shown = [](const model::Cell& cell, const model::CellLook& look, std::int32_t, std::int32_t) {
    return cellTextOf(formula::shownValue(&cell, look));
  };
  // "Hola mundo cruel" (102.9 pixels) from A runs into B and C; ending in J it starts in H.
  EXPECT_EQ(runsText(spillRuns(sheet, core::Range{1, 3, 4, 5}, fonts(), shown)), "A1:A-C ");
  EXPECT_EQ(runsText(spillRuns(sheet, core::Range{1, 8, 4, 8}, fonts(), shown)), "J2:H-J ");
  EXPECT_EQ(runsText(spillRuns(sheet, core::Range{1, 4, 4, 6}, fonts(), shown)), "");
}

}  // namespace
}  // namespace brivane::render
