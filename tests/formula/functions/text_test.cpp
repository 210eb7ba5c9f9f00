// The text functions through real formulas: lengths and positions in UTF-16 units, wildcards, the
// 32,767-unit limit of every function that builds text, and error and argument order.
#include <gtest/gtest.h>

#include "formula/functions/formula_cases.h"

namespace brivane::formula {
namespace {

using testing::expectValue;
using testing::FormulaCase;

constexpr const char* kEmoji = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
// U+FFFD, which stands in for a surrogate whose other half was cut off.
constexpr const char* kReplacement = "\xEF\xBF\xBD";

// A1 to C1 and row 2 cover text, number, blank, boolean and error. A3 holds a character of two
// units, so that a cut can fall inside it.
class TextFunctions : public testing::FormulaTable {
 protected:
  TextFunctions() {
    setText(1, 1, "a");     // A1
    setNumber(2, 1, 1);     // A2; B1 stays blank
    setBoolean(2, 2, true);  // B2
    setError(1, 3, "#N/D");  // C1
    setText(3, 1, kEmoji);   // A3
  }
};

TEST_F(TextFunctions, LengthsAndCutsCountUtf16Units) {
  const std::string leftOfEmoji = kReplacement;
  // A count left empty after its semicolon takes the default of one character, not zero. Positions
  // and counts are truncated: EXTRAE("abc";2,9;1,9) starts at 2 and takes 1. The 1E300 rows need
  // the number bounded before it becomes an integer, because an out-of-range conversion is
  // undefined in C++. A start behind the end gives empty text, while a start of 0 is an error.
  const FormulaCase cases[] = {
      {"=LARGO(A3)", 2.0},
      {"=IZQUIERDA(A3;1)", Value(leftOfEmoji)},
      {"=DERECHA(A3;1)", Value(leftOfEmoji)},
      {"=IZQUIERDA(A3;2)", Value(kEmoji)},
      {"=LARGO(\"ñandú\")", 5.0},
      {"=LARGO(1,5)", 3.0},
      {"=LARGO(VERDADERO)", 9.0},
      {"=LARGO(B1)", 0.0},
      {"=LARGO(#N/A)", ErrorCode::NA},
      {"=IZQUIERDA(\"abc\";0)", Value("")},
      {"=IZQUIERDA(\"abc\";10)", Value("abc")},
      {"=IZQUIERDA(\"abc\";-1)", ErrorCode::Value},
      {"=IZQUIERDA(\"abc\")", Value("a")},
      {"=IZQUIERDA(\"abc\";)", Value("a")},
      {"=IZQUIERDA(\"abc\";1E300)", Value("abc")},
      {"=IZQUIERDA(\"abc\";\"2\")", Value("ab")},
      {"=IZQUIERDA(\"abc\";\"x\")", ErrorCode::Value},
      {"=IZQUIERDA(#DIV/0!;#N/A)", ErrorCode::DivZero},
      {"=IZQUIERDA(12345;2)", Value("12")},
      {"=DERECHA(\"abc\";2)", Value("bc")},
      {"=DERECHA(\"abc\")", Value("c")},
      {"=DERECHA(\"abc\";10)", Value("abc")},
      {"=DERECHA(\"abc\";-1)", ErrorCode::Value},
      {"=EXTRAE(\"abcdef\";2;3)", Value("bcd")},
      {"=EXTRAE(\"abc\";4;2)", Value("")},
      {"=EXTRAE(\"abc\";10;1)", Value("")},
      {"=EXTRAE(\"abc\";0;1)", ErrorCode::Value},
      {"=EXTRAE(\"abc\";2;-1)", ErrorCode::Value},
      {"=EXTRAE(\"abc\";1E300;1E300)", Value("")},
      {"=EXTRAE(\"abc\";2,9;1,9)", Value("b")},
      {"=EXTRAE(A1:A2;1;1)", ErrorCode::Value},
  };
  check(cases);
}

TEST_F(TextFunctions, FindAndSearch) {
  // ENCONTRAR is case-sensitive and takes * literally; HALLAR ignores case and knows *, ? and the
  // ~ escape. Results count from the start of the whole text even when a start position is given,
  // so "a" in "aXa" from 2 is 3. An empty search text matches up to one place past the end: 4
  // works for "abc", 5 does not. HALLAR reports the earliest start, which is why "*c" gives 1.
  const FormulaCase cases[] = {
      {"=ENCONTRAR(\"B\";\"abc\")", ErrorCode::Value},
      {"=ENCONTRAR(\"b\";\"abcb\")", 2.0},
      {"=ENCONTRAR(\"b\";\"abcb\";3)", 4.0},
      {"=ENCONTRAR(\"\";\"abc\";3)", 3.0},
      {"=ENCONTRAR(\"\";\"abc\";4)", 4.0},
      {"=ENCONTRAR(\"\";\"abc\";5)", ErrorCode::Value},
      {"=ENCONTRAR(\"a\";\"abc\";0)", ErrorCode::Value},
      {"=ENCONTRAR(\"abcd\";\"abc\")", ErrorCode::Value},
      {"=ENCONTRAR(\"c\";\"abc\";3)", 3.0},
      {"=ENCONTRAR(\"bc\";\"abc\";3)", ErrorCode::Value},
      {"=ENCONTRAR(\"*\";\"a*b\")", 2.0},
      {"=ENCONTRAR(\"x\";A3&\"x\")", 3.0},
      {"=ENCONTRAR(#N/A;#DIV/0!)", ErrorCode::NA},
      {"=HALLAR(\"B\";\"abc\")", 2.0},
      {"=HALLAR(\"a*c\";\"xxabc\")", 3.0},
      {"=HALLAR(\"*c\";\"xxabc\")", 1.0},
      {"=HALLAR(\"?b\";\"abc\")", 1.0},
      {"=HALLAR(\"~*\";\"a*b\")", 2.0},
      {"=HALLAR(\"b*d\";\"abcbd\")", 2.0},
      {"=HALLAR(\"b*z\";\"abcb\")", ErrorCode::Value},
      {"=HALLAR(\"a?c\";\"xabxabc\")", 5.0},
      {"=HALLAR(\"*\";\"\")", 1.0},
      {"=HALLAR(\"?\";\"\")", ErrorCode::Value},
      {"=HALLAR(\"a\";\"aXa\";2)", 3.0},
      {"=HALLAR(\"a*\";\"aXa\";2)", 3.0},
      {"=HALLAR(\"Ñ\";\"añb\")", 2.0},
      {"=HALLAR(\"\";\"abc\";2)", 2.0},
      {"=HALLAR(\"abcd\";\"abc\")", ErrorCode::Value},
      {"=HALLAR(\"a\";\"abc\";5)", ErrorCode::Value},
      {"=HALLAR(\"z\";\"abc\")", ErrorCode::Value},
  };
  check(cases);
}

// If no b follows the first a, none follows a later a either, so trying each of the 30000 starts
// would repeat the same scan, some 450 million steps in total.
TEST_F(TextFunctions, SearchOverLongTextStaysLinear) {
  // A run that cannot be completed at the first candidate ends the search at once.
  expectValue(evaluate("=HALLAR(\"a*b\";REPETIR(\"a\";30000))"), ErrorCode::Value, "a*b");
  // The star spans everything between, so the match starts at the first a.
  expectValue(evaluate("=HALLAR(\"a*b\";REPETIR(\"a\";30000)&\"b\")"), 1.0, "a*b found");
  // The b stands at 30001 and the ? takes the unit before it.
  expectValue(evaluate("=HALLAR(\"?b\";REPETIR(\"a\";30000)&\"b\")"), 30000.0, "?b");
}

TEST_F(TextFunctions, SubstituteAndReplace) {
  // Matches do not overlap, so "aaaa" holds two of "aa" and replacing the second gives "aab". The
  // occurrence number is checked even when the search text is empty: "x" there is an error,
  // although without it the text comes back unchanged. In REEMPLAZAR the bad start "x" is reported
  // before the later #N/A, and a start past the end appends.
  const FormulaCase cases[] = {
      {"=SUSTITUIR(\"aaaa\";\"aa\";\"b\")", Value("bb")},
      {"=SUSTITUIR(\"aaaa\";\"aa\";\"b\";2)", Value("aab")},
      {"=SUSTITUIR(\"abc\";\"x\";\"y\";3)", Value("abc")},
      {"=SUSTITUIR(\"abc\";\"b\";\"y\";0)", ErrorCode::Value},
      {"=SUSTITUIR(\"abc\";\"\";\"y\")", Value("abc")},
      {"=SUSTITUIR(\"abc\";\"\";\"y\";\"x\")", ErrorCode::Value},
      {"=SUSTITUIR(\"abab\";\"b\";\"\")", Value("aa")},
      {"=SUSTITUIR(\"abab\";\"b\";\"xy\";2,7)", Value("abaxy")},
      {"=SUSTITUIR(1234;2;\"-\")", Value("1-34")},
      {"=SUSTITUIR(\"ñaña\";\"ñ\";\"n\")", Value("nana")},
      {"=SUSTITUIR(#N/A;\"a\";\"b\")", ErrorCode::NA},
      {"=REEMPLAZAR(\"abc\";5;1;\"X\")", Value("abcX")},
      {"=REEMPLAZAR(\"abcdef\";2;3;\"\")", Value("aef")},
      {"=REEMPLAZAR(\"abc\";1;0;\"X\")", Value("Xabc")},
      {"=REEMPLAZAR(\"abc\";2;1E300;\"X\")", Value("aX")},
      {"=REEMPLAZAR(\"abc\";0;1;\"X\")", ErrorCode::Value},
      {"=REEMPLAZAR(\"abc\";1;-1;\"X\")", ErrorCode::Value},
      {"=REEMPLAZAR(\"abc\";\"x\";1;#N/A)", ErrorCode::Value},
      {"=REEMPLAZAR(A3;2;1;\"\")", Value(std::string(kReplacement))},
  };
  check(cases);
}

TEST_F(TextFunctions, BuiltTextStopsAt32767Units) {
  // The sums sit right at the limit: 16383 * 2 = 32766 passes and 16384 * 2 = 32768 fails, 30000 -
  // 1 + 2767 = 32766, and 20000 - 1 + 12768 = 32767. Replacing 30000 units by 30000 each would
  // make 900 million, so the length has to be judged before the whole result is built. After an
  // overflow CONCATENAR still reports a later #N/A, whereas CONCAT stops with #VALUE!; the two
  // must not share that step unchanged.
  const FormulaCase cases[] = {
      {"=LARGO(SUSTITUIR(REPETIR(\"a\";32767);\"a\";\"b\"))", 32767.0},
      {"=SUSTITUIR(REPETIR(\"a\";20000);\"a\";\"bb\")", ErrorCode::Value},
      {"=SUSTITUIR(REPETIR(\"a\";16384);\"a\";A3)", ErrorCode::Value},
      {"=LARGO(SUSTITUIR(REPETIR(\"a\";16383);\"a\";A3))", 32766.0},
      {"=SUSTITUIR(REPETIR(\"a\";30000);\"a\";REPETIR(\"b\";30000))", ErrorCode::Value},
      {"=LARGO(SUSTITUIR(REPETIR(\"a\";30000);\"a\";REPETIR(\"b\";2767);1))", 32766.0},
      {"=REEMPLAZAR(REPETIR(\"a\";20000);1;0;REPETIR(\"b\";20000))", ErrorCode::Value},
      {"=LARGO(REEMPLAZAR(REPETIR(\"a\";20000);1;1;REPETIR(\"b\";12768)))", 32767.0},
      {"=LARGO(CONCATENAR(REPETIR(\"a\";32766);\"b\"))", 32767.0},
      {"=CONCATENAR(REPETIR(\"a\";32767);\"b\")", ErrorCode::Value},
      {"=CONCATENAR(REPETIR(\"a\";32767);\"b\";#N/A)", ErrorCode::NA},
      {"=CONCATENAR(REPETIR(\"a\";32767);REPETIR(\"a\";32767);REPETIR(\"a\";32767);REPETIR(\"a\";32767))",
       ErrorCode::Value},
      {"=CONCAT(REPETIR(\"a\";32767);\"b\";#N/A)", ErrorCode::Value},
      {"=LARGO(CONCAT(REPETIR(A3;16383);\"b\"))", 32767.0},
  };
  check(cases);
}

TEST_F(TextFunctions, JoiningComparingAndT) {
  // CONCATENAR refuses a range where CONCAT flattens it and skips over blanks. Error precedence
  // differs as well: CONCATENAR reports its first error argument, but EXACTO with two errors
  // reports the second. T passes errors through and turns numbers and booleans into empty text.
  const FormulaCase cases[] = {
      {"=CONCATENAR(\"a\";1;VERDADERO;B1)", Value("a1VERDADERO")},
      {"=CONCATENAR(A1:A2)", ErrorCode::Value},
      {"=CONCATENAR(A1;#N/A;#DIV/0!)", ErrorCode::NA},
      {"=CONCATENAR(0,5)", Value("0,5")},
      {"=CONCAT(A1:B2)", Value("a1VERDADERO")},
      {"=CONCAT(1;VERDADERO)", Value("1VERDADERO")},
      {"=CONCAT(A1;B1;\"z\")", Value("az")},
      {"=CONCAT(A1:C1)", ErrorCode::NA},
      {"=CONCAT(\"x\";#DIV/0!)", ErrorCode::DivZero},
      {"=EXACTO(\"a\";\"A\")", false},
      {"=EXACTO(1;\"1\")", true},
      {"=EXACTO(\"é\";\"é\")", true},
      {"=EXACTO(#N/A;#DIV/0!)", ErrorCode::DivZero},
      {"=T(5)", Value("")},
      {"=T(VERDADERO)", Value("")},
      {"=T(#N/A)", ErrorCode::NA},
      {"=T(\"x\")", Value("x")},
      {"=T(A1)", Value("a")},
      {"=T(B1)", Value("")},
      {"=T(A1:A2)", ErrorCode::Value},
  };
  check(cases);
}

}  // namespace
}  // namespace brivane::formula
