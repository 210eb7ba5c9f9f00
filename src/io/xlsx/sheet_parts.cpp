/*
 * Returns empty records whatever the sheet holds; the counters, styles and warnings stay
 * untouched, the clock uncalled.
 */
#include "io/xlsx/sheet_parts.h"

namespace brivane::io {

XlsxSheetParts writeXlsxSheetParts(const model::Sheet&, XlsxPartCounters&, XlsxWarningList*) { return {}; }

SheetRulesXml writeXlsxSheetRules(const model::Sheet&, XlsxStyles&, XlsxWarningList*,
                                  const std::function<core::LocalTime()>&) {
  return {};
}

}  // namespace brivane::io
