/*
 * Checks how conditional formatting turns numbers into visuals: hex colours are parsed, mixed and
 * printed, and a cell's number becomes a scale colour, a data bar or an icon. The colour tests
 * call plain functions on literals. The others fill a column of the fixture's sheet, set one rule
 * as JSON and evaluate single cells; the result depends on where the cell's number lies among the
 * numbers of the rule's ranges, which the cache gathers. Setting a rule resets that cache, so
 * cells have to be written before the first evaluation that follows it.
 */
#include "edit/cf_visual.h"

#include "cf_test_util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brivane::edit {
namespace {

// The digits form one hexadecimal number whose low 24 bits are the colour, so short and long texts
// still give a result: "#12345" is 0x012345, or 1, 35, 69, and "#80FF8000" loses its leading 80.
// Three digits are the exception: each is doubled. In "##FF8000" the second "#" stops the reading
// before the first digit.
TEST(CfColor, ParseHex) {
  const struct {
    const char* text;
    Rgb rgb;
  } cases[] = {
      {"#FF8000", {255, 128, 0}},   {" #FF8000", {255, 128, 0}}, {"FF8000", {255, 128, 0}},
      {"#ff8000", {255, 128, 0}},   {"#12345", {1, 35, 69}},     {"#F00", {255, 0, 0}},
      {"#0F0", {0, 255, 0}},        {"#abc", {0xAA, 0xBB, 0xCC}}, {"#80FF8000", {255, 128, 0}},
      {"#123456789", {0x45, 0x67, 0x89}},  // only the last eight digits stay
      {"12#3456", {0x12, 0x34, 0x56}},     // the first "#" goes wherever it stands
      {"#12G456", {0, 0, 0x12}},           // reading stops at the first other character
      {"zz", {0, 0, 0}},            {"", {0, 0, 0}},             {"#", {0, 0, 0}},
      {"##FF8000", {0, 0, 0}},
  };
  for (const auto& c : cases) {
    const Rgb rgb = parseHexColor(c.text);
    EXPECT_EQ(rgb.r, c.rgb.r) << c.text;
    EXPECT_EQ(rgb.g, c.rgb.g) << c.text;
    EXPECT_EQ(rgb.b, c.rgb.b) << c.text;
  }
}

// Channels are rounded to the nearest whole number and held to 0..255. NaN compares false with
// both limits, so an ordinary clamp would let it through; here it has to come out as 00.
TEST(CfColor, FormatAndInterpolate) {
  EXPECT_EQ(formatHexColor(127.5, 0.49, 255), "#8000FF");
  EXPECT_EQ(formatHexColor(-3, 300, std::nan("")), "#00FF00");
  EXPECT_EQ(formatHexColor(-INFINITY, INFINITY, 10), "#00FF0A");

  // Each channel is mixed on its own. Halfway from #F8696B to #FFEB84, red is (248 + 255) / 2 =
  // 251.5 and becomes FC, green is 170 or AA, and blue is 119.5 and becomes 78.
  const struct {
    const char* from;
    const char* to;
    double t;
    const char* expected;
  } cases[] = {
      {"#000000", "#FFFFFF", 0.5, "#808080"},   // 127.5 rounds up
      {"#000000", "#FFFFFF", 0.75, "#BFBFBF"},  // 191.25 rounds down
      {"#000000", "#FFFFFF", 2, "#FFFFFF"},     // t is not limited, the channels are
      {"#FFFFFF", "#000000", 2, "#000000"},
      {"#F8696B", "#FFEB84", 0.5, "#FCAA78"},
      {"#F00", "#0F0", 0, "#FF0000"},
  };
  for (const auto& c : cases) EXPECT_EQ(interpolateColor(c.from, c.to, c.t), c.expected) << c.from << " " << c.t;
}

// The result is rebuilt before each step so that one member alone decides the answer. What counts
// is that a member is set, not its value: italic set to false is already a format to apply.
TEST(CfColor, ResultIsEmpty) {
  CfResult result;
  EXPECT_TRUE(result.isEmpty());
  result.icon = CfIcon{"flags", 1, 3};
  EXPECT_FALSE(result.isEmpty());
  result = CfResult{};
  result.scaleColor = "";
  EXPECT_FALSE(result.isEmpty());
  result = CfResult{};
  result.dataBar = CfDataBar{};
  EXPECT_FALSE(result.isEmpty());
  result = CfResult{};
  result.format.italic = false;
  EXPECT_FALSE(result.isEmpty());
}

// The three helpers pass on the first rule whatever its type, so a test may ask for a bar or an
// icon under a colour scale rule. They look at column A, the default column of at() and cellAt().
class CfVisual : public test::CfFixture {
 protected:
  std::optional<std::string> scale(std::int32_t row) { return evaluateColorScale(at(row), rule(), cellAt(row)); }
  std::optional<CfDataBar> bar(std::int32_t row) { return evaluateDataBar(at(row), rule(), cellAt(row)); }
  std::optional<CfIcon> icon(std::int32_t row) { return evaluateIconSet(at(row), rule(), cellAt(row)); }
};

TEST_F(CfVisual, OnlyNumberCellsGetDecorations) {
  setRule(R"({"type":"colorScale","ranges":["A1:A20"]})");
  test::fillColumn(sheet, 1, 1, {1, 2});
  sheet.setCell(3, 1, model::Cell::text("7", 0));
  sheet.setCell(4, 1, model::Cell::boolean(true, 0));
  sheet.setCell(5, 1, model::Cell::empty(0));
  sheet.setCell(6, 1, model::Cell::date(2, 0));
  // Row 7 was never written, so it covers a missing cell beside the text, boolean and empty ones.
  // The text "7" is not converted to a number.
  for (std::int32_t row : {3, 4, 5, 7}) {
    EXPECT_FALSE(scale(row)) << row;
    EXPECT_FALSE(bar(row)) << row;
    EXPECT_FALSE(icon(row)) << row;
  }
  // The numbers in the range are 1, 2 and the date's 2, so the date sits at the maximum and gets
  // the top colour of the default scale.
  EXPECT_EQ(scale(6), "#63BE7B");  // a date counts as its serial
}

// A1 holds a number but lies outside B1:B5, which has none. With no minimum or maximum to compare
// against, all three evaluators return nothing.
TEST_F(CfVisual, RangesWithoutNumbers) {
  setRule(R"({"type":"dataBar","ranges":["B1:B5"]})");
  test::fillColumn(sheet, 1, 1, {1, 2});
  EXPECT_FALSE(bar(1));
  EXPECT_FALSE(icon(1));
  EXPECT_FALSE(scale(1));
}

// With minimum equal to maximum, the position (value - min) / (max - min) would be 0 / 0. Scales
// and icon sets fall back to the middle, index 1 of 3 or 2 of 5, while a data bar is drawn at full
// length.
TEST_F(CfVisual, AllEqualNumbers) {
  test::fillColumn(sheet, 1, 1, {4, 4, 4});
  setRule(R"({"type":"colorScale","ranges":["A1:A20"]})");
  EXPECT_EQ(scale(2), "#FFEB84");
  setRule(R"({"type":"iconSet","ranges":["A1:A20"],"icons":{"set":"traffic"}})");
  ASSERT_TRUE(icon(2));
  EXPECT_EQ(icon(2)->index, 1);
  EXPECT_EQ(icon(2)->count, 3);
  setRule(R"({"type":"iconSet","ranges":["A1:A20"]})");
  ASSERT_TRUE(icon(2));
  EXPECT_EQ(icon(2)->set, "arrows");
  EXPECT_EQ(icon(2)->index, 2);
  EXPECT_EQ(icon(2)->count, 5);
  setRule(R"({"type":"dataBar","ranges":["A1:A20"]})");
  ASSERT_TRUE(bar(2));
  EXPECT_EQ(bar(2)->value, 1);
  EXPECT_FALSE(bar(2)->negative);
  EXPECT_FALSE(bar(2)->centered);
  EXPECT_EQ(bar(2)->color, "#638EC6");
  EXPECT_EQ(bar(2)->negColor, "#FF0000");
  EXPECT_TRUE(bar(2)->gradient);

  // Filling after setRule works here because nothing has read the cache since the reset. Bar
  // length goes by magnitude, so -2 against a largest magnitude of 2 gives 1, with the sign
  // reported separately.
  setRule(R"({"type":"dataBar","ranges":["B1:B3"]})");
  test::fillColumn(sheet, 2, 1, {-2, -2});
  const auto negative = evaluateDataBar(at(1, 2), rule(), cellAt(1, 2));
  ASSERT_TRUE(negative);
  EXPECT_EQ(negative->value, 1);
  EXPECT_TRUE(negative->negative);
  EXPECT_TRUE(negative->centered);
}

// Over 0..10 the value 2.5 lies at 0.25, which is halfway through the lower half of a three-colour
// scale, hence #FCAA78, or #808080 between black and white. Two colours span the whole range
// without a middle, and fewer than two give no colour.
TEST_F(CfVisual, ColorScales) {
  test::fillColumn(sheet, 1, 1, {0, 2.5, 5, 10});
  setRule(R"({"type":"colorScale","ranges":["A1:A20"]})");
  EXPECT_EQ(scale(1), "#F8696B");
  EXPECT_EQ(scale(2), "#FCAA78");
  EXPECT_EQ(scale(3), "#FFEB84");
  EXPECT_EQ(scale(4), "#63BE7B");
  setRule(R"({"type":"colorScale","ranges":["A1:A20"],"scale":{"colors":["#F00","#0F0"]}})");
  EXPECT_EQ(scale(1), "#FF0000");
  EXPECT_EQ(scale(4), "#00FF00");
  setRule(R"({"type":"colorScale","ranges":["A1:A20"],"scale":{"colors":["#000000","#FFFFFF","#000000","#123456"]}})");
  EXPECT_EQ(scale(2), "#808080");
  EXPECT_EQ(scale(3), "#FFFFFF");
  EXPECT_EQ(scale(4), "#000000");  // only the first three colours count
  setRule(R"({"type":"colorScale","ranges":["A1:A20"],"scale":{"colors":["#000000"]}})");
  EXPECT_FALSE(scale(2));
  setRule(R"({"type":"colorScale","ranges":["A1:A20"],"scale":{"colors":[]}})");
  EXPECT_FALSE(scale(2));
}

// Both directions share one scale, the largest magnitude: -5 against 10 gives 0.5. Centring
// depends on the whole range, so the positive 10 is centred too because a negative number is
// present.
TEST_F(CfVisual, DataBars) {
  test::fillColumn(sheet, 1, 1, {-5, 0, 10});
  setRule(R"({"type":"dataBar","ranges":["A1:A20"],"bar":{"color":"#112233","gradient":false}})");
  auto b = bar(1);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->value, 0.5);
  EXPECT_TRUE(b->negative);
  EXPECT_TRUE(b->centered);
  EXPECT_EQ(b->color, "#112233");
  EXPECT_FALSE(b->gradient);
  b = bar(3);
  EXPECT_EQ(b->value, 1);
  EXPECT_FALSE(b->negative);
  EXPECT_TRUE(b->centered);
  EXPECT_EQ(bar(2)->value, 0);

  // Fixed bounds replace the range's own numbers. 150 is cut to 1, 25 gives 0.25, and -10 falls to
  // 0 and is not marked negative, since the axis starts at 0.
  test::fillColumn(sheet, 1, 4, {150, -10, 25});
  setRule(R"({"type":"dataBar","ranges":["A4:A6"],"bar":{"min":0,"max":100}})");
  EXPECT_EQ(bar(4)->value, 1);
  EXPECT_EQ(bar(5)->value, 0);
  EXPECT_FALSE(bar(5)->negative);
  EXPECT_FALSE(bar(5)->centered);
  EXPECT_EQ(bar(6)->value, 0.25);
}

TEST_F(CfVisual, IconSets) {
  test::fillColumn(sheet, 1, 1, {0, 2, 4, 6, 8, 10});
  setRule(R"({"type":"iconSet","ranges":["A1:A20"],"icons":{"set":""}})");
  // Index 0 is the icon for the highest values. The fractions 0, 0.2, 0.4, 0.6, 0.8 and 1 fall
  // into five equal bands, each lower bound belonging to the upper band; 1 would open a sixth band
  // and stays in the top one.
  const int arrows[] = {4, 3, 2, 1, 0, 0};
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(icon(i + 1));
    EXPECT_EQ(icon(i + 1)->index, arrows[i]) << i;
    EXPECT_EQ(icon(i + 1)->set, "arrows");
  }
  setRule(R"({"type":"iconSet","ranges":["A1:A20"],"icons":{"set":"traffic","reversed":true}})");
  EXPECT_EQ(icon(6)->index, 2);
  EXPECT_EQ(icon(1)->index, 0);
  setRule(R"({"type":"iconSet","ranges":["A1:A20"],"icons":{"set":"flags"}})");
  EXPECT_EQ(icon(3)->index, 1);  // 0.4 lies in the middle third
  EXPECT_EQ(icon(2)->index, 2);
  setRule(R"({"type":"iconSet","ranges":["A1:A20"],"icons":{"set":"ratings"}})");
  EXPECT_EQ(icon(5)->count, 5);
  // An unknown set name gives no icon instead of falling back to the arrows.
  setRule(R"({"type":"iconSet","ranges":["A1:A20"],"icons":{"set":"stars"}})");
  EXPECT_FALSE(icon(1));
}

TEST_F(CfVisual, NonFiniteNumbers) {
  // NaN is no number: it gets nothing and stays out of the statistics.
  test::fillColumn(sheet, 1, 1, {std::nan(""), 1, 3});
  setRule(R"({"type":"dataBar","ranges":["A1:A3"]})");
  EXPECT_FALSE(bar(1));
  EXPECT_EQ(cache().rangeValues(sheet, rule()).values, (std::vector<double>{1, 3}));
  EXPECT_EQ(bar(3)->value, 1);

  // Infinite ends make the fraction undefined; painters still get a number in 0..1.
  test::fillColumn(sheet, 1, 1, {-INFINITY, INFINITY});
  setRule(R"({"type":"dataBar","ranges":["A1:A2"]})");
  EXPECT_EQ(bar(2)->value, 0);
  setRule(R"({"type":"colorScale","ranges":["A1:A2"],"scale":{"colors":["#102030","#FFFFFF"]}})");
  // The undefined position is treated as 0, so the first colour of the scale is used.
  EXPECT_EQ(scale(2), "#102030");
}

}  // namespace
}  // namespace brivane::edit
