/*
 * Checks the formula scanner by printing its tokens as strings and comparing them with written
 * expectations. describe prints a short form for the table of cases, while listed and streamed
 * print the tokens in full, so that the list from tokenize and a Tokenizer advanced step by step
 * can be held equal on the same input. A scan error replaces the whole output, tokens read before
 * it included. The expected strings hold the numeric values of TokenKind and ErrorCode, so
 * renumbering either enumeration changes them.
 */
#include "formula/tokenizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace brivane::formula {
namespace {

constexpr auto ES = FormulaLocale::Spanish;
constexpr auto EN = FormulaLocale::English;

// Tokens as "kind:text" separated by blanks; numbers add "=value", booleans "=1"/"=0", errors "#code".
std::string describe(std::string_view text, FormulaLocale locale) {
  const TokenizeResult result = tokenize(text, locale);
  if (const auto* error = std::get_if<std::string>(&result)) return "error: " + *error;
  std::ostringstream out;
  for (const Token& t : std::get<std::vector<Token>>(result)) {
    // tellp is 0 until something is written, so blanks fall between tokens only and a scan without
    // tokens gives an empty string.
    if (out.tellp() > 0) out << ' ';
    out << static_cast<int>(t.kind) << ':' << t.text;
    // Default stream formatting keeps six significant digits: 100000 prints in full, 1000000 would
    // print as 1e+06, and an overflowed number prints as inf.
    if (t.kind == TokenKind::Number) out << '=' << t.number;
    if (t.kind == TokenKind::Boolean) out << '=' << t.boolean;
    if (t.kind == TokenKind::Error) out << '#' << static_cast<int>(t.error);
  }
  return out.str();
}

// Every field of every token, and the error, of a whole scan: listed by tokenize, or streamed one token
// at a time (the streamed token is reused, so a field left over from the token before would show).
std::string allFields(const Token& t) {
  std::ostringstream out;
  out << static_cast<int>(t.kind) << '|' << t.text << '|' << t.number << '|' << t.boolean << '|'
      << static_cast<int>(t.error) << '|' << t.position << '|' << t.byteStart << '|' << t.byteEnd << ' ';
  return out.str();
}

std::string listed(std::string_view text, FormulaLocale locale) {
  const TokenizeResult result = tokenize(text, locale);
  if (const auto* error = std::get_if<std::string>(&result)) return "error: " + *error;
  std::string out;
  for (const Token& t : std::get<std::vector<Token>>(result)) out += allFields(t);
  return out;
}

std::string streamed(std::string_view text, FormulaLocale locale) {
  Tokenizer tokens(text, locale);
  std::string out;
  std::size_t count = 0;
  // advance returns false both at the end of the text and on an error, so failed() has to be asked
  // after the loop to tell them apart.
  while (tokens.advance()) {
    out += allFields(tokens.token());
    ++count;
  }
  if (tokens.failed()) return "error: " + tokens.error();
  // The tokenizer's own count must equal the number of tokens it handed out; a difference gives a
  // text that listed cannot produce.
  if (count != tokens.count()) return "miscounted";
  return out;
}

struct Case {
  const char* text;
  FormulaLocale locale;
  const char* expected;
};

TEST(Tokenizer, Cases) {
  // XFD1048576 is the last cell of a sheet. One column or row further, as in XFE1 or A1048577, the
  // word scans as a name (kind 6), but $XFE1 is an error because the $ rules a name out. A blank
  // may stand between a function name and its parenthesis, so even A1 before "(" is a function
  // (kind 7). In Spanish "1.5" splits into 1 and .5, since a point starts a number but does not
  // continue one; in English "1,5" splits into 1, a separator and 5.
  const Case cases[] = {
      // references
      {"A1:B2", ES, "5:A1:B2"},
      {"A1:", ES, "error: Carácter inesperado ':' en la posición 3"},
      {"XFD1048576", ES, "4:XFD1048576"},
      {"XFE1", ES, "6:XFE1"},
      {"A0", ES, "6:A0"},
      {"A1048577", ES, "6:A1048577"},
      {"$XFE1", ES, "error: Referencia inválida en la posición 1"},
      {"$A$1+B$2", ES, "4:$A$1 8:+ 4:B$2"},
      {"$A:$C", ES, "5:$A:$C"},
      {"$1:$3", ES, "5:$1:$3"},
      {"1:3", ES, "5:1:3"},
      {"A:C", ES, "5:A:C"},
      {"ABCD1", ES, "6:ABCD1"},
      {"Hoja1!A1:B2", ES, "5:Hoja1!A1:B2"},
      {"Hoja1!C3", ES, "4:Hoja1!C3"},
      {"'Mi hoja'!A1", ES, "4:'Mi hoja'!A1"},
      {"'It''s'!A1", ES, "4:'It''s'!A1"},
      {"''!A1", ES, "error: Referencia de hoja inválida en la posición 1"},
      {"'Mi hoja'A1", ES, "error: Referencia de hoja inválida en la posición 1"},
      {"1+'Hoja", ES, "error: Referencia de hoja inválida en la posición 3"},
      {"Hoja1!#REF!", ES, "3:Hoja1!#REF!#3"},
      {"'Mi hoja'!#¡REF!", ES, "3:'Mi hoja'!#¡REF!#3"},
      {"Hoja1!#N/A", ES, "6:Hoja1 15:! 3:#N/A#6"},
      {"Hoja1!XFE1", ES, "6:Hoja1 15:! 6:XFE1"},
      // function names and words
      {"SUM (A1)", ES, "7:SUM 10:( 4:A1 11:)"},
      {"LOG10(100)", ES, "7:LOG10 10:( 0:100=100 11:)"},
      {"A1 (", ES, "7:A1 10:("},
      {"FRAC.AÑO(1)", ES, "7:FRAC.AÑO 10:( 0:1=1 11:)"},
      {"_x.y1", ES, "6:_x.y1"},
      {"verdadero", ES, "2:verdadero=1"},
      {"True", EN, "2:True=1"},
      {"falso+FALSE", EN, "2:falso=0 8:+ 2:FALSE=0"},
      {"VERDADERO(", ES, "7:VERDADERO 10:("},
      // numbers
      {"1,5", ES, "0:1,5=1.5"},
      {"1.5", ES, "0:1=1 0:.5=0.5"},
      {",5", ES, "0:,5=0.5"},
      {".5", ES, "0:.5=0.5"},
      {"1,", ES, "0:1=1 error"},
      {"1,5", EN, "0:1=1 14:, 0:5=5"},
      {"1.5", EN, "0:1.5=1.5"},
      {".5e1", EN, "0:.5e1=5"},
      {"1e5", ES, "0:1e5=100000"},
      {"1E+2", ES, "0:1E+2=100"},
      {"1e", ES, "0:1=1 6:e"},
      {"2,5,3", ES, "0:2,5=2.5 0:,3=0.3"},
      {"1e999", ES, "0:1e999=inf"},
      // literals and punctuation
      {"\"a\"\"b\"", ES, "1:a\"b"},
      {"1+\"abc", ES, "error: Cadena de texto sin cerrar en la posición 3"},
      {"#n/a", ES, "3:#n/a#6"},
      {"1+#FOO", ES, "error: Código de error desconocido en la posición 3"},
      {"a<=b<>c>=d<e>f=g", ES, "6:a 8:<= 6:b 8:<> 6:c 8:>= 6:d 8:< 6:e 8:> 6:f 8:= 6:g"},
      {"{1;2\\3}", ES, "12:{ 0:1=1 14:; 0:2=2 14:\\ 0:3=3 13:}"},
      {"5%&-^*/", ES, "0:5=5 9:% 8:& 8:- 8:^ 8:* 8:/"},
      {"ñ+@", ES, "error: Carácter inesperado '@' en la posición 3"},
      {"1?", ES, "error: Carácter inesperado '?' en la posición 2"},
      {"[1]", ES, "error: Carácter inesperado '[' en la posición 1"},
      {"", ES, ""},
      {" \t\r\n\xC2\xA0", ES, ""},
  };
  for (const auto& c : cases) {
    std::string got = describe(c.text, c.locale);
    std::string expected = c.expected;
    // "... error" stands for any error message after the tokens listed: those cases check where
    // the scan stops, the message is covered elsewhere.
    if (expected.ends_with(" error")) {
      // Both sides shrink to the same word, so "1," passes with whatever message it gives and
      // fails if the scan succeeds.
      expected = "error";
      if (got.starts_with("error: ")) got = "error";
    }
    EXPECT_EQ(got, expected) << c.text;
    // Each case is used a second time: both ways of scanning must agree on the tokens or on the
    // error text.
    EXPECT_EQ(streamed(c.text, c.locale), listed(c.text, c.locale)) << c.text;
  }
}

TEST(Tokenizer, StrayCommaInSpanishIsAnError) {
  // A Spanish comma belongs to a number only when a digit follows it. Here the text ends after it,
  // and in the next check a letter follows, so the comma itself is reported.
  EXPECT_EQ(describe("1,", ES), "error: Carácter inesperado ',' en la posición 2");
  EXPECT_EQ(describe("SUMA(A1,B1)", ES), "error: Carácter inesperado ',' en la posición 8");
}

TEST(Tokenizer, PositionsAndOffsetsCountCodePointsAndBytes) {
  // The quoted word has 7 code points but 9 bytes, as ñ and ú take two each. With the blank after
  // it, & is at position 8 and byte 10, and Año1 runs from byte 12 to 17. Token positions count
  // from 0, while the positions in error messages count from 1.
  const auto result = tokenize("\"ñandú\" & Año1", ES);
  const auto& tokens = std::get<std::vector<Token>>(result);
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0].position, 0u);
  EXPECT_EQ(tokens[0].byteEnd, 9u);
  EXPECT_EQ(tokens[1].position, 8u);
  EXPECT_EQ(tokens[1].byteStart, 10u);
  EXPECT_EQ(tokens[2].position, 10u);
  EXPECT_EQ(tokens[2].text, "Año1");
  EXPECT_EQ(tokens[2].byteEnd, 17u);
}

