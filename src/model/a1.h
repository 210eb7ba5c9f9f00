// A1 notation for the whole system: column letters, cell references with "$" signs, ranges (cell pairs,
// whole columns, whole rows), sheet-qualified references and the sheet's bounds. Pure functions; expected
// failures come back as Result values with Spanish messages.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace brivane::core {

inline constexpr std::int32_t kMaxRows = 1'048'576;
inline constexpr std::int32_t kMaxColumns = 16'384;

// One cell; the flags record whether a "$" stood before the letters or the digits.
struct CellRef {
  std::int32_t row = 1;
  std::int32_t col = 1;
  bool rowAbsolute = false;
  bool colAbsolute = false;

  friend bool operator==(const CellRef&, const CellRef&) = default;
};

// An inclusive rectangle, 1-based. Everything produced by the readers below is ordered (r1 <= r2, c1 <= c2).
struct Range {
  std::int32_t r1 = 1;
  std::int32_t c1 = 1;
  std::int32_t r2 = 1;
  std::int32_t c2 = 1;

  // The same corners ordered; no clamping to the sheet.
  Range normalized() const {
    return Range{std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
  }
  bool contains(std::int32_t row, std::int32_t col) const { return row >= r1 && row <= r2 && col >= c1 && col <= c2; }

  friend bool operator==(const Range&, const Range&) = default;
};

// A possibly sheet-qualified reference: the sheet name with quoting undone (absent when none was written)
// and the ordered range. The name is not looked up here.
struct SheetReference {
  std::optional<std::string> sheet;
  Range range;
};

// The pieces of an A1 cell text, as views into the text that was split.
struct CellRefParts {
  bool colAbsolute = false;
  std::string_view letters;
  bool rowAbsolute = false;
  std::string_view digits;
};

// Letters of a column in 1..16384 ("A", "XFD"); the empty text outside.
std::string columnLetters(int column);
// Bijective base 26 without the sheet's bound: 16385 "XFE", INT_MAX "FXSHRXW"; 0 or less gives the empty text.
std::string columnLettersUnbounded(int column);
Result<std::string> columnLettersChecked(double column);
Result<std::int32_t> parseColumnLetters(std::string_view text);

std::optional<CellRefParts> splitCellRef(std::string_view text);
Result<CellRef> parseCellRef(std::string_view text);
std::optional<CellRef> tryParseCellRef(std::string_view text);  // trims first

Result<Range> parseRange(std::string_view text);
std::optional<Range> tryParseRange(std::string_view text);
Result<SheetReference> parseSheetReference(std::string_view text);

Result<Range> checkRangeBounds(const Range& range);
Result<std::string> cellRefText(double row, double col, bool rowAbsolute, bool colAbsolute);
Result<std::string> rangeToA1(const Range& range, bool cellsOnly = false);
std::optional<std::string> tryRangeToA1(const Range& range);
// A1 text, or "{r1,c1,r2,c2}" for a range outside the sheet. Never fails.
std::string rangeText(const Range& range);

// Ordered and clamped to the sheet.
Range normalizeRange(const Range& range);
Result<Range> rangeFromCoordinates(double r1, double c1, double r2, double c2);
Range unionRange(const Range& a, const Range& b);

// "_" or a letter first, then "_", ".", letters and digits: a name that can stand unquoted.
bool isValidDefinedName(std::string_view text);
// Drops the ECMAScript white-space and line-terminator sequences at both ends.
std::string_view trimSpaces(std::string_view text);

}  // namespace brivane::core
