// A worksheet's autofilter, conditional formatting and data validation elements: the rules sorted by
// priority and converted, the validations converted, the autofilter written with its column criteria.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/local_time.h"
#include "formula/reference_renames.h"
#include "model/sheet.h"
#include "model/sheet_objects.h"

namespace brivane::io {

class XlsxStyles;
class XlsxWarningList;

// A sheet's autofilter, conditional formatting and data validation elements.
struct SheetRulesXml {
  std::string autofilter;
  std::string conditionalFormatting;
  std::string dataValidations;
};

// Formulas name renamed sheets and tables by their new names.
SheetRulesXml writeXlsxSheetRules(const model::Sheet& sheet, XlsxStyles& styles, XlsxWarningList* warnings,
                                  const std::function<core::LocalTime()>& clock,
                                  const formula::ReferenceRenames* renames = nullptr);
SheetRulesXml buildSheetRulesXml(const core::Json& rules, const core::Json& validations, const core::Json& autofilter,
                                 XlsxStyles& styles, XlsxWarningList* warnings,
                                 const std::function<core::LocalTime()>& clock, formula::ScopedRenames renames = {});
std::string autoFilterXml(const core::Json& autofilter);
std::string filterColumnXml(std::int32_t offset, const model::AutoFilterColumn& column);
std::string customFilterXml(std::string_view op, double x);
// Every "*", "?" and "~" preceded by "~".
std::string escapeFilterWildcards(std::string_view text);

}  // namespace brivane::io
