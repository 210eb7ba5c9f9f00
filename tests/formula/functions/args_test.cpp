/*
 * Exercises the helpers that turn function arguments into numbers, booleans, texts and lists.
 * Conversions either return a result holding a value or an error code, or throw ErrorSignal with
 * that code. The list helpers flatten single values and ranges, and the remaining tests cover
 * number formatting, lookup order and sheet numbers. Several rules here differ from those the
 * formula operators apply to the same input.
 */
#include "formula/functions/args.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "formula/context.h"
#include "model/workbook.h"

namespace brivane::formula {
namespace {

Value column(std::vector<Value> cells) {
  // The size is taken before the call because the order of evaluating arguments is unspecified,
  // and cells might already have been moved from.
  const auto rows = cells.size();
  return makeRange(rows, 1, std::move(cells));
}

// A failed ASSERT leaves only this helper, so the calling test carries on; its purpose is to keep
// error() from being read on a successful result.
template <class R>
void expectError(const R& result, ErrorCode code, const char* what) {
  ASSERT_TRUE(result.isError()) << what;
  EXPECT_EQ(result.error(), code) << what;
}

// Text carries at most 15 significant digits, except whole numbers up to 2^53: 123456789012345678
// rounds to 123456789012346 followed by three zeros. Exponents have at least two digits.
TEST(NumberToDisplayText, Cases) {
  const std::pair<double, const char*> cases[] = {
      {1234.5, "1234,5"}, {0.1 + 0.2, "0,3"}, {1.5e-7, "1,5E-07"},  {1e21, "1E+21"},
      {1e100, "1E+100"},  {-0.0, "0"},        {1e-7, "1E-07"},       {123456789012345678.0, "123456789012346000"},
      {-2.5, "-2,5"},     {42.0, "42"},       {1234567890123456.0, "1234567890123456"},
      {9007199254740992.0, "9007199254740992"}, {9007199254740994.0, "9007199254740990"},
  };
  for (const auto& [x, text] : cases) EXPECT_EQ(numberToDisplayText(x), text) << x;
}

TEST(RoundTo15Digits, Cases) {
  EXPECT_EQ(roundTo15Digits(0.1 + 0.2), 0.3);
  EXPECT_EQ(roundTo15Digits(1.0 / 3.0), 0.333333333333333);
  EXPECT_TRUE(std::isinf(roundTo15Digits(INFINITY)));
  EXPECT_EQ(roundTo15Digits(0.0), 0.0);
}

// Function arguments are read differently from operands: "1.5" is accepted as 1.5 here but is
// #VALUE! in ="1.5"+0, while empty text and "VERDADERO" fail here and convert there. A 1x1 range
// stands for its cell; a larger one is #VALUE!.
TEST(Coercions, Numbers) {
  const std::pair<Value, double> good[] = {
      {Value("1.234,5"), 1234.5}, {Value("  7 "), 7.0}, {Value("1.5"), 1.5}, {Value(true), 1.0},
      {Value(), 0.0},             {Value::missing(), 0.0}, {column({3.0}), 3.0},
  };
  for (const auto& [value, expected] : good) {
    const NumberResult result = toNumberResult(value);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value(), expected);
  }
  expectError(toNumberResult(Value("")), ErrorCode::Value, "empty text");
  expectError(toNumberResult(Value("VERDADERO")), ErrorCode::Value, "boolean word");
  expectError(toNumberResult(column({1.0, 2.0})), ErrorCode::Value, "2x1 range");
  expectError(toNumberResult(Value(INFINITY)), ErrorCode::Num, "infinity");
  // toNumber signals errors by throwing, so reaching the line after the call is itself a failure.
  try {
    toNumber(Value(ErrorCode::NA));
    ADD_FAILURE() << "no throw";
  } catch (const ErrorSignal& signal) {
    EXPECT_EQ(signal.code, ErrorCode::NA);
  }
}

// Boolean words are accepted in Spanish and English, regardless of case and surrounding spaces,
// and any nonzero number is true. An incoming error keeps its own code instead of becoming
// #VALUE!.
TEST(Coercions, Booleans) {
  EXPECT_FALSE(toBool(Value("falso")));
  EXPECT_TRUE(toBool(Value(" TRUE ")));
  EXPECT_TRUE(toBool(Value(0.0001)));
  EXPECT_FALSE(toBool(Value()));
  expectError(toBoolResult(Value("sí")), ErrorCode::Value, "sí");
  expectError(toBoolResult(Value(ErrorCode::Ref)), ErrorCode::Ref, "error");
}

TEST(Coercions, Texts) {
  EXPECT_EQ(toText(Value(2.5)), "2,5");
  EXPECT_EQ(toText(Value(1e-7)), "1E-07");
  EXPECT_EQ(toText(Value(123456789012345678.0)), "123456789012346000");
  EXPECT_EQ(toText(Value(false)), "FALSO");
  EXPECT_EQ(toText(Value()), "");
  EXPECT_THROW(toText(column({1.0, 2.0})), ErrorSignal);
  // An empty range has no cell to stand for it, so it becomes #VALUE! rather than a blank.
  EXPECT_EQ(toScalar(column({})).error(), ErrorCode::Value);
}

// An index past the end behaves like an omitted argument, so functions can ask for optional
// arguments without checking the count; argOr supplies its default in both cases.
TEST(Arguments, AccessPastTheEnd) {
  const Value args[] = {1.0, Value::missing()};
  EXPECT_EQ(argAt(args, 0), Value(1.0));
  EXPECT_TRUE(argAt(args, 5).isMissing());
  EXPECT_EQ(argOr(args, 1, 10.0), Value(10.0));
  EXPECT_EQ(argOr(args, 2, 10.0), Value(10.0));
  EXPECT_EQ(argOr(args, 0, 10.0), Value(1.0));
}

// Direct arguments are converted while range cells are filtered: 1, "2" and true give 1, 2, 1, the
// blank is dropped, and the range adds only its 3.
TEST(Lists, CollectNumbers) {
  const Value args[] = {1.0, Value("2"), true, Value(), column({3.0, Value("4"), false, Value()})};
  const NumberList numbers = collectNumbers(args);
  ASSERT_TRUE(numbers.ok());
  EXPECT_EQ(numbers.value(), (std::vector<double>{1, 2, 1, 3}));
  const Value text[] = {Value("x")};
  expectError(collectNumbers(text), ErrorCode::Value, "x");
  const Value withError[] = {column({1.0, ErrorCode::DivZero})};
  expectError(collectNumbers(withError), ErrorCode::DivZero, "range with #DIV/0!");

  // The search follows argument order and looks inside ranges, so #N/A in the second argument is
  // found before #REF! in the third.
  const Value errors[] = {1.0, column({Value("a"), ErrorCode::NA}), ErrorCode::Ref};
  EXPECT_EQ(firstError(errors), ErrorCode::NA);
  EXPECT_EQ(firstError(std::span<const Value>(errors, 1)), std::nullopt);
  EXPECT_EQ(cellsOf(column({1.0, 2.0})).size(), 2u);
  EXPECT_EQ(cellsOf(Value("a")), (std::vector<Value>{Value("a")}));

  // A view points into the value it was made from, so that value has to outlive it; hence the
  // named variables rather than temporaries.
  const Value block = column({1.0, Value("b")});
  EXPECT_EQ(cellsView(block).data(), block.range().cells().data());  // shared, not copied
  const Value single("a");
  ASSERT_EQ(cellsView(single).size(), 1u);
  EXPECT_EQ(&cellsView(single)[0], &single);
}

// Types rank number, text, boolean, error, whatever their content, so 5 sorts below "5".
TEST(Lookup, Order) {
  EXPECT_LT(compareForLookup(5.0, Value("5")), 0);
  EXPECT_GT(compareForLookup(Value("b"), Value("A")), 0);
  EXPECT_GT(compareForLookup(true, Value("z")), 0);
  EXPECT_GT(compareForLookup(ErrorCode::NA, true), 0);
  EXPECT_EQ(compareForLookup(Value(), Value()), 0);
  EXPECT_EQ(compareForLookup(Value("abc"), Value("ABC")), 0);
  // Upper-casing puts "_" (0x5F) after the letters, unlike the operators' lower-casing.
  EXPECT_GT(compareForLookup(Value("_"), Value("a")), 0);
}

// Sheet numbers start at 1, and names match regardless of case, but a leading space is not trimmed
// and prevents a match.
TEST(Sheets, NumberByName) {
  model::Workbook workbook("Libro");
  model::Sheet* first = workbook.addSheet("Hoja1").value();
  workbook.addSheet("Hoja2");
  WorkbookContext context(workbook, first, 1, 1);
  EXPECT_EQ(sheetNumberByName(context, "hoja2"), 2u);
  EXPECT_EQ(sheetNumberByName(context, " Hoja2"), std::nullopt);
}

}  // namespace
}  // namespace brivane::formula
