/*
 * Print settings are read from two JSON values, the options of one print run and the setup stored
 * with the sheet, and these tests follow them from there to a PageSetup and back to JSON. On the
 * way they check the parts the reading relies on: the conversion of any JSON value to text or
 * number in the manner of JavaScript, the limits of the scale, margins, paper sizes and title
 * rows. Most results are compared as one line of text made by a shared helper. Bad input is
 * expected to end in a default value, not in an error.
 */
#include "layout/page_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "model/json_fixture.h"
#include "model/sheet.h"

namespace brivane::layout {
namespace {

using core::Json;
using model::parse;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Puts a setup on one line so that a single comparison covers its members and a failure shows them
// side by side. Manual page breaks are not part of the line, so tests about them must compare
// those lists themselves.
std::string describe(const PageSetup& s) {
  // A present text is quoted and an absent one is a bare dash, so an empty text would show as ''
  // and not pass for none.
  auto text = [](const std::optional<std::string>& t) { return t ? "'" + *t + "'" : std::string("-"); };
  return "orientation " + std::to_string(s.orientation) + " paper " + std::to_string(s.paperCode) + " scale " +
         std::to_string(s.scalePercent) + " fit " + std::to_string(s.fitToWidth) + " margins " +
         s.margins.dump(-1) + " area " + text(s.printArea) + " titles " + text(s.titleRows) + " grid " +
         std::to_string(s.gridlines) + " header " + std::to_string(s.headerCode) + " footer " +
         std::to_string(s.footerCode);
}

TEST(PageSetupRead, EachKeyComesFromTheOptionsFirstThenTheSheet) {
  struct Case {
    const char* options;
    const char* sheet;
    const char* expected;
  };
  // The choice is made for each key alone: with fitToWidth in the options and gridlines in the
  // sheet, both count. Names must match exactly, so "Landscape" and "Letter" fall back to code 0.
  // A source that is not an object, such as [1] or a plain text, has no members. headerFooter is
  // one key: the unsuitable text "page" in the options hides the sheet's whole object, header and
  // footer together.
  const Case cases[] = {
      // A member present in the options is used even when unsuitable: the sheet is not asked.
      {R"({"orientation":5})", R"({"orientation":"landscape"})",
       R"(orientation 0 paper 0 scale 100 fit 0 margins "normal" area - titles - grid 0 header 0 footer 0)"},
      {R"({})", R"({"orientation":"landscape","paperSize":"legal"})",
       R"(orientation 1 paper 2 scale 100 fit 0 margins "normal" area - titles - grid 0 header 0 footer 0)"},
      {R"({"fitToWidth":true})", R"({"orientation":"Landscape","fitToWidth":false,"gridlines":1})",
       R"(orientation 0 paper 0 scale 100 fit 1 margins "normal" area - titles - grid 1 header 0 footer 0)"},
      {R"([1])", R"({"paperSize":"A5","scale":"75"})",
       R"(orientation 0 paper 3 scale 75 fit 0 margins "normal" area - titles - grid 0 header 0 footer 0)"},
      {R"({"paperSize":"Letter"})", R"({"paperSize":"letter"})",
       R"(orientation 0 paper 0 scale 100 fit 0 margins "normal" area - titles - grid 0 header 0 footer 0)"},
      {R"({})", R"("landscape")",
       R"(orientation 0 paper 0 scale 100 fit 0 margins "normal" area - titles - grid 0 header 0 footer 0)"},
      // A null margins member keeps "normal"; anything else is kept as it stands.
      {R"({"margins":null})", R"({"margins":"wide"})",
       R"(orientation 0 paper 0 scale 100 fit 0 margins "normal" area - titles - grid 0 header 0 footer 0)"},
      {R"({})", R"({"margins":{"top":"x"}})",
       R"(orientation 0 paper 0 scale 100 fit 0 margins {"top":"x"} area - titles - grid 0 header 0 footer 0)"},
      {R"({})", R"({"margins":7})",
       R"(orientation 0 paper 0 scale 100 fit 0 margins 7 area - titles - grid 0 header 0 footer 0)"},
      // Print area and title rows: their text when true, unchecked.
      {R"({"printArea":""})", R"({"printArea":"A1:B2"})",
       R"(orientation 0 paper 0 scale 100 fit 0 margins "normal" area - titles - grid 0 header 0 footer 0)"},
      {R"({"printArea":0,"titleRows":["x"]})", R"({})",
       R"(orientation 0 paper 0 scale 100 fit 0 margins "normal" area - titles 'x' grid 0 header 0 footer 0)"},
      {R"({"printArea":["A1:C3"]})", R"({})",
       R"(orientation 0 paper 0 scale 100 fit 0 margins "normal" area 'A1:C3' titles - grid 0 header 0 footer 0)"},
      {R"({"printArea":true,"titleRows":12})", R"({})",
       R"(orientation 0 paper 0 scale 100 fit 0 margins "normal" area 'true' titles '12' grid 0 header 0 footer 0)"},
      {R"({"printArea":{}})", R"({})",
       R"(orientation 0 paper 0 scale 100 fit 0 margins "normal" area '[object Object]' titles - grid 0 header 0 footer 0)"},
      // An array whose text is empty names nothing, as an empty text does: written again it is none.
      {R"({"printArea":[],"titleRows":[null]})", R"({"printArea":"A1:B2"})",
       R"(orientation 0 paper 0 scale 100 fit 0 margins "normal" area - titles - grid 0 header 0 footer 0)"},
      // Header and footer codes are case-sensitive; a missing member is "none".
      {R"({"headerFooter":{"header":"page","footer":"Sheet"}})", R"({})",
       R"(orientation 0 paper 0 scale 100 fit 0 margins "normal" area - titles - grid 0 header 1 footer 0)"},
      {R"({})", R"({"headerFooter":{"footer":"sheet"}})",
       R"(orientation 0 paper 0 scale 100 fit 0 margins "normal" area - titles - grid 0 header 0 footer 2)"},
      {R"({"headerFooter":"page"})", R"({"headerFooter":{"header":"page"}})",
       R"(orientation 0 paper 0 scale 100 fit 0 margins "normal" area - titles - grid 0 header 0 footer 0)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(readPageSetup(parse(c.options), parse(c.sheet))), c.expected)
        << c.options << " over " << c.sheet;
  }
}

TEST(PageSetupRead, ScaleOfAnyValue) {
  struct Case {
    const char* value;
    int scale;
  };
  // The value is first turned into a number as JavaScript's Number() would: true is 1, null and []
  // are 0, ["75"] is 75, and [1,2] is NaN because its text is "1,2". Zero and NaN then mean 100,
  // and the rest is rounded and kept within 10 to 400. The value -0.4 gives 10, not 100, so the
  // test for zero has to come before the rounding.
  const Case cases[] = {
      {"9.4", 10},   {"399.5", 400}, {"\"150\"", 150}, {"0", 100},     {"null", 100},   {R"({"a":1})", 100},
      {"true", 10},  {"false", 100}, {"1e308", 400},   {"-1e308", 10}, {"\"abc\"", 100}, {"[]", 100},
      {"[\"75\"]", 75}, {"[1,2]", 100}, {"\" 0x20 \"", 32}, {"\"-Infinity\"", 10}, {"99.5", 100}, {"-0.4", 10},
  };
  for (const auto& c : cases) {
    const Json options = parse(std::string(R"({"scale":)") + c.value + "}");
    EXPECT_EQ(readPageSetup(options, Json()).scalePercent, c.scale) << c.value;
  }
  // JSON text has no way to write NaN or infinity, so the clamp is called directly with them. NaN
  // would pass through plain comparisons and needs its own answer.
  EXPECT_EQ(clampScalePercent(kNaN), 100);
  EXPECT_EQ(clampScalePercent(kInf), 400);
  EXPECT_EQ(clampScalePercent(-kInf), 10);
}

TEST(PageSetupMargins, PresetsObjectsAndFallbacks) {
  struct Case {
    const char* margins;
    Margins expected;
  };
  // The numbers are top, right, bottom and left, in centimetres. Each side falls back alone to the
  // normal preset when it is missing, negative or not a number: {"top":-1,"left":"2"} keeps 1.91,
  // 1.78 and 1.91 and changes only the left side. A null side is present and converts to 0, which
  // is a valid margin. A preset must be a text with the exact name, so "Narrow" and ["wide"] both
  // give the normal margins.
  const Case cases[] = {
      {R"({"top":-1,"left":"2"})", {1.91, 1.78, 1.91, 2}},
      {R"({"top":0,"right":1e308,"bottom":"abc","left":null,"extra":9})", {0, 1e308, 1.91, 0}},
      {R"({"right":[3],"bottom":true})", {1.91, 3, 1, 1.78}},
      {R"("Narrow")", {1.91, 1.78, 1.91, 1.78}},
      {R"("narrow")", {1.91, 0.64, 1.91, 0.64}},
      {R"("wide")", {2.54, 2.54, 2.54, 2.54}},
      {R"(["wide"])", {1.91, 1.78, 1.91, 1.78}},
      {"3", {1.91, 1.78, 1.91, 1.78}},
  };
  for (const auto& c : cases) {
    const Margins m = parseMargins(parse(c.margins));
    EXPECT_EQ(m.top, c.expected.top) << c.margins;
    EXPECT_EQ(m.right, c.expected.right) << c.margins;
    EXPECT_EQ(m.bottom, c.expected.bottom) << c.margins;
    EXPECT_EQ(m.left, c.expected.left) << c.margins;
  }
  // These values are built in code because the parser cannot produce them; neither may reach the
  // page arithmetic as a margin.
  const Margins infinite = parseMargins(Json{{"top", kInf}, {"bottom", kNaN}});
  EXPECT_EQ(infinite.top, 1.91);
  EXPECT_EQ(infinite.bottom, 1.91);

  EXPECT_EQ(marginPresetName(0), "normal");
  EXPECT_EQ(marginPresetName(1), "narrow");
  EXPECT_EQ(marginPresetName(2), "wide");
  // A code outside the presets gives the normal one, for the name as well as for the values.
  EXPECT_EQ(marginPresetName(3), "normal");
  EXPECT_EQ(marginPresetValues(1).right, 0.64);
  EXPECT_EQ(marginPresetValues(2).top, 2.54);
  EXPECT_EQ(marginPresetValues(-1).left, 1.78);
}

TEST(PageSetupPaper, SizesInMillimetresAndPoints) {
  // Points computed with 72/25.4 per mm and 72/2.54 per cm, to two decimals.
  struct Case {
    const char* setup;
    double widthMm, heightMm;
    double printableWidth, printableHeight;
  };
  // For plain A4 the width is 210 mm = 595.28 points less 2 x 1.78 cm = 100.91 points, which
  // leaves 494.36. Landscape swaps the sides of the paper but not the margins: 841.89 - 100.91 =
  // 740.98. Margins wider than the paper give a negative size, as the legal case shows with 612 -
  // 5669.29 = -5057.29; nothing raises it to zero, so a caller that divides or lays out by it has
  // to check.
  const Case cases[] = {
      {R"({})", 210, 297, 494.36, 733.61},
      {R"({"orientation":"landscape"})", 297, 210, 740.98, 486.99},
      {R"({"paperSize":"letter"})", 215.9, 279.4, 511.09, 683.72},
      {R"({"paperSize":"letter","orientation":"landscape","margins":"narrow"})", 279.4, 215.9, 755.72, 503.72},
      {R"({"paperSize":"A5","margins":"wide"})", 148, 210, 275.53, 451.28},
      {R"({"paperSize":"legal","margins":{"left":100,"right":100}})", 215.9, 355.6, -5057.29, 899.72},
      // The papers of the file format's usual codes (ISO 216, JIS B, US sizes in inches).
      {R"({"paperSize":"A3"})", 297, 420, 740.98, 1082.27},
      {R"({"paperSize":"B5"})", 182, 257, 414.99, 620.22},
      {R"({"paperSize":"tabloid","orientation":"landscape"})", 431.8, 279.4, 1123.09, 683.72},
      {R"({"paperSize":"executive"})", 184.15, 266.7, 421.09, 647.72},
  };
  for (const auto& c : cases) {
    const PageSetup setup = readPageSetup(Json::object(), parse(c.setup));
    const PageExtent mm = paperSizeMm(setup);
    // Sizes in millimetres come straight from the table and must match exactly, while the points
    // are given here to two decimals and may differ by half of the last one.
    EXPECT_EQ(mm.width, c.widthMm) << c.setup;
    EXPECT_EQ(mm.height, c.heightMm) << c.setup;
    const PageExtent pt = printableSizePt(setup);
    EXPECT_NEAR(pt.width, c.printableWidth, 0.005) << c.setup;
    EXPECT_NEAR(pt.height, c.printableHeight, 0.005) << c.setup;
  }
  EXPECT_NEAR(210 * kPointsPerMm, 595.28, 0.005);
  EXPECT_NEAR(297 * kPointsPerMm, 841.89, 0.005);

  EXPECT_EQ(paperSizeByCode(1).id, "letter");
  EXPECT_EQ(paperSizeByCode(2).label, "Oficio");
  EXPECT_EQ(paperSizeByCode(3).id, "A5");
  EXPECT_EQ(paperSizeByCode(4).id, "A3");
  // Unknown codes, negative ones included, give A4, so the lookup has an answer for every number.
  EXPECT_EQ(paperSizeByCode(14).id, "A4");
  EXPECT_EQ(paperSizeByCode(-1).code, 0);
  PageSetup unknown;
  unknown.paperCode = 0xFFFFFFFFu;
  EXPECT_EQ(paperSizeMm(unknown).width, 210);
}

TEST(PageSetupRowSpan, ReadsTwoRowNumbers) {
  struct Case {
    const char* text;
    std::optional<RowSpan> span;
  };
  // A span is two row numbers, each with at most one "$" directly before its digits, and Unicode
  // spaces are allowed around them. The ends are put in order, row 0 becomes 1, and at most ten
  // rows are kept: "3:40" ends at 3 + 9 = 12. Numbers too large for 32 bits stop at 2147483647, so
  // the limit of ten rows must be worked out without overflowing near that value. Incomplete or
  // overlong UTF-8 sequences are not spaces and make the text invalid.
  const Case cases[] = {
      {"1:3", RowSpan{1, 3}},
      {"$5:$2", RowSpan{2, 5}},
      {" 0 : 4 ", RowSpan{1, 4}},
      {"\t$1\u00a0:\u3000$2\u2029", RowSpan{1, 2}},
      {"3:40", RowSpan{3, 12}},
      {"7:7", RowSpan{7, 7}},
      {"0:0", RowSpan{1, 1}},
      {"00000000000000000000012:$0013", RowSpan{12, 13}},
      {"2147483646:99999999999999999999", RowSpan{2147483646, 2147483647}},
      {"99999999999:99999999999", RowSpan{2147483647, 2147483647}},
      {"", std::nullopt},
      {"3", std::nullopt},
      {"A1:A3", std::nullopt},
      {"A:A", std::nullopt},
      {"1:3x", std::nullopt},
      {"1:3:", std::nullopt},
      {"1:$ 3", std::nullopt},
      {"$$1:2", std::nullopt},
      {"-1:2", std::nullopt},
      {"1.5:2", std::nullopt},
      {":2", std::nullopt},
      {"1:", std::nullopt},
      {"1:2\xC2", std::nullopt},
      {"1\xE2\x80:2", std::nullopt},
      {"1\xC0\xA0:2", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto span = parseRowSpan(c.text);
    // Presence is compared first and ends the test on a mismatch, so past the next line both spans
    // are known to hold a value.
    ASSERT_EQ(span.has_value(), c.span.has_value()) << c.text;
    if (!span) continue;
    EXPECT_EQ(span->first, c.span->first) << c.text;
    EXPECT_EQ(span->last, c.span->last) << c.text;
  }
  EXPECT_FALSE(parseTitleRows(std::nullopt));
  EXPECT_EQ(parseTitleRows(std::string("$1:$2"))->last, 2);
}

TEST(PageSetupJson, WritesEveryMemberInOrder) {
  const Json expected = parse(
      R"({"orientation":"portrait","paperSize":"A4","scale":100,"fitToWidth":false,"margins":"normal",)"
      R"("printArea":null,"titleRows":null,"gridlines":false,"headerFooter":{"header":"none","footer":"none"}})");
  // The members with no value are written as null, not left out. The page breaks are the
  // exception: a setup without any has no such members, so they are absent from the expected text.
  EXPECT_EQ(defaultPageSetupJson().dump(-1), expected.dump(-1));
  const Json defaultRead = pageSetupToJson(readPageSetup(Json::object(), Json::object()));
  EXPECT_EQ(defaultRead.dump(-1), expected.dump(-1));
  // Reading the written defaults again must give the same setup as a fresh one, so saving and
  // loading cannot drift.
  EXPECT_EQ(describe(readPageSetup(defaultRead, Json())), describe(PageSetup{}));

  const char* custom =
      R"({"orientation":"landscape","paperSize":"legal","scale":55,"fitToWidth":true,)"
      R"("margins":{"top":1,"right":2,"bottom":3,"left":4},"printArea":"A1:D20","titleRows":"$1:$2",)"
      R"("gridlines":true,"headerFooter":{"header":"page","footer":"sheet"}})";
  // With no options, a sheet setup made only of suitable values must come back unchanged.
  EXPECT_EQ(pageSetupToJson(readPageSetup(Json(), parse(custom))).dump(-1), parse(custom).dump(-1));

  // Manual page breaks are members only where there are some: whole numbers within the sheet, ascending,
  // each once.
  const PageSetup breaks =
      readPageSetup(Json(), parse(R"({"rowBreaks":[30,10,10.5,"20",0,10,1048576,1048577],"colBreaks":[3]})"));
  // Of the eight entries 10.5 is not whole, "20" is a text, 0 and 1048577 lie outside the rows of
  // the sheet and the second 10 is a repeat, which leaves three.
  EXPECT_EQ(breaks.rowBreaks, (std::vector<std::int32_t>{10, 30, 1048576}));
  EXPECT_EQ(breaks.colBreaks, std::vector<std::int32_t>{3});
  const Json written = pageSetupToJson(breaks);
  EXPECT_EQ(written["rowBreaks"].dump(-1), "[10,30,1048576]");
  EXPECT_EQ(written["colBreaks"].dump(-1), "[3]");
  EXPECT_TRUE(readPageSetup(Json(), parse(R"({"rowBreaks":"10"})")).rowBreaks.empty());

  // An unknown footer name is lost on the way through: "Sheet" is read as code 0 and written back
  // as "none".
  const Json codes = pageSetupToJson(readPageSetup(parse(R"({"headerFooter":{"header":"page","footer":"Sheet"}})"),
                                                   Json()));
  EXPECT_EQ(codes["headerFooter"].dump(-1), R"({"header":"page","footer":"none"})");
}

TEST(PageSetupJson, TextAndNumberOfAnyValue) {
  // Expected values as a script's String() and Number() give them (checked with Node).
  struct Case {
    const char* json;
    const char* text;
    double number;
  };
  // An array's text is that of its items joined by commas, with null items empty: [1,[2,null],{}]
  // gives "1", "2," and "[object Object]", joined to "1,2,,[object Object]". An array's number is
  // the number of that text, so [[" 7 "]] is 7 and [] is 0. A null on its own reads "null" but
  // still counts as 0.
  const Case cases[] = {
      {"null", "null", 0},
      {"true", "true", 1},
      {"false", "false", 0},
      {"1e21", "1e+21", 1e21},
      {"-0", "0", -0.0},
      {"0.30000000000000004", "0.30000000000000004", 0.30000000000000004},
      {R"(" 0x10 ")", " 0x10 ", 16},
      {R"("\u00a012\u3000")", "\u00a012\u3000", 12},
      {"[]", "", 0},
      {"[null]", "", 0},
      {R"([[" 7 "]])", " 7 ", 7},
      {R"(["x"])", "x", kNaN},
      {R"([1,[2,null],{}])", "1,2,,[object Object]", kNaN},
      {R"({})", "[object Object]", kNaN},
      {R"("abc")", "abc", kNaN},
  };
  for (const auto& c : cases) {
    const Json value = parse(c.json);
    EXPECT_EQ(jsonToText(value), c.text) << c.json;
    const double number = jsonToNumber(&value);
    // NaN is not equal even to itself, so it needs a check of its own.
    if (std::isnan(c.number)) {
      EXPECT_TRUE(std::isnan(number)) << c.json;
    } else {
      EXPECT_EQ(number, c.number) << c.json;
    }
  }
  // The number is taken through a pointer so that a missing member can be passed as null; it gives
  // NaN, unlike a JSON null, which gives 0.
  EXPECT_TRUE(std::isnan(jsonToNumber(nullptr)));

  EXPECT_EQ(headerFooterCode(Json("sheet")), 2);
  // Only the names are accepted: the number 1 is not taken as the code 1.
  EXPECT_EQ(headerFooterCode(Json(1)), 0);
  // In spreadsheet header and footer texts &P stands for the page number and &A for the name of
  // the sheet.
  EXPECT_EQ(defaultHeaderFooterText(1), "Página &P");
  EXPECT_EQ(defaultHeaderFooterText(2), "&A");
  EXPECT_EQ(defaultHeaderFooterText(0), "");
  EXPECT_EQ(optionalTextToJson(std::nullopt).kind(), Json::Kind::Null);
  EXPECT_EQ(optionalTextToJson(std::string("A1")).stringValue(), "A1");
}

TEST(PageSetupSheet, ThePrintOptionsOverTheSheetsOwnSetup) {
  model::Sheet sheet("s1", "Hoja1");
  sheet.pageSetup = parse(R"({"orientation":"landscape","scale":50,"fitToWidth":false})");
  const PageSetup own = pageSetupOf(sheet);
  EXPECT_EQ(own.orientation, 1u);
  EXPECT_EQ(own.scalePercent, 50);
  EXPECT_FALSE(own.fitToWidth);
  // The options replace fitToWidth alone; the scale of 50 still comes from the sheet, as nothing
  // in the options names it.
  const PageSetup printed = pageSetupForPrint(parse(R"({"fitToWidth":true})"), sheet);
  EXPECT_TRUE(printed.fitToWidth);
  EXPECT_EQ(printed.scalePercent, 50);

  // A sheet whose setup is a JSON null prints with the defaults.
  sheet.pageSetup = Json();
  EXPECT_EQ(describe(pageSetupOf(sheet)), describe(PageSetup{}));
}

}  // namespace
}  // namespace brivane::layout
