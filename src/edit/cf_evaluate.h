// Conditional formats of one cell: the loop over the sheet's rules by priority with stop-if-true,
// the comparison and formula rules, and the operands and formulas those rules share.
#pragma once

#include "core/local_time.h"
#include "edit/cf_cache.h"
#include "edit/cf_rule.h"
#include "edit/cf_visual.h"
#include "formula/value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace brivane::edit {

// The outcome for the cell at (row, col), none when no rule produces anything. Formulas of rules
// are evaluated only when a workbook is given; the clock serves the date rules and must be callable.
std::optional<CfResult> evaluateConditionalFormats(const model::Sheet& sheet, const model::Workbook* workbook,
                                                   std::int32_t row, std::int32_t col,
                                                   std::unique_ptr<CfCache>& cache,
                                                   const std::function<core::LocalTime()>& clock);

// Whether the rule's outcome is the same on every empty cell of its ranges: true unless a formula of it
// (its own, or an operand's) reads cells, names or the cell's position. Only formulas tell cells apart:
// the other tests read the cell's value and facts of the whole range.
bool sameOnEveryEmptyCell(const CfRule& rule, CfCache& cache);

// Whether any rule of the sheet, of any kind, has a range containing the cell.
bool hasConditionalFormatAt(const model::Sheet& sheet, std::int32_t row, std::int32_t col,
                            std::unique_ptr<CfCache>& cache);

// "cellIs": the cell's value against one operand, or two for "between" and "notBetween".
bool matchCellIs(const CfContext& ctx, const CfRule& rule, const model::Cell* cell);

// Operand `index` of the rule's values: numbers and booleans as given; texts starting with "=" as
// formulas shifted to the cell; other texts read as an es-ES number, a date, a boolean or text.
formula::Value ruleOperand(const CfContext& ctx, const CfRule& rule, std::int32_t index);

// `text` (the rule's formula for index -1, else an operand) shifted from the anchor of the rule's first
// range to the cell and evaluated there; none when it does not parse, gives an error, or there is no
// workbook.
std::optional<formula::Value> evaluateFormulaRule(const CfContext& ctx, const CfRule& rule,
                                                  std::int32_t valueIndex, std::string_view text);

// TRUE, a non-zero number, or the text TRUE or VERDADERO in any ASCII case.
bool isTruthy(const std::optional<formula::Value>& value);

}  // namespace brivane::edit
