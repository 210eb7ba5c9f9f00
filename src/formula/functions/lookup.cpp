// The searching lookup functions: VLOOKUP and HLOOKUP over a table's first column or row, MATCH over a
// vector, LOOKUP with its result vector or over a table, and XLOOKUP with its match and search modes.
#include "formula/functions/lookup.h"

#include <algorithm>

#include "formula/functions/args.h"
#include "formula/functions/lookup_index.h"
#include "formula/functions/lookup_search.h"

namespace brivane::formula {

namespace {

// An index, mode or type argument: its number truncated toward zero, or the fallback when missing.
double truncatedOr(std::span<const Value> args, std::size_t i, double fallback) {
  const Value& arg = argAt(args, i);
  return arg.isMissing() ? fallback : truncatedNumber(arg);
}

const Range& rangeOrFail(const Value& value, ErrorCode code) {
  if (!value.isRange()) fail(code);
  return value.range();
}

// The forward exact search over cells of owner: from the index when the vector is searched repeatedly.
std::int64_t exactSearch(const Range& owner, const CellVector& cells, LookupKey& key, bool sameKind = false) {
  if (const std::optional<std::int64_t> found = findExactIndexed(owner, cells, key, sameKind)) {
    return *found != kNotFound ? *found : firstBlankAfter(cells, key, sameKind);
  }
  return findExactIn(cells, key, sameKind);
}

}  // namespace

// ---- shared pieces ----

Value lookupValueArgument(std::span<const Value> args, std::size_t i) {
  ScalarResult scalar = toScalar(argAt(args, i));
  if (scalar.isError()) fail(scalar.error());
  Value value = std::move(scalar).value();
  if (value.isError()) fail(value.errorCode());
  return value;
}

bool lookupEquals(const Value& value, const Value& cell) { return LookupKey(value).equals(cell); }

std::int64_t findExact(const Value& value, std::span<const Value> cells) {
  LookupKey key(value);
  return findExactIn(CellVector{cells.data(), cells.size(), 1}, key);
}

Value cellResult(const Value& value) {
  if (value.isError()) fail(value.errorCode());
  if (value.isMissing()) return Value();
  return value;
}

// ---- VLOOKUP, HLOOKUP ----

Value tableLookup(std::span<const Value> args, bool vertical) {
  const Value value = lookupValueArgument(args, 0);
  const Range& table = rangeOrFail(argAt(args, 1), ErrorCode::Value);
  const double index = truncatedOr(args, 2, 0);
  const Value& mode = argAt(args, 3);
  const bool approximate = mode.isMissing() || toBool(mode);

  // Both checks come before the search, so a bad index is reported even for a value that is absent.
  const double extent = static_cast<double>(vertical ? table.cols() : table.rows());
  if (!(index >= 1)) fail(ErrorCode::Value);
  if (index > extent) fail(ErrorCode::Ref);
  const auto offset = static_cast<std::uint64_t>(index) - 1;

  const CellVector keys = vertical ? CellVector::column(table, 0) : CellVector::row(table, 0);
  LookupKey key(value);
  const std::int64_t found = approximate ? approximateScan(keys, key, false) : exactSearch(table, keys, key);
  if (found == kNotFound) fail(ErrorCode::NA);
  const auto n = static_cast<std::uint64_t>(found);
  return cellResult(vertical ? table.at(n, offset) : table.at(offset, n));
}

Value handleVlookup(std::span<const Value> args, FunctionContext&) { return tableLookup(args, true); }

Value handleHlookup(std::span<const Value> args, FunctionContext&) { return tableLookup(args, false); }

// ---- MATCH ----

Value handleMatch(std::span<const Value> args, FunctionContext&) {
  const Value value = lookupValueArgument(args, 0);
  const Range& array = rangeOrFail(argAt(args, 1), ErrorCode::NA);
  if (array.rows() >= 2 && array.cols() >= 2) fail(ErrorCode::NA);
  const double type = truncatedOr(args, 2, 1);

  LookupKey key(value);
  const CellVector cells = CellVector::all(array);
  const std::int64_t found = type == 0 ? exactSearch(array, cells, key) : approximateScan(cells, key, type < 0);
  if (found == kNotFound) fail(ErrorCode::NA);
  return static_cast<double>(found + 1);
}

// ---- LOOKUP ----

Value handleLookup(std::span<const Value> args, FunctionContext&) {
  const Value value = lookupValueArgument(args, 0);
  const Range& vector = rangeOrFail(argAt(args, 1), ErrorCode::Value);
  const Value& result = argAt(args, 2);
  LookupKey key(value);
  if (result.isMissing() && vector.rows() >= 2 && vector.cols() >= 2) {
    // A table without a result vector: searched along its longer side's first row or column, answered
    // from the last one.
    const bool wide = vector.cols() > vector.rows();
    const std::int64_t found = approximateScan(wide ? CellVector::row(vector, 0) : CellVector::column(vector, 0), key, false);
    if (found == kNotFound) fail(ErrorCode::NA);
    const auto p = static_cast<std::uint64_t>(found);
    return cellResult(wide ? vector.at(vector.rows() - 1, p) : vector.at(p, vector.cols() - 1));
  }
  const std::int64_t found = approximateScan(CellVector::all(vector), key, false);
  if (found == kNotFound) fail(ErrorCode::NA);

  // A shorter result vector answers with its last cell; a single value is a vector of one.
  if (!result.isMissing() && !result.isRange()) return cellResult(result);
  const Range& results = result.isRange() ? result.range() : vector;
  if (results.size() == 0) fail(ErrorCode::NA);
  const std::uint64_t p = std::min(static_cast<std::uint64_t>(found), results.size() - 1);
  return cellResult(results.at(p / results.cols(), p % results.cols()));
}

// ---- XLOOKUP ----

Value handleXlookup(std::span<const Value> args, FunctionContext&) {
  const Value value = lookupValueArgument(args, 0);
  const Range& lookup = rangeOrFail(argAt(args, 1), ErrorCode::Value);
  const Range& results = rangeOrFail(argAt(args, 2), ErrorCode::Value);
  const double matchMode = truncatedOr(args, 4, 0);
  const double searchMode = truncatedOr(args, 5, 1);
  if (matchMode != -1 && matchMode != 0 && matchMode != 1 && matchMode != 2) fail(ErrorCode::Value);
  if (searchMode != 1 && searchMode != -1 && searchMode != 2 && searchMode != -2) fail(ErrorCode::Value);
  if (lookup.rows() >= 2 && lookup.cols() >= 2) fail(ErrorCode::Value);
  const bool vertical = lookup.cols() == 1;

  // The binary search modes visit in natural order like mode 1: no search here assumes sorted data.
  LookupKey key(value);
  const CellVector cells = CellVector::all(lookup);
  const bool sameKind = matchMode != 2;
  std::int64_t found = searchMode == -1 ? findExactIn(cells, key, sameKind, true) : exactSearch(lookup, cells, key, sameKind);
  if (found == kNotFound && (matchMode == -1 || matchMode == 1)) found = approximateScan(cells, key, matchMode == 1);
  if (found == kNotFound) {
    const Value& ifNotFound = argAt(args, 3);
    // A cell written there is its value, as it would be anywhere else.
    if (ifNotFound.isRange() && ifNotFound.range().size() == 1) return cellResult(ifNotFound.range().at(0, 0));
    if (!ifNotFound.isMissing()) return ifNotFound;
    fail(ErrorCode::NA);
  }

  // The shapes are compared only once something was found.
  const auto h = static_cast<std::uint64_t>(found);
  if (vertical) {
    if (results.rows() != lookup.rows()) fail(ErrorCode::Value);
    if (results.cols() == 1) return cellResult(results.at(h, 0));
    return rowSubRange(results, h);
  }
  if (results.cols() != lookup.cols()) fail(ErrorCode::Value);
  if (results.rows() == 1) return cellResult(results.at(0, h));
  return columnSubRange(results, h);
}

}  // namespace brivane::formula
