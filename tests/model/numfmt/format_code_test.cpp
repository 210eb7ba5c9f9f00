/*
 * Checks the parser that turns a number format code into sections, tokens, colours, conditions and
 * digit layouts. The order of the tests follows the data: a code is split at semicolons, each
 * section becomes tokens and flags, and a layout is then derived from those tokens. ParsedFormat
 * joins these steps, and the last test feeds it long and broken codes. Nothing is rendered here;
 * the expectations are on the parsed structures alone.
 */
#include "model/numfmt/format_code.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace brivane::model::numfmt {
namespace {

// The locale used throughout, in which the comma is the decimal separator and the dot groups
// thousands. Codes such as #.##0,00 have to be read that way.
const FormatLocale& es() { return defaultLocale(); }

std::vector<TokenKind> kinds(const Section& section) {
  std::vector<TokenKind> out;
  // Keeps the token order, so comparing the result checks sequence and count together.
  for (const auto& token : section.tokens) out.push_back(token.kind);
  return out;
}

TEST(FormatCode, DefaultLocale) {
  const FormatLocale& locale = es();
  EXPECT_EQ(locale.name, "es-ES");
  EXPECT_EQ(locale.decimalSeparator, ',');
  EXPECT_EQ(locale.thousandsSeparator, '.');
  // The tables are zero-based: index 8 is September. Day names start on Sunday, which puts
  // Wednesday at 3 and Saturday at 6.
  EXPECT_EQ(locale.monthNames[8], "septiembre");
  EXPECT_EQ(locale.monthAbbreviations[11], "dic");
  EXPECT_EQ(locale.dayNames[3], "mi\xC3\xA9rcoles");
  // The literal is split because a hex escape takes in every hex digit that follows, and the b
  // would become part of it.
  EXPECT_EQ(locale.dayAbbreviations[6], "s\xC3\xA1" "b");
  EXPECT_EQ(locale.trueWord, "VERDADERO");
  EXPECT_EQ(locale.falseWord, "FALSO");
}

TEST(FormatCode, IsGeneral) {
  EXPECT_TRUE(isGeneral(""));
  EXPECT_TRUE(isGeneral("General"));
  EXPECT_TRUE(isGeneral(" \tGENERAL\n "));
  // The empty code counts as General, but spaces alone do not, although spaces around the word are
  // ignored.
  EXPECT_FALSE(isGeneral("   "));
  EXPECT_FALSE(isGeneral("General;General"));
  EXPECT_FALSE(isGeneral("Generals"));
  EXPECT_FALSE(isGeneral("Gen"));
}

TEST(FormatCode, SplitSections) {
  using V = std::vector<std::string>;
  EXPECT_EQ(splitSections(""), V{""});
  // Every separator opens another section, so a trailing one leaves an empty section at the end.
  EXPECT_EQ(splitSections("0;"), (V{"0", ""}));
  EXPECT_EQ(splitSections(";;"), (V{"", "", ""}));
  EXPECT_EQ(splitSections("0;-0;;@"), (V{"0", "-0", "", "@"}));
  // Semicolons inside quotes, after a backslash or within brackets do not split.
  EXPECT_EQ(splitSections("\"a;b\"0;\\;0;[<;]0"), (V{"\"a;b\"0", "\\;0", "[<;]0"}));
  EXPECT_EQ(splitSections("0;[Rojo;0"), (V{"0", "[Rojo;0"}));  // unclosed bracket keeps the rest
  EXPECT_EQ(splitSections("\"x;0"), V{"\"x;0"});                 // unclosed quote keeps the rest
  EXPECT_EQ(splitSections("0\\"), V{"0\\"});
}

TEST(FormatCode, TokenKinds) {
  using K = TokenKind;
  struct Case {
    const char* code;
    std::vector<TokenKind> kinds;
  };
  // An E needs a sign to be an exponent, so 0E00 yields a literal. A run ends where the letter
  // case changes, which makes Mm two date tokens. The asterisk vanishes together with the
  // character after it, and an unknown bracket such as [Rosa] leaves no token. Literals are taken
  // by UTF-8 character, so the two bytes of é form a single token.
  const Case cases[] = {
      {"0,00", {K::digit, K::decimalPoint, K::digit, K::digit}},
      {"#.##0", {K::digit, K::thousands, K::digit, K::digit, K::digit}},
      {"0,00%", {K::digit, K::decimalPoint, K::digit, K::digit, K::percent}},
      {"@", {K::textPlaceholder}},
      {"?/?", {K::digit, K::slash, K::digit}},
      {"0E+00", {K::digit, K::exponent, K::digit, K::digit}},
      {"0E00", {K::digit, K::literal, K::digit, K::digit}},
      {"0e", {K::digit, K::literal}},
      {"gEnErAl", {K::general}},
      {"GGG", {K::literal}},
      {"AM/PMX", {K::amPm, K::literal}},
      {"a/p", {K::amPm}},
      {"aaaa", {K::dateTime}},
      {"Mm", {K::dateTime, K::dateTime}},
      {"[h]:mm", {K::elapsed, K::literal, K::dateTime}},
      {"_)", {K::literal}},
      {"*-0", {K::digit}},
      {"\\", {K::literal}},
      {"\"\"", {K::literal}},
      {"[$-409]", {K::literal}},
      {"[Rosa]0", {K::digit}},
      {"x\xC3\xA9", {K::literal, K::literal}},
  };
  for (const auto& c : cases) EXPECT_EQ(kinds(parseSection(c.code, es())), c.kinds) << c.code;
}

TEST(FormatCode, TokenFields) {
  const Section spaces = parseSection("  ", es());
  ASSERT_EQ(spaces.tokens.size(), 2u);
  EXPECT_EQ(spaces.tokens[0].text, " ");

  const Section underscore = parseSection("_)", es());
  // The underscore and the character after it become one space.
  EXPECT_EQ(underscore.tokens[0].text, " ");
  // A backslash at the end has nothing to escape and yields an empty literal.
  EXPECT_EQ(parseSection("\\", es()).tokens[0].text, "");
  // The escape covers the whole two-byte character, leaving x as a separate token.
  EXPECT_EQ(parseSection("\\\xC3\xA9x", es()).tokens[0].text, "\xC3\xA9");
  EXPECT_EQ(parseSection("\"Nombre: \"@", es()).tokens[0].text, "Nombre: ");
  EXPECT_EQ(parseSection("GGG", es()).tokens[0].text, "GGG");

  const Section ampm = parseSection("AM/PM", es());
  EXPECT_TRUE(ampm.tokens[0].upper);
  EXPECT_FALSE(ampm.tokens[0].shortForm);
  const Section ap = parseSection("a/p", es());
  EXPECT_FALSE(ap.tokens[0].upper);
  EXPECT_TRUE(ap.tokens[0].shortForm);

  const Section exponent = parseSection("0e-0", es());
  EXPECT_EQ(exponent.tokens[1].ch, 'e');
  EXPECT_EQ(exponent.tokens[1].sign, '-');

  const Section elapsed = parseSection("[Hm]", es());
  // The unit comes from the first letter in lower case and the count from the number of letters,
  // so [Hm] is h with a count of 2.
  EXPECT_EQ(elapsed.tokens[0].ch, 'h');
  EXPECT_EQ(elapsed.tokens[0].count, 2);

  const Section currency = parseSection("[$\xE2\x82\xAC-C0A] #.##0", es());
  // Only the text between the dollar sign and the dash is kept; the locale part after it is not
  // shown.
  EXPECT_EQ(currency.tokens[0].text, "\xE2\x82\xAC");
  EXPECT_EQ(currency.tokens[1].text, " ");

  const Section run = parseSection("yyyy", es());
  EXPECT_EQ(run.tokens[0].ch, 'y');
  EXPECT_EQ(run.tokens[0].count, 4);
}

TEST(FormatCode, SectionFlags) {
  const Section date = parseSection("dd/mm/aaaa", es());
  EXPECT_TRUE(date.hasDateTime);
  EXPECT_FALSE(date.hasText);
  // Elapsed units and the AM/PM marker set the date flag too, even without a plain date token.
  EXPECT_TRUE(parseSection("[ss]", es()).hasDateTime);
  EXPECT_TRUE(parseSection("0 a/p", es()).hasDateTime);
  EXPECT_TRUE(parseSection("\"x\"@", es()).hasText);
  EXPECT_TRUE(parseSection("\"x\"General", es()).hasGeneral);
  EXPECT_FALSE(parseSection("0,00", es()).hasDateTime);
}

TEST(FormatCode, MinutesOrMonths) {
  // Collects the minute flag of each run of m in order. Elapsed units such as [mm] have a kind of
  // their own and are left out.
  const auto minuteFlags = [](const char* code) {
    std::vector<bool> flags;
    for (const auto& token : parseSection(code, es()).tokens) {
      if (token.kind == TokenKind::dateTime && token.ch == 'm') flags.push_back(token.minute);
    }
    return flags;
  };
  // A run of one or two m means minutes when it follows an hour or precedes seconds, and months
  // otherwise. In dd/mm hh:mm the first run stands next to the day and before the hour, so only
  // the second one is minutes.
  EXPECT_EQ(minuteFlags("hh:mm"), std::vector<bool>{true});
  EXPECT_EQ(minuteFlags("[h]:mm"), std::vector<bool>{true});
  EXPECT_EQ(minuteFlags("mm:ss"), std::vector<bool>{true});
  EXPECT_EQ(minuteFlags("dd/mm/aaaa"), std::vector<bool>{false});
  EXPECT_EQ(minuteFlags("hh:mmm"), std::vector<bool>{false});  // three letters always name the month
  EXPECT_EQ(minuteFlags("Mm"), (std::vector<bool>{false, false}));
  EXPECT_EQ(minuteFlags("dd/mm hh:mm"), (std::vector<bool>{false, true}));
}

TEST(FormatCode, Colors) {
  struct Case {
    const char* code;
    std::optional<std::uint32_t> color;
  };
  // Numbered colours run from 1 to 56. The last colour bracket wins, and a number out of range
  // clears the colour set before it: [Azul][Color57] ends with none. A number too large for an
  // integer is handled like any other out of range.
  const Case cases[] = {
      {"[Rojo]0", 0xFF0000},  {"[rojo]0", 0xFF0000},      {"[RED]0", 0xFF0000},
      {"[Color 3]0", 0xFF0000}, {"[color10]0", 0x008000}, {"[Color56]0", 0x333333},
      {"[Color57]0", std::nullopt}, {"[Color0]0", std::nullopt}, {"[Color99999999999999999]0", std::nullopt},
      {"[Rosa]0", std::nullopt}, {"[Azul][Verde]0", 0x008000}, {"[Azul][Color57]0", std::nullopt},
      {"[Aguamarina]0", 0x00FFFF}, {"[Fucsia]0", 0xFF00FF},
  };
  for (const auto& c : cases) EXPECT_EQ(parseSection(c.code, es()).color, c.color) << c.code;
  EXPECT_EQ(core::colorToHex(0xFF0000), "#FF0000");
  EXPECT_EQ(core::colorToHex(0x0000FF), "#0000FF");
  // Only the low 24 bits are written, so the leading AB is dropped.
  EXPECT_EQ(core::colorToHex(0xAB12CDEF), "#12CDEF");
}

TEST(FormatCode, Conditions) {
  struct Case {
    const char* content;
    std::optional<CompareOp> op;
    double value;
  };
  const double nan = std::nan("");
  // A dot followed by a group of three digits separates thousands, so 1.000 is 1000, while 1.5 is
  // read as a decimal. Reading stops at a second point that fits neither use: 1.2.3 gives 1.2. A
  // lone dot still forms a condition, with NaN as its value, whereas an exponent, a trailing space
  // or a missing number means there is no comparison. Spaces before the number are allowed.
  const Case cases[] = {
      {"<=-1,5", CompareOp::lessEqual, -1.5}, {">1.000", CompareOp::greater, 1000},
      {">1,5", CompareOp::greater, 1.5},     {">1.5", CompareOp::greater, 1.5},
      {">=1.000,25", CompareOp::greaterEqual, 1000.25}, {"<>0", CompareOp::notEqual, 0},
      {"= 7", CompareOp::equal, 7},          {"<-1.234.567", CompareOp::less, -1234567},
      {">1.2.3", CompareOp::greater, 1.2},   {">,5", CompareOp::greater, 0.5},
      {">5,", CompareOp::greater, 5},        {">.", CompareOp::greater, nan},
      {">1e999", std::nullopt, 0},           {">1 ", std::nullopt, 0},
      {">", std::nullopt, 0},                {">-", std::nullopt, 0},
      {"Rojo", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    const auto condition = parseCondition(c.content, es());
    // An empty op in the table stands for content that is not a comparison. This must abort on a
    // mismatch, because both optionals are dereferenced below.
    ASSERT_EQ(condition.has_value(), c.op.has_value()) << c.content;
    if (!condition) continue;
    EXPECT_EQ(condition->op, *c.op) << c.content;
    // NaN is not equal to itself, so it needs its own check.
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(condition->value)) << c.content;
    } else {
      EXPECT_EQ(condition->value, c.value) << c.content;
    }
  }
  // A number beyond the range of a double still makes a valid condition: it becomes infinity here,
  // and a tiny one becomes 0 in the next line.
  EXPECT_EQ(parseCondition(">" + std::string(400, '9'), es())->value, HUGE_VAL);
  EXPECT_EQ(parseCondition("<0,000" + std::string(400, '0') + "1", es())->value, 0);
  // A bracket that is not a comparison is dropped, the later comparison wins.
  EXPECT_FALSE(parseSection("[>1 ]0", es()).condition);
  EXPECT_EQ(parseSection("[>1][<2]0", es()).condition->op, CompareOp::less);
}

