// The conditional-format work of one sheet kept for one render: the sorted rule list and, per
// rule, the facts about its cells that many painted cells share (sorted numbers, value counts).
#pragma once

#include "core/local_time.h"
#include "edit/cf_area_index.h"
#include "edit/cf_rule.h"
#include "formula/context.h"
#include "formula/node.h"
#include "formula/value.h"
#include "model/cell.h"
#include "model/sheet.h"
#include "model/workbook.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace brivane::edit {

// The numbers of a rule's cells; min, max and mean are 0 when there are none.
struct CfRangeStats {
  std::vector<double> values;  // ascending
  double min = 0;
  double max = 0;
  double mean = 0;
};

using CfValueCounts = std::unordered_map<std::string, std::int32_t>;

// A walk over a rule's cells visits at most this many positions, over all its ranges together.
inline constexpr std::int64_t kCfWalkBudget = 200'000;

// Serves one sheet: rules are known by their position in that sheet's array. Facts are computed on
// first use and kept until reset, so later changes to the sheet are not seen. One thread at a time.
class CfCache {
 public:
  static std::unique_ptr<CfCache> create();
  // The cache in the slot, creating it first when the slot is empty.
  static CfCache& get(std::unique_ptr<CfCache>& slot);
  // Empties the cache in the slot in place; an empty slot stays empty.
  static void reset(std::unique_ptr<CfCache>& slot);

  // The sheet's rules sorted by priority; built on the first call, the same list afterwards.
  const std::vector<CfRule>& rulesFor(const model::Sheet& sheet);
  const CfRangeStats& rangeValues(const model::Sheet& sheet, const CfRule& rule);
  const CfValueCounts& countValues(const model::Sheet& sheet, const CfRule& rule);

  // A literal operand: (rule position, value index).
  using OperandKey = std::pair<std::uint64_t, std::int32_t>;
  // A rule's formula: the rule position in the high half, the value index in the low (-1, the rule's own
  // formula, as 0xFFFFFFFF).
  static std::uint64_t formulaKey(std::uint64_t position, std::int32_t valueIndex) {
    return position << 32 | static_cast<std::uint32_t>(valueIndex);
  }

  bool loaded = false;
  std::vector<CfRule> rules;
  CfAreaIndex areas;                   // the rules' areas, filed with the rules' places in `rules`
  std::vector<std::uint32_t> covering;  // the rules at the cell being evaluated (reused)
  std::unordered_map<std::uint64_t, CfRangeStats> stats;
  std::unordered_map<std::uint64_t, CfValueCounts> counts;
  std::map<OperandKey, formula::Value> operands;
  // Each formula parsed once where the rule is anchored, and evaluated for a cell with that cell's shift;
  // null where it did not parse.
  std::unordered_map<std::uint64_t, std::shared_ptr<const formula::Node>> formulas;
};

// What every rule test and visual evaluator receives for one cell.
struct CfContext {
  const model::Sheet& sheet;
  const model::Workbook* workbook;  // formulas of rules are evaluated only when given
  std::int32_t row;
  std::int32_t col;
  CfCache& cache;
  const std::function<core::LocalTime()>& clock;
  // Where the cell's formula context is made on the first formula of its rules and then shared by the
  // others (none: one for each formula).
  std::optional<formula::WorkbookContext>* formulaContext = nullptr;
};

// The number of a stored Number or Date cell that holds one (not NaN); what the numeric rules look at.
std::optional<double> cellNumber(const model::Cell* cell);

// Appends the numbers of the rule's cells (Number and Date cells) in walk order.
void collectNumbers(const model::Sheet& sheet, const CfRule& rule, std::vector<double>& out);

// Adds one for the value key of every keyed cell the walk visits.
void countValueKeys(const model::Sheet& sheet, const CfRule& rule, CfValueCounts& counts);

// "n:<number>", "b:true"/"b:false" or "s:<lower-cased text>"; none for a missing, valueless,
// error or empty-text cell.
std::optional<std::string> cellValueKey(const model::Cell* cell);

}  // namespace brivane::edit
