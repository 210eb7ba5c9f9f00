// The exact-match index answers exactly as the forward walk does: first of equal keys, error cells met
// before the match or anywhere when nothing matches, kinds kept apart, texts compared case-insensitively.
#include "formula/functions/lookup_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace brivane::formula {
namespace {

// The walk's outcome: a position, or the code of the error it throws.
struct Outcome {
  std::int64_t position = kNotFound;
  std::optional<ErrorCode> error;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

template <class F>
Outcome outcomeOf(F&& search) {
  try {
    return Outcome{search(), std::nullopt};
  } catch (const ErrorSignal& signal) {
    return Outcome{kNotFound, signal.code};
  }
}

Value randomCell(std::mt19937& random, bool withErrors) {
  static const char* const kTexts[] = {"a", "A", "b", "Bravo", "bravo", "ñu", "ÑU", "a*", "~x", "", "10", "z"};
  static const double kNear[] = {0.1 + 0.2, 0.3, 0.29999999999999993, 0.30000000000000027, 1234567890123456.0,
                                 1234567890123457.0, 1234567890123456.5, 1 + 1e-15, 1.0};
  switch (random() % (withErrors ? 7 : 6)) {
    case 0:
    case 1: return static_cast<double>(random() % 20) - 5;
    case 2:
      if (random() % 15 == 0) return std::nan("");
      // Numbers equal to 15 digits but not bit for bit, and whole numbers that keep every digit.
      if (random() % 8 == 0) return kNear[random() % std::size(kNear)];
      return random() % 10 == 0 ? Value(-0.0) : Value(static_cast<double>(random() % 20) / 4);
    case 3:
    case 4: return Value(kTexts[random() % std::size(kTexts)]);
    case 5: return random() % 2 == 0 ? Value() : Value(random() % 2 == 0);
    default: return random() % 2 == 0 ? Value(ErrorCode::NA) : Value(ErrorCode::DivZero);
  }
}

TEST(LookupIndex, SameAnswersAsTheWalk) {
  std::mt19937 random(20240611);
  const Value keys[] = {Value(0.0), Value(-0.0), Value(3.0), Value(1.25), Value(99.0), Value("a"), Value("BRAVO"),
                        Value("Ñu"), Value("a~*"), Value("10"), Value(""), Value("zz"), Value(true), Value(), Value(std::nan("")),
                        Value(0.3), Value(1234567890123456.0), Value(1.0)};
  for (int round = 0; round < 200; ++round) {
    clearLookupIndex();
    const std::size_t rows = 64 + random() % 200;
    const std::size_t cols = 1 + random() % 3;
    const bool withErrors = round % 3 == 0;
    std::vector<Value> cells;
    for (std::size_t i = 0; i < rows * cols; ++i) cells.push_back(randomCell(random, withErrors));
    const Range range(rows, cols, std::move(cells));
    const CellVector column = CellVector::column(range, random() % cols);
    for (const bool sameKind : {false, true}) {
      for (const Value& value : keys) {
        LookupKey walkKey(value);
        LookupKey indexKey(value);
        const Outcome walked = outcomeOf([&] { return findExactIn(column, walkKey, sameKind); });
        // Searched twice before the index stands; every answer must agree.
        for (int i = 0; i < 3; ++i) {
          const Outcome indexed = outcomeOf([&] {
            const auto found = findExactIndexed(range, column, indexKey, sameKind);
            return found ? *found : findExactIn(column, indexKey, sameKind);
          });
          ASSERT_EQ(indexed, walked) << "round " << round << " sameKind " << sameKind << " try " << i;
        }
      }
    }
  }
  clearLookupIndex();
}

TEST(LookupIndex, IndexesOnlyRepeatedLongVectors) {
  clearLookupIndex();
  std::vector<Value> cells;
  for (int i = 0; i < 100; ++i) cells.emplace_back(static_cast<double>(i % 50));
  const Range range(100, 1, std::move(cells));
  const CellVector all = CellVector::all(range);
  LookupKey key(Value(7.0));
  EXPECT_FALSE(findExactIndexed(range, all, key, false).has_value());  // first sighting: walked
  EXPECT_EQ(findExactIndexed(range, all, key, false), std::optional<std::int64_t>(7));
  LookupKey pattern(Value("a*"));
  EXPECT_FALSE(findExactIndexed(range, all, pattern, false).has_value());  // wildcards are walked
  const CellVector shortVector{all.first, 10, 1};
  EXPECT_FALSE(findExactIndexed(range, shortVector, key, false).has_value());
  EXPECT_FALSE(findExactIndexed(range, shortVector, key, false).has_value());
  clearLookupIndex();
}

}  // namespace
}  // namespace brivane::formula
