// Which pages a merged cell's text puts on paper, from where its letters lie as the painter lays them
// out (handed in, here made up) and the part of its box each page shows.
#include "layout/print_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "layout/printed_book.h"

namespace brivane::layout {
namespace {

using testing::PrintedBook;
using testing::slots;

InkQuad upright(double left, double top, double right, double bottom) {
  return {{left, right, right, left}, {top, top, bottom, bottom}};
}

// Made-up letters in a merged cell's box (from its corner) where a page places the box: on the page.
std::vector<InkQuad> placed(std::vector<InkQuad> ink, const PageItem& item) {
  for (InkQuad& quad : ink) {
    for (double& x : quad.x) x += item.x;
    for (double& y : quad.y) y += item.y;
  }
  return ink;
}

// A merged cell is on the pages where it draws: its fill on all those its box crosses, a side on those
// along that edge, its text on those where the painter lays it out (handed in, here made up); the cells
// it covers print nothing of their own. J48:K49 crosses the four pages of A1:T96; its box is 576..704
// pixels across (the bands meet at 640) and 940..980 down (they meet at 960).
TEST(PrintModelContent, MergesPrintWhereTheyDraw) {
  struct Case {
    const char* name;
    const char* anchor;  // J48's style and value members
    const char* extra;   // more sheet members
    std::vector<InkQuad> ink;  // where its letters lie in the box
    const char* slots;
  };
  const char* styles =
      R"(,"styles":[{},{"fill":{"type":"solid","color":"#FFC000"}},{"border":{"top":{"style":"thin"}}},)"
      R"({"border":{"bottom":{"style":"thin"}}},{"border":{"left":{"style":"thin"}}},{"border":{"right":{"style":"thin"}}}])";
  const Case cases[] = {
      {"text at the bottom left", R"("t":"s","v":"unida")", "", {upright(0, 22, 40, 40)}, "(0,0)(0,1)"},
      {"text at the top right", R"("t":"s","v":"unida")", "", {upright(100, 0, 128, 18)}, "(0,0)(1,0)"},
      {"text all over", R"("t":"s","v":"unida")", "", {upright(0, 0, 128, 40)}, "(0,0)(0,1)(1,0)(1,1)"},
      {"text that draws nothing", R"("t":"s","v":"unida")", "", {}, "(0,0)"},
      // Its letters, not the box around them: a turned stroke from the first page down through the far
      // one, whose upright box also covers (0,1).
      {"a turned stroke", R"("t":"s","v":"unida")", "", {InkQuad{{40, 100, 100, 40}, {2, 38, 39, 3}}},
       "(0,0)(1,0)(1,1)"},
      {"a letter ending at the break", R"("t":"s","v":"unida")", "", {upright(0, 10, 40, 20)}, "(0,0)"},
      {"a letter beyond the box", R"("t":"s","v":"unida")", "", {upright(130, 0, 140, 40)}, "(0,0)"},
      {"letters on two pages apart", R"("t":"s","v":"unida")", "", {upright(0, 22, 10, 40), upright(100, 0, 120, 10)},
       "(0,0)(0,1)(1,0)"},
      {"a fill", R"("t":"s","v":"","s":1)", "", {}, "(0,0)(0,1)(1,0)(1,1)"},
      {"a top side", R"("t":"s","v":"","s":2)", "", {}, "(0,0)(1,0)"},
      {"a bottom side", R"("t":"s","v":"","s":3)", "", {}, "(0,0)(0,1)(1,1)"},
      {"a left side", R"("t":"s","v":"","s":4)", "", {}, "(0,0)(0,1)"},
      {"a right side", R"("t":"s","v":"","s":5)", "", {}, "(0,0)(1,0)(1,1)"},
      {"a conditional fill of its anchor", R"("t":"s","v":"unida")",
       R"(,"conditionalFormatting":[{"type":"formula","ranges":["J48"],"formula":"=VERDADERO","format":{"fill":"#FFC7CE"}}])",
       {upright(0, 22, 40, 40)}, "(0,0)(0,1)(1,0)(1,1)"},
      {"a conditional fill of its empty anchor", "",
       R"j(,"cells":{"A1":{"t":"n","v":1}},"conditionalFormatting":[{"type":"formula","ranges":["J48"],"formula":"=ESBLANCO(J48)","format":{"fill":"#FFC7CE"}}])j",
       {}, "(0,0)(0,1)(1,0)(1,1)"},
      // A value in a cell it covers, K49 (on the far page), does not print.
      {"a covered value", R"("t":"s","v":"")", R"(,"cells":{"A1":{"t":"n","v":1},"K49":{"t":"n","v":2}})",
       {upright(0, 0, 128, 40)}, "(0,0)"},
      // The sides the cells it covers hold along its edges draw there, as other programs keep a frame; those
      // inside it do not.
      {"a right side on a cell of its last column", R"("t":"s","v":"")",
       R"(,"cells":{"A1":{"t":"n","v":1},"J48":{"t":"s","v":""},"K49":{"t":"s","v":"","s":5}})", {},
       "(0,0)(1,1)"},
      {"a bottom side on a cell of its last row", R"("t":"s","v":"")",
       R"(,"cells":{"A1":{"t":"n","v":1},"J48":{"t":"s","v":""},"J49":{"t":"s","v":"","s":3}})", {},
       "(0,0)(0,1)"},
      {"a top side on a cell of its first row", R"("t":"s","v":"")",
       R"(,"cells":{"A1":{"t":"n","v":1},"J48":{"t":"s","v":""},"K48":{"t":"s","v":"","s":2}})", {},
       "(0,0)(1,0)"},
      {"sides inside it", R"("t":"s","v":"")",
       R"(,"cells":{"A1":{"t":"n","v":1},"J48":{"t":"s","v":""},"K48":{"t":"s","v":"","s":3},"J49":{"t":"s","v":"","s":5}})",
       {}, "(0,0)"},
  };
  for (const auto& c : cases) {
    std::string members = std::string(R"("merged":["J48:K49"],"pageSetup":{"printArea":"A1:T96"})") + styles + c.extra;
    if (std::string(c.extra).find("\"cells\"") == std::string::npos) {
      members += std::string(R"(,"cells":{"A1":{"t":"n","v":1},"J48":{)") + c.anchor + "}}";
    }
    const PrintedBook book(members);
    const std::vector<InkQuad> ink = c.ink;
    const PrintModel m = book.model("{}", [&](const PrintCell& anchor, const PageItem& item) {
      EXPECT_EQ(anchor.address, "J48") << c.name;
      EXPECT_EQ(item.width, 128) << c.name;
      EXPECT_EQ(item.height, 40) << c.name;
      return placed(ink, item);
    });
    ASSERT_EQ(m.columnBandCount, 2) << c.name;
    ASSERT_EQ(m.rowBandCount, 2) << c.name;
    EXPECT_EQ(slots(m), c.slots) << c.name;
  }
}

// A merged text under title rows that cross it. Title rows 2:3 inside a merge A1:B300: the pages that
// print them in their place (the first band, of rows 1 to 47 with rows 2 and 3 among them) lay the merge
// out over rows 1 to 300, 6,000 pixels tall; the others over the body rows alone, 5,960 pixels (298 rows
// of 20), cut into bands of 46 rows (920 pixels) below the title rows' 40: seven bands, the last from
// 5,520. Title rows 199:200 at the end of A1:C200, which end the area: the page that prints them in
// their place (the fifth band's, of rows 185 to 198, then 199 and 200) lays the merge out over rows 1 to
// 200 (4,000 pixels). A text lies where the box it is laid out in puts it, and a page holds it only
// there; over the title rows it counts on the page that prints them in their place.
TEST(PrintContent, MergedTextAcrossTitleRows) {
  struct Case {
    const char* name;
    double fraction;  // the letters' top: this much of the box's height down, and `offset` more
    double offset;
    const char* slots;
  };
  const struct {
    const char* members;
    std::int32_t bands;
    std::vector<double> heights;  // of the merge's boxes laid out
    std::vector<Case> cases;
  } sheets[] = {
      {R"("merged":["A1:B300"],"cells":{"A1":{"t":"s","v":"Arriba"}},"pageSetup":{"titleRows":"2:3"})",
       7,
       {5960, 6000},
       {{"at the top, in row 1", 0, 2, "(0,0)"},
        {"over the title rows", 0, 24, "(0,0)"},
        {"at the bottom", 1, -16, "(0,6)"},
        // 2,980 down the body rows' box: the fourth band (2,760 to 3,680); 3,000 down the first page's.
        {"in the middle", 0.5, 0, "(0,3)"}}},
      {R"("merged":["A1:C200"],"cells":{"A1":{"t":"s","v":"al pie"},"D1":{"t":"s","v":"."}},)"
       R"("pageSetup":{"titleRows":"199:200"})",
       5,
       {3960, 4000},
       {{"at the bottom, in the title rows that end the area", 1, -16, "(0,0)(0,4)"},
        {"at the top, beside D1", 0, 2, "(0,0)"}}},
  };
  for (const auto& sheet : sheets) {
    const PrintedBook book(sheet.members);
    for (const Case& c : sheet.cases) {
      std::vector<double> heights;
      const PrintModel m = book.model("{}", [&](const PrintCell&, const PageItem& item) {
        if (std::ranges::find(heights, item.height) == heights.end()) heights.push_back(item.height);
        const double top = item.height * c.fraction + c.offset;
        return placed({upright(3, top, item.width - 3, top + 14)}, item);
      });
      ASSERT_EQ(m.rowBandCount, sheet.bands) << c.name;
      EXPECT_EQ(slots(m), c.slots) << c.name;
      EXPECT_EQ(heights, sheet.heights) << c.name;
    }
  }
}

// Title rows within the printed area are rows of the area: what they hold puts on paper the page that
// prints them where they lie (the band that reaches them), never one that only repeats them at its top.
// Rows of 20 pixels on A4 at 100 % with normal margins: 733.6 points, less the title rows' 30, hold 46
// body rows a page.
TEST(PrintContent, TitleRowsPrintWhatTheyHoldWhereTheyLie) {
  const char* styles =
      R"(,"styles":[{},{"fill":{"type":"solid","color":"#FFC000"}},{"border":{"bottom":{"style":"thin"}}}])";
  const struct {
    const char* name;
    std::string members;
    const char* slots;
  } cases[] = {
      // Body rows 1 to 99 in bands of 46: the title rows print after rows 93 to 99, on the third band's page.
      {"values in title rows that end the area",
       R"("cells":{"A1":{"t":"s","v":"arriba"},"A100":{"t":"s","v":"cien"},"B101":{"t":"s","v":"ciento uno"}},)"
       R"("pageSetup":{"titleRows":"100:101"})",
       "(0,0)(0,2)"},
      // Body rows 1 to 99 and 102 to 150: the fourth band, of rows 141 to 150, repeats them at its top.
      {"and a value below them",
       R"("cells":{"A1":{"t":"s","v":"arriba"},"A100":{"t":"s","v":"cien"},"A150":{"t":"s","v":"abajo"}},)"
       R"("pageSetup":{"titleRows":"100:101"})",
       "(0,0)(0,2)(0,3)"},
      {"a value below title rows that hold none",
       R"("cells":{"A1":{"t":"s","v":"arriba"},"A150":{"t":"s","v":"abajo"}},"pageSetup":{"titleRows":"100:101"})",
       "(0,0)(0,3)"},
      {"an area of title rows alone", R"("cells":{"A100":{"t":"s","v":"cien"}},"pageSetup":{"titleRows":"100:101"})",
       "(0,0)"},
      {"a fill", R"("cells":{"A1":{"t":"n","v":1},"C101":{"t":"s","v":"","s":1}},)"
                 R"("pageSetup":{"titleRows":"100:101","printArea":"A1:D101"})",
       "(0,0)(0,2)"},
      {"a border", R"("cells":{"A1":{"t":"n","v":1},"C100":{"t":"s","v":"","s":2}},)"
                   R"("pageSetup":{"titleRows":"100:101","printArea":"A1:D101"})",
       "(0,0)(0,2)"},
      {"a filled merge", R"("merged":["C100:D101"],"cells":{"A1":{"t":"n","v":1},"C100":{"t":"s","v":"","s":1}},)"
                         R"("pageSetup":{"titleRows":"100:101","printArea":"A1:D101"})",
       "(0,0)(0,2)"},
      {"a conditional fill",
       R"("cells":{"A1":{"t":"n","v":1}},"pageSetup":{"titleRows":"100:101","printArea":"A1:D101"},)"
       R"("conditionalFormatting":[{"type":"formula","ranges":["C100"],"formula":"=VERDADERO","format":{"fill":"#FFC7CE"}}])",
       "(0,0)(0,2)"},
      // Title rows 47:48 after the first band's 46 rows: its page prints them last; the next band's page
      // repeats them at its top, and holds nothing of its own.
      {"title rows at a band's end",
       R"("cells":{"A48":{"t":"s","v":"titulo"},"A100":{"t":"n","v":1}},"pageSetup":{"titleRows":"47:48","printArea":"A1:B100"})",
       "(0,0)(0,2)"},
      // Title rows 1:4 with the area from row 3: rows 3 and 4 are the area's, rows 1 and 2 are not.
      {"title rows from above the area, in it",
       R"("cells":{"A4":{"t":"n","v":4}},"pageSetup":{"titleRows":"1:4","printArea":"A3:B200"})", "(0,0)"},
      {"title rows from above the area, above it",
       R"("cells":{"A1":{"t":"n","v":1}},"pageSetup":{"titleRows":"1:4","printArea":"A3:B200"})", ""},
      {"title rows that start the area", R"("cells":{"B2":{"t":"n","v":2}},"pageSetup":{"titleRows":"1:2","printArea":"A1:B200"})",
       "(0,0)"},
  };
  for (const auto& c : cases) {
    const PrintedBook book(c.members + styles);
    EXPECT_EQ(slots(book.model()), c.slots) << c.name;
  }
}

}  // namespace
}  // namespace brivane::layout
