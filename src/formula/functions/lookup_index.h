// A per-thread index of the lookup vectors that many formulas search exactly in one recalculation (a
// price table read by every row): positions sorted by key, so a number or plain text is found by
// bisection with the same answer the forward linear walk gives, first match and error cells included.
#pragma once

#include <cstdint>
#include <optional>

#include "formula/functions/lookup_search.h"
#include "formula/value.h"

namespace brivane::formula {

// The forward exact search of findExactIn(cells, key, sameKind) answered from the index, or nothing when
// this vector is not indexed (yet): the caller then walks it. cells must lie inside owner's storage,
// which the index keeps alive while it holds an entry for it, so a cached address is never reused.
std::optional<std::int64_t> findExactIndexed(const Range& owner, const CellVector& cells, LookupKey& key, bool sameKind);

// Forgets every entry and the block it keeps (tests, and whoever wants the memory back).
void clearLookupIndex();

}  // namespace brivane::formula
