// The math and trigonometry functions through real formulas. Exact expectations where the results are
// rounded to 15 digits; elementary functions (python3 math as oracle) within a tolerance.
#include <cmath>
#include <numbers>
#include <set>

#include "formula_cases.h"

namespace brivane::formula {
namespace {

using testing::FormulaCase;

// Adds no cells of its own: each test writes the ones it needs before its cases run. Setters take
// row, column, value, so setNumber(1, 2, 3) puts 3 in B1.
class MathFunctions : public testing::FormulaTable {};

TEST_F(MathFunctions, Aggregation) {
  setNumber(1, 1, 1);  // A1:A3 = 1, "2", TRUE
  setText(2, 1, "2");
  setBoolean(3, 1, true);
  setNumber(1, 2, 3);  // B1:B2 = 3, "4"
  setText(2, 2, "4");
  // A4 is not written, so A4:A5 is a blank followed by an error. Ranges pass over texts and
  // booleans, but an error in them must still become the result.
  setError(5, 1, "#N/A");  // A5
  setText(7, 1, "5");      // A7
  // Direct arguments are converted, while range cells count only if they are numbers.
  // SUMA.CUADRADOS(VERDADERO;"2";A1:A3) is 1 + 4 + 1 = 6, since A1:A3 gives just its 1. An omitted
  // argument counts as 0, which is why PRODUCTO(2;;3) is 0. In SUMAPRODUCTO a text becomes 0
  // instead of being dropped, which keeps the pairs aligned: 1*3 + 0*0 = 3.
  const FormulaCase cases[] = {
      {"=SUMA(0,1;0,2)", 0.3},
      {"=SUMA(1;\"2\";VERDADERO)", 4.0},
      {"=SUMA(A1:A3)", 1.0},  // text and booleans inside a range are skipped
      {"=SUMA(A7)", 0.0},     // a single cell reaches SUM as a range
      {"=SUMA(\"5\")", 5.0},
      {"=SUMA(\"1.234,5\";\"50%\")", 1235.0},
      {"=SUMA(\"x\")", ErrorCode::Value},
      {"=SUMA(A4:A5)", ErrorCode::NA},
      {"=SUMA(1;1/0)", ErrorCode::DivZero},
      {"=SUMA(A20:A21)", 0.0},
      {"=SUMA(-0,5;0,5)", 0.0},
      {"=PRODUCTO(2;3)", 6.0},
      {"=PRODUCTO(2;;3)", 0.0},
      {"=PRODUCTO(A20:A21)", 0.0},  // nothing counted
      {"=PRODUCTO(A1:A3;\"3\")", 3.0},
      {"=PRODUCTO(0,1;0,2;3)", 0.06},
      {"=PRODUCTO(2;#N/A)", ErrorCode::NA},
      {"=SUMA.CUADRADOS(3;4)", 25.0},
      {"=SUMA.CUADRADOS(VERDADERO;\"2\";A1:A3)", 6.0},
      {"=SUMA.CUADRADOS(\"a\")", ErrorCode::Value},
      {"=SUMAPRODUCTO(A1:A2;B1:B2)", 3.0},  // the text "4" counts as 0
      {"=SUMAPRODUCTO(A1:A2;B1:B3)", ErrorCode::Value},
      {"=SUMAPRODUCTO({1;2;3};{4;5;6})", 32.0},
      {"=SUMAPRODUCTO({0,1;0,2};{1;1})", 0.3},
      {"=SUMAPRODUCTO(3;\"4\")", 0.0},  // direct texts count as 0 too
      {"=SUMAPRODUCTO(A1:A2;A4:A5)", ErrorCode::NA},
      {"=SUMAPRODUCTO()", ErrorCode::Value},
  };
  check(cases);
}

TEST_F(MathFunctions, Rounding) {
  // Several rows fail if the scaled value is rounded as it stands. In a double 1.005 * 100 is
  // 100.49999999999999, which would give 1 and not 1.01. Likewise 0.1*3 is slightly above 0.3, so
  // rounding up to one digit would give 0.4. Digit counts of 400 and -400 put the power of ten
  // outside the double range: the first must leave the number alone, the second must give 0.
  // REDOND.MULT needs both signs to agree, and 7.5 / 5 = 1.5 goes up to 2, hence 10.
  const FormulaCase cases[] = {
      {"=REDONDEAR(2,5;0)", 3.0},
      {"=REDONDEAR(-2,5;0)", -3.0},
      {"=REDONDEAR(1234,5678;-2)", 1200.0},
      {"=REDONDEAR(2,675;2)", 2.68},
      {"=REDONDEAR(1,005;2)", 1.01},
      {"=REDONDEAR(1;400)", 1.0},
      {"=REDONDEAR(1;-400)", 0.0},
      {"=REDONDEAR(3,7;)", 4.0},
      {"=REDONDEAR(2,345;1,9)", 2.3},  // digits truncated
      {"=REDONDEAR(-0,4;0)", 0.0},      // positive zero
      {"=REDONDEAR(\"2,5\";\"0\")", 3.0},
      {"=REDONDEAR(\"x\";0)", ErrorCode::Value},
      {"=REDONDEAR(1;1E+300)", 1.0},
      {"=REDONDEAR(1E+300;300)", 1e300},  // f * x overflows: x unchanged
      {"=REDONDEAR.MAS(-1,21;1)", -1.3},
      {"=REDONDEAR.MAS(1,01;0)", 2.0},
      {"=REDONDEAR.MAS(0,1*3;1)", 0.3},  // the scaled value is taken to 15 digits first
      {"=REDONDEAR.MENOS(-1,29;1)", -1.2},
      {"=REDONDEAR.MENOS(1234;-2)", 1200.0},
      {"=REDONDEAR.MENOS(5;-400)", 0.0},
      {"=TRUNCAR(-4,7)", -4.0},
      {"=TRUNCAR(-0,5)", 0.0},
      {"=TRUNCAR(3,14159;3)", 3.141},
      {"=ENTERO(-4,2)", -5.0},
      {"=ENTERO(-0,5)", -1.0},
      {"=ENTERO(0,2)", 0.0},
      {"=REDOND.MULT(10;3)", 9.0},
      {"=REDOND.MULT(-10;-3)", -9.0},
      {"=REDOND.MULT(10;-3)", ErrorCode::Num},
      {"=REDOND.MULT(5;0)", 0.0},
      {"=REDOND.MULT(7,5;5)", 10.0},
      {"=REDOND.MULT(0,3;0,1)", 0.3},
  };
  check(cases);
}

TEST_F(MathFunctions, Arithmetic) {
  setNumber(1, 1, 4);
  setNumber(2, 1, 9);
  // RESIDUO takes the sign of the divisor, as it is built on the floor of the quotient: -3 - 2 *
  // floor(-1.5) = 1, and 3 - (-2) * floor(-1.5) = -1. COCIENTE cuts toward zero instead, so -3.5
  // becomes -3. The two must not share one rounding rule. ABS(A2) shows that one cell is reduced
  // to its number, while the two cells of A1:A2 give #VALUE!.
  const FormulaCase cases[] = {
      {"=ABS(-2)", 2.0},
      {"=ABS()", 0.0},  // the missing argument reads as 0
      {"=ABS(A1:A2)", ErrorCode::Value},
      {"=ABS(A2)", 9.0},
      {"=ABS(1/0)", ErrorCode::DivZero},
      {"=ABS(VERDADERO)", 1.0},
      {"=SIGNO(-0,5)", -1.0},
      {"=SIGNO(0)", 0.0},
      {"=SIGNO(\"3\")", 1.0},
      {"=POTENCIA(2;10)", 1024.0},
      {"=POTENCIA(0;0)", ErrorCode::Num},
      {"=POTENCIA(0;-1)", ErrorCode::DivZero},
      {"=POTENCIA(-8;1/3)", ErrorCode::Num},
      {"=POTENCIA(10;400)", ErrorCode::Num},
      {"=RAIZ(16)", 4.0},
      {"=RAIZ(-1)", ErrorCode::Num},
      {"=RAIZ(\"\")", ErrorCode::Value},  // the empty text is not a number here
      {"=RESIDUO(-3;2)", 1.0},
      {"=RESIDUO(3;-2)", -1.0},
      {"=RESIDUO(5;0)", ErrorCode::DivZero},
      {"=RESIDUO(5,5;2)", 1.5},
      {"=RESIDUO(-4;2)", 0.0},
      {"=COCIENTE(-7;2)", -3.0},
      {"=COCIENTE(7;0)", ErrorCode::DivZero},
      {"=COCIENTE(-1;2)", 0.0},
  };
  check(cases);
}

TEST_F(MathFunctions, NumberTheory) {
  setText(1, 1, "6");  // A1 a text cell
  // Arguments are truncated first, so 4.9 takes part as 4. The largest number accepted is 2^53 =
  // 9007199254740992; the row above it uses the next double, two higher, because 2^53 + 1 cannot
  // be represented. In the last row 2^32 and 2^32 + 15 share no factor, so their least common
  // multiple is their product, near 2^64 and beyond that limit.
  const FormulaCase cases[] = {
      {"=M.C.D(12;18;4,9)", 2.0},
      {"=M.C.D(0;0)", 0.0},
      {"=M.C.D(-1)", ErrorCode::Num},
      {"=M.C.D(9007199254740994)", ErrorCode::Num},
      {"=M.C.D(9007199254740992;6)", 2.0},
      {"=M.C.D(\"12\";VERDADERO)", 1.0},
      {"=M.C.D(A20:A21)", ErrorCode::Value},  // nothing to work on
      {"=M.C.D(A1)", ErrorCode::Value},       // a text cell contributes nothing
      {"=M.C.D(\"x\";4)", ErrorCode::Value},
      {"=M.C.D(4;#N/A)", ErrorCode::NA},
      {"=M.C.M(4;6)", 12.0},
      {"=M.C.M(4;0)", 0.0},
      {"=M.C.M(4;-2)", ErrorCode::Num},
      {"=M.C.M(0;-2)", ErrorCode::Num},  // negatives are looked for before anything else
      {"=M.C.M(2,9;3)", 6.0},
      {"=M.C.M(4294967296;4294967311)", ErrorCode::Num},  // above 2^53
  };
  check(cases);
}

TEST_F(MathFunctions, LogarithmsAndConstants) {
  // An omitted base means 10, not the 0 that omitted numbers give elsewhere; LOG(100;) would
  // otherwise fail like any base that is not positive. Base 1 has its own error because its
  // logarithm, the divisor, is 0.
  const FormulaCase cases[] = {
      {"=PI()", std::numbers::pi},
      {"=LOG(100)", 2.0},
      {"=LOG(8;2)", 3.0},
      {"=LOG(100;)", 2.0},
      {"=LOG(5;1)", ErrorCode::DivZero},
      {"=LOG(0;2)", ErrorCode::Num},
      {"=LOG(8;-2)", ErrorCode::Num},
      {"=LOG10(1000)", 3.0},
      {"=LOG10(0)", ErrorCode::Num},
      {"=LN(0)", ErrorCode::Num},
      {"=LN(-1)", ErrorCode::Num},
      {"=LN(1)", 0.0},
      {"=EXP(1000)", ErrorCode::Num},
      {"=EXP(0)", 1.0},
      {"=EXP(\"a\")", ErrorCode::Value},
  };
  check(cases);
  // A third field in a row is that row's own tolerance.
  const FormulaCase approx[] = {
      {"=EXP(1)", 2.718281828459045},
      {"=LN(10)", 2.302585092994046},
      {"=LOG(2;10)", 0.301029995663981, 1e-15},
  };
  check(approx);
}

TEST_F(MathFunctions, Trigonometry) {
  const FormulaCase cases[] = {
      {"=SENO()", 0.0},
      {"=ASENO(2)", ErrorCode::Num},
      {"=ACOS(-1,5)", ErrorCode::Num},
      {"=ATAN2(0;0)", ErrorCode::DivZero},
      {"=SENO(1E+300*1E+300)", ErrorCode::Num},
      {"=COS(\"x\")", ErrorCode::Value},
      {"=TAN(#N/A)", ErrorCode::NA},
  };
  check(cases);
  // SENO(PI()) needs its tiny tolerance: with one like 1e-15, a result wrongly flattened to 0
  // would pass too. ATAN2(0;1) fixes the argument order, since swapped arguments would give 0 and
  // not pi/2; ATAN2(1;1) cannot tell the difference.
  const FormulaCase approx[] = {
      {"=SENO(1)", 0.8414709848078965},
      {"=COS(1)", 0.5403023058681398},
      {"=TAN(1)", 1.5574077246549023},
      {"=SENO(PI())", 1.2246467991473532e-16, 1e-30},  // not rounded to 0
      {"=ASENO(0,5)", 0.5235987755982989},
      {"=ACOS(-1)", 3.141592653589793},
      {"=ATAN(1)", 0.7853981633974483},
      {"=ATAN2(1;1)", 0.7853981633974483},
      {"=ATAN2(0;1)", 1.5707963267948966},     // x first, then y
      {"=ATAN2(-1;-1)", -2.356194490192345},
  };
  check(approx);
}

TEST_F(MathFunctions, RandomNumbers) {
  // In the last row both bounds are finite, but their distance, 2E+308, is more than a double can
  // hold.
  const FormulaCase cases[] = {
      {"=ALEATORIO.ENTRE(3;1)", ErrorCode::Num},
      {"=ALEATORIO.ENTRE(1,5;1,9)", ErrorCode::Num},  // 2 > 1 once rounded inward
      {"=ALEATORIO.ENTRE(5;5)", 5.0},
      {"=ALEATORIO.ENTRE(-1E+308;1E+308)", ErrorCode::Num},
  };
  check(cases);
  std::set<double> drawn;
  // The bounds 1.5 and 3.5 round inward to 2 and 3. With 200 fair draws the chance that one of
  // them never appears is 2^-199, so the test is not flaky in practice.
  for (int i = 0; i < 200; ++i) {
    const Value between = eval("=ALEATORIO.ENTRE(1,5;3,5)");
    ASSERT_TRUE(between.isNumber());
    drawn.insert(between.number());
    const Value rand = eval("=ALEATORIO()");
    ASSERT_TRUE(rand.isNumber());
    EXPECT_GE(rand.number(), 0.0);
    EXPECT_LT(rand.number(), 1.0);
  }
  // Comparing the whole set proves two things: no draw fell outside the bounds or between
  // integers, and both ends can be drawn.
  EXPECT_EQ(drawn, (std::set<double>{2.0, 3.0}));
}

// Formulas turn -0 into 0 on the way out, so the handlers are called directly here.
TEST_F(MathFunctions, ZeroResultsArePositive) {
  // Some rows pass -0.0 in, others produce it on the way: truncating -0.5, or -1 / 2 in QUOTIENT,
  // yields -0 in floating point.
  WorkbookContext context(workbook, sheet1, 1, 1);
  const FunctionRegistry& registry = FunctionRegistry::instance();
  const struct {
    const char* name;
    std::vector<Value> args;
  } cases[] = {
      {"TRUNC", {-0.5}},       {"ROUND", {-0.4, 0.0}}, {"ROUNDDOWN", {-0.4, 0.0}}, {"QUOTIENT", {-1.0, 2.0}},
      {"INT", {-0.0}},         {"PRODUCT", {-0.0, 5.0}}, {"SQRT", {-0.0}},       {"SIN", {-0.0}},
      {"ATAN", {-0.0}},        {"POWER", {-0.0, 3.0}}, {"MROUND", {-0.0, 2.0}},  {"SUMSQ", {-0.0}},
  };
  for (const auto& c : cases) {
    const Value result = registry.call(c.name, c.args, context);
    ASSERT_TRUE(result.isNumber()) << c.name;
    // This holds for -0.0 as well, because the two zeros compare equal. Only the sign bit below
    // tells them apart.
    EXPECT_EQ(result.number(), 0.0) << c.name;
    EXPECT_FALSE(std::signbit(result.number())) << c.name;
  }
}

TEST_F(MathFunctions, Registration) {
  const FunctionRegistry& registry = FunctionRegistry::instance();
  for (const char* name : {"RAND", "RANDBETWEEN"}) EXPECT_TRUE(registry.isVolatile(name)) << name;
  for (const char* name : {"SUM", "ROUND", "PI", "GCD", "ATAN2"}) EXPECT_FALSE(registry.isVolatile(name)) << name;
  // The lower-case Spanish name checks that find() ignores case and knows the localized names, not
  // just the English ones used above.
  const FunctionEntry* rand = registry.find("aleatorio");
  // Stops the test here if the entry is absent, before the pointer is read.
  ASSERT_NE(rand, nullptr);
  EXPECT_EQ(rand->minArgs, 0);
  EXPECT_EQ(rand->maxArgs, 0);
  const FunctionEntry* trunc = registry.find("TRUNCAR");
  ASSERT_NE(trunc, nullptr);
  EXPECT_EQ(trunc->minArgs, 1);
  EXPECT_EQ(trunc->maxArgs, 2);
}

}  // namespace
}  // namespace brivane::formula
