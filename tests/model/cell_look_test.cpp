// The typed look of a style: one truth for every flag, one reading of every colour, and the defaults for
// values of the wrong kind.
#include "model/cell_look.h"

#include <gtest/gtest.h>

#include <string>

#include "model/json_fixture.h"
#include "model/style_table.h"

namespace brivane::model {
namespace {

// Three digits are doubled one by one, so "abc" is aabbcc. Three and six digits get an opaque
// alpha of ff, while eight digits bring their own alpha in front: "80ff0000" is half-transparent
// red. The "#" is optional and may repeat, and outer spaces and tabs are ignored.
TEST(CellLookColours, EveryAcceptedForm) {
  const struct {
    std::string text;
    std::uint32_t argb;
  } cases[] = {
      {"#abc", 0xffaabbcc},    {"#aBc", 0xffaabbcc},       {"#aabbcc", 0xffaabbcc},  {"#ABCDEF", 0xffabcdef},
      {"#000", 0xff000000},    {"#0f0F0f", 0xff0f0f0f},    {"abc", 0xffaabbcc},      {"1F4E79", 0xff1f4e79},
      {" #abc\t", 0xffaabbcc}, {"##f0a", 0xffff00aa},      {"#80ff0000", 0x80ff0000}, {"00ff0000", 0x00ff0000},
  };
  for (const auto& c : cases) EXPECT_EQ(parseColour(c.text), std::optional<std::uint32_t>(c.argb)) << c.text;

  // The text with a NUL is built with an explicit length of 4, since otherwise it would end at the
  // NUL and repeat the "#ab" case. Signs and a "0x" prefix are refused, which a general number
  // parser could let through. A space after the "#" and a leading form feed are not trimmed
  // either.
  for (const std::string& text : {std::string(), std::string("#"), std::string("#abcd"), std::string("#abcde"),
                                  std::string("#1234567"), std::string("#ggg"), std::string("#12345g"),
                                  std::string("red"), std::string("#ab"), std::string("#-12"), std::string("0xabcdef"),
                                  std::string("#ab\0", 4), std::string("#\xC3\xA1" "bc"), std::string("# abc"),
                                  std::string("\f#abc")}) {
    EXPECT_FALSE(parseColour(text)) << text;
  }
}

// Flags follow Json::truthy: true, a non-zero number and a text other than "" and "0" are set.
TEST(CellLookReading, FlagsOfEveryKind) {
  // The list "[]" counts as set although it is empty, unlike an empty text.
  const struct {
    const char* value;
    bool set;
  } cases[] = {{"true", true},  {"1", true},     {"\"true\"", true}, {"\"1\"", true},  {"[]", true},
               {"false", false}, {"0", false},   {"\"0\"", false},   {"\"\"", false},  {"null", false}};
  for (const auto& c : cases) {
    const std::string v = c.value;
    const CellLook look = readCellLook(parse(R"({"font":{"bold":)" + v + R"(,"italic":)" + v + R"(,"underline":)" + v +
                                             R"(,"strike":)" + v + R"(},"align":{"wrap":)" + v + R"(,"shrink":)" + v +
                                             "}}"));
    // One value is placed in all six flags at once, so a flag read by a rule of its own would
    // differ from the others here.
    for (const bool flag : {look.font.bold, look.font.italic, look.font.underline, look.font.strike, look.wrap,
                            look.shrink}) {
      EXPECT_EQ(flag, c.set) << c.value;
    }
  }
}

TEST(CellLookReading, FontFillAndNumberFormat) {
  // A style that is null rather than an object still gives a complete look with its defaults.
  EXPECT_EQ(readCellLook(parse("null")).font.family, "Aptos");
  const CellLook font = readCellLook(parse(R"({"font":{"name":"Liberation Serif","size":12.5,"color":"#00f"}})"));
  EXPECT_EQ(font.font.family, "Liberation Serif");
  EXPECT_EQ(font.font.size, 12.5);
  EXPECT_EQ(font.font.colour, 0xff0000ffu);
  // A size that is not a positive number is the default 11; a name that is no text the default family.
  for (const char* size : {"0", "-3", "\"14\"", "null"}) {
    // The quoted "14" shows that a number written as text is not converted.
    EXPECT_EQ(readCellLook(parse(std::string(R"({"font":{"size":)") + size + "}}")).font.size, 11) << size;
  }
  EXPECT_EQ(readCellLook(parse(R"({"font":{"name":7}})")).font.family, "");
  // An unreadable colour leaves the colour unset instead of falling back to black, so callers can
  // tell that none was given.
  EXPECT_FALSE(readCellLook(parse(R"({"font":{"color":"negro"}})")).font.colour);

  // A pattern fill is reduced to its colour, just like a solid one.
  EXPECT_EQ(readCellLook(parse(R"({"fill":{"type":"solid","color":"#FFFF00"}})")).fill, 0xffffff00u);
  EXPECT_EQ(readCellLook(parse(R"({"fill":{"type":"pattern","color":"#c00"}})")).fill, 0xffcc0000u);
  // A fill needs both a type other than "none" and a readable colour; a colour with no type at all
  // paints nothing.
  for (const char* fill : {R"({"type":"none","color":"#c00"})", R"({"type":"","color":"#c00"})",
                           R"({"type":"solid","color":null})", R"({"type":"solid","color":"rojo"})",
                           R"({"color":"#c00"})"}) {
    EXPECT_FALSE(readCellLook(parse(std::string(R"({"fill":)") + fill + "}")).fill) << fill;
  }

  // The format text is kept as written, with no check of its syntax; a value that is not text
  // becomes "General".
  EXPECT_EQ(readCellLook(parse(R"({"numFmt":"0,00%"})")).numFmt, "0,00%");
  EXPECT_EQ(readCellLook(parse(R"({"numFmt":""})")).numFmt, "General");
  EXPECT_EQ(readCellLook(parse(R"({"numFmt":5})")).numFmt, "General");
}

// A side counts when its style is set in the sense of the flags above, and a set style with no
// known name is thin, even for true or 1. A side with no line also drops its colour, so "none"
// with a red colour equals a default BorderLine. A side given as bare text instead of an object is
// no line.
TEST(CellLookReading, BorderStyles) {
  const struct {
    const char* side;
    BorderStyle style;
    std::optional<Argb> colour;
  } cases[] = {
      {R"({"style":"hair"})", BorderStyle::Hair, {}},
      {R"({"style":"mediumDashDotDot","color":"#FF0000"})", BorderStyle::MediumDashDotDot, 0xffff0000},
      {R"({"style":"slantDashDot"})", BorderStyle::SlantDashDot, {}},
      {R"({"style":"double"})", BorderStyle::Double, {}},
      {R"({"style":"none","color":"#FF0000"})", BorderStyle::None, {}},
      {R"({"style":"wavy"})", BorderStyle::Thin, {}},   // unknown names are thin
      {R"({"style":"Thick"})", BorderStyle::Thin, {}},  // names are case-sensitive
      {R"({"style":true})", BorderStyle::Thin, {}},
      {R"({"style":1})", BorderStyle::Thin, {}},
      {R"({"style":"0"})", BorderStyle::None, {}},
      {R"({"style":""})", BorderStyle::None, {}},
      {R"({"color":"#FF0000"})", BorderStyle::None, {}},
      {R"("thin")", BorderStyle::None, {}},
  };
  for (const auto& c : cases) {
    const CellLook look = readCellLook(parse(std::string(R"({"border":{"top":)") + c.side + "}}"));
    EXPECT_EQ(look.top, (BorderLine{c.style, c.colour})) << c.side;
    // Only the top side is given, so this catches a style leaking into another side.
    EXPECT_EQ(look.bottom, BorderLine{}) << c.side;
  }
  EXPECT_EQ(readCellLook(parse(R"({"border":{"diagonal":{"style":"dashed"}}})")).diagonal.style, BorderStyle::Dashed);
  // Runs through the codes from 0 to SlantDashDot to check that names and styles convert back to
  // each other. It relies on the codes being consecutive and on SlantDashDot being the last: a
  // style added after it would go untested.
  for (std::uint8_t code = 0; code <= static_cast<std::uint8_t>(BorderStyle::SlantDashDot); ++code) {
    const auto style = static_cast<BorderStyle>(code);
    EXPECT_EQ(borderStyleFromName(borderStyleName(style)), style) << borderStyleName(style);
  }
}

// A horizontal name that is text but unknown, such as "centre", gives Left, while a value that is
// not text gives General; the vertical side falls back to Bottom in both cases. Indents are
// rounded and held between 0 and 250, so 2.5 becomes 3 and -4 becomes 0. A rotation of 135 turns
// into 90 - 135 = -45, 255 is kept as it is, 200 is dropped to 0, and -90.4 rounds to -90.
TEST(CellLookReading, Alignment) {
  const struct {
    const char* align;
    HorizontalAlign horizontal;
    VerticalAlign vertical;
    std::int32_t indent;
    std::int32_t rotation;
  } cases[] = {
      {R"({"h":"center","v":"middle"})", HorizontalAlign::Center, VerticalAlign::Middle, 0, 0},
      {R"({"h":"right","v":"center"})", HorizontalAlign::Right, VerticalAlign::Middle, 0, 0},
      {R"({"h":"general","v":"top"})", HorizontalAlign::General, VerticalAlign::Top, 0, 0},
      {R"({"h":"centerContinuous","v":"justify"})", HorizontalAlign::CenterContinuous, VerticalAlign::Justify, 0, 0},
      {R"({"h":"centre","v":"arriba"})", HorizontalAlign::Left, VerticalAlign::Bottom, 0, 0},
      {R"({"h":1,"v":1})", HorizontalAlign::General, VerticalAlign::Bottom, 0, 0},
      {R"({"indent":2.5,"rotate":45})", HorizontalAlign::General, VerticalAlign::Bottom, 3, 45},
      {R"({"indent":-4,"rotate":135})", HorizontalAlign::General, VerticalAlign::Bottom, 0, -45},
      {R"({"indent":1e9,"rotate":255})", HorizontalAlign::General, VerticalAlign::Bottom, 250, 255},
      {R"({"indent":"2","rotate":200})", HorizontalAlign::General, VerticalAlign::Bottom, 0, 0},
      {R"({"rotate":-90.4})", HorizontalAlign::General, VerticalAlign::Bottom, 0, -90},
  };
  for (const auto& c : cases) {
    const CellLook look = readCellLook(parse(std::string(R"({"align":)") + c.align + "}"));
    EXPECT_EQ(look.horizontal, c.horizontal) << c.align;
    EXPECT_EQ(look.vertical, c.vertical) << c.align;
    EXPECT_EQ(look.indent, c.indent) << c.align;
    EXPECT_EQ(look.rotation, c.rotation) << c.align;
  }
}

// Each position of a table holds the look of its style, repeats included.
TEST(CellLookReading, StyleTablesKeepTheLookOfEachStyle) {
  StyleTable table;
  const std::size_t bold = table.intern(parse(R"({"font":{"bold":1}})"));
  EXPECT_TRUE(table.look(bold).font.bold);
  EXPECT_FALSE(table.look(0).font.bold);
  // A position past the end of the table gives a plain look instead of failing.
  EXPECT_FALSE(table.look(99).font.bold);
  // The patch adds its number format on top of the bold style, and the look of the resulting
  // position must show both.
  const std::size_t both = table.applyPatch(bold, parse(R"({"numFmt":"0%"})"));
  EXPECT_TRUE(table.look(both).font.bold);
  EXPECT_EQ(table.look(both).numFmt, "0%");

  // A table built from a list keeps repeated styles in their own positions. Folding the third
  // entry into the first would leave position 2 without its look, and whatever refers to styles by
  // position would read the wrong one.
  const StyleTable listed({parse(R"({"align":{"v":"top"}})"), parse("{}"), parse(R"({"align":{"v":"top"}})")});
  EXPECT_EQ(listed.look(0).vertical, VerticalAlign::Top);
  EXPECT_EQ(listed.look(1).vertical, VerticalAlign::Bottom);
  EXPECT_EQ(listed.look(2).vertical, VerticalAlign::Top);
}

}  // namespace
}  // namespace brivane::model
