// References that follow tables to new names: an import that cannot keep a table's name (the file form
// forbids it, or it reads as a cell) must write every structured reference to that table with the new
// name, or every reader finds no such table.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace brivane::formula {

class TableRenames {
 public:
  // References to the table called `from` are written with `to`; names match regardless of case. The
  // first name given for `from` holds.
  void add(std::string_view from, std::string to);
  bool empty() const { return byName_.empty(); }
  // The new name for a table name as a formula writes it, or null when that table keeps its name.
  const std::string* find(std::string_view name) const;

 private:
  std::unordered_map<std::u32string, std::string> byName_;  // keyed by the upper-cased name
};

// The formula (in either form, with or without its "=") with the table name of every structured
// reference to a renamed table written with the new name: Ventas[Importe], Ventas[[#Totals],[Importe]],
// Ventas[]. Texts, quoted sheet names and what brackets hold are left alone, and so is a name not
// followed by "[" (a defined name, or a cell such as T1). A formula naming no renamed table comes back
// unchanged.
std::string renameTableReferences(std::string_view formula, const TableRenames& renames);

// Whether the formula calls INDIRECT (INDIRECTO, in any case), whose texts follow no renamed sheet or
// table. A text that merely holds the word counts too, which only errs towards saying so.
bool mentionsIndirect(std::string_view formula);

}  // namespace brivane::formula
