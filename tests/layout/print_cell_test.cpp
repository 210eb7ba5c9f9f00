#include "layout/print_cell.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "model/json_fixture.h"
#include "model/sheet.h"

namespace brivane::layout {
namespace {

using core::Json;
using model::Cell;
using model::parse;

std::string describe(const std::optional<PrintBorder>& b) {
  if (!b) return "-";
  return std::to_string(b->width) + "/" + std::to_string(b->pattern) + "/" + b->color;
}

// Every field, so that a case states the whole resolved style.
std::string describe(const PrintStyle& s) {
  auto text = [](const std::optional<std::string>& t) { return t ? *t : std::string("-"); };
  std::string out = "name " + text(s.fontName) + " size " + (s.fontSize ? std::to_string(*s.fontSize) : "-");
  out += std::string(" flags ") + (s.bold ? "b" : "") + (s.italic ? "i" : "") + (s.underline ? "u" : "") +
         (s.strike ? "s" : "");
  out += " color " + text(s.fontColor) + " fill " + text(s.fillColor);
  out += " borders " + describe(s.borderTop) + " " + describe(s.borderRight) + " " + describe(s.borderBottom) + " " +
         describe(s.borderLeft);
  out += " align " + std::to_string(s.hAlign) + std::to_string(s.vAlign) + (s.wrap ? " wrap" : "");
  return out;
}

formula::CellDisplay shown(std::string align, std::optional<std::uint32_t> color = std::nullopt) {
  formula::CellDisplay display;
  display.align = std::move(align);
  display.color = color;
  return display;
}

constexpr const char* kDefaults = "name - size - flags  color - fill - borders - - - - align 02";

TEST(PrintStyle, ResolvedFromTheStyleAndTheDisplay) {
  struct Case {
    const char* style;
    formula::CellDisplay display;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"font":{"name":"Aptos","size":11,"color":"#000000"}})", shown("left"), kDefaults},
      {"null", shown("left"), kDefaults},
      {R"({"font":{"name":"Ar'i\"al;","size":12.5,"bold":1,"italic":"x","underline":true,"strike":false}})",
       shown("left"), "name Arial size 12.500000 flags biu color - fill - borders - - - - align 02"},
      {R"({"font":{"name":7,"size":0}})", shown("left"), "name 7 size - flags  color - fill - borders - - - - align 02"},
      {R"({"font":{"name":"","size":"12"}})", shown("left"), kDefaults},
      {R"({"font":{"size":-3,"color":"#00ff00"}})", shown("left"),
       "name - size -3.000000 flags  color #00ff00 fill - borders - - - - align 02"},
      // A colour from the number format wins over the style's font colour.
      {R"({"font":{"color":"#00FF00"}})", shown("right", 0xFF0000),
       "name - size - flags  color #FF0000 fill - borders - - - - align 22"},
      {R"({"fill":{"type":"pattern","color":"#FFFF00"}})", shown("left"), kDefaults},
      {R"({"fill":{"type":"solid"}})", shown("left"), kDefaults},
      {R"({"fill":{"type":"solid","color":"#FFFF00"}})", shown("left"),
       "name - size - flags  color - fill #FFFF00 borders - - - - align 02"},
      {R"({"border":{"top":{"style":"mediumDashDot"}}})", shown("left"),
       "name - size - flags  color - fill - borders 2/1/#000 - - - align 02"},
      {R"({"border":{"top":{"color":"#FF0000"},"right":{"style":true,"color":"#123456"},"bottom":"thin",)"
       R"("left":{"style":"double","color":""}}})",
       shown("left"), "name - size - flags  color - fill - borders - 1/0/#123456 - 3/3/#000 align 02"},
      // Horizontal alignment: "general" or nothing defers to the display.
      {R"({"align":{"h":"general"}})", shown("right"), "name - size - flags  color - fill - borders - - - - align 22"},
      {R"({"align":{"h":null}})", shown("center"), "name - size - flags  color - fill - borders - - - - align 12"},
      {R"({"align":{"h":"centerContinuous"}})", shown("right"), kDefaults},
      {R"({"align":{"h":"center","v":"middle"}})", shown("right"),
       "name - size - flags  color - fill - borders - - - - align 11"},
      {R"({"align":{"h":"right","v":"center","wrap":1}})", shown("left"),
       "name - size - flags  color - fill - borders - - - - align 21 wrap"},
      {R"({"align":{"v":"top"}})", shown("left"), "name - size - flags  color - fill - borders - - - - align 00"},
      {R"({"align":{"v":1}})", shown("left"), kDefaults},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(resolvePrintStyle(parse(c.style), c.display)), c.expected) << c.style;
  }
}

