#include "formula/reference_renames.h"

namespace brivane::formula {

std::string renameReferences(std::string_view formula, const ReferenceRenames& renames, FormulaLocale locale) {
  if (renames.tables.empty()) return renameSheetReferences(formula, renames.sheets, locale);
  const std::string tables = renameTableReferences(formula, renames.tables);
  if (renames.sheets.empty()) return tables;
  return renameSheetReferences(tables, renames.sheets, locale);
}

}  // namespace brivane::formula