TEST(Tokenizer, MalformedBytes) {
  // Inside a text literal they reach the token unchanged; elsewhere they are one U+FFFD each.
  EXPECT_EQ(describe("\"a\xFF\xC3\"", ES), "1:a\xFF\xC3");
  // The first two bytes of a three-byte sequence, cut short. The message shows the replacement
  // character, not the raw bytes.
  EXPECT_EQ(describe("1+\xE2\x82", ES), "error: Carácter inesperado '\xEF\xBF\xBD' en la posición 3");
  // ñ takes two bytes but one position, so the bad byte after it is at position 2.
  EXPECT_EQ(describe("\xC3\xB1\xFF+@", ES), "error: Carácter inesperado '\xEF\xBF\xBD' en la posición 2");
  // These three bytes would encode a surrogate, which UTF-8 does not allow; the scan stops at the
  // first of them.
  EXPECT_EQ(describe("ab\xED\xA0\x80", ES), "error: Carácter inesperado '\xEF\xBF\xBD' en la posición 3");
}

TEST(Tokenizer, HugeDigitRunsDoNotOverflow) {
  // 400 digits fit no built-in integer, so reading the row must not wrap round into a valid one.
  // The word ends up a name, just like A1048577.
  const std::string rows = "A" + std::string(400, '9');
  EXPECT_EQ(describe(rows, ES), "6:" + rows);
  EXPECT_EQ(describe("$" + rows, ES), "error: Referencia inválida en la posición 1");
  // The largest double is about 1.8e308, so 400 nines become infinity and still count as a number
  // token, not an error.
  const std::string number(400, '9');
  const auto tokens = std::get<std::vector<Token>>(tokenize(number, ES));
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_TRUE(std::isinf(tokens[0].number));
}

}  // namespace
}  // namespace brivane::formula