TEST(FormatCode, DigitLayouts) {
  const DigitLayout fixed = buildDigitLayout(parseSection("0,00", es()));
  EXPECT_EQ(fixed.decimalIndex, 1);
  EXPECT_EQ(fixed.integerDigits, std::vector<char>{'0'});
  EXPECT_EQ(fixed.fractionDigits, (std::vector<char>{'0', '0'}));

  EXPECT_TRUE(buildDigitLayout(parseSection("#.##0", es())).grouping);
  // Separators after the last digit are counted as scaling steps and not as grouping.
  EXPECT_EQ(buildDigitLayout(parseSection("0.", es())).scaleCount, 1);
  EXPECT_EQ(buildDigitLayout(parseSection("0,0..", es())).scaleCount, 2);
  EXPECT_EQ(buildDigitLayout(parseSection("0,00%", es())).percentCount, 1);

  const DigitLayout trailingComma = buildDigitLayout(parseSection("0,", es()));
  // With no digit behind it the comma is no decimal point: the index stays -1 and the comma counts
  // as a scaling step instead.
  EXPECT_EQ(trailingComma.decimalIndex, -1);
  EXPECT_EQ(trailingComma.scaleCount, 1);

  const DigitLayout scientific = buildDigitLayout(parseSection("##0,0E+00", es()));
  // The index counts tokens from zero: two #, 0, the comma and 0 take 0 to 4, so the exponent is
  // at 5. The digits after it are kept apart from the fraction digits.
  EXPECT_EQ(scientific.exponentIndex, 5);
  EXPECT_EQ(scientific.integerDigits.size(), 3u);
  EXPECT_EQ(scientific.fractionDigits.size(), 1u);
  EXPECT_EQ(scientific.exponentDigits.size(), 2u);
}

