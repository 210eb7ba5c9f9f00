/*
 * Checks the values that formulas compute with: the kind and payload of a Value, the cells of a
 * Range, the texts of error codes, and the CellResult a Value turns into. Reading a payload of the
 * wrong kind throws, so a call such as number() or text() checks the kind along with the content.
 * Several tests compare enumerators as plain integers, which ties them to the order of ValueKind
 * and ErrorCode.
 */
#include "formula/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <variant>

namespace brivane::formula {
namespace {

TEST(Value, KindsAndPayloads) {
  EXPECT_EQ(Value().kind(), ValueKind::Blank);
  EXPECT_EQ(Value::missing().kind(), ValueKind::Missing);
  EXPECT_EQ(Value(2.5).number(), 2.5);
  EXPECT_EQ(Value(7).number(), 7.0);
  // For a string literal, C++ prefers the built-in conversion from pointer to bool over building a
  // std::string, so a careless set of constructors would store true here and text() would throw.
  EXPECT_EQ(Value("ñandú").text(), "ñandú");
  EXPECT_TRUE(Value(true).boolean());
  EXPECT_EQ(Value(ErrorCode::NA).errorCode(), ErrorCode::NA);
  // Fixes the number itself, so a kind inserted before Range shows up here.
  EXPECT_EQ(static_cast<int>(ValueKind::Range), 6);
}

TEST(Value, WrongKindAccessThrows) {
  EXPECT_THROW((void)Value(1.0).errorCode(), std::bad_variant_access);
  EXPECT_THROW((void)Value("x").number(), std::bad_variant_access);
  EXPECT_THROW((void)Value().range(), std::bad_variant_access);
}

TEST(Value, TextsShortAndLongCopyAndMove) {
  for (const std::string& text : {std::string("abc"), std::string(14, 'x'), std::string(15, 'y'), std::string(1000, 'z')}) {
    Value original(text);
    Value copy = original;
    EXPECT_EQ(copy.text(), text);
    Value moved = std::move(original);
    EXPECT_EQ(moved.text(), text);
    EXPECT_TRUE(original.isText());  // NOLINT(bugprone-use-after-move): the source keeps an empty text
    EXPECT_EQ(original.text(), "");
    copy = moved;
    // Self-assignment must keep the text; releasing the old contents before copying would lose it.
    copy = copy;
    EXPECT_EQ(copy.text(), text);
    EXPECT_EQ(copy, moved);
  }
}

TEST(Range, CellCountMustMatch) {
  std::vector<Value> five(5);
  try {
    // Six cells are needed and five are given. FAIL is reached only if the constructor does not
    // throw.
    Range(2, 3, std::move(five));
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Range: cell count does not match rows * cols");
  }
  std::vector<Value> none;
  // 2^32 * 2^32 is 2^64, which wraps to 0 in 64-bit arithmetic and would match the empty vector,
  // so the size check has to notice the overflow.
  EXPECT_THROW(Range(std::uint64_t{1} << 32, std::uint64_t{1} << 32, std::move(none)), std::invalid_argument);
  const Range empty = makeRange(0, 0, {});
  EXPECT_TRUE(empty.cells().empty());
  EXPECT_TRUE(Range().cells().empty());
}

TEST(Range, NestedRangeBecomesValueError) {
  const Range inner = makeRange(1, 1, {Value(1.0)});
  const Range outer = makeRange(1, 2, {Value(inner), Value("a")});
  EXPECT_EQ(outer.at(0, 0), Value(ErrorCode::Value));
  EXPECT_EQ(outer.at(0, 1), Value("a"));
}

TEST(Range, AtIsBoundsChecked) {
  // Cells are given row by row and offsets count from 0: (1, 0) is cell 1 * 2 + 0 = 2, the value
  // 3.
  const Range r = makeRange(2, 2, {Value(1.0), Value(2.0), Value(3.0), Value(4.0)});
  EXPECT_EQ(r.at(1, 0).number(), 3.0);
  try {
    (void)r.at(2, 0);
    FAIL();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "Range::at: offset outside the range");
  }
  // Column 2 of row 0 would land on cell 2, which exists, so the column must be checked by itself
  // and not just the combined index.
  EXPECT_THROW((void)r.at(0, 2), std::out_of_range);
}

TEST(Range, CopiesShareCellsAndKeepSource) {
  const Range r(1, 2, {Value(1.0), Value("x")}, std::string("Hoja1"), 3, 4);
  const Value v(r);
  const Value copy = v;
  // Equal addresses show that copying a range, even twice through a Value, does not copy its
  // cells.
  EXPECT_EQ(copy.range().cells().data(), r.cells().data());
  EXPECT_EQ(copy.range().sourceSheet(), std::optional<std::string>("Hoja1"));
  EXPECT_EQ(copy.range().sourceRow(), 3);
  EXPECT_EQ(copy.range().sourceCol(), 4);
  // A range built without a source has no sheet and reports row and column 1.
  const Range computed = makeRange(1, 1, {Value(1.0)});
  EXPECT_FALSE(computed.sourceSheet().has_value());
  EXPECT_EQ(computed.sourceRow(), 1);
  EXPECT_EQ(computed.sourceCol(), 1);
}

TEST(ErrorCodes, TextsAndTypeNumbers) {
  const char* texts[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A", "#¡CIRCULAR!"};
  for (int code = 0; code < 8; ++code) {
    EXPECT_EQ(errorText(static_cast<ErrorCode>(code)), texts[code]);
    // Codes 0 to 6 give the numbers 1 to 7; the circular error has none and gives 0.
    EXPECT_EQ(errorTypeNumber(static_cast<ErrorCode>(code)), code < 7 ? code + 1 : 0);
  }
  // 8 lies past the last code, and its text falls back to that of #VALUE!.
  EXPECT_EQ(errorText(static_cast<ErrorCode>(8)), "#VALUE!");
}

TEST(ErrorCodes, ParseLiterals) {
  struct Case {
    const char* text;
    std::optional<int> code;
  };
  // English and Spanish spellings are accepted in either case, but the whole text must match: a
  // trailing blank or a missing "#" is refused, and so is the English word behind the Spanish "¡"
  // in #¡VALUE!. An empty code marks a text that must be refused.
  const Case cases[] = {
      {"#n/a", 6},        {"#N/D", 6},         {"#¡valor!", 2},   {"#VALUE!", 2},      {"#div/0!", 1},
      {"#¡DIV/0!", 1},    {"#¿nombre?", 4},    {"#name?", 4},     {"#¡NULO!", 0},      {"#null!", 0},
      {"#¡REF!", 3},      {"#ref!", 3},        {"#¡num!", 5},     {"#NUM!", 5},        {"#¡CIRCULAR!", 7},
      {"#¡cırcular!", 7},  // dotless i upper-cases to I
      {"#N/A ", {}},      {"#CIRCULAR!", {}},  {"#", {}},         {"", {}},            {"#N/", {}},
      {"N/A", {}},        {"#¡VALUE!", {}},
  };
  for (const auto& c : cases) {
    const auto got = parseErrorCode(c.text);
    if (c.code) {
      // Stops the test here when nothing was parsed, since the next line dereferences the result.
      ASSERT_TRUE(got.has_value()) << c.text;
      EXPECT_EQ(static_cast<int>(*got), *c.code) << c.text;
    } else {
      EXPECT_FALSE(got.has_value()) << c.text;
    }
  }
}

TEST(ErrorCodes, MatchAtStartReportsBytes) {
  const auto m = matchErrorLiteral("#¡REF!+1");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->code, ErrorCode::Ref);
  // Six characters but seven bytes, because ¡ takes two; the "+1" after the literal is not
  // counted.
  EXPECT_EQ(m->length, 7u);
  EXPECT_FALSE(matchErrorLiteral("x#REF!"));
}

TEST(TextLength, CountsUtf16Units) {
  EXPECT_EQ(textLength("ñ"), 1u);
  EXPECT_EQ(textLength("\xF0\x9F\x98\x80"), 2u);  // one emoji
  EXPECT_EQ(textLength("a\xFFz"), 3u);             // a bad byte is one U+FFFD
  EXPECT_EQ(textLength(""), 0u);
}

TEST(CellResult, FromValues) {
  EXPECT_EQ(toCellResult(Value()).kind, 0);
  EXPECT_EQ(toCellResult(Value()).number, 0);
  EXPECT_EQ(toCellResult(Value::missing()).kind, 0);
  EXPECT_EQ(toCellResult(Value(-3.5)).number, -3.5);
  // A cell cannot hold NaN or infinity as its number, so both become an error result (kind 3) with
  // the code Num.
  for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    const CellResult r = toCellResult(Value(bad));
    EXPECT_EQ(r.kind, 3);
    EXPECT_EQ(r.error, ErrorCode::Num);
  }
  EXPECT_EQ(toCellResult(Value("hola")).text, "hola");
  EXPECT_EQ(toCellResult(Value("hola")).kind, 1);
  EXPECT_TRUE(toCellResult(Value(true)).boolean);
  EXPECT_EQ(toCellResult(Value(ErrorCode::DivZero)).error, ErrorCode::DivZero);
  // Even a range of one cell is not reduced to that cell's value; it gives #VALUE!.
  const CellResult range = toCellResult(Value(makeRange(1, 1, {Value(1.0)})));
  EXPECT_EQ(range.kind, 3);
  EXPECT_EQ(range.error, ErrorCode::Value);
}

}  // namespace
}  // namespace brivane::formula
