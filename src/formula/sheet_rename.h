// References that follow sheets to new names: a save that cannot keep a sheet's name (the file form
// forbids some characters and long names) must write every reference to that sheet with the name the
// sheet is saved under, or every reader finds no such sheet.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "formula/tokenizer.h"

namespace brivane::model {
class Sheet;
class Workbook;
}  // namespace brivane::model

namespace brivane::formula {

// The new names of some sheets of one workbook. A name a formula writes finds its sheet through the
// workbook's own look-up (findSheetByName), so a reference follows the sheet it reads.
class SheetRenames {
 public:
  explicit SheetRenames(const model::Workbook& workbook) : workbook_(&workbook) {}
  // References to `sheet` are written with `to`.
  void add(const model::Sheet& sheet, std::string to);
  bool empty() const { return bySheet_.empty(); }
  // The new name for a sheet name as a formula writes it, or null when that sheet keeps its name.
  const std::string* find(std::string_view name) const;

 private:
  const model::Workbook* workbook_;
  std::unordered_map<const model::Sheet*, std::string> bySheet_;
};

// The formula (with or without its "=") with the sheet prefix of every reference to a renamed sheet
// written with the new name, in quotes: cell and range references, "Hoja!#REF!", a name qualified
// by a sheet ("Hoja!Total", 'Mi hoja'!Total) and either end of a quoted range of sheets
// ('Hoja 1:Hoja 3'!A1). Text literals are left alone; in a formula that does not tokenize (an unquoted
// range of sheets, a name through a quoted sheet) only the quoted prefixes are rewritten.
std::string renameSheetReferences(std::string_view formula, const SheetRenames& renames,
                                  FormulaLocale locale = FormulaLocale::Spanish);

}  // namespace brivane::formula
