// The criteria language of the conditional aggregates (">=10", "<>", "a*", "VERDADERO", "#N/A", a plain
// value) and the wildcard matcher it shares with SEARCH: "*" any run, "?" any one unit, "~" escapes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/number_text.h"
#include "formula/value.h"

namespace brivane::formula {

struct Criterion {
  std::uint8_t kind = 2;  // 0 number, 1 boolean, 2 empty, 3 text, 4 error
  double number = 0;
  bool boolean = false;
  std::string text;  // kinds 3 and 4, as written
  ErrorCode error = ErrorCode::Value;
};

struct WildcardToken {
  std::int32_t kind = 0;  // 0 literal unit, 1 any single unit, 2 any run of units (the empty one included)
  char16_t unit = 0;
};

bool hasWildcards(std::string_view text);
std::string unescapeWildcards(std::string_view text);
std::vector<WildcardToken> compileWildcardPattern(std::u16string_view pattern);
// The whole text against the whole pattern, both upper-cased.
bool wildcardMatch(std::string_view pattern, std::string_view text);
bool wildcardMatch(const std::vector<WildcardToken>& pattern, std::u16string_view upperText);

// A criterion argument read once, to be tested against many cells, which are compared as they are
// upper-cased without allocating. One test serves one thread.
class CriterionTest {
 public:
  // Never fails: a criterion that cannot apply (a range of more than one cell) matches nothing.
  explicit CriterionTest(const Value& criterion);
  // Inline for the commonest test, a number cell against "= a number" (COUNTIF over a column of numbers
  // calls it for every cell): a number far from the criterion is no match in two comparisons.
  bool matches(const Value& cell) const {
    if (numberEquality_ && cell.isNumber()) return number_.equals(cell.number());
    return matchesAny(cell);
  }

 private:
  bool matchesAny(const Value& cell) const;
  enum class Op : std::uint8_t { Equal, NotEqual, Greater, Less, GreaterEqual, LessEqual, Nothing, SameError };
  bool equals(const Value& cell) const;
  std::optional<int> compare(const Value& cell) const;

  Op op_ = Op::Nothing;
  Criterion criterion_;
  core::FifteenDigitKey number_;  // criterion_.number, prepared for comparing cells with it
  bool numberEquality_ = false;    // op_ Equal and a number criterion
  ErrorCode errorValue_ = ErrorCode::Value;  // Op::SameError
  bool wildcards_ = false;
  std::vector<WildcardToken> pattern_;
  std::u16string upperText_;      // ordering and error-text comparisons
  std::u16string upperLiteral_;  // equality without wildcards: the text unescaped
  // A cell's text upper-cased for the wildcard matcher, its storage kept from cell to cell.
  mutable std::u16string scratch_;
};

// The criterion test for one cell: CriterionTest(criterion).matches(cell).
bool matchesCriterion(const Value& cell, const Value& criterion);

}  // namespace brivane::formula
