// Cell borders and conditional-format decorations, drawn into small images whose pixels are read back.
#include "render/cell/cell_decorations.h"

#include <gtest/gtest.h>

#include <string>

#include "edit/cf_visual.h"
#include "model/cell_look.h"

namespace brivane::render {
namespace {

constexpr std::uint32_t kWhite = 0xffffffff;

juce::Image blank(int width, int height) {
  juce::Image image(juce::Image::RGB, width, height, true, juce::SoftwareImageType());
  juce::Graphics(image).fillAll(juce::Colours::white);
  return image;
}

std::uint32_t at(const juce::Image& image, int x, int y) { return image.getPixelAt(x, y).getARGB(); }

// The run of pixels of one column, from y0 to y1 exclusive, as '#' (not white) and '.' (white).
std::string column(const juce::Image& image, int x, int y0, int y1) {
  std::string out;
  for (int y = y0; y < y1; ++y) out += at(image, x, y) == kWhite ? '.' : '#';
  return out;
}

model::CellLook lookOf(const std::string& style) { return model::readCellLook(core::Json::parse(style).value()); }

// The top side of a look whose border has that side.
BorderSide sideOf(const std::string& side) { return cellBordersOf(lookOf(R"({"border":{"top":)" + side + "}}")).top; }

std::string row(const juce::Image& image, int y, int x0, int x1) {
  std::string out;
  for (int x = x0; x < x1; ++x) out += at(image, x, y) == kWhite ? '.' : '#';
  return out;
}

TEST(CellBorders, StyleNamesAndSides) {
  struct Case {
    const char* side;
    std::int32_t code;
    std::uint32_t colour;
  };
  const Case cases[] = {
      {R"({"style":"thin","color":"#FF0000"})", 2, 0xffff0000},
      {R"({"style":"wavy"})", 2, 0xff000000},  // a name missing from the table is thin
      {R"({"style":"Thick"})", 2, 0xff000000},  // names are case-sensitive
      {R"({"style":"thick"})", 4, 0xff000000},
      {R"({"style":"none","color":"#FF0000"})", 0, 0xff000000},
      {R"({"color":"#FF0000"})", 0, 0xff000000},  // a colour without a style draws nothing
      {R"({"style":true})", 2, 0xff000000},
      {R"({"style":false})", 0, 0xff000000},
      {R"({"style":0})", 0, 0xff000000},
      {R"({"style":[1]})", 2, 0xff000000},
      {R"({"style":"0"})", 0, 0xff000000},  // the text "0" is false, as for every flag
      {R"({"style":"dashed","color":"red"})", 6, 0xff000000},
      {R"({"style":"thin","color":"FF0000"})", 2, 0xffff0000},      // the "#" may be left out
      {R"({"style":"thin","color":"#80FF0000"})", 2, 0xffff0000},  // alpha first; borders are opaque
      {R"("thin")", 0, 0xff000000},
  };
  for (const Case& c : cases) {
    const BorderSide side = sideOf(c.side);
    EXPECT_EQ(side.style, c.code) << c.side;
    EXPECT_EQ(side.colour, c.colour) << c.side;
  }
  const CellBorders borders = cellBordersOf(lookOf(R"({"border":{"top":{"style":"hair"},"left":{"style":"double"}}})"));
  EXPECT_EQ(borders.top.style, 1);
  EXPECT_EQ(borders.left.style, 5);
  EXPECT_EQ(borders.right.style, 0);
  EXPECT_TRUE(cellBordersOf(lookOf(R"({"border":"thin"})")).empty());
}

TEST(CellBorders, WidthsWeightsAndDashes) {
  const auto code = [](std::string_view name) { return static_cast<std::int32_t>(model::borderStyleFromName(name)); };
  EXPECT_EQ(borderWeight(code("hair")), 10);
  EXPECT_EQ(borderWeight(code("thin")), 15);
  EXPECT_EQ(borderWeight(code("double")), 36);
  EXPECT_EQ(borderWeight(code("mediumDashDotDot")), 23);
  EXPECT_EQ(borderWidth(code("slantDashDot")), 2);
  EXPECT_EQ(dashPattern(code("dashDotDot")), (std::vector<std::int32_t>{3, 1, 1, 1, 1, 1}));
  EXPECT_TRUE(dashPattern(code("thick")).empty());
}

// Two cells stacked, A1 over A2, with the given bottom of A1 and top of A2.
juce::Image stacked(const char* bottomOfUpper, const char* topOfLower, float zoom) {
  juce::Image image = blank(40, 60);
  juce::Graphics g(image);
  const CellBorders upper{{}, {}, sideOf(bottomOfUpper), {}};
  const CellBorders lower{sideOf(topOfLower), {}, {}, {}};
  // The two cells' lines as the screen draws them: each stretch with the side the rule gives it.
  const std::vector<std::int32_t> xs{10, 30};
  const std::vector<std::int32_t> ys{10, 30, 50};
  forEachBorderSegment(2, 1, {{0, 0, upper}, {1, 0, lower}},
                       [&](const BorderSegment& s) {
                         if (s.horizontal) {
                           drawBorderSegment(g, true, xs[s.cell], xs[s.cell + 1], ys[s.line], s.side, zoom);
                         } else {
                           drawBorderSegment(g, false, ys[s.cell], ys[s.cell + 1], xs[s.line], s.side, zoom);
                         }
                       });
  return image;
}

TEST(CellBorders, HeavierSideWinsAndTiesGoUp) {
  // A thick (3 px) red bottom of A1 against a thin blue top of A2: the thick one, centred on y = 30.
  juce::Image image = stacked(R"({"style":"thick","color":"#FF0000"})", R"({"style":"thin","color":"#0000FF"})", 1);
  EXPECT_EQ(column(image, 20, 26, 34), "..###...");
  EXPECT_EQ(at(image, 20, 30), 0xffff0000);
  image = stacked(R"({"style":"thin","color":"#FF0000"})", R"({"style":"thick","color":"#0000FF"})", 1);
  EXPECT_EQ(at(image, 20, 30), 0xff0000ff);
  // A thin line is the pixel row above the edge.
  image = stacked(R"({"style":"thin","color":"#FF0000"})", R"({"style":"thin","color":"#0000FF"})", 1);
  EXPECT_EQ(column(image, 20, 27, 32), "..#..");
  EXPECT_EQ(at(image, 20, 29), 0xffff0000);
}

TEST(CellBorders, ZoomAndPatterns) {
  // Medium at zoom 2 is 4 px thick.
  juce::Image image = stacked(R"({"style":"medium"})", "null", 2);
  EXPECT_EQ(column(image, 20, 24, 36), "....####....");
  // Dashed at zoom 2: 2 px thick, 6 on and 4 off, from 1 px before the left edge.
  image = stacked(R"({"style":"dashed"})", "null", 2);
  EXPECT_EQ(row(image, 30, 9, 31), "######....######....##");
  // Double at zoom 1: two 1 px lines with a 1 px gap, the second on the grid line itself.
  image = stacked(R"({"style":"double"})", "null", 1);
  EXPECT_EQ(column(image, 20, 27, 33), ".#.#..");
  EXPECT_EQ(at(image, 20, 30), 0xff000000);
}

TEST(CfDecoration, FillsAndOutlines) {
  const model::CellLook solid = lookOf(R"({"fill":{"type":"solid","color":"#00FF00"}})");
  EXPECT_EQ(cfDecorationFor(solid, nullptr).fill, 0xff00ff00u);
  // Any fill type but "none" paints its colour, as the file export writes it.
  EXPECT_EQ(cfDecorationFor(lookOf(R"({"fill":{"type":"pattern","color":"#00FF00"}})"), nullptr).fill, 0xff00ff00u);
  EXPECT_FALSE(cfDecorationFor(lookOf(R"({"fill":{"type":"none","color":"#00FF00"}})"), nullptr).fill);
  edit::CfResult cf;
  cf.scaleColor = "#FF0000";
  EXPECT_EQ(cfDecorationFor(solid, &cf).fill, 0xffff0000u);
  cf.format.fill = "#0000FF";
  EXPECT_EQ(cfDecorationFor(solid, &cf).fill, 0xff0000ffu);
  cf.format.fill = "blue";  // unreadable: the colour scale's colour
  EXPECT_EQ(cfDecorationFor(solid, &cf).fill, 0xffff0000u);

  edit::CfResult outlined;
  outlined.format.border = core::Json::parse(R"({"style":"dashed","color":"#FF0000"})").value();
  const CfDecoration decoration = cfDecorationFor(model::CellLook(), &outlined);
  ASSERT_TRUE(decoration.border);
  EXPECT_EQ(decoration.border->style, 6);
  // A dashed outline is 1 px and 3 on, 2 off at every zoom.
  juce::Image image = blank(30, 30);
  {
    juce::Graphics g(image);
    paintCfDecoration(g, {5, 5, 20, 20}, decoration, 2);
  }
  EXPECT_EQ(row(image, 5, 5, 16), "###..###..#");
  EXPECT_EQ(row(image, 6, 6, 24), std::string(18, '.'));
  EXPECT_EQ(at(image, 5, 5), 0xffff0000);
}

juce::Image withBar(const CfDecorationBar& bar) {
  juce::Image image = blank(110, 20);
  juce::Graphics g(image);
  paintDataBar(g, {0, 0, 102, 20}, bar);
  return image;
}

TEST(CfDecoration, DataBars) {
  CfDecorationBar bar;
  bar.value = 0;
  EXPECT_EQ(row(withBar(bar), 10, 0, 110), std::string(110, '.'));
  bar.value = 1.5;  // the full inner width, 1 px inside the cell
  EXPECT_EQ(row(withBar(bar), 10, 0, 110), "." + std::string(100, '#') + std::string(9, '.'));
  EXPECT_EQ(at(withBar(bar), 50, 10), 0xff638ec6);  // the default colour

  // A centred negative bar of 0.5 covers the quarter left of the middle.
  bar.value = 0.5;
  bar.centred = true;
  bar.negative = true;
  EXPECT_EQ(row(withBar(bar), 10, 0, 110), std::string(26, '.') + std::string(25, '#') + std::string(59, '.'));
  EXPECT_EQ(at(withBar(bar), 40, 10), 0xffff0000);
}

TEST(CfDecoration, GradientBarEndsInLightColour) {
  CfDecorationBar bar;
  bar.value = 1;
  bar.colour = "#638EC6";
  bar.gradient = true;
  const juce::Image image = withBar(bar);
  // The outline keeps the plain colour; inside, the gradient runs to 75 % towards white, channels rounded.
  EXPECT_EQ(at(image, 1, 10), 0xff638ec6);
  EXPECT_EQ(at(image, 100, 10), 0xff638ec6);
  const juce::Colour tip = image.getPixelAt(99, 10);
  EXPECT_NEAR(tip.getRed(), 0xd8, 3);
  EXPECT_NEAR(tip.getGreen(), 0xe3, 3);
  EXPECT_NEAR(tip.getBlue(), 0xf1, 3);
  EXPECT_EQ(edit::interpolateColor("#638EC6", "#FFFFFF", 0.75), "#D8E3F1");
}

TEST(CfDecoration, Icons) {
  EXPECT_EQ(cfIconRect({0, 0, 64, 20}, 1), juce::Rectangle<float>(2, 2, 16, 16));
  EXPECT_EQ(cfIconRect({0, 0, 64, 12}, 1), juce::Rectangle<float>(2, 1, 10, 10));
  EXPECT_EQ(cfIconRect({0, 0, 64, 4}, 2).getWidth(), 16);  // never below 8 x zoom

  EXPECT_EQ(iconSetKind("arrows", 3), IconKind::Arrows3);
  EXPECT_EQ(iconSetKind("arrows", 5), IconKind::Arrows5);
  EXPECT_EQ(iconSetKind("3lights", 3), IconKind::TrafficLights);
  EXPECT_EQ(iconSetKind("Flags", 3), IconKind::Unknown);
  EXPECT_EQ(iconColour(IconKind::TrafficLights, 0).getARGB(), 0xff3c9e47u);
  EXPECT_EQ(iconColour(IconKind::TrafficLights, 1).getARGB(), 0xffeaa800u);
  EXPECT_EQ(iconColour(IconKind::TrafficLights, 2).getARGB(), 0xffd6504cu);
  EXPECT_EQ(iconColour(IconKind::Ratings, 4).getARGB(), 0xffd6dce4u);
  EXPECT_EQ(iconColour(IconKind::Arrows3, 3).getAlpha(), 0);

  const auto painted = [](IconKind kind, std::int32_t index) {
    juce::Image image = blank(16, 16);
    {
      juce::Graphics g(image);
      paintCfIcon(g, {0, 0, 16, 16}, kind, index);
    }
    int changed = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) changed += at(image, x, y) != kWhite ? 1 : 0;
    }
    return changed;
  };
  EXPECT_EQ(painted(IconKind::TrafficLights, 3), 0);  // index 3 of a three-icon set
  EXPECT_EQ(painted(IconKind::Unknown, 0), 0);
  EXPECT_GT(painted(IconKind::TrafficLights, 2), 50);
  EXPECT_GT(painted(IconKind::Arrows5, 1), 30);
  EXPECT_GT(painted(IconKind::Ratings, 4), 20);  // all four bars in the light colour
}

}  // namespace
}  // namespace brivane::render