TEST(FormatCode, FractionLayouts) {
  const DigitLayout simple = buildDigitLayout(parseSection("# ?/?", es()));
  ASSERT_TRUE(simple.fraction);
  EXPECT_EQ(simple.fraction->numeratorDigits, 1);
  EXPECT_EQ(simple.fraction->denominatorDigits, 1);
  // Token positions again, with an inclusive end: the space is at 1, the numerator at 2, the slash
  // at 3 and the denominator at 4.
  EXPECT_EQ(simple.fraction->numeratorStart, 2);
  EXPECT_EQ(simple.fraction->denominatorEnd, 4);

  const DigitLayout fixed = buildDigitLayout(parseSection("# ?/100", es()));
  ASSERT_TRUE(fixed.fraction);
  // A denominator written as a number is kept as text and used as it stands; its three digits move
  // the end to token 6.
  EXPECT_EQ(fixed.fraction->fixedDenominator, "100");
  EXPECT_EQ(fixed.fraction->denominatorEnd, 6);

  // There is no fraction if the section has a decimal point or an exponent, if no digit
  // placeholder stands directly before the slash, or if none follows it.
  EXPECT_FALSE(buildDigitLayout(parseSection("0,0 ?/?", es())).fraction);
  EXPECT_FALSE(buildDigitLayout(parseSection("/?", es())).fraction);
  EXPECT_FALSE(buildDigitLayout(parseSection("# /?", es())).fraction);
  EXPECT_FALSE(buildDigitLayout(parseSection("# ?/x", es())).fraction);
  EXPECT_FALSE(buildDigitLayout(parseSection("?/?E+0", es())).fraction);
}

