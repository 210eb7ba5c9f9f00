// The import of a worksheet's conditional formats. A `cfRule` element is first read into a record
// that keeps the file's names and shapes (conditional_format_records.h), then mapped here onto the
// model's rule Json, exactly, roughly (with a warning) or not at all (with a warning). Formulas arrive
// in the model's Spanish form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "io/xlsx/read/theme.h"
#include "io/xlsx/warning_list.h"
#include "io/xml/node.h"

namespace brivane::io {

// The colour of a data bar that names none.
inline constexpr std::string_view kDefaultDataBarColor = "#638EC6";

// The model rule of a record, without its "id"; no value when it has no ranges or is dropped.
// `defaultPriority` stands in for a missing priority.
std::optional<core::Json> xlsxCfRuleToModel(const core::Json& record, std::int64_t defaultPriority,
                                            XlsxWarningList& warnings);
// The same over `ranges`, put in as they are in place of the record's: a block's ranges split once for
// all of its rules, or null to stand in for them until the rule is kept.
std::optional<core::Json> xlsxCfRuleToModel(const core::Json& record, core::Json ranges, std::int64_t defaultPriority,
                                            XlsxWarningList& warnings);

// The rule format a differential style stands for; empty when the style sets nothing of it.
core::Json cfFormatFromDxf(const core::Json& style);

// "gt", "lt", "gte", "lte", "eq", "neq", "between" or "notBetween"; empty for any other operator.
std::string cellIsOperatorFromXlsx(std::string_view text);

struct IconSetFamily {
  std::string family;  // "traffic", "arrows", "flags" or "ratings"
  bool exact = false;
};
IconSetFamily iconSetFromXlsx(std::string_view name);

// The first formula of the record, when it is a text; empty otherwise.
std::string firstFormulaText(const core::Json& record);
// Makes `rule` a formula rule of the record's first formula; false (and `rule` untouched) without one.
bool setFormulaRule(const core::Json& record, core::Json& rule);

std::string cfApproximateWarning(std::string_view name);
// The warning of a rule of a kind not read, left out (its sheet's record beside it).
void leaveOutUnreadRule(XlsxWarningList& warnings, std::string_view name);

}  // namespace brivane::io
