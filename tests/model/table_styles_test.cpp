/*
 * Covers the built-in table styles from lookup to the cell patches they produce. A name resolves
 * to a style, with a fallback for unknown ones, and applyTableStyle turns that style, a range and
 * the options into an ordered list of patches, each with its own ranges. Header, bands and total
 * come first and the four outline edges last, so tests can address patches by index.
 */
#include "model/table_styles.h"

#include <gtest/gtest.h>

namespace brivane::model {
namespace {

TEST(TableStyles, BuiltinList) {
  const auto& styles = builtinTableStyles();
  // Six light styles come before six medium ones. Both groups number from 2, so index 5 is Light7
  // and index 6 is Medium2.
  ASSERT_EQ(styles.size(), 12u);
  EXPECT_EQ(styles.front().name, "TableStyleLight2");
  EXPECT_EQ(styles[5].name, "TableStyleLight7");
  EXPECT_EQ(styles[6].name, "TableStyleMedium2");
  EXPECT_EQ(styles.back().name, "TableStyleMedium7");

  const TableStyle& light4 = findTableStyle("TableStyleLight4");
  EXPECT_EQ(light4.headerFill, "#EDEDED");
  EXPECT_EQ(light4.bandFill, "#F6F6F6");
  EXPECT_EQ(light4.borderColor, "#A5A5A5");
  const TableStyle& medium6 = findTableStyle("TableStyleMedium6");
  EXPECT_EQ(medium6.headerFill, "#5B9BD5");
  EXPECT_EQ(medium6.headerFontColor, "#FFFFFF");
  EXPECT_EQ(medium6.bandFill, "#DDEBF7");
  EXPECT_EQ(medium6.borderColor, "#5B9BD5");
}

TEST(TableStyles, FindFallsBackToMedium2) {
  // Lookup is case-sensitive: the lower-case name falls back to Medium2 instead of finding
  // Medium3. The last entry is a real match.
  for (const char* name : {"TableStyleLight9", "", "tablestylemedium3", "TableStyleMedium2"}) {
    const TableStyle& style = findTableStyle(name);
    EXPECT_EQ(style.name, "TableStyleMedium2") << name;
    EXPECT_EQ(style.headerFill, "#4472C4");
    EXPECT_EQ(style.headerFontColor, "#FFFFFF");
    EXPECT_EQ(style.bandFill, "#D9E2F3");
  }
  const TableStyle& light2 = findTableStyle("TableStyleLight2");
  EXPECT_EQ(light2.name, "TableStyleLight2");
  EXPECT_EQ(light2.headerFill, "#D9E2F3");
  EXPECT_EQ(light2.headerFontColor, "#000000");
  EXPECT_EQ(light2.bandFill, "#ECF1F9");
}

TEST(TableStyles, Names) {
  // Accented letters are accepted from a limited set: ñ and Ü pass, while Ç and ß below are
  // refused, as is a malformed byte.
  for (const char* good : {"Tabla1", "_ventas", "Año.2024", "Ñandú", "a", "ÜÉ..9"}) EXPECT_TRUE(isValidTableName(good)) << good;
  for (const char* bad : {"", "1Tabla", "Mi tabla", "Ventas-2024", ".Tabla", "Tabla\xFF", "Çava", "straße"}) {
    EXPECT_FALSE(isValidTableName(bad)) << bad;
  }
}

// Writes one line per patch, ranges first, so a comparison also checks the order of patches,
// ranges and members.
std::string describe(const std::vector<TableStylePatch>& patches) {
  std::string out;
  for (const auto& patch : patches) {
    for (const auto& range : patch.ranges) out += core::rangeText(range) + " ";
    out += patch.style.dump(-1) + "\n";
  }
  return out;
}

TEST(TableStyles, PatchesForHeaderBandsAndOutline) {
  const TableStyle& style = findTableStyle("TableStyleMedium2");
  // Ranges are given as row, column, row, column, so {1, 1, 5, 4} is A1:D5. Row 1 is the header,
  // which leaves rows 2 to 5 for data, and banding fills the first and third of them, 2 and 4.
  const std::string expected =
      "A1:D1 {\"fill\":{\"type\":\"solid\",\"color\":\"#4472C4\"},\"font\":{\"bold\":true,\"color\":\"#FFFFFF\"},"
      "\"border\":{\"bottom\":{\"style\":\"thin\",\"color\":\"#4472C4\"}}}\n"
      "A2:D2 A4:D4 {\"fill\":{\"type\":\"solid\",\"color\":\"#D9E2F3\"}}\n"
      "A1:D1 {\"border\":{\"top\":{\"style\":\"thin\",\"color\":\"#4472C4\"}}}\n"
      "A5:D5 {\"border\":{\"bottom\":{\"style\":\"thin\",\"color\":\"#4472C4\"}}}\n"
      "A1:A5 {\"border\":{\"left\":{\"style\":\"thin\",\"color\":\"#4472C4\"}}}\n"
      "D1:D5 {\"border\":{\"right\":{\"style\":\"thin\",\"color\":\"#4472C4\"}}}\n";
  EXPECT_EQ(describe(applyTableStyle(core::Range{1, 1, 5, 4}, style, TableOptions{true, true, false})), expected);
  // Corners given in reverse must be put in order first and yield the same patches.
  EXPECT_EQ(describe(applyTableStyle(core::Range{5, 4, 1, 1}, style, TableOptions{true, true, false}, false)), expected);
}

TEST(TableStyles, TotalRowAndEdgeShapes) {
  const TableStyle& style = findTableStyle("TableStyleLight3");
  const auto withTotal = applyTableStyle(core::Range{1, 1, 5, 4}, style, TableOptions{true, true, true});
  // Seven patches: header, bands, total and four edges. The total takes row 5 out of the banded
  // rows, leaving 2 to 4.
  ASSERT_EQ(withTotal.size(), 7u);
  EXPECT_EQ(withTotal[1].ranges, (std::vector<core::Range>{{2, 1, 2, 4}, {4, 1, 4, 4}}));
  EXPECT_EQ(withTotal[2].ranges, (std::vector<core::Range>{{5, 1, 5, 4}}));
  EXPECT_EQ(withTotal[2].style.dump(-1),
            R"({"font":{"bold":true},"fill":{"type":"none","color":null},"border":{"top":{"style":"double","color":"#ED7D31"}}})");

  // No header: bands start on the first row.
  const auto noHeader = applyTableStyle(core::Range{3, 2, 6, 2}, style, TableOptions{false, true, false});
  // Bands plus four edges. In a single column the left and right edges cover the same cells but
  // remain separate patches.
  ASSERT_EQ(noHeader.size(), 5u);
  EXPECT_EQ(noHeader[0].ranges, (std::vector<core::Range>{{3, 2, 3, 2}, {5, 2, 5, 2}}));

  // One row with header and total: both patches on that row, no bands.
  const auto oneRow = applyTableStyle(core::Range{7, 1, 7, 3}, style, TableOptions{true, true, true});
  ASSERT_EQ(oneRow.size(), 6u);
  EXPECT_EQ(oneRow[0].ranges, oneRow[1].ranges);
  // The total's font sets bold alone, so merging it after the header patch on the same row leaves
  // the header's font color in place.
  EXPECT_EQ(oneRow[1].style["font"].dump(-1), R"({"bold":true})");

  const auto plain = applyTableStyle(core::Range{1048575, 1, 1048576, 1}, style, TableOptions{false, false, false});
  EXPECT_EQ(plain.size(), 4u);
  // Banding steps two rows at a time. After 1048575 the next would be 1048577, beyond the end of
  // the range, so one band remains.
  const auto lastRows = applyTableStyle(core::Range{1048575, 1, 1048576, 1}, style, TableOptions{false, true, false});
  EXPECT_EQ(lastRows[0].ranges, (std::vector<core::Range>{{1048575, 1, 1048575, 1}}));
}

}  // namespace
}  // namespace brivane::model
