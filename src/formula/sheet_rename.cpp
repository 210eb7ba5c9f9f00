// Sheet renames in formula text: the formula is tokenized as it is copied byte for byte, with the sheet
// prefix of each reference to a renamed sheet rewritten.
#include "formula/sheet_rename.h"

#include <optional>
#include <vector>

#include "formula/reference_text.h"
#include "formula/translate.h"
#include "model/workbook.h"

namespace brivane::formula {
namespace {

std::string nameKey(std::string_view name) { return model::foldSheetName(model::trimSheetName(name)); }

}  // namespace

void SheetRenames::add(std::string_view from, std::string to) {
  byName_.insert_or_assign(nameKey(from), std::move(to));
}

const std::string* SheetRenames::find(std::string_view name) const {
  const auto found = byName_.find(nameKey(name));
  return found != byName_.end() ? &found->second : nullptr;
}

std::string renameSheetReferences(std::string_view formula, const SheetRenames& renames, FormulaLocale locale) {
  if (renames.empty() || formula.find('!') == std::string_view::npos) return std::string(formula);
  std::string result;
  std::size_t copied = 0;
  Tokenizer tokens(formula, locale);
  constexpr std::size_t kNoName = std::string_view::npos;
  std::size_t nameStart = kNoName;  // where the token before this one began and ended, when it was a name
  std::size_t nameEnd = kNoName;
  while (tokens.advance()) {
    const Token& token = tokens.token();
    std::size_t start = token.byteStart;
    std::size_t prefixLength = 0;
    switch (token.kind) {
      case TokenKind::Error:
        // Only "Hoja!#REF!" has a sheet; "#DIV/0!" ends in "!" of its own.
        if (formula[token.byteStart] == '#') break;
        [[fallthrough]];
      case TokenKind::CellReference:
      case TokenKind::RangeReference:
        prefixLength = detail::sheetPrefixLength(formula.substr(token.byteStart, token.byteEnd - token.byteStart));
        break;
      case TokenKind::Exclamation:
        // A name qualified by its sheet comes as the sheet's name and "!" right after it.
        if (nameEnd == token.byteStart) {
          start = nameStart;
          prefixLength = token.byteEnd - start;
        }
        break;
      default: break;
    }
    const bool name = token.kind == TokenKind::Name;
    nameStart = name ? token.byteStart : kNoName;
    nameEnd = name ? token.byteEnd : kNoName;
    if (prefixLength == 0) continue;
    const std::optional<std::string> sheet = detail::sheetNameOfPrefix(formula.substr(start, prefixLength));
    const std::string* renamed = sheet ? renames.find(*sheet) : nullptr;
    if (renamed == nullptr) continue;
    if (result.empty()) result.reserve(formula.size() + 16);
    result.append(formula.substr(copied, start - copied));
    // Quoted whatever the name, which every reader takes.
    result.append(quoteSheetName(*renamed, true));
    result += '!';
    copied = start + prefixLength;
  }
  if (copied == 0 || tokens.failed()) return std::string(formula);
  result.append(formula.substr(copied));
  return result;
}

}  // namespace brivane::formula
