// References that follow sheets to new names: a save that cannot keep a sheet's name (the file form
// forbids some characters and long names) must write every reference to that sheet with the name the
// sheet is saved under, or every reader finds no such sheet.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "formula/tokenizer.h"

namespace brivane::formula {

class SheetRenames {
 public:
  // References to the sheet called `from` are written with `to`. Names match as the workbook's own
  // lookup matches them: without surrounding spaces, regardless of case.
  void add(std::string_view from, std::string to);
  bool empty() const { return byName_.empty(); }
  // The new name for a sheet name as a formula writes it, or null when that sheet keeps its name.
  const std::string* find(std::string_view name) const;

 private:
  std::unordered_map<std::string, std::string> byName_;  // keyed by the trimmed, case-folded name
};

// The formula (with or without its "=") with the sheet prefix of every reference to a renamed sheet
// written with the new name, in quotes: cell and range references, "Hoja!#REF!", a name qualified
// by a sheet ("Hoja!Total", 'Mi hoja'!Total) and either end of a quoted range of sheets
// ('Hoja 1:Hoja 3'!A1). Text literals are left alone; in a formula that does not tokenize (an unquoted
// range of sheets, a name through a quoted sheet) only the quoted prefixes are rewritten.
std::string renameSheetReferences(std::string_view formula, const SheetRenames& renames,
                                  FormulaLocale locale = FormulaLocale::Spanish);

}  // namespace brivane::formula
