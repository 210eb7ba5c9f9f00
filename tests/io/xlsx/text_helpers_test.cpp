/*
 * Checks the helpers that turn the text of a spreadsheet's XML into numbers, strings and formulas,
 * mostly through tables of an input and its result. The number parsers differ on purpose in what
 * they accept and in what they return out of range, so a case that holds for one need not hold for
 * another. Rich text is tested together with the escapes it decodes. The formula test passes one
 * warning list through several calls, so its steps depend on their order.
 */
#include "io/xlsx/text_helpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "io/xlsx/xml_fixture.h"

namespace brivane::io {
namespace {

using namespace std::string_literals;

using fixture::xmlElement;

TEST(XlsxText, ParseLooseInt) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  // An exponent counts before the fraction is cut, so "7.5e1x" gives 75, while an unfinished one
  // is ignored. Values beyond 32 bits stop at the nearest limit, but "1e999", too large even for a
  // double, gives 0. A leading plus or a vertical tab is not accepted.
  const Case cases[] = {
      {"12abc", 12}, {"1.9", 1},   {"-3.7", -3}, {"+5", 0},      {"abc", 0},          {"1e10", 2147483647},
      {"-1e10", std::numeric_limits<std::int32_t>::min()},      {" \t42\r\n", 42}, {"", 0},
      {"1e", 1},     {"2e+", 2},   {".5", 0},    {"-0.9", 0},    {"7.5e1x", 75},      {"1e999", 0},
      {"-", 0},      {"\v3", 0},   {"2147483647.9", 2147483647}, {"0x1F", 0},         {"inf", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(parseLooseInt(c.text), c.value) << c.text;
}

TEST(XlsxText, ParseXmlIntAndDouble) {
  struct IntCase {
    const char* text;
    std::int32_t value;
  };
  // Unlike parseLooseInt, this one takes a single plus sign and gives 0, not the limit, for a
  // number that does not fit: 2147483648 is one too many, and -2147483648 just fits.
  const IntCase ints[] = {{" +7 ", 7},  {"-12px", -12}, {"3.9", 3}, {"2147483648", 0}, {"-2147483648", -2147483648},
                          {"x", 0},     {"", 0},        {"++1", 0}, {"\t64\n", 64},    {"-", 0}};
  for (const IntCase& c : ints) EXPECT_EQ(parseXmlInt(c.text), c.value) << c.text;

  struct DoubleCase {
    const char* text;
    std::optional<double> value;
  };
  // An empty optional, not 0, marks text without a finite number, so a caller can tell "abc" from
  // a real zero.
  const DoubleCase doubles[] = {{"11", 11.0},   {" +0.4 ", 0.4}, {"-0.25", -0.25}, {"1e2pt", 100.0},
                                {".5", 0.5},    {"abc", {}},     {"", {}},         {"1e999", {}},
                                {"-1e999", {}}, {"nan", {}},     {"inf", {}},      {"5.", 5.0}};
  for (const DoubleCase& c : doubles) EXPECT_EQ(parseXmlDouble(c.text), c.value) << c.text;
}

TEST(XlsxText, ToUpperAscii) {
  EXPECT_EQ(toUpperAscii("a1:b$2 z"), "A1:B$2 Z");
  // The literals are split because a hex escape takes in all the hex digits after it, and "a"
  // would be one of them.
  EXPECT_EQ(toUpperAscii("\xC3\xB1" "a\xC3\xA9"), "\xC3\xB1" "A\xC3\xA9");  // ñ and é stay as they are
  EXPECT_EQ(toUpperAscii(""), "");
}

TEST(XlsxText, DecodeXstringEscapes) {
  struct Case {
    std::string text;
    std::string decoded;
  };
  // The scan goes on after a decoded escape and never reads its result again: _x005F_ yields an
  // underscore, and the x0041_ after it stays plain text. The x must be lower case and four hex
  // digits must follow, in either case. Null and lone or paired surrogates are dropped.
  const Case cases[] = {
      {"a_x000D__x000A_b", "a\r\nb"},
      {"_x0009_", "\t"},
      {"x_x0001_y", "x\x01y"},
      {"_x0000_", ""},
      {"_x001F__x0020_", "\x1F "},
      {"_x00e9_", "\xC3\xA9"},
      {"_x00E9_", "\xC3\xA9"},
      {"_x20AC_", "\xE2\x82\xAC"},
      {"_xD800__xDFFF_", ""},
      {"_xFFFD_", "\xEF\xBF\xBD"},
      {"_x12_", "_x12_"},
      {"_X0041_", "_X0041_"},
      {"_x00G1_", "_x00G1_"},
      {"_x005F_", "_"},
      {"_x005F_x0041_", "_x0041_"},
      {"__x0041_", "_A"},
      {"_x0041", "_x0041"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeXstringEscapes(c.text), c.decoded) << c.text;
}

TEST(XlsxText, ReadRichText) {
  struct Case {
    const char* xml;
    std::string text;
  };
  // A direct t wins over the runs, and a run gives just its first t. Escapes are decoded after the
  // runs are joined, so "_x00" and "41_" in two runs make an "A".
  const Case cases[] = {
      {"<si><t>plain</t></si>", "plain"},
      {"<si><r><rPr><b/></rPr><t>Hola</t></r><r><t xml:space=\"preserve\"> mundo</t></r></si>", "Hola mundo"},
      {"<si><t>only t</t><r><t>run</t></r></si>", "only t"},
      {"<si><r><t>a</t></r><r/><rPh><t>phonetic</t></rPh><r><t>b</t><t>second t</t></r></si>", "ab"},
      {"<x:si xmlns:x=\"urn:x\"><x:r><x:t>pre</x:t></x:r><x:r><x:t>fixed</x:t></x:r></x:si>", "prefixed"},
      {"<is><t>a_x000A_b</t></is>", "a\nb"},
      {"<si><r><t>_x00</t></r><r><t>41_</t></r></si>", "A"},
      {"<si/>", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(readRichText(xmlElement(c.xml)), c.text) << c.xml;
}

TEST(XlsxText, ImportXlsxFormula) {
  const std::string unknownF = "Función desconocida \"F\": la fórmula se conserva pero dará #NAME? al recalcular";
  std::vector<std::string> warnings;
  EXPECT_EQ(importXlsxFormula("==SUM(A1:A3)", warnings), "SUMA(A1:A3)");
  EXPECT_EQ(importXlsxFormula("SUM(1.5,2)", warnings), "SUMA(1,5;2)");
  // Format texts of TEXT as number formats convert them.
  EXPECT_EQ(importXlsxFormula("TEXT(A1,\"#,##0.00\")", warnings), "TEXTO(A1;\"#.##0,00\")");
  EXPECT_EQ(importXlsxFormula("TEXT(A1,\"dd/mm/yyyy\")&TEXT(A2,\"[Red]0.0;@\")", warnings),
            "TEXTO(A1;\"dd/mm/aaaa\")&TEXTO(A2;\"[Red]0,0;@\")");
  // "a" is no year in the file's form: it stays a letter.
  EXPECT_EQ(importXlsxFormula("TEXT(B2,\"0 a\")", warnings), "TEXTO(B2;\"0 \\a\")");
  EXPECT_TRUE(warnings.empty());

  EXPECT_EQ(importXlsxFormula("F(1)+F(2)", warnings), "F(1)+F(2)");
  EXPECT_EQ(warnings, std::vector<std::string>{unknownF});
  // The list itself is what prevents a repeat, so F is not reported again by a later call with the
  // same list.
  importXlsxFormula("=F(3)", warnings);
  EXPECT_EQ(warnings, std::vector<std::string>{unknownF});

  std::vector<std::string> existing = {"otro aviso"};
  importXlsxFormula("G(1)+F(2)", existing);
  EXPECT_EQ(existing, (std::vector<std::string>{
                          "otro aviso",
                          "Función desconocida \"G\": la fórmula se conserva pero dará #NAME? al recalcular",
                          unknownF,
                      }));

  // Functions the engine lacks warn as unknown ones do, once each, by the file's name.
  std::vector<std::string> lacking;
  // SORT and UNIQUE get their translated names and still warn, whereas FOO, which has no
  // translation, keeps its prefix in the formula but not in the warning.
  EXPECT_EQ(importXlsxFormula("_xlfn._xlws.SORT(_xlfn.UNIQUE(A1:A9))+ROWS(_xlfn._xlws.SORT(A1:A2))+_xlfn.FOO(1)",
                              lacking),
            "ORDENAR(UNICOS(A1:A9))+FILAS(ORDENAR(A1:A2))+_xlfn.FOO(1)");
  const auto unknown = [](const char* name) {
    return "Función desconocida \"" + std::string(name) + "\": la fórmula se conserva pero dará #NAME? al recalcular";
  };
  EXPECT_EQ(lacking, (std::vector<std::string>{unknown("SORT"), unknown("UNIQUE"), unknown("FOO")}));
}

}  // namespace
}  // namespace brivane::io
