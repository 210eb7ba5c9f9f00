// Table renames in formula text: the text is copied byte for byte, with each word that names a renamed
// table replaced by the new name.
#include "formula/table_rename.h"

#include "core/ascii.h"

namespace brivane::formula {

// Both members need the old name: words_ picks the candidate words out of a formula and byName_
// supplies the replacement, so a name held by just one is not rewritten.
void TableRenames::add(std::string_view from, std::string to) {
  words_.add(from);
  byName_.try_emplace(std::string(from), std::move(to));
}

const std::string* TableRenames::find(const model::Sheet* scope, std::string_view word, bool alone) const {
  const auto found = byName_.find(word);
  // With a workbook given, a word standing alone gives way to a defined name visible from scope;
  // one before "[" does not.
  if (found == byName_.end() || !words_.namesTable(scope, word, alone)) return nullptr;
  return &found->second;
}

std::string renameTableReferences(std::string_view formula, const TableRenames& renames, const model::Sheet* scope,
                                  FormulaLocale locale) {
  if (renames.empty()) return std::string(formula);
  std::string result;
  std::size_t copied = 0;
  forEachTableWord(formula, locale, renames.words(), [&](const TableWord& word) {
    const std::string* renamed = renames.find(scope, formula.substr(word.begin, word.end - word.begin), word.alone);
    if (renamed == nullptr) return;
    // Relies on words arriving in ascending order. With Ventas renamed to Compras, Ventas[Importe]
    // appends Compras and sets copied to 6, leaving [Importe] for the tail.
    result.append(formula.substr(copied, word.begin - copied));
    result.append(*renamed);
    copied = word.end;
  });
  // Visited words are not empty, so 0 means nothing was replaced.
  if (copied == 0) return std::string(formula);
  result.append(formula.substr(copied));
  return result;
}

bool mentionsIndirect(std::string_view formula) {
  constexpr std::string_view kName = "INDIRECT";
  for (std::size_t at = formula.find_first_of("iI"); at != std::string_view::npos;
       at = formula.find_first_of("iI", at + 1)) {
    // Comparing just eight letters lets INDIRECTO match too.
    if (formula.size() - at >= kName.size() && core::equalsIgnoringAsciiCase(formula.substr(at, kName.size()), kName)) {
      return true;
    }
  }
  return false;
}

}  // namespace brivane::formula
