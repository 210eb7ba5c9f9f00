#include "io/xlsx/number_formats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/numfmt/format_code.h"
#include "model/numfmt/format_value.h"

namespace brivane::io {
namespace {

struct Conversion {
  const char* from;
  const char* to;
};

TEST(XlsxNumberFormats, FromPackage) {
  const Conversion cases[] = {
      {"#,##0.00", "#.##0,00"},
      {"0.00%", "0,00%"},
      {"0.00E+00", "0,00E+00"},
      {"# ?/?", "# ?/?"},
      {"d-mmm-yy", "d-mmm-aa"},
      {"m/d/yyyy h:mm", "m/d/aaaa h:mm"},
      {"h:mm AM/PM", "h:mm AM/PM"},
      {"dd.mm.yyyy", "dd.mm.aaaa"},
      {"yyyy-mm-dd hh:mm:ss.000", "aaaa-mm-dd hh:mm:ss,000"},
      {"mmss.0", "mmss,0"},
      {"#,##0 ;[Red](#,##0)", "#.##0 ;[Red](#.##0)"},
      {"[$-409]m/d/yy h:mm AM/PM;@", "[$-409]m/d/aa h:mm AM/PM;@"},
      {"[>=1000]#,##0.0;[Red]-0.00", "[>=1000]#.##0,0;[Red]-0,00"},
      {"[<1,000.5]0.0", "[<1000,5]0,0"},
      {"[<=1.5]0", "[<=1,5]0"},
      {"\"year: y.\" yyyy", "\"year: y.\" aaaa"},
      {"\\y yyyy", "\\y aaaa"},
      {"GENERAL", "General"},
      {"", "General"},
      {"YYYY.MM", "aaaa.MM"},
      {"dd.mm;0.0", "dd.mm;0,0"},
      {"General;\"y\"", "General;\"y\""},
      {"[h]:mm.ss", "[h]:mm.ss"},
      {"[> 1,000]0", "[> 1000]0"},
      {"[>1,00]0", "[>1,00]0"},
      {"[>,000]0", "[>,000]0"},
      {"[>=-1,000]0", "[>=-1000]0"},
      {"[Blue]0.0", "[Blue]0,0"},
      {"0.0 \"unclosed", "0,0 \"unclosed"},
      {"0.0[unclosed", "0,0[unclosed"},
  };
  for (const Conversion& c : cases) EXPECT_EQ(fromXlsxFormatCode(c.from), c.to) << c.from;
}

TEST(XlsxNumberFormats, ToPackage) {
  const Conversion cases[] = {
      {"#.##0,00", "#,##0.00"},
      {"dd/mm/aaaa", "dd/mm/yyyy"},
      {"hh:mm:ss,000", "hh:mm:ss.000"},
      {"dd.mm.aa", "dd.mm.yy"},
      {"[Rojo]0,00;[AZUL]-0,00", "[Red]0.00;[Blue]-0.00"},
      {"[verde]0;[Fucsia]0;[aguamarina]0", "[Green]0;[Magenta]0;[Cyan]0"},
      {"[color10]0", "[color10]0"},
      {"[>=1.000,5]0", "[>=1000.5]0"},
      {"[>1.234.567]0", "[>1234567]0"},
      {"[<1.5]0", "[<1.5]0"},
      {"[=1,5]0", "[=1.5]0"},
      {"general", "General"},
      {"AAAA-MM-DD", "yyyy-MM-DD"},
      {"h:mm a/p", "h:mm a/p"},
      {"0,0 \"a\"", "0.0 \"a\""},
  };
  for (const Conversion& c : cases) EXPECT_EQ(toXlsxFormatCode(c.from), c.to) << c.from;
}

// What the model's formats show as written must reach the file form meaning the same to its readers
// (LibreOffice and gnumeric read a bare "e" as a year, refuse a bare "kg", and take a trailing "," for
// thousands and a trailing "." for a decimal point), and come back showing the same.
TEST(XlsxNumberFormats, CodesShowTheSameAfterBothWays) {
  const Conversion cases[] = {
      {"dd \\de mmmm \\de aaaa", "dd \\d\\e mmmm \\d\\e yyyy"},
      {"0,0 kg", "0.0 \\k\\g"},
      {"0,00E+00 x", "0.00E+00 \\x"},
      {"Estándar", "General"},
      {"ESTÁNDAR", "General"},
      {"Estándar;-Estándar", "General;-General"},
      {"#.##0,", "#,##0,"},
      {"#.##0.", "#,##0,"},
      {"0,0..\"M\"", "0.0,,\"M\""},
      {"[Rojo]#.##0,;[Azul]-0", "[Red]#,##0,;[Blue]-0"},
  };
  const auto& locale = model::numfmt::defaultLocale();
  for (const Conversion& c : cases) {
    const std::string file = toXlsxFormatCode(c.from);
    EXPECT_EQ(file, c.to) << c.from;
    const std::string back = fromXlsxFormatCode(file);
    for (const double x : {1234567.891, -45000.5, 0.25}) {
      EXPECT_EQ(model::numfmt::formatNumber(x, back, locale).text, model::numfmt::formatNumber(x, c.from, locale).text)
          << c.from << " came back as " << back;
    }
  }
  // The file's thousands scaling reads back as the model's.
  EXPECT_EQ(fromXlsxFormatCode("#,##0,"), "#.##0.");
}

// A letter that is no code of the file form ("a" there is no year) stays a letter both ways: the
// model, where "a" is the year, holds it escaped, and the file gets it escaped, as its readers want.
TEST(XlsxNumberFormats, LettersThatAreNoCodeOfTheFileStayLetters) {
  const struct {
    const char* file;
    const char* model;
    const char* shown;  // 0.75 of a day, or the number 5
  } cases[] = {
      {"hh:mm:ss a", "hh:mm:ss \\a", "18:00:00 a"},
      {"0 a", "0 \\a", "1 a"},
      {"0.0 A", "0,0 \\A", "0,8 A"},
      {"h:mm a/p", "h:mm a/p", "6:00 p"},
      {"h:mm AM/PM \\a", "h:mm AM/PM \\a", "6:00 PM a"},
  };
  const auto& locale = model::numfmt::defaultLocale();
  for (const auto& c : cases) {
    const std::string model = fromXlsxFormatCode(c.file);
    EXPECT_EQ(model, c.model) << c.file;
    EXPECT_EQ(model::numfmt::formatNumber(0.75, model, locale).text, c.shown) << c.file;
    EXPECT_EQ(fromXlsxFormatCode(toXlsxFormatCode(model)), model) << c.file;
  }
  EXPECT_EQ(toXlsxFormatCode("hh:mm:ss \\a"), "hh:mm:ss \\a");
}

TEST(XlsxNumberFormats, BuiltinIds) {
  EXPECT_EQ(builtinNumFmtCode(0), "General");
  EXPECT_EQ(builtinNumFmtCode(37), "#,##0 ;(#,##0)");
  EXPECT_EQ(builtinNumFmtCode(49), "@");
  for (const int id : {5, 8, 23, 36, 41, 44, 50, 164, -1}) EXPECT_FALSE(builtinNumFmtCode(id)) << id;

  EXPECT_EQ(builtinNumFmtId("0.00"), 2);
  EXPECT_EQ(builtinNumFmtId("@"), 49);
  EXPECT_EQ(builtinNumFmtId("#,##0 ;(#,##0)"), 37);
  EXPECT_EQ(builtinNumFmtId("#,##0;(#,##0)"), std::nullopt);
  EXPECT_EQ(builtinNumFmtId("general"), std::nullopt);
  EXPECT_EQ(builtinNumFmtId(toXlsxFormatCode("0,00")), 2);
  EXPECT_EQ(builtinNumFmtId(toXlsxFormatCode("#.##0,00")), 4);

  for (const int id : {27, 30, 36, 50, 57, 58}) EXPECT_TRUE(isDateNumFmtId(id)) << id;
  for (const int id : {14, 22, 26, 37, 49, 59}) EXPECT_FALSE(isDateNumFmtId(id)) << id;
}

TEST(XlsxNumberFormats, NumFmtForId) {
  struct Case {
    int id;
    std::vector<NumFmtEntry> custom;
    std::string model;
    std::string xlsx;
  };
  const Case cases[] = {
      {14, {}, "dd/mm/aaaa", "m/d/yyyy"},
      {22, {}, "dd/mm/aaaa h:mm", "m/d/yyyy h:mm"},
      {30, {}, "dd/mm/aaaa", "m/d/yyyy"},
      {57, {}, "dd/mm/aaaa", "m/d/yyyy"},
      {4, {}, "#.##0,00", "#,##0.00"},
      {15, {}, "d-mmm-aa", "d-mmm-yy"},
      {5, {}, "$#.##0_);($#.##0)", "$#,##0_);($#,##0)"},
      {44, {}, R"(_("$"* #.##0,00_);_("$"* \(#.##0,00\);_("$"* "-"??_);_(@_))",
       R"(_("$"* #,##0.00_);_("$"* \(#,##0.00\);_("$"* "-"??_);_(@_))"},
      {200, {}, "General", "General"},
      {-3, {}, "General", "General"},
      {0, {}, "General", "General"},
      {14, {{14, "yyyy-mm-dd"}}, "aaaa-mm-dd", "yyyy-mm-dd"},
      {164, {{164, "general"}}, "General", "general"},
      {164, {{164, ""}}, "General", "General"},
      {164, {{164, "0.0"}, {165, "0.00"}, {164, "0.000"}}, "0,000", "0.000"},
      {2, {{164, "0.000"}}, "0,00", "0.00"},
  };
  for (const Case& c : cases) {
    const NumFmtCodes codes = numFmtForId(c.id, c.custom);
    EXPECT_EQ(codes.modelCode, c.model) << c.id;
    EXPECT_EQ(codes.xlsxCode, c.xlsx) << c.id;
  }
}

// Currency and accounting formats named by id alone show as LibreOffice shows them (its texts of
// 1234.5, -1234.5 and 0, with the decimal comma and the grouping point).
TEST(XlsxNumberFormats, CurrencyAndAccountingIdsKeepTheirLook) {
  struct Case {
    int id;
    const char* positive;
    const char* negative;
    const char* zero;
  };
  const Case cases[] = {
      {5, "$1.235 ", "($1.235)", "$0 "},
      {6, "$1.235 ", "($1.235)", "$0 "},
      {7, "$1.234,50 ", "($1.234,50)", "$0,00 "},
      {8, "$1.234,50 ", "($1.234,50)", "$0,00 "},
      {41, " 1.235 ", " (1.235)", " - "},
      {42, " $1.235 ", " $(1.235)", " $- "},
      {43, " 1.234,50 ", " (1.234,50)", " -   "},
      {44, " $1.234,50 ", " $(1.234,50)", " $-   "},
  };
  const auto& locale = model::numfmt::defaultLocale();
  for (const Case& c : cases) {
    const std::string code = numFmtForId(c.id, {}).modelCode;
    EXPECT_EQ(model::numfmt::formatNumber(1234.5, code, locale).text, c.positive) << c.id;
    EXPECT_EQ(model::numfmt::formatNumber(-1234.5, code, locale).text, c.negative) << c.id;
    EXPECT_EQ(model::numfmt::formatNumber(0, code, locale).text, c.zero) << c.id;
  }
  EXPECT_EQ(model::numfmt::formatNumber(-1234.5, numFmtForId(6, {}).modelCode, locale).color, 0xFF0000u);
}

// Formats whose model code would not find their way back to their id keep the id beside the code; a
// custom entry with a built-in id keeps none.
TEST(XlsxNumberFormats, BuiltinIdsKeptBesideTheCode) {
  for (const int id : {14, 22, 27, 30, 57, 5, 6, 7, 8, 41, 42, 43, 44}) {
    const std::optional<NumFmtCodes> codes = builtinNumFmt(id);
    ASSERT_TRUE(codes.has_value()) << id;
    EXPECT_EQ(codes->builtinId, id) << id;
    EXPECT_TRUE(keepsBuiltinNumFmt(id, codes->modelCode)) << id;
  }
  for (const int id : {0, 1, 2, 4, 9, 15, 37, 49}) {
    ASSERT_TRUE(builtinNumFmt(id).has_value()) << id;
    EXPECT_FALSE(builtinNumFmt(id)->builtinId.has_value()) << id;
  }
  for (const int id : {23, 26, 59, 164, -1}) EXPECT_FALSE(builtinNumFmt(id).has_value()) << id;
  EXPECT_FALSE(numFmtForId(14, {{14, "yyyy-mm-dd"}}).builtinId.has_value());
  EXPECT_FALSE(keepsBuiltinNumFmt(14, "dd/mm/aa"));
  EXPECT_FALSE(keepsBuiltinNumFmt(200, "General"));
  // A code that reads like a currency format is a custom format when written.
  EXPECT_EQ(builtinNumFmtId(toXlsxFormatCode(numFmtForId(5, {}).modelCode)), std::nullopt);
}

TEST(XlsxNumberFormats, DateDetection) {
  for (const char* code : {"m/d/yyyy", "mm:ss", "[h]:mm:ss", "mmss.0", "h:mm AM/PM", "[$-409]m/d/yy h:mm AM/PM;@",
                           "mm:ss.000", "[ss].00", "a/p", "yyyy \"0\"", "d\\0", "[Red]dd/mm", "[mm]:ss",
                           // locale date formats keep typed texts in a last section "@"
                           "yyyy\\-mm\\-dd;@", "[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy;@", "dd/mm/yy;dd/mm/yy;@"}) {
    EXPECT_TRUE(isDateFormatCode(code)) << code;
  }
  for (const char* code : {"General", "0.00", "#,##0", "0.00E+00", "", "\"date\"", "@", "[Red]0.00",
                           "h:mm 0", "ss.00x0", "[hh]0", "\\d", "0.00;@", "General;@", "@;dd/mm",
                           "dd/mm;@x"}) {
    EXPECT_FALSE(isDateFormatCode(code)) << code;
  }
  // What moves between the date systems: days, months and years; an "m" next to hours or seconds is minutes.
  for (const char* code : {"m/d/yyyy", "d-mmm", "mm", "mmm:ss", "m/d/yyyy h:mm", "[$-409]mmmm d, yyyy;@", "h:mm dd"}) {
    EXPECT_TRUE(showsCalendarDate(code)) << code;
  }
  for (const char* code : {"h:mm", "[h]:mm:ss", "mm:ss", "hh:mm:ss AM/PM", "mmss.0", "[mm]:ss", "h \"d\" mm", "0.00"}) {
    EXPECT_FALSE(showsCalendarDate(code)) << code;
  }
  // Without the fractional-seconds rule a trailing zero makes it a number format.
  EXPECT_FALSE(looksLikeDateFormat("mmss.0"));
  EXPECT_TRUE(looksLikeDateFormat("h:mm \"0\""));
}

}  // namespace
}  // namespace brivane::io
