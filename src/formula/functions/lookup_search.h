// The searches of the lookup functions over a vector of cells read in place (a row, a column or a whole
// block), with the lookup value prepared once so that no cell comparison allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formula/functions/criteria.h"
#include "formula/value.h"

namespace brivane::formula {

// count cells starting at first, stride Values apart: a column of a row-major block, a row, or all cells;
// then blanksAfter blank positions. A whole column read from a sheet is its stored part and the blanks
// below it, so positions are those of the whole column while the walk costs the stored part.
struct CellVector {
  const Value* first = nullptr;
  std::size_t count = 0;
  std::size_t stride = 1;
  std::uint64_t blanksAfter = 0;

  const Value& operator[](std::size_t i) const { return first[i * stride]; }

  // All cells in row-major order (a one-row or one-column Range: that row or column).
  static CellVector all(const Range& range);
  static CellVector column(const Range& range, std::uint64_t c);
  static CellVector row(const Range& range, std::uint64_t r);
};

inline constexpr std::int64_t kNotFound = -1;

// A lookup value prepared for many comparisons: its kind, number or truth value, its upper-cased text
// for ordering, and for exact matching the unescaped literal or the compiled wildcard pattern.
class LookupKey {
 public:
  explicit LookupKey(const Value& value);

  // lookupEquals(value, cell).
  bool equals(const Value& cell);
  // Same kind (number, text or boolean) and compareForLookup(cell, value) == 0: no wildcards, no escapes.
  bool sameKindEqual(const Value& cell);
  // compareForLookup(cell, value) for a cell of the value's kind: negative, zero or positive.
  int compareSameKind(const Value& cell);
  // The kind approximate scans accept: number, text or boolean; other kinds take no candidates.
  bool ordered() const { return kind_ == ValueKind::Number || kind_ == ValueKind::Text || kind_ == ValueKind::Boolean; }
  ValueKind kind() const { return kind_; }
  double number() const { return number_.value(); }
  // The number prepared for comparing many cells with it (a number key only).
  const core::FifteenDigitKey& numberKey() const { return number_; }
  bool wildcards() const { return wildcards_; }
  // The upper-cased text an exact text match compares with: unescaped for lookupEquals, as written for
  // the same-kind equality.
  std::u16string_view exactText(bool sameKind) const { return sameKind ? upper_ : literal_; }

 private:
  ValueKind kind_;
  core::FifteenDigitKey number_;
  bool boolean_ = false;
  bool wildcards_ = false;
  std::u16string upper_;    // the text upper-cased, as ordering compares it
  std::u16string literal_;  // the text unescaped and upper-cased, for exact matching without wildcards
  std::vector<WildcardToken> pattern_;
  std::u16string scratch_;  // upper-cased cell text for the wildcard matcher
};

// The first cell equal to the key under lookupEquals (sameKind false) or the same-kind equality of
// XLOOKUP (sameKind true), walking forward or backward; an error cell met first is thrown.
std::int64_t findExactIn(const CellVector& cells, LookupKey& key, bool sameKind = false, bool backward = false);
// The first of the blanks after the stored part when the key equals a blank there, else kNotFound: what
// a forward exact search answers once the stored part holds no match.
std::int64_t firstBlankAfter(const CellVector& cells, LookupKey& key, bool sameKind = false);

// The greatest cell not above the key (ascending) or the smallest not below it (descending), the last of
// equal ones; only cells of the key's kind take part; any error cell is thrown, the whole vector is read.
std::int64_t approximateScan(const CellVector& cells, LookupKey& key, bool descending);

}  // namespace brivane::formula
