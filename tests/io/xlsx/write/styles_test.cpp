/*
 * Checks how cell styles become the style part of a workbook. Styles written as JSON are read into
 * a look. An XlsxStyles registers looks, number format codes and differential formats, and hands
 * back the index or id that cells refer to, giving equal entries the same one. toXml then writes
 * the tables gathered so far. Indexes follow the order of registration, so moving a call within a
 * test changes the numbers expected after it. Borders, alignment, fonts, protection and colours
 * are also checked directly through free functions that need no registry.
 */
#include "io/xlsx/write/style_elements.h"
#include "io/xlsx/write/styles.h"

#include <gtest/gtest.h>

#include "model/style_table.h"
#include "io/xlsx/export_test_util.h"

namespace brivane::io {
namespace {

using test::contains;
using test::parse;

// The JSON passes through the model's own reader, so the cases below cover that reading (a 1 for
// true, an unknown name, a null colour) together with the writing.
model::CellLook look(const char* style) { return model::readCellLook(parse(style)); }

TEST(XlsxStyles, EmptyRegistry) {
  XlsxStyles styles;
  EXPECT_EQ(styles.cellXf(model::readCellLook(model::defaultCellStyle()), false), 0);
  // Each value here amounts to the default: bold is off, 11 is the default size, and the colour of
  // a fill of type none does not count. The look therefore falls on format 0 and adds nothing to
  // the tables.
  EXPECT_EQ(styles.cellXf(look(R"({"font":{"bold":false,"size":11},"fill":{"type":"none","color":"#ff0000"}})"), false),
            0);
  EXPECT_EQ(styles.cellXf(model::CellLook(), false), 0);
  // The whole document is compared because these entries must exist before anything is registered:
  // one font, two fills, one border and one cell format. That is why the first new font below gets
  // index 1 and the first new fill index 2. An empty numFmts is left out, while dxfs is written
  // with count 0.
  EXPECT_EQ(styles.toXml(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<fonts count=\"1\"><font><sz val=\"11\"/><color rgb=\"FF000000\"/><name val=\"Aptos\"/>"
            "<family val=\"2\"/></font></fonts>"
            "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
            "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
            "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
            "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
            "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
            "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
            "<dxfs count=\"0\"></dxfs></styleSheet>");
}

TEST(XlsxStyles, BoldFontAndCustomFormats) {
  XlsxStyles styles;
  EXPECT_EQ(styles.cellXf(look(R"({"font":{"bold":true}})"), false), 1);
  EXPECT_EQ(styles.cellXf(look(R"({"font":{"bold":1}})"), false), 1);  // the same look, the same format
  // Ids for custom codes start at 164, past those set aside for built-in formats, and grow by one
  // for each new code. Asking again for the first code returns 164 and takes no new id.
  EXPECT_EQ(styles.numFmt("[Rojo]0,00;[AZUL]-0,00"), 164);
  EXPECT_EQ(styles.numFmt("#.##0,000"), 165);
  EXPECT_EQ(styles.numFmt("[Rojo]0,00;[AZUL]-0,00"), 164);
  // The name of the general format is matched whatever its case and maps to id 0, so it never
  // reaches the custom list.
  EXPECT_EQ(styles.numFmt("general"), 0);
  EXPECT_EQ(styles.numFmt("0,00"), 2);  // a built-in code keeps its id
  const std::string xml = styles.toXml();
  EXPECT_TRUE(contains(xml, "<fonts count=\"2\">"));
  EXPECT_TRUE(contains(xml, "<font><b/><sz val=\"11\"/>"));
  // Only the part that differs from the default format carries an apply flag: here the font, entry
  // 1 of the font table.
  EXPECT_TRUE(contains(xml, "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"));
  // Codes come in with a decimal comma, a point for thousands and Spanish colour names, and the
  // file gets the invariant form: #.##0,000 becomes #,##0.000 and [Rojo] becomes [Red].
  EXPECT_TRUE(contains(xml, "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"[Red]0.00;[Blue]-0.00\"/>"
                            "<numFmt numFmtId=\"165\" formatCode=\"#,##0.000\"/></numFmts>"));
}

TEST(XlsxStyles, DatesWithTheGeneralFormat) {
  XlsxStyles styles;
  const model::CellLook general = look(R"({"numFmt":"GENERAL"})");
  // The second argument marks a cell that holds a date. Under the general format a date would show
  // as its serial number, so it gets a day format of its own. The flag thus has to count when
  // formats are compared, or the date and the number would share one entry.
  const std::int32_t date = styles.cellXf(general, true);
  const std::int32_t number = styles.cellXf(general, false);
  EXPECT_NE(date, number);
  EXPECT_EQ(number, 0);
  const std::string xml = styles.toXml();
  EXPECT_TRUE(contains(xml, "<numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/>"));
  EXPECT_TRUE(contains(xml, "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"));
}

// A format read from a built-in id is written as that id while its code is the one the id stands for;
// the same code without the id, or another code beside it, is a custom format.
TEST(XlsxStyles, BuiltinIdsKeptBesideTheirCodes) {
  XlsxStyles styles;
  const auto xfOf = [&](const char* style, bool date = false) { return styles.cellXf(look(style), date); };
  const std::int32_t shortDate = xfOf(R"({"numFmt":"dd/mm/aaaa","numFmtId":14})");
  // The date flag does not override a look that names its own format: this one still ends up with
  // id 22.
  const std::int32_t shortDateTime = xfOf(R"({"numFmt":"dd/mm/aaaa h:mm","numFmtId":22})", true);
  // The raw string needs the delimiter j because the format code ends in a parenthesis followed by
  // a quote, which would close a plain raw string early.
  const std::int32_t currency = xfOf(R"j({"numFmt":"$#.##0_);($#.##0)","numFmtId":5})j");
  const std::int32_t typed = xfOf(R"({"numFmt":"dd/mm/aaaa"})");
  const std::int32_t changed = xfOf(R"({"numFmt":"dd/mm/aa","numFmtId":14})");
  // The code wins over the id: General beside id 5 is still the general format, hence the default
  // entry 0.
  const std::int32_t foreign = xfOf(R"({"numFmt":"General","numFmtId":5})");
  // An id given as text, with a fraction, or from the custom range is ignored, which leaves the
  // bare code and so the same entry as the look without an id.
  for (const char* notAnId : {R"({"numFmt":"dd/mm/aaaa","numFmtId":"14"})", R"({"numFmt":"dd/mm/aaaa","numFmtId":14.5})",
                              R"({"numFmt":"dd/mm/aaaa","numFmtId":164})"}) {
    EXPECT_EQ(xfOf(notAnId), typed) << notAnId;
  }
  EXPECT_EQ(foreign, 0);
  const std::string xml = styles.toXml();
  // Reads the start of one cell format out of the XML. The search begins at cellXfs because
  // cellStyleXfs holds an xf element too. The loop runs xf + 1 times, so index 0 stops at the
  // first element and index 2 at the third. The text is cut just before fontId.
  const auto numFmtIdOf = [&](std::int32_t xf) {
    std::size_t at = xml.find("<cellXfs");
    for (std::int32_t i = 0; i <= xf; ++i) at = xml.find("<xf ", at + 1);
    return xml.substr(at, xml.find(" fontId", at) - at);
  };
  EXPECT_EQ(numFmtIdOf(shortDate), "<xf numFmtId=\"14\"");
  EXPECT_EQ(numFmtIdOf(shortDateTime), "<xf numFmtId=\"22\"");
  EXPECT_EQ(numFmtIdOf(currency), "<xf numFmtId=\"5\"");
  EXPECT_EQ(numFmtIdOf(typed), "<xf numFmtId=\"164\"");
  EXPECT_EQ(numFmtIdOf(changed), "<xf numFmtId=\"165\"");
  // Only the two codes without a usable built-in id are listed, numbered in the order they were
  // registered.
  EXPECT_TRUE(contains(xml, "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/>"
                            "<numFmt numFmtId=\"165\" formatCode=\"dd/mm/yy\"/></numFmts>"));
}

TEST(XlsxStyles, FillsBordersAndAlignment) {
  XlsxStyles styles;
  // Indexes 0 and 1 belong to the two fixed fills, so the first new one is 2. The next look
  // differs only in letter case and in the type's name, and shares it.
  EXPECT_EQ(styles.fill(look(R"({"fill":{"type":"pattern","color":"#c00"}})")), 2);
  EXPECT_EQ(styles.fill(look(R"({"fill":{"type":"solid","color":"#C00"}})")), 2);
  // A fill of type none, or one without a colour, is fill 0 and adds no entry.
  EXPECT_EQ(styles.fill(look(R"({"fill":{"type":"none","color":"#c00"}})")), 0);
  EXPECT_EQ(styles.fill(look(R"({"fill":{"type":"solid","color":null}})")), 0);
  EXPECT_TRUE(contains(styles.toXml(), "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFCC0000\"/>"
                                       "<bgColor indexed=\"64\"/></patternFill></fill>"));
  // A pattern fill goes back as the pattern with its own colours.
  EXPECT_EQ(styles.fill(look(R"({"fill":{"type":"solid","color":"#C00","pattern":"gray125","patternColor":"#C00",)"
                             R"("background":"#FFFFFF"}})")),
            3);
  // With no pattern colour or background given, the foreground is left out and the background is
  // the indexed default. The look's plain colour does not appear in the element.
  EXPECT_EQ(styles.fill(look(R"({"fill":{"type":"solid","color":"#00F","pattern":"lightGrid"}})")), 4);
  EXPECT_TRUE(contains(styles.toXml(), "<fill><patternFill patternType=\"gray125\"><fgColor rgb=\"FFCC0000\"/>"
                                       "<bgColor rgb=\"FFFFFFFF\"/></patternFill></fill><fill><patternFill "
                                       "patternType=\"lightGrid\"><bgColor indexed=\"64\"/></patternFill></fill>"));

  // All five sides are written in a fixed order even when empty, and a line without a colour gets
  // the automatic one.
  EXPECT_EQ(borderXml(look(R"({"border":{"bottom":{"style":"thin","color":null}}})")),
            "<border><left/><right/><top/><bottom style=\"thin\"><color auto=\"1\"/></bottom><diagonal/></border>");
  // An empty style name means no line, unlike an unknown name, which still draws one.
  EXPECT_EQ(borderXml(look(R"({"border":{"left":{"style":"dashed","color":"#1f4e79"},"top":{"style":""}}})")),
            "<border><left style=\"dashed\"><color rgb=\"FF1F4E79\"/></left><right/><top/><bottom/><diagonal/></border>");
  // Only the file's border names are written: a name the model does not know, or a style given as true,
  // is the thin line the painters draw.
  EXPECT_EQ(borderXml(look(R"({"border":{"top":{"style":"wavy"},"right":{"style":true,"color":"#0f0"}}})")),
            "<border><left/><right style=\"thin\"><color rgb=\"FF00FF00\"/></right><top style=\"thin\">"
            "<color auto=\"1\"/></top><bottom/><diagonal/></border>");

  // Angles below zero are stored as 90 minus the angle: -45 gives 135 and -90 gives 180. 200 is
  // out of range and dropped, while 255 is kept as the value for stacked text. General and bottom
  // are the defaults, so they are not written. An unknown horizontal name becomes left, and an
  // unknown vertical one is dropped.
  const struct {
    const char* align;
    const char* xml;
  } cases[] = {
      {R"({"rotate":-45})", "<alignment textRotation=\"135\"/>"},
      {R"({"rotate":200})", ""},
      {R"({"rotate":255})", "<alignment textRotation=\"255\"/>"},
      {R"({"rotate":-90})", "<alignment textRotation=\"180\"/>"},
      {R"({"h":"center","v":"bottom"})", "<alignment horizontal=\"center\"/>"},
      {R"({"h":"general","v":"top","wrap":true,"shrink":1,"indent":2})",
       "<alignment vertical=\"top\" wrapText=\"1\" shrinkToFit=\"1\" indent=\"2\"/>"},
      // The file knows no "middle": the model's middle is written as center.
      {R"({"h":"distributed","v":"middle"})", "<alignment horizontal=\"distributed\" vertical=\"center\"/>"},
      {R"({"v":"center"})", "<alignment vertical=\"center\"/>"},
      {R"({"h":"a\"b","v":"abajo"})", "<alignment horizontal=\"left\"/>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(alignmentXml(look((std::string(R"({"align":)") + c.align + "}").c_str())), c.xml) << c.align;
  }

  const std::int32_t rotated = styles.cellXf(look(R"({"align":{"rotate":-45}})"), false);
  EXPECT_TRUE(contains(styles.toXml(), "xfId=\"0\" applyAlignment=\"1\"><alignment textRotation=\"135\"/></xf>"));
  EXPECT_EQ(styles.cellXf(look(R"({"align":{"rotate":-45}})"), false), rotated);
}

// What the model keeps of a file's styles goes back: gradients with their stops, the ways a diagonal
// runs (a diagonal that names none runs down, so that it shows), raised and lowered text, and the cell
// protection flags.
TEST(XlsxStyles, GradientsDiagonalsScriptsAndProtection) {
  XlsxStyles styles;
  // Of the four stops two survive: position 1.5 lies outside 0 to 1, and "nada" is no colour.
  const std::int32_t gradient = styles.fill(look(
      R"({"fill":{"type":"solid","color":"#A2B9E2","gradient":{"degree":90,"stops":[{"position":0,"color":"#FFFFFF"},)"
      R"({"position":1,"color":"#4472C4"},{"position":1.5,"color":"#000"},{"position":0.5,"color":"nada"}]}}})"));
  EXPECT_EQ(gradient, 2);
  // The bottom edge of 2 is out of range and the top edge of 0 is not written, so only left and
  // right remain.
  const std::int32_t path = styles.fill(look(
      R"({"fill":{"type":"solid","color":"#000","gradient":{"type":"path","left":0.5,"right":0.5,"top":0,"bottom":2,)"
      R"("stops":[{"position":0,"color":"#000"}]}}})"));
  EXPECT_EQ(path, 3);
  // A gradient without a stop that reads is the solid fill of the colour.
  EXPECT_EQ(styles.fill(look(R"({"fill":{"type":"solid","color":"#C00","gradient":{"stops":[{"color":"#C00"}]}}})")), 4);
  EXPECT_TRUE(contains(styles.toXml(),
                       "<fill><gradientFill degree=\"90\"><stop position=\"0\"><color rgb=\"FFFFFFFF\"/></stop>"
                       "<stop position=\"1\"><color rgb=\"FF4472C4\"/></stop></gradientFill></fill>"
                       "<fill><gradientFill type=\"path\" left=\"0.5\" right=\"0.5\"><stop position=\"0\">"
                       "<color rgb=\"FF000000\"/></stop></gradientFill></fill>"
                       "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFCC0000\"/>"));

  // Flags count only when the diagonal has a line style: the last case asks for up without one and
  // gets no attribute. Both flags given as false are respected, so the downward fallback applies
  // only when neither is named.
  const struct {
    const char* diagonal;
    const char* border;
  } diagonals[] = {
      {R"({"style":"thin","color":null,"up":true,"down":false})", "<border diagonalUp=\"1\">"},
      {R"({"style":"thin","color":null,"up":true,"down":true})", "<border diagonalUp=\"1\" diagonalDown=\"1\">"},
      {R"({"style":"thin","color":null})", "<border diagonalDown=\"1\">"},
      {R"({"style":"thin","color":null,"up":false,"down":false})", "<border>"},
      {R"({"style":null,"up":true})", "<border>"},
  };
  for (const auto& d : diagonals) {
    const std::string style = std::string(R"({"border":{"diagonal":)") + d.diagonal + "}}";
    EXPECT_TRUE(borderXml(look(style.c_str())).starts_with(d.border)) << d.diagonal;
  }

  // The expected text runs on into the size element, which fixes the order of the two. Baseline is
  // the default and writes nothing.
  EXPECT_TRUE(contains(fontXml(look(R"({"font":{"vertAlign":"superscript"}})").font), "<vertAlign val=\"superscript\"/><sz "));
  EXPECT_TRUE(contains(fontXml(look(R"({"font":{"vertAlign":"subscript"}})").font), "<vertAlign val=\"subscript\"/><sz "));
  EXPECT_FALSE(contains(fontXml(look(R"({"font":{"vertAlign":"baseline"}})").font), "vertAlign"));

  // A cell is locked and not hidden by default, so locked is written only when false and hidden
  // only when true. A protection that is no object counts as the default.
  const struct {
    const char* style;
    const char* xml;  // empty: the default, no element
  } protections[] = {
      {R"({"protection":{"locked":false}})", "<protection locked=\"0\"/>"},
      {R"({"protection":{"locked":false,"hidden":true}})", "<protection locked=\"0\" hidden=\"1\"/>"},
      {R"({"protection":{"hidden":1}})", "<protection hidden=\"1\"/>"},
      {R"({"protection":{"locked":true,"hidden":false}})", ""},
      {R"({"protection":"no"})", ""},
  };
  for (const auto& p : protections) EXPECT_EQ(protectionXml(look(p.style)), p.xml) << p.style;
  const std::int32_t unlocked = styles.cellXf(look(R"({"align":{"wrap":true},"protection":{"locked":false}})"), false);
  // Alignment must come before protection inside the format element.
  EXPECT_TRUE(contains(styles.toXml(), "xfId=\"0\" applyAlignment=\"1\" applyProtection=\"1\">"
                                       "<alignment wrapText=\"1\"/><protection locked=\"0\"/></xf>"));
  // The same alignment without the protection is another format, so protection is part of what is
  // compared.
  EXPECT_NE(styles.cellXf(look(R"({"align":{"wrap":true}})"), false), unlocked);
  EXPECT_EQ(styles.cellXf(look(R"({"protection":{"locked":true}})"), false), 0);
}

TEST(XlsxStyles, Colours) {
  // Three digits are doubled (#abc gives AABBCC), six get an opaque FF in front, and eight keep
  // their own alpha. Surrounding blanks and repeated # signs are dropped. Anything else, such as
  // five digits or a colour name, becomes opaque black.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"#1f4e79", "FF1F4E79"}, {"#abc", "FFAABBCC"}, {"80ff0000", "80FF0000"}, {"", "FF000000"},
               {"red", "FF000000"},     {" ##f0a\t", "FFFF00AA"}, {"#12345", "FF000000"}};
  for (const auto& c : cases) EXPECT_EQ(xlsxColor(c.in), c.out) << c.in;
}

TEST(XlsxStyles, Fonts) {
  EXPECT_EQ(jsonText(core::Json(8.5)), "8.5");
  // Flags may be numbers or text: 1 and "1" switch a property on, while "0" leaves it off, so no
  // underline element is expected.
  const model::CellLook flags =
      look(R"({"font":{"italic":1,"strike":"1","underline":"0","size":12.5,"color":"#00f","name":"A&B"}})");
  EXPECT_EQ(fontXml(flags.font), "<font><i/><strike/><sz val=\"12.5\"/><color rgb=\"FF0000FF\"/>"
                                 "<name val=\"A&amp;B\"/><family val=\"2\"/></font>");
  // A size that is no positive number is 11, as the painters draw it; a name that is no text is the default.
  EXPECT_EQ(fontXml(look(R"({"font":{"size":"12,5","name":null,"color":"nada"}})").font),
            "<font><sz val=\"11\"/><color rgb=\"FF000000\"/><name val=\"Aptos\"/><family val=\"2\"/></font>");
  // Underlines keep their kind; one the file form does not know is the single line.
  for (const auto& [kind, element] : std::vector<std::pair<std::string, std::string>>{
           {"double", "<u val=\"double\"/>"}, {"doubleAccounting", "<u val=\"doubleAccounting\"/>"},
           {"wavy", "<u/>"}}) {
    const std::string style = R"({"font":{"underline":true,"underlineStyle":")" + kind + R"("}})";
    const std::string xml = fontXml(look(style.c_str()).font);
    // Matching from the opening tag to the size shows that the underline is the only element
    // between them.
    EXPECT_TRUE(contains(xml, "<font>" + element + "<sz ")) << xml;
  }
}

TEST(XlsxStyles, DifferentialFormats) {
  // Differential formats have no default entry, so the first gets 0. Even an empty format takes a
  // place of its own.
  XlsxStyles styles;
  const core::Json format = parse(R"({"font":{"bold":true,"underline":true,"color":"#FF0000"},"fill":{"color":"#FFFF00"}})");
  EXPECT_EQ(styles.dxf(format), 0);
  EXPECT_EQ(styles.dxf(format), 0);
  EXPECT_EQ(styles.dxf(core::Json::object()), 1);
  // Only what the format names is written, so the font has no size or typeface. The fill colour
  // goes into bgColor here, whereas a solid cell fill carries it in fgColor.
  EXPECT_TRUE(contains(styles.toXml(),
                       "<dxfs count=\"2\"><dxf><font><b/><u/><color rgb=\"FFFF0000\"/></font>"
                       "<fill><patternFill><bgColor rgb=\"FFFFFF00\"/></patternFill></fill></dxf><dxf></dxf></dxfs>"));
}

}  // namespace
}  // namespace brivane::io
