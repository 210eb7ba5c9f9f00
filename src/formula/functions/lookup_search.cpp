// Exact and approximate searches of the lookup functions. Comparisons follow compareForLookup (numbers,
// texts upper-cased by UTF-16 unit, booleans); text cells are upper-cased as they are compared.
#include "formula/functions/lookup_search.h"


#include "core/number_text.h"
#include "core/unicode.h"
#include "formula/functions/args.h"

namespace brivane::formula {

namespace {

bool isEmptyLike(const Value& cell) {
  return cell.isBlank() || cell.isMissing() || (cell.isText() && cell.text().empty());
}

[[noreturn]] void throwError(const Value& cell) { throw ErrorSignal{cell.errorCode()}; }

}  // namespace

// ---- cell vectors ----

CellVector CellVector::all(const Range& range) {
  // A one-column or one-row range goes through column() or row() so that its unstored blanks stay
  // in blanksAfter. Any other block is read through cells(), row by row with stride 1 and no
  // blanks after it. The result only points into the range's storage, so the range must outlive
  // it.
  if (range.cols() == 1) return column(range, 0);
  if (range.rows() == 1) return row(range, 0);
  const std::vector<Value>& cells = range.cells();
  return CellVector{cells.data(), cells.size(), 1};
}

CellVector CellVector::column(const Range& range, std::uint64_t c) {
  // A column outside the range gives an empty vector with no blanks after it, so every search over
  // it answers kNotFound.
  if (c >= range.cols()) return CellVector{};
  const std::vector<Value>& head = range.head();
  // The column lies in the range but right of the stored part: count 0 keeps the null pointer from
  // being read, and all its rows count as blanks.
  if (c >= range.headCols()) return CellVector{nullptr, 0, 1, range.rows()};
  // With a stored part of 3 rows by 4 columns in a range of 1000 rows, column 1 starts at head[1]
  // with stride 4, count 3 and blanksAfter 997, so its cell 2 is head[9].
  return CellVector{head.data() + c, static_cast<std::size_t>(range.headRows()),
                    static_cast<std::size_t>(range.headCols()), range.rows() - range.headRows()};
}

CellVector CellVector::row(const Range& range, std::uint64_t r) {
  if (r >= range.rows()) return CellVector{};
  const std::vector<Value>& head = range.head();
  if (r >= range.headRows()) return CellVector{nullptr, 0, 1, range.cols()};
  return CellVector{head.data() + r * range.headCols(), static_cast<std::size_t>(range.headCols()), 1,
                    range.cols() - range.headCols()};
}

// ---- the prepared lookup value ----

LookupKey::LookupKey(const Value& value) : kind_(value.kind()) {
  switch (kind_) {
    case ValueKind::Number: number_ = core::FifteenDigitKey(value.number()); break;
    case ValueKind::Boolean: boolean_ = value.boolean(); break;
    case ValueKind::Text: {
      const std::string_view text = value.text();
      core::upperUtf16Into(upper_, text);
      // literal_ stays empty when there are wildcards, so exactText(false) may be used only after
      // wildcards() has answered false.
      wildcards_ = hasWildcards(text);
      if (wildcards_) {
        pattern_ = compileWildcardPattern(upper_);
      } else if (text.find('~') != std::string_view::npos) {
        core::upperUtf16Into(literal_, unescapeWildcards(text));
      } else {
        literal_ = upper_;
      }
      break;
    }
    default: break;
  }
}

bool LookupKey::equals(const Value& cell) {
  switch (kind_) {
    case ValueKind::Number: return cell.isNumber() && number_.equals(cell.number());
    case ValueKind::Boolean: return cell.isBoolean() && cell.boolean() == boolean_;
    case ValueKind::Text:
      if (!cell.isText()) return false;
      if (wildcards_) {
        // The buffer is reused from cell to cell, which is why equals is not const and one key
        // must not be shared between threads.
        core::upperUtf16Into(scratch_, cell.text());
        return wildcardMatch(pattern_, scratch_);
      }
      return core::equalsUpperUtf16(cell.text(), literal_);
    case ValueKind::Blank:
    case ValueKind::Missing: return isEmptyLike(cell);
    default: return false;
  }
}

// The sign is that of the cell against the key: a FALSE cell against a TRUE key gives 0 - 1 = -1.
// Texts are compared with upper_, so "*", "?" and "~" are ordinary characters here.
int LookupKey::compareSameKind(const Value& cell) {
  switch (kind_) {
    case ValueKind::Number: return number_.compare(cell.number());
    case ValueKind::Text: return core::compareUpperUtf16(cell.text(), upper_);
    case ValueKind::Boolean: return (cell.boolean() ? 1 : 0) - (boolean_ ? 1 : 0);
    default: return 0;
  }
}

bool LookupKey::sameKindEqual(const Value& cell) {
  // ordered() has to be tested as well as the kind: compareSameKind answers 0 for the other kinds,
  // so a blank key would otherwise equal a blank cell.
  return ordered() && cell.kind() == kind_ && compareSameKind(cell) == 0;
}

// ---- searches ----

std::int64_t firstBlankAfter(const CellVector& cells, LookupKey& key, bool sameKind) {
  if (cells.blanksAfter == 0) return kNotFound;
  // One blank value stands for all the unstored ones, since they compare alike; the first of them
  // sits at position count.
  const Value blank;
  const bool matches = sameKind ? key.sameKindEqual(blank) : key.equals(blank);
  return matches ? static_cast<std::int64_t>(cells.count) : kNotFound;
}

std::int64_t findExactIn(const CellVector& cells, LookupKey& key, bool sameKind, bool backward) {
  const auto n = static_cast<std::int64_t>(cells.count);
  // Walking backward, the blanks come before the stored cells, so a match there wins before any
  // stored error cell is seen. With count 3 and blanksAfter 997 the answer is 3 + 997 - 1 = 999.
  if (backward && firstBlankAfter(cells, key, sameKind) != kNotFound) {
    return n + static_cast<std::int64_t>(cells.blanksAfter) - 1;
  }
  const std::int64_t step = backward ? -1 : 1;
  // The index is signed so that the backward walk can end at -1; an empty vector starts there and
  // skips the loop.
  std::int64_t i = backward ? n - 1 : 0;
  if (key.kind() == ValueKind::Number && !sameKind) {
    // The common case in real sheets, kept free of the general dispatch; a number matches no blank.
    const core::FifteenDigitKey& x = key.numberKey();
    for (; i >= 0 && i < n; i += step) {
      const Value& cell = cells[static_cast<std::size_t>(i)];
      if (cell.isNumber()) {
        if (x.equals(cell.number())) return i;
      } else if (cell.isError()) {
        throwError(cell);
      }
    }
    return kNotFound;
  }
  for (; i >= 0 && i < n; i += step) {
    const Value& cell = cells[static_cast<std::size_t>(i)];
    // Tested before the comparison, so an error cell ahead of the match is thrown while one behind
    // it is never reached.
    if (cell.isError()) throwError(cell);
    if (sameKind ? key.sameKindEqual(cell) : key.equals(cell)) return i;
  }
  return backward ? kNotFound : firstBlankAfter(cells, key, sameKind);
}

// Ascending with key 5 over 3, 7, 1, 3: position 0 becomes the best, 7 is above the key, 1 is
// below the best, and the second 3 ties and replaces it, so the answer is 3. Blanks after the
// stored part are not visited, as a blank is never a candidate.
std::int64_t approximateScan(const CellVector& cells, LookupKey& key, bool descending) {
  std::int64_t best = kNotFound;
  if (key.kind() == ValueKind::Number) {
    // The common case (a sorted column of numbers), kept free of the general dispatch: the same tests
    // as below on numbers alone.
    const core::FifteenDigitKey& x = key.numberKey();
    double bestNumber = 0;
    for (std::size_t i = 0; i < cells.count; ++i) {
      const Value& cell = cells[i];
      // This comes before the kind test and the loop has no early exit, so an error cell is thrown
      // even when it follows the best candidate.
      if (cell.isError()) throwError(cell);
      if (!cell.isNumber()) continue;
      const double number = cell.number();
      const int side = x.compare(number);
      if (descending ? side < 0 : side > 0) continue;
      if (best != kNotFound) {
        const int order = core::compareAtFifteenDigits(number, bestNumber);
        // Only a strictly worse number is passed over; letting ties through is what makes the last
        // of equal cells win.
        if (descending ? order > 0 : order < 0) continue;
      }
      best = static_cast<std::int64_t>(i);
      bestNumber = number;
    }
    return best;
  }
  // Holds the best cell's text already upper-cased, so that cell is not converted again for every
  // later candidate.
  std::u16string bestUpper;
  // compareForLookup(candidate, best cell) for a candidate of the key's kind.
  const auto versusBest = [&](const Value& cell) {
    const Value& bestCell = cells[static_cast<std::size_t>(best)];
    switch (key.kind()) {
      case ValueKind::Number: return core::compareAtFifteenDigits(cell.number(), bestCell.number());
      case ValueKind::Text: return core::compareUpperUtf16(cell.text(), bestUpper);
      default: return (cell.boolean() ? 1 : 0) - (bestCell.boolean() ? 1 : 0);
    }
  };
  const bool ordered = key.ordered();
  for (std::size_t i = 0; i < cells.count; ++i) {
    const Value& cell = cells[i];
    if (cell.isError()) throwError(cell);
    // A key of another kind, such as a blank, still walks the whole vector so that error cells are
    // thrown, but ends with kNotFound.
    if (!ordered || cell.kind() != key.kind()) continue;
    const int side = key.compareSameKind(cell);
    if (descending ? side < 0 : side > 0) continue;
    if (best != kNotFound) {
      const int order = versusBest(cell);
      if (descending ? order > 0 : order < 0) continue;
    }
    best = static_cast<std::int64_t>(i);
    // Must change together with best, because versusBest compares later texts with this copy and
    // not with the cell itself.
    if (key.kind() == ValueKind::Text) core::upperUtf16Into(bestUpper, cell.text());
  }
  return best;
}

}  // namespace brivane::formula
