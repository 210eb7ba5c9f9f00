/*
 * Returns a default SheetRules for every worksheet and adds no warnings.
 */
#include "io/xlsx/sheet_rules_reader.h"

namespace brivane::io {

SheetRules readXlsxSheetRules(const XmlNode&, const std::vector<core::Json>&, const ThemeColors&,
                              std::vector<std::string>&) {
  return SheetRules{};
}

}  // namespace brivane::io
