// Conditional formats on their way into a worksheet, first stage: a model rule becomes a record in the
// file's terms (rule type, operator, formulas in the local form, colour-scale points, icon set, the
// format as a style). conditional_formats.h writes the records as elements.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/local_time.h"
#include "edit/cf_rule.h"

namespace brivane::io {

class XlsxStyles;
class XlsxWarningList;

using ExportClock = std::function<core::LocalTime()>;

// The record of one model rule, or none (with a warning when the file form cannot express it). `ranges`,
// when given, stand for the rule's own.
std::optional<core::Json> cfRuleToXlsxRecord(const core::Json& rule, XlsxWarningList* warnings, const ExportClock& clock,
                                             const std::vector<core::Json>* ranges = nullptr);

// Model cellIs operator to the file's name; anything unknown is "equal".
std::string_view xlsxCellIsOperator(std::string_view op);
// Model icon family to the file's icon set name; "" for a family the file has no set for.
std::string_view xlsxIconSetName(std::string_view family);
// The formula, in the local form, that tests a date cell `anchor` against a period name.
std::string timePeriodFormula(std::string_view period, std::string_view anchor);
// One cellIs value as a local formula text: numbers, booleans, formulas, dates or a text literal.
std::string cfValueFormula(const core::Json& value, const ExportClock& clock);
// The cell-style shape of a rule's format: font, solid fill and border members as set.
core::Json dxfStyleFromCfFormat(const edit::CfFormat& format);

}  // namespace brivane::io
