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

// The formula (with or without its "=", in the form `locale` says) with every reference to a renamed
// sheet or table written with the new name: renameTableReferences, then renameSheetReferences.
std::string renameReferences(std::string_view formula, const ReferenceRenames& renames,
                             FormulaLocale locale = FormulaLocale::Spanish);

}  // namespace brivane::formula
