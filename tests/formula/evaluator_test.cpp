/*
 * Parses Spanish-locale formulas, evaluates them on a small workbook and checks the value, range
 * or error that comes out. Most tests fill a table of formulas with expected values, pass each
 * formula to the fixture's eval, which places it on Hoja1!Z100, and hand the result to expectSame.
 * Cells have to be set before the formula that reads them is evaluated. A few tests build their
 * own context to move the formula's cell or count random draws. Others call the number-text,
 * comparison and operator helpers directly, without a workbook.
 */
#include "formula/evaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "eval_fixture.h"
#include "model/a1.h"

namespace brivane::formula {
namespace {

using testing::EvalFixture;
using testing::parseOrFail;

struct Case {
  const char* formula;
  Value expected;
};

class Evaluator : public EvalFixture {};

// The kinds are compared first, because number() is only meaningful once both sides are numbers; a
// mismatch is reported once and ends the check. Numbers are then compared within a few units in
// the last place, so ordinary rounding noise passes.
void expectSame(const Value& actual, const Value& expected, std::string_view formula) {
  EXPECT_EQ(actual.kind(), expected.kind()) << formula;
  if (actual.kind() != expected.kind()) return;
  if (expected.isNumber()) {
    EXPECT_DOUBLE_EQ(actual.number(), expected.number()) << formula;
    // EXPECT_DOUBLE_EQ treats -0.0 and 0.0 as equal, so the sign bit needs its own check; for
    // example, negating a blank cell must give plain 0.
    if (expected.number() == 0) {
      EXPECT_FALSE(std::signbit(actual.number())) << formula << ": negative zero";
    }
  } else {
    EXPECT_EQ(actual, expected) << formula;
  }
}

// Arithmetic reads text by Spanish rules: "1.234,5"*2 takes the dot as grouping and the comma as
// decimal mark, giving 1234.5 * 2 = 2469, while "1.5"+0 is #VALUE!. Empty text counts as 0, but a
// lone space does not. Comparisons never convert text to a number, so "1"=1 is false and "1">1 is
// true because text ranks above numbers. When both operands are errors, the left one is the
// result.
TEST_F(Evaluator, OperatorsAndCoercions) {
  const Case cases[] = {
      {"=\"5\"+1", 6.0},
      {"=\"1.234,5\"*2", 2469.0},
      {"=\"50%\"*1", 0.5},
      {"=\"verdadero\"+1", 2.0},
      {"=\" falso \"+1", 1.0},
      {"=\"\"+1", 1.0},
      {"=\" \"+1", ErrorCode::Value},
      {"=\"1.5\"+0", ErrorCode::Value},
      {"=\"abc\"*1", ErrorCode::Value},
      {"=1/0", ErrorCode::DivZero},
      {"=0^0", ErrorCode::Num},
      {"=0^-1", ErrorCode::DivZero},
      {"=2^10", 1024.0},
      {"=(-8)^(1/3)", ErrorCode::Num},
      {"=1E300*1E300", ErrorCode::Num},
      {"=50%", 0.5},
      {"=\"20\"%", 0.2},
      {"=1&2", Value("12")},
      {"=0,5&\"\"", Value("0,5")},
      {"=VERDADERO&\"\"", Value("VERDADERO")},
      {"=1E21&\"\"", Value("1E+21")},
      {"=(0,1+0,2)&\"\"", Value("0,3")},
      {"=#N/A&\"x\"", ErrorCode::NA},
      {"=\"1\"=1", false},
      {"=\"1\">1", true},
      {"=VERDADERO>\"zzz\"", true},
      {"=\"abc\"=\"ABC\"", true},
      {"=\"a\"<\"B\"", true},
      {"=\"ñandú\"=\"ÑANDÚ\"", true},
      {"=FALSO<VERDADERO", true},
      {"=\"ab\"<\"abc\"", true},
      {"=-\"x\"", ErrorCode::Value},
      {"=+\"x\"", Value("x")},
      {"=-\"3\"", -3.0},
      {"=#N/A+1/0", ErrorCode::NA},
      {"=(1/0)+#N/A", ErrorCode::DivZero},
  };
  for (const Case& c : cases) expectSame(eval(c.formula), c.expected, c.formula);
}

// A blank takes the neutral value of the other operand's type, so the same empty A1 equals 0, ""
// and FALSO, and A1<1 holds as 0<1.
TEST_F(Evaluator, BlankCells) {
  // Z1 and everything around it are empty.
  const Case cases[] = {
      {"=A1=0", true},   {"=A1=\"\"", true}, {"=A1=FALSO", true}, {"=A1<1", true},
      {"=A1=A2", true},  {"=-A1", 0.0},      {"=A1&\"x\"", Value("x")},
  };
  for (const Case& c : cases) expectSame(eval(c.formula), c.expected, c.formula);
  // A plus sign hands the blank through; the engine stores it as 0.
  WorkbookContext context(workbook, sheet1, 1, 1);
  EXPECT_TRUE(evaluate(parseOrFail("=+A1"), context).isBlank());
}

// A range operand gives #VALUE!, even the 1x1 range in A1:A1+1, although A1:A1 on its own
// collapses to its cell's value. An error to the left of the range still wins, so #N/A+A1:B2 is
// #N/A.
TEST_F(Evaluator, RangesAsOperands) {
  set(sheet1, 1, 1, model::Cell::number(1));
  set(sheet1, 2, 2, model::Cell::number(4));
  const Case cases[] = {
      {"=A1:B2+1", ErrorCode::Value},
      {"=A1:A1+1", ErrorCode::Value},
      {"=#N/A+A1:B2", ErrorCode::NA},
      {"=-A1:B2", ErrorCode::Value},
      {"=A1:A1", 1.0},  // a 1x1 range reference is the cell's value
  };
  for (const Case& c : cases) expectSame(eval(c.formula), c.expected, c.formula);

  const Value block = eval("=A1:B2");
  // The assertion stops the test when no range came back, since the range() calls below depend on
  // it.
  ASSERT_TRUE(block.isRange());
  EXPECT_EQ(block.range().rows(), 2u);
  EXPECT_EQ(block.range().cols(), 2u);
  // at() counts from zero, so (1, 1) is B2, which holds 4.
  EXPECT_EQ(block.range().at(1, 1), Value(4.0));
  EXPECT_EQ(toCellResult(block).error, ErrorCode::Value);  // stored as #VALUE!
}

// The semicolon separates columns and the backslash separates rows, so the constant has the rows 1
// 2 and 3 4, and at(1, 0) is 3.
TEST_F(Evaluator, ArrayConstant) {
  const Value array = eval("={1;2\\3;4}");
  ASSERT_TRUE(array.isRange());
  EXPECT_EQ(array.range().rows(), 2u);
  EXPECT_EQ(array.range().cols(), 2u);
  EXPECT_EQ(array.range().at(1, 0), Value(3.0));
  EXPECT_FALSE(array.range().sourceSheet().has_value());
}

// The same text counts differently by origin: "5" inside a referenced cell is skipped, while "5"
// written as an argument is converted. In the mixed call, A1:A3 adds 0, then 2 and VERDADERO add 2
// + 1 = 3.
TEST_F(Evaluator, ReferenceTakingCalls) {
  set(sheet1, 1, 1, model::Cell::text("5"));
  expectSame(eval("=SUMA(A1)"), 0.0, "SUMA(A1)");  // a reference: text inside it is skipped
  expectSame(eval("=SUMA(\"5\")"), 5.0, "SUMA(\"5\")");
  expectSame(eval("=SUMA(A1:A3;2;VERDADERO)"), 3.0, "SUMA(A1:A3;2;VERDADERO)");
  expectSame(eval("=suma(1;2)"), 3.0, "lower-case name");
  expectSame(eval("=NOEXISTE(1)"), ErrorCode::Name, "unknown function");
}

TEST_F(Evaluator, UndefinedNameIsNameError) { expectSame(eval("=Total*2"), ErrorCode::Name, "Total"); }

// Each sign is one level and the literal is another, so 255 signs reach 256 levels and 256 signs
// exceed them. The expected values follow parity: an odd number of signs gives -1, an even number
// gives 1.
TEST_F(Evaluator, NestingLimit) {
  // 255 signs around a literal make 256 nested levels: the limit itself.
  expectSame(eval("=" + std::string(255, '-') + "1"), -1.0, "255 signs");
  expectSame(eval("=" + std::string(256, '-') + "1"), ErrorCode::Value, "256 signs");
  expectSame(eval("=" + std::string(254, '-') + "1"), 1.0, "254 signs");
  // A left-nested chain is walked without recursion and does not count toward the limit.
  std::string chain = "=1";
  // The chain already holds one term, so this loop brings it to 1000 and the next one adds 2999
  // more to reach 3999.
  for (int i = 1; i < 1000; ++i) chain += "+1";
  expectSame(eval(chain), 1000.0, "1000 terms");
  for (int i = 1000; i < 3999; ++i) chain += "+1";
  expectSame(eval(chain), 3999.0, "3999 terms");
  // Its operands are one level below it, however long it is: 254 signs over the last one reach the
  // limit, 255 pass it.
  expectSame(eval(chain + "+" + std::string(254, '-') + "1"), 4000.0, "4000 terms, the last deep");
  // The chain's own level, 255 signs and the literal add up to 257, one past the limit; with 254
  // signs they make exactly 256.
  expectSame(eval(chain + "+" + std::string(255, '-') + "1"), ErrorCode::Value, "4000 terms, the last too deep");
  // The counter is back at zero afterwards.
  expectSame(eval("=" + std::string(255, '-') + "1"), -1.0, "255 signs again");
}

// An error on the left must end the operation before the right operand is evaluated, otherwise
// ALEATORIO would consume a draw and change later random results.
TEST_F(Evaluator, ErrorStopsChainBeforeRightOperands) {
  WorkbookContext context(workbook, sheet1, 1, 1);
  int draws = 0;
  // The counter is captured by reference so each draw shows up in the test, and the fixed 0.5
  // makes the later sum exactly 1.5.
  context.randomFunction = [&draws] {
    ++draws;
    return 0.5;
  };
  expectSame(evaluateToScalar(parseOrFail("=(1/0)+ALEATORIO()"), context), ErrorCode::DivZero, "(1/0)+RAND()");
  EXPECT_EQ(draws, 0);
  EXPECT_FALSE(context.randomSeeded());
  expectSame(evaluateToScalar(parseOrFail("=ALEATORIO()+1"), context), 1.5, "RAND()+1");
  EXPECT_EQ(draws, 1);
}

// The cap is 32767 UTF-16 units, not bytes or code points. A1&B1 is 20000 + 12767 = 32767 and just
// fits; the emoji adds two units, making 32769.
TEST_F(Evaluator, ConcatenationIsCapped) {
  set(sheet1, 1, 1, model::Cell::text(std::string(20000, 'a')));
  set(sheet1, 1, 2, model::Cell::text(std::string(12767, 'b')));
  set(sheet1, 1, 3, model::Cell::text("\xF0\x9F\x98\x80"));  // one code point, two UTF-16 units
  const Value exact = eval("=A1&B1");
  ASSERT_TRUE(exact.isText());
  // size() counts bytes, which equals the number of UTF-16 units here because the text is pure
  // ASCII.
  EXPECT_EQ(exact.text().size(), 32767u);
  expectSame(eval("=A1&B1&\"c\""), ErrorCode::Value, "32768 units");
  expectSame(eval("=A1&A1"), ErrorCode::Value, "40000 units");
  expectSame(eval("=B1&A1&C1"), ErrorCode::Value, "32769 units through a surrogate pair");
}

// Exponents are written without padding, so 1.5e-7 becomes "1,5E-7", whereas numberToDisplayText
// writes "1,5E-07". Past 2^53 the 15-digit rule applies: 9007199254740994 keeps 900719925474099
// and its last digit becomes 0.
TEST(OperandNumberText, Cases) {
  const std::pair<double, const char*> cases[] = {
      {0.1 + 0.2, "0,3"},         {1e21, "1E+21"},   {1.5e-7, "1,5E-7"},
      {-0.0, "0"},                {-12.5, "-12,5"},  {123456789012345.0, "123456789012345"},
      {1e15, "1000000000000000"}, {1e21 + 1e6, "1E+21"}, {2.5e-5, "0,000025"},
      // Whole numbers the double holds exactly keep every digit, as LibreOffice and gnumeric write them;
      // past 2^53, and with a fraction, 15 significant digits.
      {1234567890123456.0, "1234567890123456"}, {-1234567890123457.0, "-1234567890123457"},
      {9007199254740991.0, "9007199254740991"}, {9007199254740992.0, "9007199254740992"},
      {9007199254740994.0, "9007199254740990"}, {1234567890123456.5, "1234567890123460"},
  };
  for (const auto& [x, text] : cases) EXPECT_EQ(operandNumberText(x), text) << x;
}

// A grouping dot needs exactly three digits after it, so "1.5", "1.2345" and "1.234.56" are
// refused, and a comma needs a digit after it but not before. "1E400" exceeds the range of a
// double and yields nullopt rather than infinity. Empty and percent texts are refused here even
// though the operators accept them.
TEST(ParseLocaleNumber, Cases) {
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"1.234,5", 1234.5}, {"12,5", 12.5},       {"-1.000.000", -1000000.0}, {",5", 0.5},
      {"+3", 3.0},         {"1,5E3", 1500.0},    {" 42 ", 42.0},             {"1234", 1234.0},
      {"1e-2", 0.01},      {"1.5", std::nullopt}, {"1.2345", std::nullopt},  {"5,", std::nullopt},
      {"1E", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},       {"%", std::nullopt},
      {"50%", std::nullopt}, {"1E400", std::nullopt}, {"1.234.56", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parseLocaleNumber(text), expected) << text;
}

// Equality through a blank is not transitive: a blank equals both 0 and "", yet every number sorts
// below every text.
TEST(CompareValues, Order) {
  const Value blank;
  EXPECT_EQ(compareValues(blank, 0.0), 0);
  EXPECT_EQ(compareValues(blank, Value("")), 0);
  EXPECT_EQ(compareValues(blank, false), 0);
  EXPECT_EQ(compareValues(Value::missing(), blank), 0);
  EXPECT_LT(compareValues(1e300, Value("")), 0);  // every number below every text
  EXPECT_LT(compareValues(Value("zzz"), false), 0);  // every text below every boolean
  EXPECT_GT(compareValues(true, false), 0);
  EXPECT_EQ(compareValues(Value("ABC"), Value("abc")), 0);
  EXPECT_LT(compareValues(Value("a"), Value("B")), 0);
  // Lower-casing puts "_" (0x5F) after letters' upper case but before their lower case.
  EXPECT_LT(compareValues(Value("_"), Value("a")), 0);
  // NaN is neither below nor above 1, so the result is 0; a 0 therefore does not prove that two
  // numbers are equal.
  EXPECT_EQ(compareValues(std::nan(""), 1.0), 0);
}

// An error on either side replaces the result, even for a comparison: #NUM!=1 is #NUM!, not false.
TEST(ApplyBinaryOperator, ErrorsPassLeftFirst) {
  EXPECT_EQ(applyBinaryOperator(OperatorCode::Add, ErrorCode::Ref, ErrorCode::NA), Value(ErrorCode::Ref));
  EXPECT_EQ(applyBinaryOperator(OperatorCode::Concatenate, 1.0, ErrorCode::NA), Value(ErrorCode::NA));
  EXPECT_EQ(applyBinaryOperator(OperatorCode::Equal, ErrorCode::Num, 1.0), Value(ErrorCode::Num));
}

// Names are matched literally, so "sum" and "SUMA" are refused where "SUM" is accepted; callers
// need the exact listed spelling, which for FORMULATEXTO and ESFORMULA is the Spanish one.
TEST(ReferenceTaking, List) {
  // The aggregates and lookups see a single cell as a 1x1 range, as they see any range.
  for (const char* name : {"SUM", "ROW", "OFFSET", "FORMULATEXTO", "ESFORMULA", "SUMIFS", "CELL", "AVERAGE", "COUNT",
                           "VLOOKUP", "MATCH", "INDEX", "COUNTIF", "NPV"}) {
    EXPECT_TRUE(isReferenceTakingFunction(name)) << name;
  }
  for (const char* name : {"sum", "SUMA", "INDIRECT", "CHOOSE", "COUNTA", "IF"}) {
    EXPECT_FALSE(isReferenceTakingFunction(name)) << name;
  }
}

}  // namespace
}  // namespace brivane::formula

namespace brivane::formula {
namespace {

class ReferenceCalls : public testing::EvalFixture {};

// INDIRECTO yields a reference, not just the cell's content: FILA gets row 7 from C7 although the
// cell holds "5".
TEST_F(ReferenceCalls, KeepTheirReference) {
  set(sheet1, 7, 3, model::Cell::text("5"));
  EXPECT_EQ(eval("=FILA(INDIRECTO(\"C7\"))"), Value(7.0));
  EXPECT_EQ(eval("=SUMA(INDIRECTO(\"C7\"))"), Value(0.0));  // a reference: its text is skipped
  EXPECT_EQ(eval("=INDIRECTO(\"C7\")"), Value("5"));          // outside a reference-taking call: the value
  EXPECT_EQ(eval("=FILA(B9)"), Value(9.0));
  // Without an argument FILA reports the row of the formula's own cell, and eval places that on
  // row 100.
  EXPECT_EQ(eval("=FILA()"), Value(100.0));
}

}  // namespace
}  // namespace brivane::formula
