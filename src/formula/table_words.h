// Which words of a formula name a table: one reading for the values check (a formula that reads a table
// is not computed) and for the renames that follow a table to a new name, so that a rename follows a
// word exactly where the values check takes it for the table, and nowhere else.
//
// A word right before "[" names a table, whatever else bears its name: Ventas[Importe], and TRUE[Cant]
// or T1[Cant] too. A word the formula reads as a name alone (FILAS(Ventas): not a cell such as T1, a
// function, a logical value, a text, or a name after a sheet's "!") names the table that bears it
// unless a defined name the formula sees bears it too (its sheet's own names, then the workbook's): a
// defined name comes first.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "formula/tokenizer.h"
#include "formula/upper_case_keys.h"

namespace brivane::model {
class Sheet;
class Workbook;
}  // namespace brivane::model

namespace brivane::formula {

class DefinedNameIndex;

// Some tables of a workbook, by name, and the workbook's defined names that come before them.
class TableWords {
 public:
  // Without a workbook no defined name bears a word.
  TableWords();
  explicit TableWords(const model::Workbook* workbook);
  ~TableWords();
  TableWords(TableWords&&) noexcept;
  TableWords& operator=(TableWords&&) noexcept;

  // Every table of the workbook.
  static TableWords ofWorkbook(const model::Workbook& workbook);

  // A table's name, compared without regard to case, beyond ASCII too (Año is AÑO).
  void add(std::string_view table);
  bool empty() const { return tables_.empty(); }
  // Whether one of the tables bears the word, whatever the formula reads it as.
  bool bears(std::string_view word) const;

  // Whether the word names one of the tables in a formula of `scope` (the sheet whose cells, rules,
  // validations, tables or own names hold the formula; null for a definition among the workbook's
  // names). `alone`: the formula reads the word as a name alone; else the word stands right before "[".
  // With an index, defined names are found through it (see DefinedNameIndex); else through this one's
  // own, which is not for use by several threads at once.
  bool namesTable(const model::Sheet* scope, std::string_view word, bool alone,
                  DefinedNameIndex* index = nullptr) const;

 private:
  const model::Workbook* workbook_ = nullptr;
  std::unordered_set<std::string, UpperCaseKeyHash, UpperCaseKeyEqual> tables_;
  // The ASCII letters the tables' names begin with, upper-cased: most words of a formula are told apart
  // by their first letter, without the hash of their whole key.
  std::array<bool, 128> firsts_{};
  std::unique_ptr<DefinedNameIndex> index_;    // made at the first look-up that needs it
};

// A word of a formula that names a table.
struct TableWord {
  std::size_t begin = 0;  // bytes
  std::size_t end = 0;
  bool alone = false;  // read as a name alone; else right before "["
};

// Each word of the formula (in either form, with or without its "=") that one of the tables bears and
// that may name it, in order: each word right before "[", and each the formula reads as a name alone
// (whether a defined name comes first is namesTable's to say). Texts,
// quoted sheet names and what brackets hold are no words. Words alone are found as the formula's reader
// finds names, structured references and quoted sheet names set aside; so is an operand it cannot read
// (an unquoted range of sheets, Hoja1:Hoja3!A1), with any word in it or right before it.
void forEachTableWord(std::string_view formula, FormulaLocale locale, const TableWords& tables,
                      const std::function<void(const TableWord&)>& visit);

}  // namespace brivane::formula
