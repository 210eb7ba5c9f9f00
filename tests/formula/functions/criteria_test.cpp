/*
 * Exercises the criterion matcher and the wildcard helpers directly on values, with no sheet or
 * formula between. Matching is table driven: each row gives a criterion, a cell and the expected
 * verdict, and rows share nothing, so they can be added or moved freely. The wildcard test takes
 * the lower layer alone: whole-text matching, detection of live wildcards and removal of escapes.
 */
#include "formula/functions/criteria.h"

#include <gtest/gtest.h>

namespace brivane::formula {
namespace {

// The criterion stands first here, but matchesCriterion takes the cell first; the loop swaps them.
// Many rows give another verdict if reversed.
struct Case {
  Value criterion;
  Value cell;
  bool matches;
};

TEST(Criteria, Matching) {
  // A range of several cells matches nothing as a criterion, even though all its elements equal
  // the cell value 1 it is tried against.
  const Value two = makeRange(2, 2, {1.0, 1.0, 1.0, 1.0});
  // Ordering operators take wildcards literally: "<=b*" accepts "b*" but not "bz". Rounding
  // absorbs the tail of 0.1 + 0.2, yet 1234567890123456 and 1234567890123457 must stay distinct,
  // which cutting every number to 15 digits would break.
  const Case cases[] = {
      {Value(">=10"), 10.0, true},         {Value(">=10"), Value("10"), true},  {Value(">=10"), Value("abc"), false},
      {Value(">=10"), 9.0, false},         {Value("<>"), 1.0, true},            {Value("<>"), ErrorCode::NA, true},
      {Value("<>"), Value("x"), true},     {Value("<>"), Value(), false},       {Value("<>"), Value(""), false},
      {Value("="), Value(), true},         {Value("="), Value(""), true},       {Value("="), 0.0, false},
      {Value("a*"), Value("ABC"), true},   {Value("a*"), Value("a"), true},     {Value("a*"), Value("ba"), false},
      {Value("~*"), Value("*"), true},     {Value("~*"), Value("a"), false},    {Value("VERDADERO"), true, true},
      {Value("VERDADERO"), Value("VERDADERO"), false},                          {Value("#N/A"), ErrorCode::NA, true},
      {Value("#N/A"), Value("#n/a"), true}, {Value("#N/A"), ErrorCode::Ref, false},
      {5.0, 5.0, true},                    {5.0, Value("5"), true},             {5.0, Value("5,0"), true},
      {Value(">b"), Value("C"), true},     {Value(">b"), Value("ba"), true},    {Value(">b"), 100.0, false},
      {two, 1.0, false},                   {ErrorCode::DivZero, ErrorCode::DivZero, true},
      {ErrorCode::DivZero, Value("#DIV/0!"), false},                            {Value("<>5"), 5.0, false},
      {Value("<>5"), Value("x"), true},    {Value("<5"), Value("4"), true},     {Value(">FALSO"), true, true},
      {Value("<=b*"), Value("b*"), true},  {Value("<=b*"), Value("bz"), false}, {Value("x?z"), Value("XYZ"), true},
      {Value(), Value(), true},            {true, Value("VERDADERO"), false},    {Value("abc"), Value("ABC"), true},
      // Letters beyond ASCII fold as the case mapping does, one unit for one; a bad byte reads as U+FFFD.
      {Value("ÁRBOL"), Value("árbol"), true}, {Value("árb*"), Value("ÁRBOLES"), true}, {Value("σοφος"), Value("ΣΟΦΟΣ"), true},
      {Value("straße"), Value("STRASSE"), false}, {Value("<b"), Value("Ñ"), false}, {Value(">=ñ"), Value("Ñu"), true},
      {Value("\xEF\xBF\xBD"), Value("\xFF"), true}, {Value("?"), Value("\xF0\x9F\x98\x80"), false},
      {Value("#n/a"), Value("#N/A"), true},
      // Numbers compare as SUM rounds them, in every operator.
      {Value("=0,3"), 0.1 + 0.2, true},    {0.3, 0.1 + 0.2, true},             {Value("<>0,3"), 0.1 + 0.2, false},
      {Value(">0,3"), 0.1 + 0.2, false},   {Value("<=0,3"), 0.1 + 0.2, true},  {0.3, Value("0.30000000000000004"), true},
      {Value(">=1234567890123457"), 1234567890123456.0, false},                {1234567890123456.0, 1234567890123457.0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchesCriterion(c.cell, c.criterion), c.matches)
        << "criterion kind " << static_cast<int>(c.criterion.kind()) << " "
        << (c.criterion.isText() ? c.criterion.text() : "") << " cell kind " << static_cast<int>(c.cell.kind())
        << " " << (c.cell.isText() ? c.cell.text() : "");
  }
}

TEST(Wildcards, Matching) {
  // The pattern must cover the whole text, and a star may have to stretch: in "a*c*e" against
  // "abcdXe" the first takes "b" and the second "dX". A tilde with nothing after it stands for
  // itself.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"a?c", "ABC", true}, {"*b", "ab", true},     {"a*", "", false},     {"", "", true},
      {"", "a", false},     {"*", "", true},        {"*", "anything", true}, {"a*c*e", "abcdXe", true},
      {"a*c*e", "abcd", false}, {"~?", "?", true},  {"~?", "a", false},    {"a~", "a~", true},
      {"ñ*", "Ñandú", true}, {"??", "\xF0\x9F\x98\x80", true},  // one code point is two UTF-16 units
  };
  for (const auto& [pattern, text, expected] : cases) {
    EXPECT_EQ(wildcardMatch(pattern, text), expected) << pattern << " / " << text;
  }
  EXPECT_TRUE(hasWildcards("a*"));
  // The first tilde escapes the second, which leaves the star live.
  EXPECT_TRUE(hasWildcards("~~*"));
  EXPECT_FALSE(hasWildcards("~*~?"));
  // A tilde is dropped only before a star, a question mark or another tilde, so the one before "c"
  // survives.
  EXPECT_EQ(unescapeWildcards("~*a~~b~c"), "*a~b~c");
}

}  // namespace
}  // namespace brivane::formula
