/*
 * Checks how the styles part of a workbook becomes the model's cell styles and differential
 * styles. The first cases call the readers for a flag, font, fill or border on a single element;
 * the later ones pass a whole part to readXlsxStyles and look up formats by position through
 * cellStyle and isDate. A cell format is laid over the model's default style, while a differential
 * one keeps only what its element states, and many tables run both ways through a differential
 * flag. Results are compared as compact JSON text, so the order of members is fixed too. Number
 * formats are expected in their Spanish form, such as dd/mm/aaaa or 0,0.
 */
#include "io/xlsx/read/styles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/style_table.h"
#include "io/xlsx/xml_fixture.h"

namespace brivane::io {
namespace {

using fixture::xmlElement;

// The defaults that a full font, fill, border or alignment falls back to. The strings are compared
// character by character with the dumps, so a changed default or member order in the model has to
// be repeated here.
const std::string kDefaultFont =
    R"({"bold":false,"italic":false,"underline":false,"strike":false,"color":"#000000","name":"Aptos","size":11})";
const std::string kNoneFill = R"({"type":"none","color":null})";
const std::string kNoBorder = R"({"top":null,"bottom":null,"left":null,"right":null,"diagonal":null})";
const std::string kDefaultAlign = R"({"h":"general","v":"bottom","wrap":false,"shrink":false,"indent":0,"rotate":0})";

// Gathers isDate for every cell format, so that one comparison covers the whole sheet and its
// length as well.
std::vector<bool> dateFlags(const XlsxStyleSheet& sheet) {
  std::vector<bool> flags;
  for (std::size_t i = 0; i < sheet.cellFormatCount(); ++i) flags.push_back(sheet.isDate(i));
  return flags;
}

TEST(XlsxStyles, FlagElement) {
  struct Case {
    const char* xml;
    bool flag;
  };
  // A flag element is true by being there. Only 0, false and off turn it off, with letter case and
  // surrounding white space ignored; an empty or unknown value such as "no" leaves it on. The last
  // value holds a real tab and line break.
  const Case cases[] = {{"<b/>", true},          {R"(<b val="1"/>)", true},     {R"(<b val="0"/>)", false},
                        {R"(<b val="false"/>)", false}, {R"(<b val=" off "/>)", false}, {R"(<b val="Off"/>)", false},
                        {R"(<b val="no"/>)", true},     {R"(<b val=""/>)", true},      {R"(<b val="	FALSE
"/>)", false}};
  for (const Case& c : cases) EXPECT_EQ(xmlFlagElement(xmlElement(c.xml)), c.flag) << c.xml;
}

TEST(XlsxStyles, Fonts) {
  const ThemeColors& theme = defaultThemeColors();
  struct Case {
    const char* xml;
    bool differential;
    std::string json;
  };
  // Each row gives the element, whether it is read as differential, and the result. Values that
  // cannot be used (size 0, -3 or abc, a bad rgb, an automatic colour) are skipped: a full font
  // then shows the default and a differential one lacks the member. The kind of underline is kept
  // only for full fonts, so singleAccounting gives just underline true in a differential one. An
  // empty name element, though, does set an empty name there.
  const Case cases[] = {
      {"<font/>", false, kDefaultFont},
      {"<font/>", true, "{}"},
      {R"(<font><b val=" off "/><i/><u val="double"/><strike val="0"/><sz val="14.5"/><name val="Calibri"/>)"
       R"(<color theme="4"/></font>)",
       false,
       R"({"bold":false,"italic":true,"underline":true,"strike":false,"color":"#4472C4","name":"Calibri","size":14.5,)"
       R"("underlineStyle":"double"})"},
      {R"(<font><u val="singleAccounting"/></font>)", true, R"({"underline":true})"},
      {R"(<font><sz val="0"/><u val="none"/><color auto="1"/></font>)", false, kDefaultFont},
      {R"(<font><sz val="-3"/></font>)", false, kDefaultFont},
      {R"(<font><u/><sz val="abc"/><color rgb="FFFF0000"/></font>)", true, R"({"underline":true,"color":"#FF0000"})"},
      {R"(<font><name/><family val="2"/><scheme val="minor"/></font>)", true, R"({"name":""})"},
      {R"(<font><color rgb="bad"/><b/></font>)", true, R"({"bold":true})"},
      // Raised and lowered text is kept for the writers; differential fonts have no such member.
      {R"(<font><vertAlign val="superscript"/></font>)", false,
       R"({"bold":false,"italic":false,"underline":false,"strike":false,"color":"#000000","name":"Aptos","size":11,)"
       R"("vertAlign":"superscript"})"},
      {R"(<font><vertAlign val="subscript"/></font>)", true, "{}"},
      {R"(<font><vertAlign val="baseline"/></font>)", false, kDefaultFont},
  };
  for (const Case& c : cases) {
    // The failure message ends with the flag, as the same XML may appear in two rows with
    // different results.
    EXPECT_EQ(readXlsxFont(xmlElement(c.xml), c.differential, theme).dump(-1), c.json) << c.xml << c.differential;
  }
}

TEST(XlsxStyles, Fills) {
  const ThemeColors& theme = defaultThemeColors();
  struct Case {
    const char* xml;
    bool differential;
    std::string json;
  };
  const std::string red = R"({"type":"solid","color":"#FF0000"})";
  const std::string blue = R"({"type":"solid","color":"#0000FF"})";
  // For a cell, a solid fill takes fgColor and turns to bgColor when the first is missing or
  // automatic; without a pattern type, or with none, there is no fill. Differential fills work the
  // other way round: bgColor comes first, even under patternType none, and fgColor is the
  // fallback. They keep no pattern, and a gradient gives them no fill. The halfway colour mixes
  // the stops around 0.5: 44 and FF (hex) average 161.5, rounded to A2. When the last usable stop
  // lies before 0.5, its colour is taken, as with blue at 0.25. Stops at position 2 or with an
  // automatic colour are dropped.
  const Case cases[] = {
      {R"(<fill><patternFill patternType="gray125"/></fill>)", false, kNoneFill},
      // Patterns are drawn in their colour (the background's when they have no other) and kept for writing.
      {R"(<fill><patternFill patternType="gray125"><fgColor rgb="FFFF0000"/></patternFill></fill>)", false,
       R"({"type":"solid","color":"#FF0000","pattern":"gray125","patternColor":"#FF0000"})"},
      {R"(<fill><patternFill patternType="solid"><bgColor rgb="FF0000FF"/></patternFill></fill>)", false, blue},
      {R"(<fill><patternFill patternType="darkGrid"><bgColor rgb="FF0000FF"/></patternFill></fill>)", false,
       R"({"type":"solid","color":"#0000FF","pattern":"darkGrid","background":"#0000FF"})"},
      {R"(<fill><patternFill patternType="lightUp"><fgColor theme="4"/><bgColor rgb="FFFFFF00"/></patternFill></fill>)",
       false, R"({"type":"solid","color":"#4472C4","pattern":"lightUp","patternColor":"#4472C4","background":"#FFFF00"})"},
      {R"(<fill><patternFill patternType="darkGrid"><bgColor rgb="FF0000FF"/></patternFill></fill>)", true, blue},
      {R"(<fill><patternFill patternType="solid"><fgColor rgb="FFFF0000"/><bgColor rgb="FF0000FF"/></patternFill></fill>)",
       false, red},
      {R"(<fill><patternFill patternType="solid"><fgColor auto="1"/><bgColor indexed="4"/></patternFill></fill>)", false,
       blue},
      {R"(<fill><patternFill><fgColor rgb="FFFF0000"/></patternFill></fill>)", false, kNoneFill},
      {R"(<fill><patternFill patternType="none"><fgColor rgb="FFFF0000"/></patternFill></fill>)", false, kNoneFill},
      // Gradients are drawn in the colour they have half way and kept for writing.
      {R"(<fill><gradientFill><stop position="0"><color rgb="FFFF0000"/></stop></gradientFill></fill>)", false,
       R"({"type":"solid","color":"#FF0000","gradient":{"stops":[{"position":0,"color":"#FF0000"}]}})"},
      {R"(<fill><gradientFill degree="90"><stop position="1"><color theme="4"/></stop><stop position="0">)"
       R"(<color rgb="FFFFFFFF"/></stop></gradientFill></fill>)",
       false,
       R"({"type":"solid","color":"#A2B9E2","gradient":{"degree":90,"stops":[{"position":1,"color":"#4472C4"},)"
       R"({"position":0,"color":"#FFFFFF"}]}})"},
      {R"(<fill><gradientFill type="path" left="0.5" right="0.5" top="0.5" bottom="0.5"><stop position="0">)"
       R"(<color rgb="FF000000"/></stop><stop position="0.25"><color rgb="FF0000FF"/></stop><stop position="2">)"
       R"(<color rgb="FFFF0000"/></stop><stop position="0.75"><color auto="1"/></stop></gradientFill></fill>)",
       false,
       R"({"type":"solid","color":"#0000FF","gradient":{"type":"path","left":0.5,"right":0.5,"top":0.5,"bottom":0.5,)"
       R"("stops":[{"position":0,"color":"#000000"},{"position":0.25,"color":"#0000FF"}]}})"},
      {R"(<fill><gradientFill><stop position="0"><color auto="1"/></stop></gradientFill></fill>)", false, kNoneFill},
      {R"(<fill><gradientFill><stop position="0"><color rgb="FFFF0000"/></stop></gradientFill></fill>)", true, kNoneFill},
      {R"(<fill><patternFill patternType="none"><bgColor rgb="FF0000FF"/></patternFill></fill>)", true, blue},
      {R"(<fill><patternFill><fgColor rgb="FFFF0000"/><bgColor rgb="FF0000FF"/></patternFill></fill>)", true, blue},
      {R"(<fill><patternFill><fgColor rgb="FFFF0000"/><bgColor auto="1"/></patternFill></fill>)", true, red},
      {R"(<fill><patternFill patternType="solid"/></fill>)", true, kNoneFill},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readXlsxFill(xmlElement(c.xml), c.differential, theme).dump(-1), c.json) << c.xml << c.differential;
  }
}

TEST(XlsxStyles, Borders) {
  const ThemeColors& theme = defaultThemeColors();
  EXPECT_EQ(readXlsxBorder(xmlElement("<border/>"), theme).dump(-1), kNoBorder);
  // A side whose style is none or empty is null, the same as a side that is not there. A side with
  // a style but a missing or automatic colour is black. The diagonal alone carries up and down,
  // both false unless the border element sets them.
  EXPECT_EQ(readXlsxBorder(xmlElement(R"(<border><left style="thin"/><right style="none"/><top style=""/>)"
                                   R"(<bottom style="double"><color indexed="2"/></bottom>)"
                                   R"(<diagonal style="dashDot"><color auto="1"/></diagonal></border>)"),
                           theme)
                .dump(-1),
            R"({"top":null,"bottom":{"style":"double","color":"#FF0000"},"left":{"style":"thin","color":"#000000"},)"
            R"("right":null,"diagonal":{"style":"dashDot","color":"#000000","up":false,"down":false}})");
  // The ways the diagonal runs belong to the border element.
  EXPECT_EQ(readXlsxBorder(xmlElement(R"(<border diagonalUp="1" diagonalDown="true"><diagonal style="thin"/></border>)"),
                           theme)["diagonal"]
                .dump(-1),
            R"({"style":"thin","color":"#000000","up":true,"down":true})");
  // A direction without a diagonal line draws nothing, so the member stays null.
  EXPECT_EQ(readXlsxBorder(xmlElement(R"(<border diagonalUp="1"><left style="thin"/></border>)"), theme)["diagonal"].dump(-1),
            "null");
}

// A cell format's protection flags, where they differ from a locked cell that shows its formula.
TEST(XlsxStyles, ProtectionFlags) {
  // Formats 0 and 3 end in the default state, one by saying nothing and one by spelling it out.
  // The others set one flag or both, with digits or with words, and only format 1 has
  // applyProtection, which is not needed for the flags to count.
  const XlsxStyleSheet sheet = readXlsxStyles(
      R"(<styleSheet><cellXfs><xf/><xf applyProtection="1"><protection locked="0"/></xf>)"
      R"(<xf><protection hidden="1"/></xf><xf><protection locked="1" hidden="0"/></xf>)"
      R"(<xf><alignment wrapText="1"/><protection locked="false" hidden="true"/></xf></cellXfs></styleSheet>)",
      nullptr);
  const auto protection = [&](std::size_t i) { return sheet.cellStyle(i)["protection"].dump(-1); };
  EXPECT_EQ(protection(0), "null");
  // Once one flag differs from the default both are written, so a reader of the style need not
  // fill in the other.
  EXPECT_EQ(protection(1), R"({"locked":false,"hidden":false})");
  EXPECT_EQ(protection(2), R"({"locked":true,"hidden":true})");
  EXPECT_EQ(protection(3), "null");
  EXPECT_EQ(protection(4), R"({"locked":false,"hidden":true})");
  // The alignment next to the protection element has to be read as well; neither may replace the
  // other.
  EXPECT_TRUE(sheet.cellStyle(4)["align"]["wrap"].asBool(false));
}

// A styles part as a spreadsheet program writes it, with the edge cases woven in.
const char* kStylesPart = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<x:styleSheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<x:numFmts count="3">
  <x:numFmt numFmtId="164" formatCode="0.0"/>
  <x:numFmt numFmtId="165" formatCode="[h]:mm:ss"/>
  <x:numFmt numFmtId="164" formatCode="#,##0.000"/>
</x:numFmts>
<x:fonts count="2">
  <x:font><x:sz val="11"/><x:name val="Calibri"/></x:font>
  <x:font><x:b/><x:sz val="0"/><x:color rgb="FFFF0000"/></x:font>
</x:fonts>
<x:fills count="2">
  <x:fill><x:patternFill patternType="none"/></x:fill>
  <x:fill><x:patternFill patternType="solid"><x:fgColor theme="5" tint="0"/></x:patternFill></x:fill>
</x:fills>
<x:borders count="1"><x:border><x:left style="thin"/></x:border></x:borders>
<x:cellStyleXfs count="1"><x:xf numFmtId="14"/></x:cellStyleXfs>
<x:cellXfs count="9">
  <x:xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>
  <x:xf numFmtId="164" fontId="1" fillId="1" borderId="0" applyFont="0"/>
  <x:xf numFmtId="14"/>
  <x:xf numFmtId="165" fontId="7" fillId="-1" borderId="3"/>
  <x:xf numFmtId="22" xfId="0"><x:alignment horizontal="center" wrapText="true" indent="2" textRotation="90"/></x:xf>
  <x:xf numFmtId="47"><x:alignment vertical="top" shrinkToFit="1"/></x:xf>
  <x:xf numFmtId="4" borderId="0"/>
  <x:xf numFmtId="30"/>
  <x:xf numFmtId="49"/>
</x:cellXfs>
<x:dxfs count="4">
  <x:dxf><x:numFmt numFmtId="164" formatCode="0.0"/></x:dxf>
  <x:dxf><x:font><x:b/><x:color rgb="FF9C0006"/></x:font><x:fill><x:patternFill><x:bgColor rgb="FFFFC7CE"/></x:patternFill></x:fill></x:dxf>
  <x:dxf><x:fill><x:patternFill patternType="solid"/></x:fill><x:border><x:top style="thin"/></x:border></x:dxf>
  <x:dxf><x:alignment horizontal="left"/></x:dxf>
</x:dxfs>
</x:styleSheet>)";

TEST(XlsxStyles, StylesPart) {
  const XlsxStyleSheet sheet = readXlsxStyles(kStylesPart, nullptr);
  // Nine formats, at the positions that a cell refers to. The elements carry the prefix x, so they
  // too are found by local name.
  ASSERT_EQ(sheet.cellFormatCount(), 9u);
  const auto style = [&](std::size_t i) { return sheet.cellStyle(i).dump(-1); };
  // A format read from a built-in id that its model code alone would not be written as keeps the id.
  const auto expected = [](const std::string& numFmt, const std::string& font, const std::string& fill,
                           const std::string& border, const std::string& align, const char* builtinId = nullptr) {
    // Puts together the full text of a style from its parts. numFmtId comes last and only when
    // given, which is how a style without a kept id is told from one with it.
    return R"({"numFmt":")" + numFmt + R"(","font":)" + font + R"(,"fill":)" + fill + R"(,"border":)" + border +
           R"(,"align":)" + align + (builtinId != nullptr ? std::string(R"(,"numFmtId":)") + builtinId : "") + "}";
  };
  const std::string calibri =
      R"({"bold":false,"italic":false,"underline":false,"strike":false,"color":"#000000","name":"Calibri","size":11})";
  const std::string leftThin = R"({"top":null,"bottom":null,"left":{"style":"thin","color":"#000000"},"right":null,"diagonal":null})";

  EXPECT_EQ(style(0), expected("General", calibri, kNoneFill, leftThin, kDefaultAlign));
  // The later of two custom formats with one id; the red bold font laid over the default one.
  EXPECT_EQ(style(1), expected("#.##0,000",
                               R"({"bold":true,"italic":false,"underline":false,"strike":false,"color":"#FF0000","name":"Aptos","size":11})",
                               R"({"type":"solid","color":"#ED7C31"})", leftThin, kDefaultAlign));
  // No ids: font, fill and border 0.
  EXPECT_EQ(style(2), expected("dd/mm/aaaa", calibri, kNoneFill, leftThin, kDefaultAlign, "14"));
  // Ids outside the lists keep the default style's members.
  EXPECT_EQ(style(3), expected("[h]:mm:ss", kDefaultFont, kNoneFill, kNoBorder, kDefaultAlign));
  // The format's own id 22 wins over the id 14 of the cell style that xfId names. The attributes
  // horizontal, wrapText and textRotation arrive as h, wrap and rotate.
  EXPECT_EQ(style(4), expected("dd/mm/aaaa h:mm", calibri, kNoneFill, leftThin,
                               R"({"h":"center","v":"bottom","wrap":true,"shrink":false,"indent":2,"rotate":90})",
                               "22"));
  EXPECT_EQ(style(5), expected("mmss,0", calibri, kNoneFill, leftThin,
                               R"({"h":"general","v":"top","wrap":false,"shrink":true,"indent":0,"rotate":0})"));
  EXPECT_EQ(sheet.cellStyle(6)["numFmt"].stringValue(), "#.##0,00");
  EXPECT_EQ(sheet.cellStyle(7)["numFmt"].stringValue(), "dd/mm/aaaa");
  // Ids 14 and 30 both show as dd/mm/aaaa, so the code alone could not tell them apart; keeping
  // the number lets 30 survive.
  EXPECT_EQ(sheet.cellStyle(7)["numFmtId"].asNumber(0), 30);
  EXPECT_EQ(sheet.cellStyle(8)["numFmt"].stringValue(), "@");
  // The formats left out of this list, 2, 4 and 7, are those that keep their id. For the rest find
  // must return a null pointer: the member is absent, not merely null.
  for (const std::size_t plain : {0u, 1u, 3u, 5u, 6u, 8u}) EXPECT_EQ(sheet.cellStyle(plain).find("numFmtId"), nullptr) << plain;

  // Times count as dates too: [h]:mm:ss in format 3 and the built-in 47 in format 5, besides the
  // ids 14, 22 and 30.
  EXPECT_EQ(dateFlags(sheet), (std::vector<bool>{false, false, true, true, true, true, false, true, false}));

  ASSERT_EQ(sheet.differentialStyles.size(), 4u);
  // The code comes from the differential format's own numFmt element. The list at the top of the
  // part ends with another code for id 164, and that one is not used here.
  EXPECT_EQ(sheet.differentialStyles[0].dump(-1), R"({"numFmt":"0,0"})");  // only to be named as left out
  EXPECT_EQ(sheet.differentialStyles[1].dump(-1),
            R"({"font":{"bold":true,"color":"#9C0006"},"fill":{"type":"solid","color":"#FFC7CE"}})");
  // A solid pattern without any colour gives no fill, and the member is then left out entirely.
  // The border is written with all its sides, even those that are null.
  EXPECT_EQ(sheet.differentialStyles[2].dump(-1), R"({"border":{"top":{"style":"thin","color":"#000000"},)"
                                                  R"("bottom":null,"left":null,"right":null,"diagonal":null}})");
  // Alignment is not taken over from a differential format, but the empty object keeps its place,
  // since rules refer to these styles by position.
  EXPECT_EQ(sheet.differentialStyles[3].dump(-1), "{}");
}

TEST(XlsxStyles, ThemeColoursArePassedOn) {
  ThemeColors theme = defaultThemeColors();
  // Slot 5 is the one that the fill of format 1 names with theme="5". With a null theme the same
  // fill came out as #ED7C31, the default for that slot.
  theme[5] = "#123456";
  const XlsxStyleSheet sheet = readXlsxStyles(kStylesPart, &theme);
  EXPECT_EQ(sheet.cellStyle(1)["fill"]["color"].stringValue(), "#123456");
}

TEST(XlsxStyles, DefaultsForUnreadableParts) {
  const std::string defaults = model::defaultCellStyle().dump(-1);
  // Unreadable text, an unclosed root, another root element, a document type declaration and a
  // part without formats all end the same way. The two samples that hold an xf use id 14, a date,
  // so reading it by mistake would show in the date flag.
  for (const char* text : {"", "not xml", "<styleSheet>", "<other><cellXfs><xf numFmtId=\"14\"/></cellXfs></other>",
                           "<!DOCTYPE s><styleSheet><cellXfs><xf numFmtId=\"14\"/></cellXfs></styleSheet>",
                           "<styleSheet/>", "<styleSheet><cellXfs/></styleSheet>"}) {
    const XlsxStyleSheet sheet = readXlsxStyles(text, nullptr);
    // One default format must exist even here, so that position 0 can be looked up.
    ASSERT_EQ(sheet.cellFormatCount(), 1u) << text;
    EXPECT_EQ(sheet.cellStyle(0).dump(-1), defaults) << text;
    EXPECT_EQ(dateFlags(sheet), std::vector<bool>{false}) << text;
    EXPECT_TRUE(sheet.differentialStyles.empty()) << text;
  }
  const XlsxStyleSheet fallback = defaultXlsxStyleSheet();
  EXPECT_EQ(fallback.cellFormatCount(), 1u);
  EXPECT_EQ(fallback.cellStyle(0).dump(-1), defaults);
}

// The part is read element by element: formats may come before the lists they name, and only the first
// list of each name counts, as when the part is read whole.
TEST(XlsxStyles, ListsInAnyOrder) {
  // The formats come first and name font 1 and number format 164 before either is known, so ids
  // can be resolved only once the whole part has been read. The second fonts list would make font
  // 1 italic; the expected style is bold and upright.
  const XlsxStyleSheet sheet = readXlsxStyles(
      R"(<styleSheet><cellXfs><xf/><xf numFmtId="164" fontId="1"/><xf numFmtId="164" fontId="1"/></cellXfs>)"
      R"(<fonts><font/><font><b/></font></fonts><fonts><font/><font><i/></font></fonts>)"
      R"(<numFmts><numFmt numFmtId="164" formatCode="0.0"/></numFmts></styleSheet>)",
      nullptr);
  ASSERT_EQ(sheet.cellFormatCount(), 3u);
  EXPECT_EQ(sheet.cellStyle(0).dump(-1), model::defaultCellStyle().dump(-1));
  core::Json bold = model::defaultCellStyle();
  bold.set("numFmt", "0,0");
  bold.set("font", core::Json{{"bold", true},
                              {"italic", false},
                              {"underline", false},
                              {"strike", false},
                              {"color", "#000000"},
                              {"name", "Aptos"},
                              {"size", 11}});
  EXPECT_EQ(sheet.cellStyle(1).dump(-1), bold.dump(-1));
  // A repeated format must give the same style as its twin and still hold its own position.
  EXPECT_EQ(sheet.cellStyle(2).dump(-1), bold.dump(-1));
  // A position past the end gives the default style, so a cell with a wrong index still gets a
  // usable one.
  EXPECT_EQ(sheet.cellStyle(3).dump(-1), model::defaultCellStyle().dump(-1));  // no such format
}

// Equal fonts and alignments are kept once; items that differ in anything stay apart.
TEST(XlsxStyles, EqualItemsAreSharedOnly) {
  // Fonts 0 and 1 are equal, while font 2 has the same element switched off. The last two formats
  // differ in wrapText alone, so a comparison that left out one member would wrongly join them.
  const XlsxStyleSheet sheet = readXlsxStyles(
      R"(<styleSheet><fonts><font><b/></font><font><b/></font><font><b val="0"/></font></fonts><cellXfs>)"
      R"(<xf fontId="0"><alignment indent="1"/></xf><xf fontId="1"><alignment indent="1"/></xf>)"
      R"(<xf fontId="2"><alignment indent="2"/></xf><xf fontId="2"><alignment indent="2" wrapText="1"/></xf>)"
      R"(</cellXfs></styleSheet>)",
      nullptr);
  ASSERT_EQ(sheet.cellFormatCount(), 4u);
  const auto font = [&](std::size_t i) { return sheet.cellStyle(i)["font"]["bold"].asBool(false); };
  const auto align = [&](std::size_t i) { return sheet.cellStyle(i)["align"].dump(-1); };
  EXPECT_TRUE(font(0));
  EXPECT_TRUE(font(1));
  EXPECT_FALSE(font(2));
  EXPECT_EQ(align(0), R"({"h":"general","v":"bottom","wrap":false,"shrink":false,"indent":1,"rotate":0})");
  // Sharing must not be visible from outside: equal items read back equal, and each format still
  // shows its own values.
  EXPECT_EQ(align(1), align(0));
  EXPECT_EQ(align(2), R"({"h":"general","v":"bottom","wrap":false,"shrink":false,"indent":2,"rotate":0})");
  EXPECT_EQ(align(3), R"({"h":"general","v":"bottom","wrap":true,"shrink":false,"indent":2,"rotate":0})");
}

TEST(XlsxStyles, CellFormatCountIsKept) {
  // Three formats whatever their ids, each a position a cell's `s` may name.
  const XlsxStyleSheet sheet = readXlsxStyles(
      R"(<styleSheet><cellXfs count="1"><xf fontId="9"/><xf numFmtId="x"/><xf numFmtId="99999999999"/></cellXfs></styleSheet>)",
      nullptr);
  // The count attribute says 1 and is not relied on. A font id outside the list, an id that is no
  // number and one too large for 32 bits still take a position each; dropping one would shift the
  // formats after it and give cells the wrong style.
  EXPECT_EQ(sheet.cellFormatCount(), 3u);
}

}  // namespace
}  // namespace brivane::io
