// Sheet renames in formula text: the formula is tokenized as it is copied byte for byte, with the sheet
// prefix of each reference to a renamed sheet rewritten.
#include "formula/sheet_rename.h"

#include <optional>

#include "formula/reference_text.h"
#include "formula/translate.h"
#include "model/workbook.h"

namespace brivane::formula {
namespace {

// The sheet part of a prefix as it is to be written, or nothing when it names no renamed sheet: one
// sheet, or the first and last sheets of a range of sheets ("Hoja1:Hoja3"), each end renamed alone.
std::optional<std::string> renamedSheets(std::string_view sheet, const SheetRenames& renames) {
  if (const std::string* renamed = renames.find(sheet)) return *renamed;
  // A model name may hold ":" itself, so every split is tried; a renamed name never holds one.
  for (std::size_t colon = sheet.find(':'); colon != std::string_view::npos; colon = sheet.find(':', colon + 1)) {
    const std::string_view first = sheet.substr(0, colon);
    const std::string_view last = sheet.substr(colon + 1);
    const std::string* newFirst = renames.find(first);
    const std::string* newLast = renames.find(last);
    if (newFirst == nullptr && newLast == nullptr) continue;
    return std::string(newFirst != nullptr ? std::string_view(*newFirst) : first) + ":" +
           std::string(newLast != nullptr ? std::string_view(*newLast) : last);
  }
  return std::nullopt;
}

// The prefix of a renamed sheet: its name quoted whatever it is, which every reader takes, and "!".
void appendRenamed(std::string& out, const std::string& sheet) {
  out.append(quoteSheetName(sheet, true));
  out += '!';
}

// The quoted sheet prefixes of a formula that does not tokenize, such as one naming a name through a
// quoted sheet ('Ventas 1/2'!Total), which the tokenizer refuses: an apostrophe outside a text always
// opens a sheet's name, so they are found without tokens. Unquoted prefixes stay as written.
std::string renameQuotedSheets(std::string_view formula, const SheetRenames& renames) {
  std::string result;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < formula.size(); ++i) {
    const char c = formula[i];
    if (c != '"' && c != '\'') continue;
    // Up to the closing quote; a doubled one is part of the text or name.
    std::size_t close = i + 1;
    while (close < formula.size() && (formula[close] != c || (close + 1 < formula.size() && formula[close + 1] == c))) {
      close += formula[close] == c ? 2 : 1;
    }
    const std::size_t start = i;
    i = close;
    if (c == '"' || close + 1 >= formula.size() || formula[close + 1] != '!') continue;
    const std::optional<std::string> sheet = detail::sheetNameOfPrefix(formula.substr(start, close + 2 - start));
    const std::optional<std::string> renamed = sheet ? renamedSheets(*sheet, renames) : std::nullopt;
    if (!renamed) continue;
    result.append(formula.substr(copied, start - copied));
    appendRenamed(result, *renamed);
    copied = close + 2;
    i = close + 1;
  }
  if (copied == 0) return std::string(formula);
  result.append(formula.substr(copied));
  return result;
}

}  // namespace

void SheetRenames::add(const model::Sheet& sheet, std::string to) { bySheet_.insert_or_assign(&sheet, std::move(to)); }

const std::string* SheetRenames::find(std::string_view name) const {
  if (bySheet_.empty()) return nullptr;
  const auto found = bySheet_.find(workbook_->findSheetByName(name));
  return found != bySheet_.end() ? &found->second : nullptr;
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
    const std::optional<std::string> renamed = sheet ? renamedSheets(*sheet, renames) : std::nullopt;
    if (!renamed) continue;
    if (result.empty()) result.reserve(formula.size() + 16);
    result.append(formula.substr(copied, start - copied));
    appendRenamed(result, *renamed);
    copied = start + prefixLength;
  }
  if (tokens.failed()) return renameQuotedSheets(formula, renames);
  if (copied == 0) return std::string(formula);
  result.append(formula.substr(copied));
  return result;
}

}  // namespace brivane::formula
