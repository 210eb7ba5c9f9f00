// The text conversion functions through real formulas: formatting with the es-ES number formats,
// reading numbers and dates, case and space rewriting, code pages and TEXTJOIN.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/utf.h"
#include "formula/functions/formula_cases.h"

namespace brivane::formula {
namespace {

using testing::expectValue;
using testing::FormulaCase;

// The sheet holds one cell of each kind the functions treat differently: text, number, blank,
// boolean and error. The setters take the row before the column, so (1, 3) is C1. The joins over
// A1:B2 and A1:C1 below depend on this layout.
class TextConversionFunctions : public testing::FormulaTable {
 protected:
  TextConversionFunctions() {
    setText(1, 1, "a");      // A1
    setNumber(2, 1, 1);      // A2; B1 stays blank
    setBoolean(2, 2, true);  // B2
    setError(1, 3, "#N/D");  // C1
  }
};

// Serials of tests/data/numfmt/date_serials.tsv (tools/date_serial_oracle.py): 2024-02-29 45351,
// 2024-03-05 45356, 2024-03-15 45366.
TEST_F(TextConversionFunctions, TextAndValue) {
  // In VALOR, two dots make a date (15.3.24) while 15.03 is a plain decimal. "15/03" names no year
  // and must give the 2024 serial, so that row relies on the evaluation clock standing in 2024. A
  // time adds a fraction of a day: 10:30 is 10.5 / 24 = 0.4375. Serial 60 is the 29 February 1900
  // of the spreadsheet calendar, a day that never existed, whereas 2023-02-29 is refused.
  const FormulaCase cases[] = {
      {"=TEXTO(\"1,5\";\"0,00\")", Value("1,50")},
      {"=TEXTO(1234,5;\"#.##0,00\")", Value("1.234,50")},
      {"=TEXTO(0,25;\"0%\")", Value("25%")},
      {"=TEXTO(45366;\"dd/mm/aaaa\")", Value("15/03/2024")},
      {"=TEXTO(1234567,891;\"Estándar\")", Value("1234567,891")},  // the es-ES name of General
      {"=TEXTO(VERDADERO;\"0,00\")", Value("VERDADERO")},
      {"=TEXTO(B1;\"0\")", Value("0")},
      {"=TEXTO(;\"0\")", Value("0")},
      {"=TEXTO(\"abc\";\"@\")", Value("abc")},
      {"=TEXTO(#N/A;#DIV/0!)", ErrorCode::NA},
      {"=TEXTO(1;#DIV/0!)", ErrorCode::DivZero},
      {"=TEXTO(A1:A2;\"0\")", ErrorCode::Value},
      {"=VALOR(\"2024-02-29\")", 45351.0},
      {"=VALOR(\"2023-02-29\")", ErrorCode::Value},
      {"=VALOR(\"1900-02-29\")", 60.0},
      {"=VALOR(\"1899-12-31\")", ErrorCode::Value},
      {"=VALOR(\"2024-3-5\")", 45356.0},
      {"=VALOR(\" 2024-03-15 \")", 45366.0},
      {"=VALOR(\"15.03.2024\")", 45366.0},
      {"=VALOR(\"15/03/2024 12:00\")", 45366.5},
      {"=VALOR(\"15/03\")", 45366.0},
      {"=VALOR(\"15.3.24\")", 45366.0},
      {"=VALOR(\"15.03\")", 15.03},
      {"=VALOR(\"10:30\")", 0.4375},
      {"=VALOR(\"1.234,5\")", 1234.5},
      {"=VALOR(\"50%\")", 0.5},
      {"=VALOR(7)", 7.0},
      {"=VALOR(\"\")", ErrorCode::Value},
      {"=VALOR(B1)", ErrorCode::Value},
      {"=VALOR(VERDADERO)", ErrorCode::Value},
      {"=VALOR(\"abc\")", ErrorCode::Value},
      {"=VALOR(#N/A)", ErrorCode::NA},
      {"=VALOR(A1:A2)", ErrorCode::Value},
  };
  check(cases);
}

TEST_F(TextConversionFunctions, CaseSpacesAndRepetition) {
  // Repetition is bounded by the UTF-16 length of the result: 2 * 16383 = 32766 fits, 2 * 16384 =
  // 32768 passes 32767, and an emoji counts as two units. An empty text accepts 1E300 because the
  // result stays empty. ESPACIOS strips the plain space but leaves the tab. NOMPROPIO starts a new
  // word after a space, hyphen, digit or apostrophe, hence 2Nd and O'Neil.
  const FormulaCase cases[] = {
      {"=MAYUSC(\"ñandú straße\")", Value("ÑANDÚ STRAßE")},
      {"=MAYUSC(\"abc\xF0\x9F\x98\x80\")", Value("ABC\xF0\x9F\x98\x80")},
      {"=MINUSC(\"ÀBÇ\")", Value("àbç")},
      {"=MINUSC(1E21)", Value("1e+21")},
      {"=MAYUSC(#N/A)", ErrorCode::NA},
      {"=NOMPROPIO(\"hello wORLD-2nd\")", Value("Hello World-2Nd")},
      {"=NOMPROPIO(\"o'neil ÁLVARO\")", Value("O'Neil Álvaro")},
      {"=NOMPROPIO(VERDADERO)", Value("Verdadero")},
      {"=ESPACIOS(\"  a   b \")", Value("a b")},
      {"=ESPACIOS(\" \")", Value("")},
      {"=ESPACIOS(\" a\"&CARACTER(9)&\" \")", Value("a\t")},
      {"=LARGO(REPETIR(\"ab\";16383))", 32766.0},
      {"=REPETIR(\"ab\";16384)", ErrorCode::Value},
      {"=REPETIR(\"ab\";0)", Value("")},
      {"=REPETIR(\"ab\";2,9)", Value("abab")},
      {"=REPETIR(\"ab\";-1)", ErrorCode::Value},
      {"=REPETIR(\"\";1E300)", Value("")},
      {"=REPETIR(\"x\";1E300)", ErrorCode::Value},
      {"=REPETIR(\"\xF0\x9F\x98\x80\";16384)", ErrorCode::Value},
      {"=REPETIR(1;3)", Value("111")},
      {"=REPETIR(\"x\";\"y\")", ErrorCode::Value},
      {"=LIMPIAR(\"a\"&CARACTER(9)&\"b\"&CARACTER(10)&\"c\"&CARACTER(13)&\"d\")", Value("abcd")},
      {"=LIMPIAR(\"é\"&CARACTER(127)&UNICAR(133))", Value("é\x7F\xC2\x85")},
  };
  check(cases);
}

TEST_F(TextConversionFunctions, CharacterCodes) {
  // CODIGO gives the Windows-1252 byte where the character has one (€ is 128) and the code point
  // otherwise (Ā is 256). UNICAR ends at 1114111, which is U+10FFFF, and rejects surrogates: 55296
  // and 57343 are the two ends of their range, U+D800 and U+DFFF.
  const FormulaCase cases[] = {
      {"=CARACTER(128)", Value("€")},
      {"=CARACTER(129)", Value("\xC2\x81")},
      {"=CARACTER(65,9)", Value("A")},
      {"=CARACTER(256)", ErrorCode::Value},
      {"=CARACTER(0)", ErrorCode::Value},
      {"=CARACTER(\"x\")", ErrorCode::Value},
      {"=CODIGO(\"€uro\")", 128.0},
      {"=CODIGO(\"Ā\")", 256.0},
      {"=CODIGO(\"\xF0\x9F\x98\x80\")", 128512.0},
      {"=CODIGO(\"\xC2\x81\")", 129.0},
      {"=CODIGO(\"\")", ErrorCode::Value},
      {"=CODIGO(5)", 53.0},
      {"=UNICAR(65)", Value("A")},
      {"=UNICAR(1114111)", Value("\xF4\x8F\xBF\xBF")},
      {"=UNICAR(1114112)", ErrorCode::Value},
      {"=UNICAR(55296)", ErrorCode::Value},
      {"=UNICAR(57343)", ErrorCode::Value},
      {"=UNICAR(0)", ErrorCode::Value},
  };
  check(cases);
}

// CHAR of every byte against the Windows-1252 table that tools/windows1252_oracle.py wrote (the five
// unassigned bytes stand for themselves), and CODE back.
TEST_F(TextConversionFunctions, CharFollowsWindows1252) {
  // Binary mode keeps line-ending bytes untranslated, since codes 10 and 13 are entries of the
  // table too.
  std::ifstream file(BRIVANE_TEST_DATA_DIR "/text/windows1252.txt", std::ios::binary);
  ASSERT_TRUE(file);
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::u32string table = core::utf8ToUtf32(bytes);
  // Position n holds the character of byte n, so the loop may index up to 255 only if the count is
  // exact.
  ASSERT_EQ(table.size(), 256u);
  // Code 0 is left out because CARACTER(0) is an error.
  for (int n = 1; n <= 255; ++n) {
    const std::string expected = core::utf32ToUtf8(std::u32string(1, table[n]));
    expectValue(evaluate("=CARACTER(" + std::to_string(n) + ")"), Value(expected), std::to_string(n));
    expectValue(evaluate("=CODIGO(CARACTER(" + std::to_string(n) + "))"), static_cast<double>(n), std::to_string(n));
  }
}

TEST_F(TextConversionFunctions, TextJoin) {
  // With FALSO a blank cell is an empty item, giving ",x,", but an omitted argument is no item at
  // all, giving "a,b". Ranges are read row by row: A1:B2 yields a, blank, 1, VERDADERO. Separators
  // count towards the limit, so 32765 + 1 + 1 = 32767 just fits. The last row expects #N/A
  // although the text before it is already too long, so passing the limit must not end the scan
  // for errors.
  const FormulaCase cases[] = {
      {"=UNIRCADENAS(\",\";FALSO;B1;\"x\";B1)", Value(",x,")},
      {"=UNIRCADENAS(\",\";VERDADERO;B1;\"x\";B1)", Value("x")},
      {"=UNIRCADENAS(\",\";FALSO;\"a\";;\"b\")", Value("a,b")},
      {"=UNIRCADENAS(\"-\";FALSO;A1:B2)", Value("a--1-VERDADERO")},
      {"=UNIRCADENAS(\"-\";VERDADERO;A1:B2;2,5)", Value("a-1-VERDADERO-2,5")},
      {"=UNIRCADENAS(\", \";1;\"a\";\"\";\"b\")", Value("a, b")},
      {"=UNIRCADENAS(\",\";FALSO;A1:C1)", ErrorCode::NA},
      {"=UNIRCADENAS(\",\";\"x\";\"a\")", ErrorCode::Value},
      {"=UNIRCADENAS(#DIV/0!;FALSO;\"a\")", ErrorCode::DivZero},
      {"=UNIRCADENAS(\",\";FALSO)", Value("")},
      {"=LARGO(UNIRCADENAS(\",\";VERDADERO;REPETIR(\"a\";32765);\"b\"))", 32767.0},
      {"=UNIRCADENAS(\",\";VERDADERO;REPETIR(\"a\";32766);\"b\")", ErrorCode::Value},
      {"=UNIRCADENAS(\",\";VERDADERO;REPETIR(\"a\";32767);REPETIR(\"a\";32767);REPETIR(\"a\";32767);"
       "REPETIR(\"a\";32767);#N/A)",
       ErrorCode::NA},
  };
  check(cases);
}

}  // namespace
}  // namespace brivane::formula
