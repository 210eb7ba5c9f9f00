// Words of a formula that name tables. Structured references are not tokenized (the formula language does
// not evaluate them), so the words before "[" are found by what delimits them: texts, quoted sheet names
// and bracket groups. The words alone are the names the tokenizer reads once those are set aside.
#include "formula/table_words.h"

#include <array>
#include <vector>

#include "core/ascii.h"
#include "core/unicode.h"
#include "formula/names.h"
#include "model/workbook.h"

namespace brivane::formula {
namespace {

// The bytes of a name: ASCII letters and digits, "_", ".", "\", "?" and every byte of a non-ASCII character.
constexpr std::array<bool, 256> kNameBytes = [] {
  std::array<bool, 256> bytes{};
  for (std::size_t c = 0; c < bytes.size(); ++c) {
    const char ch = static_cast<char>(c);
    bytes[c] = c >= 0x80 || core::isAsciiLetter(ch) || core::isAsciiDigit(ch) || ch == '_' || ch == '.' ||
               ch == '\\' || ch == '?';
  }
  return bytes;
}();

bool isNameByte(char c) { return kNameBytes[static_cast<unsigned char>(c)]; }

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

// Past the operand at `i` that the tokenizer could not read (an unquoted range of sheets, a spilled
// range "A1#", an unknown character): up to the next blank, operator, parenthesis, brace or argument
// separator outside quotes.
std::size_t pastUnread(std::string_view text, std::size_t i, FormulaLocale locale) {
  constexpr std::string_view kEnds = " \t\n\r;+-*/^&=<>(){}";
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      i = pastQuoted(text, i);
    } else if (kEnds.find(c) != std::string_view::npos || (c == ',' && locale == FormulaLocale::English)) {
      return i;
    } else {
      ++i;
    }
  }
  return text.size();
}

// The names the tokenizer reads in `text` with no sheet's "!" before or after them, whole words (the
// tokenizer reads "\" as a separator, which inside a word is a letter of the name). An operand it cannot
// read is set aside, with a name right before it, and the reading goes on after it.
std::vector<TableWord> namesAlone(std::string_view text, FormulaLocale locale) {
  std::vector<TableWord> names;
  std::size_t from = 0;
  while (from < text.size()) {
    Tokenizer tokens(text.substr(from), locale);
    bool afterBang = false;
    bool pending = false;  // the last token is a name, which a "!" after it makes a sheet's
    TableWord last;
    const auto settle = [&](bool bangFollows) {
      if (pending && !bangFollows) names.push_back(last);
      pending = false;
    };
    while (tokens.advance()) {
      const Token& token = tokens.token();
      const bool bang = token.kind == TokenKind::Exclamation;
      settle(bang);
      if (token.kind == TokenKind::Name && !afterBang) {
        const std::size_t begin = from + token.byteStart;
        const std::size_t end = from + token.byteEnd;
        pending = (begin == 0 || !isNameByte(text[begin - 1])) && (end >= text.size() || !isNameByte(text[end]));
        last = TableWord{begin, end, true};
      }
      afterBang = bang;
    }
    if (!tokens.failed()) {
      settle(false);
      break;
    }
    const std::size_t unread = from + tokens.byteOffset();
    if (pending && last.end == unread) pending = false;  // the unread operand goes on from that name
    settle(false);
    from = pastUnread(text, unread, locale);
  }
  return names;
}

// One pass over the words of a formula outside texts, quoted sheet names and brackets: `word(begin,
// end, bracket)` for each, `bracket` when "[" follows it. With `rest` (a copy of the formula), what the
// tokenizer is to read as blanks (structured references, the words before "[" with them) and as plain
// words of the same length (quoted sheet names) is written there, so that it reads the rest at the same
// places.
template <class Word>
void scanWords(std::string_view formula, std::string* rest, Word&& word) {
  const auto fill = [&](std::size_t begin, std::size_t end, char with) {
    if (rest != nullptr) rest->replace(begin, end - begin, end - begin, with);
  };
  std::size_t i = 0;
  while (i < formula.size()) {
    const char c = formula[i];
    if (c == '"') {
      i = pastQuoted(formula, i);
    } else if (c == '\'') {
      const std::size_t end = pastQuoted(formula, i);
      if (end < formula.size() && formula[end] == '!') fill(i, end, 'x');
      i = end;
    } else if (c == '[') {
      const std::size_t end = pastBrackets(formula, i);
      fill(i, end, ' ');
      i = end;
    } else if (isNameByte(c)) {
      const std::size_t start = i;
      while (i < formula.size() && isNameByte(formula[i])) ++i;
      const bool bracket = i < formula.size() && formula[i] == '[';
      if (bracket) fill(start, i, ' ');
      word(start, i, bracket);
    } else {
      ++i;
    }
  }
}

}  // namespace