TEST(FormatCode, ParsedFormat) {
  const ParsedFormat general(" general ", es());
  EXPECT_TRUE(general.general);
  EXPECT_EQ(general.sections.size(), 1u);
  const ParsedFormat three("0;(0);\"cero\"", es());
  EXPECT_FALSE(three.general);
  EXPECT_EQ(three.sections.size(), 3u);
  // Sections and layouts run in parallel, so one index serves both.
  EXPECT_EQ(three.layouts.size(), 3u);
}

TEST(FormatCode, HostileCodesParse) {
  std::string longCode(10000, '0');
  const ParsedFormat zeros(longCode, es());
  EXPECT_EQ(zeros.layouts[0].integerDigits.size(), 10000u);
  std::string manySections;
  for (int i = 0; i < 300; ++i) manySections += "0;";
  // The 300 semicolons leave an empty last section, hence 301.
  EXPECT_EQ(ParsedFormat(manySections, es()).sections.size(), 301u);
  // Codes that break off in the middle of a quote, bracket, escape or UTF-8 sequence must still
  // parse without an exception and give at least one section.
  for (const char* code : {"\"", "[", "]", "[[[", "\"[\";]", "\\", "_", "*", "E+", "[h", "\xF0", "\xE2\x82",
                           "\xC3" "0", "[Color", "[Color ", "[$", "[<", "[>=-]"}) {
    const ParsedFormat parsed(code, es());
    EXPECT_FALSE(parsed.sections.empty()) << code;
  }
}

}  // namespace
}  // namespace brivane::model::numfmt