TEST(PrintStyle, BorderStyleNames) {
  struct Case {
    const char* name;
    std::int32_t width;
    std::int32_t pattern;
  };
  const Case cases[] = {
      {"hair", 1, 0},         {"thin", 1, 0},         {"medium", 2, 0},       {"thick", 3, 0},
      {"dashed", 1, 1},       {"dashDot", 1, 1},      {"slantDashDot", 1, 1}, {"mediumDashed", 2, 1},
      {"mediumDashDot", 2, 1}, {"dotted", 1, 2},      {"dashDotDot", 1, 2},   {"mediumDashDotDot", 2, 2},
      {"double", 3, 3},       {"", 1, 0},             {"Medium", 1, 0},       {"none", 1, 0},
  };
  for (const auto& c : cases) {
    const BorderLook look = borderStyleCode(c.name);
    EXPECT_EQ(look.width, c.width) << c.name;
    EXPECT_EQ(look.pattern, c.pattern) << c.name;
  }
}

TEST(PrintStyle, ScalarTexts) {
  EXPECT_EQ(jsonScalarText(Json(false)), "false");
  EXPECT_EQ(jsonScalarText(Json(true)), "true");
  EXPECT_EQ(jsonScalarText(Json(1.5)), "1.5");
  EXPECT_EQ(jsonScalarText(Json(1e21)), "1e+21");
  EXPECT_EQ(jsonScalarText(Json("x")), "x");
  EXPECT_EQ(jsonScalarText(Json()), "null");
  EXPECT_EQ(jsonScalarText(parse(R"([1,"a"])")), R"([1,"a"])");
  EXPECT_EQ(jsonScalarText(parse(R"({"a":1})")), R"({"a":1})");
}

TEST(PrintCellDisplay, RawValuesWhenTheDisplayFailsOrIsMissing) {
  model::Sheet sheet("s1", "Hoja1");
  Cell formula = Cell::number(3);
  formula.formula = "=1+2";
  sheet.setCell(1, 1, std::move(formula));
  sheet.setCell(1, 2, Cell::boolean(true));
  sheet.setCell(1, 3, Cell::date(45721));
  sheet.setCell(1, 4, Cell::text("#DIV/0!"));
  sheet.setCell(1, 5, Cell::empty());

  struct Case {
    std::int32_t col;
    const char* text;
    const char* align;
  };
  const Case cases[] = {{1, "3", "right"}, {2, "true", "left"}, {3, "45721", "right"},
                        {4, "#DIV/0!", "left"}, {5, "", "left"}, {6, "", "left"}};
  const CellDisplayFunction throwing = [](const model::Sheet&, std::int32_t, std::int32_t)
      -> std::optional<formula::CellDisplay> { throw std::runtime_error("no"); };
  const CellDisplayFunction nothing = [](const model::Sheet&, std::int32_t, std::int32_t) {
    return std::optional<formula::CellDisplay>();
  };
  for (const CellDisplayFunction& display : {CellDisplayFunction(), throwing, nothing}) {
    for (const auto& c : cases) {
      const formula::CellDisplay d = printCellDisplay(display, sheet, 1, c.col);
      EXPECT_EQ(d.text, c.text) << c.col;
      EXPECT_EQ(d.align, c.align) << c.col;
      EXPECT_FALSE(d.color) << c.col;
    }
  }

  const CellDisplayFunction engineLike = [](const model::Sheet&, std::int32_t row, std::int32_t col) {
    formula::CellDisplay d;
    d.text = std::to_string(row) + "," + std::to_string(col);
    d.color = 0x0000FF;
    return std::optional<formula::CellDisplay>(d);
  };
  const formula::CellDisplay d = printCellDisplay(engineLike, sheet, 1, 2);
  EXPECT_EQ(d.text, "1,2");
  EXPECT_EQ(d.color, 0x0000FFu);
}

TEST(PrintCellContext, MakesCellsThatShareTheirLook) {
  model::Sheet sheet("s1", "Hoja1");
  const std::size_t bold = sheet.styles.intern(parse(R"({"font":{"bold":true}})"));
  sheet.setCell(3, 2, Cell::text("a", static_cast<std::int32_t>(bold)));
  sheet.setCell(4, 2, Cell::text("b", static_cast<std::int32_t>(bold)));
  sheet.setCell(5, 2, Cell::number(7));

  PrintCellContext context(sheet, {});
  const PrintCell a = context.makePrintCell(3, 2, 1, 2, 3);
  const PrintCell b = context.makePrintCell(4, 2, 1, 1, 1);
  const PrintCell n = context.makePrintCell(5, 28, 0, 1, 1);
  EXPECT_EQ(a.address, "B3");
  EXPECT_EQ(n.address, "AB5");
  EXPECT_EQ(a.row, 3);
  EXPECT_EQ(a.col, 2);
  EXPECT_EQ(a.position, 1u);
  EXPECT_EQ(a.colSpan, 2);
  EXPECT_EQ(a.rowSpan, 3);
  EXPECT_EQ(a.text, "a");
  EXPECT_TRUE(a.printStyle->bold);
  EXPECT_EQ((*a.style)["font"]["bold"].asBool(false), true);
  EXPECT_EQ(a.printStyle, b.printStyle);
  EXPECT_EQ(a.style, b.style);
  EXPECT_FALSE(n.printStyle->bold);
  EXPECT_EQ(n.text, "");
  EXPECT_EQ(context.looks()->size(), 2u);
}

}  // namespace
}  // namespace brivane::layout
