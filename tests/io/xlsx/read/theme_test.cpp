/*
 * Checks how a cell colour is worked out: a palette comes from the built-in theme or from theme
 * XML, a colour element is resolved against it, and a tint then shifts the result. Tables of
 * inputs are compared with #RRGGBB texts, or with no value where an element yields no colour. A
 * palette read from XML starts from the built-in one, so entries it omits or spells badly show up
 * as defaults.
 */
#include "io/xlsx/read/theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "io/xlsx/xml_fixture.h"

namespace brivane::io {
namespace {

using fixture::xmlElement;

TEST(XlsxColors, DefaultTheme) {
  const ThemeColors& colors = defaultThemeColors();
  EXPECT_EQ(colors[0], "#FFFFFF");
  EXPECT_EQ(colors[1], "#000000");
  EXPECT_EQ(colors[4], "#4472C4");
  EXPECT_EQ(colors[5], "#ED7C31");
  EXPECT_EQ(colors[11], "#954F72");
  // Both calls give the same address: the palette is one shared object, not built anew per call.
  EXPECT_EQ(&colors, &defaultThemeColors());
}

TEST(XlsxColors, ColorElement) {
  ThemeColors theme = defaultThemeColors();
  theme[3] = "#abcdef";  // a theme colour is upper-cased on the way out
  struct Case {
    const char* xml;
    std::optional<std::string> color;
  };
  // rgb goes before indexed and indexed before theme, and an attribute that is present but
  // unusable ends the search: the five-digit rgb beside theme="1" gives no colour. An index that
  // is no number reads as 0, black, while -1 and 66 are out of range.
  const Case cases[] = {
      {R"(<color rgb="FF00B050"/>)", "#00B050"},
      {R"(<color rgb="8000B050"/>)", "#00B050"},
      {R"(<color rgb="00b050"/>)", "#00B050"},
      {R"(<color rgb="0B050" theme="1"/>)", std::nullopt},
      {R"(<color rgb="" indexed="2"/>)", std::nullopt},
      {R"(<color rgb="FF00B0GG"/>)", std::nullopt},
      {R"(<color indexed="2"/>)", "#FF0000"},
      {R"(<color indexed="10"/>)", "#FF0000"},
      {R"(<color indexed="63"/>)", "#333333"},
      {R"(<color indexed="64"/>)", "#000000"},
      {R"(<color indexed="65"/>)", "#FFFFFF"},
      {R"(<color indexed="66"/>)", std::nullopt},
      {R"(<color indexed="-1"/>)", std::nullopt},
      {R"(<color indexed="x"/>)", "#000000"},
      {R"(<color indexed=" +17 " theme="0"/>)", "#008000"},
      {R"(<color theme="0"/>)", "#FFFFFF"},
      {R"(<color theme="1"/>)", "#000000"},
      {R"(<color theme="3"/>)", "#ABCDEF"},
      {R"(<color theme="12"/>)", std::nullopt},
      {R"(<color auto="1"/>)", std::nullopt},
      {R"(<x:fgColor xmlns:x="urn:x" x:rgb="FF112233"/>)", "#112233"},
      {R"(<color theme="4" tint="0.4"/>)", "#8EAADC"},
      {R"(<color rgb="FF4472C4" tint="-0.25"/>)", "#2F5497"},
      {R"(<color rgb="FF4472C4" tint="0"/>)", "#4472C4"},
      {R"(<color rgb="FF4472C4" tint="abc"/>)", "#4472C4"},
      {R"(<color auto="1" tint="0.5"/>)", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(readXlsxColor(xmlElement(c.xml), theme), c.color) << c.xml;
}

TEST(XlsxColors, Tint) {
  struct Case {
    const char* rgb;
    double tint;
    const char* result;
  };
  // A negative tint scales the lightness down and a positive one moves it towards white: #FFFFFF
  // at -0.05 gives 255 × 0.95 = 242.25, F2, and #000000 at 0.5 gives 127.5, rounded up to 80. NaN
  // and infinity change no colour, but the text still gains its # and capitals.
  const Case cases[] = {
      {"#4472C4", 0.4, "#8EAADC"},
      {"#4472C4", 0.5, "#A2B9E2"},
      {"#4472C4", -0.25, "#2F5497"},
      {"#FFFFFF", -0.05, "#F2F2F2"},
      {"#000000", 0.5, "#808080"},
      {"#FF0000", -1, "#000000"},
      {"#FF0000", 2, "#FFFFFF"},
      {"#4472c4", 0, "#4472C4"},
      {"4472c4", std::numeric_limits<double>::quiet_NaN(), "#4472C4"},
      {"#4472C4", std::numeric_limits<double>::infinity(), "#4472C4"},
      {"#44", 0.5, "#44"},
      {"##4472C4", 0.5, "##4472C4"},
      {"red", 0.5, "red"},
  };
  for (const Case& c : cases) EXPECT_EQ(applyTint(c.rgb, c.tint), c.result) << c.rgb << " " << c.tint;
}

TEST(XlsxColors, ThemePart) {
  const std::string scheme =
      R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:themeElements>)"
      R"(<a:clrScheme name="x">)"
      R"(<a:dk1><a:sysClr val="windowText" lastClr="111111"/></a:dk1>)"
      R"(<a:lt1><a:sysClr val="window"/></a:lt1>)"
      R"(<a:dk2><a:srgbClr val="1f497d"/></a:dk2>)"
      R"(<a:accent1><a:srgbClr val="12345"/><a:srgbClr val="AABBCC"/></a:accent1>)"
      R"(<a:accent2><a:prstClr val="red"/><a:srgbClr val="C0504D"/></a:accent2>)"
      R"(<a:accent3><a:srgbClr val="GGGGGG"/></a:accent3>)"
      R"(<a:folHlink><a:srgbClr val="800080"/></a:folHlink>)"
      R"(<a:other><a:srgbClr val="000001"/></a:other>)"
      R"(</a:clrScheme></a:themeElements></a:theme>)";
  const std::optional<ThemeColors> colors = readXlsxTheme(scheme);
  ASSERT_TRUE(colors);
  // The light colour sits before the dark one, so dk1 fills slot 1 and dk2 slot 3. lt1 lacks a
  // lastClr and accent3 lacks valid hex, so both keep the default; accent1 passes over its
  // five-digit value to the next child.
  ThemeColors expected = defaultThemeColors();
  expected[1] = "#111111";
  expected[3] = "#1F497D";
  expected[4] = "#AABBCC";
  expected[5] = "#C0504D";
  expected[11] = "#800080";
  EXPECT_EQ(*colors, expected);

  // The scheme as the root, and nested deeper than usual.
  EXPECT_EQ((*readXlsxTheme(R"(<clrScheme><hlink><srgbClr val="0000FF"/></hlink></clrScheme>)"))[10], "#0000FF");
  EXPECT_EQ((*readXlsxTheme(R"(<t><a/><b><c><clrScheme><lt2><srgbClr val="EEEEEE"/></lt2></clrScheme></c></b></t>)"))[2],
            "#EEEEEE");
  // A scheme without usable colours keeps the built-in ones.
  EXPECT_EQ(*readXlsxTheme("<theme><clrScheme/></theme>"), defaultThemeColors());

  // Unlike the empty scheme above, these give no palette at all: no scheme, XML cut short, or a
  // DOCTYPE.
  for (const char* bad : {"", "<theme><themeElements/></theme>", "<theme><clrScheme>", "not xml",
                          "<!DOCTYPE t><t><clrScheme/></t>"}) {
    EXPECT_FALSE(readXlsxTheme(bad)) << bad;
  }
}

}  // namespace
}  // namespace brivane::io