TableWords::TableWords() = default;
TableWords::TableWords(const model::Workbook* workbook)
    : workbook_(workbook), index_(workbook != nullptr ? std::make_unique<DefinedNameIndex>() : nullptr) {}
TableWords::~TableWords() = default;
TableWords::TableWords(TableWords&&) noexcept = default;
TableWords& TableWords::operator=(TableWords&&) noexcept = default;

void TableWords::add(std::string_view table) {
  const std::u32string key = core::upperCaseKey(table);
  if (!key.empty() && key.front() < 0x80) firsts_[key.front()] = true;
  tables_.emplace(table);
}

bool TableWords::bears(std::string_view word) const {
  if (word.empty()) return false;
  // A word that begins with an ASCII character begins with its upper case in its key.
  const auto first = static_cast<unsigned char>(word.front());
  if (first < 0x80 && !firsts_[static_cast<unsigned char>(core::asciiUpper(word.front()))]) return false;
  return tables_.contains(word);
}

TableWords TableWords::ofWorkbook(const model::Workbook& workbook) {
  TableWords words(&workbook);
  for (const model::Sheet* sheet : workbook.sheets()) {
    if (sheet->tables.kind() != core::Json::Kind::Array) continue;
    for (const core::Json& table : sheet->tables.elements()) {
      const core::Json& name = table["name"];
      if (name.kind() == core::Json::Kind::String) words.add(name.stringValue());
    }
  }
  return words;
}

bool TableWords::namesTable(const model::Sheet* scope, std::string_view word, bool alone,
                            DefinedNameIndex* index) const {
  if (!bears(word)) return false;
  if (!alone || workbook_ == nullptr) return true;
  return !findDefinedName(workbook_, scope, word, index != nullptr ? index : index_.get());
}

void forEachTableWord(std::string_view formula, FormulaLocale locale, const TableWords& tables,
                      const std::function<void(const TableWord&)>& visit) {
  if (tables.empty()) return;
  // A first pass finds whether any word is a table's, and whether one outside brackets is, which only
  // then is tokenized: the tokenizer's names are such words. Most formulas name no table, and cost that
  // pass alone.
  bool bracketed = false;
  bool alone = false;
  scanWords(formula, nullptr, [&](std::size_t begin, std::size_t end, bool bracket) {
    const bool borne = tables.bears(formula.substr(begin, end - begin));
    (bracket ? bracketed : alone) |= borne;
  });
  if (!alone) {
    if (!bracketed) return;
    scanWords(formula, nullptr, [&](std::size_t begin, std::size_t end, bool bracket) {
      if (bracket && tables.bears(formula.substr(begin, end - begin))) visit(TableWord{begin, end, false});
    });
    return;
  }
  std::string rest(formula);
  std::vector<TableWord> before;
  scanWords(formula, &rest, [&](std::size_t begin, std::size_t end, bool bracket) {
    if (bracket && tables.bears(formula.substr(begin, end - begin))) before.push_back(TableWord{begin, end, false});
  });
  // Both lists are in order: merged, the words come as the formula writes them.
  auto next = before.begin();
  for (const TableWord& word : namesAlone(rest, locale)) {
    if (!tables.bears(formula.substr(word.begin, word.end - word.begin))) continue;
    for (; next != before.end() && next->begin < word.begin; ++next) visit(*next);
    visit(word);
  }
  for (; next != before.end(); ++next) visit(*next);
}

}  // namespace brivane::formula
