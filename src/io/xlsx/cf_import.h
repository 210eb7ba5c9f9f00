// The import of a worksheet's conditional formats. A `cfRule` element is first read into a record
// that keeps the file's names and shapes, then mapped onto the model's rule Json, exactly, roughly
// (with a warning) or not at all (with a warning). Formulas arrive in the model's Spanish form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "io/xlsx/theme_colors.h"
#include "io/xlsx/warning_list.h"
#include "io/xml_node.h"

namespace brivane::io {

// The colour of a data bar that names none.
inline constexpr std::string_view kDefaultDataBarColor = "#638EC6";

// The record of one rule of a block whose sqref is `range` (already trimmed and upper-cased); no value
// for a type the model has no counterpart for, which is warned about. Its formulas are translated (and
// their unknown functions warned about) before the type is looked at.
std::optional<core::Json> readXlsxCfRule(const XmlNode& rule, std::string_view range,
                                         const std::vector<core::Json>& differentialStyles, const ThemeColors& theme,
                                         XlsxWarningList& warnings);

// The model rule of a record, without its "id"; no value when it has no ranges or is dropped.
// `defaultPriority` stands in for a missing priority.
std::optional<core::Json> xlsxCfRuleToModel(const core::Json& record, std::int64_t defaultPriority,
                                            XlsxWarningList& warnings);

// {"type", "val"}: the type ("min" when absent or empty) and the translated value, or null.
core::Json readXlsxCfvo(const XmlNode& cfvo, XlsxWarningList& warnings);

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
std::string cfUnsupportedWarning(std::string_view name);

}  // namespace brivane::io
