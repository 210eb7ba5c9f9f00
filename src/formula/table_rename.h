// References that follow tables to new names: an import that cannot keep a table's name (the file form
// forbids it, or it reads as a cell) must write every reference to that table with the new name, or
// every reader finds no such table.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "formula/table_words.h"

namespace brivane::formula {

class TableRenames {
 public:
  // Without a workbook no defined name comes before a table's name.
  TableRenames() = default;
  // The workbook's defined names, its own and its sheets', come before a table's name alone.
  explicit TableRenames(const model::Workbook& workbook) : words_(&workbook) {}

  // References to the table called `from` are written with `to`; names match regardless of case. The
  // first name given for `from` holds.
  void add(std::string_view from, std::string to);
  bool empty() const { return byName_.empty(); }
  // The new name for a word that names a renamed table in a formula of `scope` (see TableWords), or
  // null when it names none.
  const std::string* find(const model::Sheet* scope, std::string_view word, bool alone) const;
  // The renamed tables' old names.
  const TableWords& words() const { return words_; }

 private:
  TableWords words_;
  std::unordered_map<std::string, std::string, UpperCaseKeyHash, UpperCaseKeyEqual> byName_;
};

// The formula (in the form `locale` says, with or without its "=") with every word that names a renamed
// table (TableWords: right before "[", or alone where no defined name the formula sees bears it)
// written with the new name: Ventas[Importe], Ventas[[#Totals],[Importe]], Ventas[], FILAS(Ventas).
// `scope` is the sheet whose cells, rules, validations, tables or own names hold the formula, null for
// a definition among the workbook's names. Texts, quoted sheet names, what brackets hold, cells such as
// T1, functions and names after a sheet's "!" are left alone. A formula naming no renamed table comes
// back unchanged.
std::string renameTableReferences(std::string_view formula, const TableRenames& renames,
                                  const model::Sheet* scope = nullptr, FormulaLocale locale = FormulaLocale::Spanish);

// Whether the formula calls INDIRECT (INDIRECTO, in any case), whose texts follow no renamed sheet or
// table. A text that merely holds the word counts too, which only errs towards saying so.
bool mentionsIndirect(std::string_view formula);

}  // namespace brivane::formula
