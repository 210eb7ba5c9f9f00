// The tests of the conditional-format rules that look only at stored values: text, periods
// around today, value counts, rank and mean. Each takes the stored cell at the context's position
// (null when none) and answers whether the rule matches it.
#pragma once

#include "edit/cf_cache.h"
#include "edit/cf_rule.h"

namespace brivane::edit {

// "text": contains (default), "notContains", "begins"/"beginsWith", "ends"/"endsWith"; case-insensitive.
bool matchText(const CfContext& ctx, const CfRule& rule, const model::Cell* cell);

// "date": the cell's day against a period around the clock's today; weeks run Monday to Sunday.
bool matchTimePeriod(const CfContext& ctx, const CfRule& rule, const model::Cell* cell);

// "duplicates" (the value occurs more than once in the rule's ranges) or, with `unique`, exactly once.
bool matchDuplicateOrUnique(const CfContext& ctx, const CfRule& rule, const model::Cell* cell, bool unique);

// "top10": among the highest (or, with `bottom`, lowest) `rank` numbers, or `rank` percent of them.
bool matchTop10(const CfContext& ctx, const CfRule& rule, const model::Cell* cell);

// "aboveAverage": above (or below) the mean of the rule's numbers, the mean itself with `equal`.
bool matchAboveAverage(const CfContext& ctx, const CfRule& rule, const model::Cell* cell);

}  // namespace brivane::edit
