/*
 * Chains two text passes, the second reading what the first wrote, and skips the table pass when
 * no table is renamed.
 */
#include "formula/reference_renames.h"

namespace brivane::formula {

std::string renameReferences(std::string_view formula, const ReferenceRenames& renames, const model::Sheet* scope,
                             FormulaLocale locale) {
  if (renames.tables.empty()) return renameSheetReferences(formula, renames.sheets, locale);
  const std::string tables = renameTableReferences(formula, renames.tables, scope, locale);
  if (renames.sheets.empty()) return tables;
  return renameSheetReferences(tables, renames.sheets, locale);
}

std::string renameReferences(std::string_view formula, ScopedRenames renames, FormulaLocale locale) {
  // Must come first: it also catches a null renames pointer, which the next line dereferences.
  if (renames.empty()) return std::string(formula);
  return renameReferences(formula, *renames.renames, renames.scope, locale);
}

}  // namespace brivane::formula
