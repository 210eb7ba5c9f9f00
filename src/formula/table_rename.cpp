// Table renames in formula text: the text is scanned once, copied byte for byte, with the name before
// each "[" that opens a structured reference replaced when it names a renamed table. Structured
// references are not tokenized (the formula language does not evaluate them), so the scan knows only
// what delimits them: texts, quoted sheet names and bracket groups.
#include "formula/table_rename.h"

#include "core/ascii.h"
#include "core/unicode.h"

namespace brivane::formula {
namespace {

// A byte of a name: ASCII letters and digits, "_", ".", "\", "?" and every byte of a non-ASCII character.
bool isNameByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || core::isAsciiLetter(c) || core::isAsciiDigit(c) || c == '_' || c == '.' || c == '\\' ||
         c == '?';
}

// Past the quoted run that opens at `i` (a text or a quoted sheet name); a doubled quote stays inside.
std::size_t pastQuoted(std::string_view text, std::size_t i) {
  const char quote = text[i];
  for (++i; i < text.size(); ++i) {
    if (text[i] != quote) continue;
    if (i + 1 < text.size() && text[i + 1] == quote) {
      ++i;
      continue;
    }
    return i + 1;
  }
  return text.size();
}

// Past the bracket group that opens at `i`, nested groups included; inside, "'" escapes the next
// character ([Precio '[€']]).
std::size_t pastBrackets(std::string_view text, std::size_t i) {
  int depth = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') {
      ++i;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']' && --depth == 0) {
      return i + 1;
    }
  }
  return text.size();
}

}  // namespace

void TableRenames::add(std::string_view from, std::string to) {
  byName_.try_emplace(core::upperCaseKey(from), std::move(to));
}

const std::string* TableRenames::find(std::string_view name) const {
  const auto found = byName_.find(core::upperCaseKey(name));
  return found != byName_.end() ? &found->second : nullptr;
}

std::string renameTableReferences(std::string_view formula, const TableRenames& renames) {
  if (renames.empty() || formula.find('[') == std::string_view::npos) return std::string(formula);
  std::string result;
  std::size_t copied = 0;
  std::size_t i = 0;
  while (i < formula.size()) {
    const char c = formula[i];
    if (c == '"' || c == '\'') {
      i = pastQuoted(formula, i);
    } else if (c == '[') {
      i = pastBrackets(formula, i);
    } else if (isNameByte(c)) {
      const std::size_t start = i;
      while (i < formula.size() && isNameByte(formula[i])) ++i;
      if (i >= formula.size() || formula[i] != '[') continue;
      const std::string* renamed = renames.find(formula.substr(start, i - start));
      if (renamed == nullptr) continue;
      result.append(formula.substr(copied, start - copied));
      result.append(*renamed);
      copied = i;
    } else {
      ++i;
    }
  }
  if (copied == 0) return std::string(formula);
  result.append(formula.substr(copied));
  return result;
}

bool mentionsIndirect(std::string_view formula) {
  constexpr std::string_view kName = "INDIRECT";
  for (std::size_t at = formula.find_first_of("iI"); at != std::string_view::npos;
       at = formula.find_first_of("iI", at + 1)) {
    if (formula.size() - at >= kName.size() && core::equalsIgnoringAsciiCase(formula.substr(at, kName.size()), kName)) {
      return true;
    }
  }
  return false;
}

}  // namespace brivane::formula
