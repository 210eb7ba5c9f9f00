// The names a save gives sheets and tables that cannot keep their own, for every formula it writes to
// follow them.
#pragma once

#include <string>
#include <string_view>

#include "formula/sheet_rename.h"
#include "formula/table_rename.h"

namespace brivane::formula {

struct ReferenceRenames {
  SheetRenames sheets;
  TableRenames tables;

  bool empty() const { return sheets.empty() && tables.empty(); }
};

// The renames as the formulas of one scope follow them: a sheet's (its cells, rules, validations, tables
// and own names), or with no sheet the definitions among the workbook's names. The scope decides which
// defined names a formula sees, which come before a table's name alone.
struct ScopedRenames {
  const ReferenceRenames* renames = nullptr;  // none: formulas are written as they are
  const model::Sheet* scope = nullptr;

  bool empty() const { return renames == nullptr || renames->empty(); }
};

// The formula (with or without its "=", in the form `locale` says) with every reference to a renamed
// sheet or table written with the new name: renameTableReferences, then renameSheetReferences.
std::string renameReferences(std::string_view formula, const ReferenceRenames& renames, const model::Sheet* scope,
                             FormulaLocale locale = FormulaLocale::Spanish);
// The same, for the formula of the renames' scope; the formula as it is without renames.
std::string renameReferences(std::string_view formula, ScopedRenames renames,
                             FormulaLocale locale = FormulaLocale::Spanish);

}  // namespace brivane::formula
