// The XLSX formula form: a single pass over the bytes that converts function names, booleans, error
// texts, decimal separators and argument and array separators between the local and the file form,
// copying quoted texts and sheet names untouched.
#include "formula/xlsx_formula.h"

#include <algorithm>
#include <optional>

#include "core/ascii.h"
#include "core/unicode.h"
#include "formula/builtin_function.h"
#include "formula/function_names.h"
#include "formula/registry.h"
#include "formula/text_scan.h"
#include "formula/xlsx_function_names.h"

namespace brivane::formula {

namespace {

enum class Direction { ToLocal, ToFile };

struct ErrorText {
  std::string_view written;
  std::string_view output;
};

// Both directions; matched ignoring ASCII case, first row first; the output is always the file text
// except for the circular error, which has one text only.
constexpr ErrorText kErrorTexts[] = {
    {"#¿NOMBRE?", "#NAME?"}, {"#¡CIRCULAR!", "#¡CIRCULAR!"}, {"#¡DIV/0!", "#DIV/0!"}, {"#¡VALOR!", "#VALUE!"},
    {"#DIV/0!", "#DIV/0!"},  {"#VALUE!", "#VALUE!"},          {"#¡NULO!", "#NULL!"},   {"#NAME?", "#NAME?"},
    {"#NULL!", "#NULL!"},    {"#¡REF!", "#REF!"},             {"#¡NUM!", "#NUM!"},     {"#REF!", "#REF!"},
    {"#NUM!", "#NUM!"},      {"#N/D", "#N/A"},                {"#N/A", "#N/A"},
};

using core::isAsciiDigit;
using core::isAsciiLetter;

bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && core::equalsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// Built-ins whose Spanish name is not in the function-name table: the registry knows them by these
// aliases, and files must carry their English names.
const BuiltinFunction* aliasedBuiltin(std::string_view name) {
  const BuiltinFunction* row = findBuiltinFunction(name);
  return row != nullptr && (row->flags & kSpanishAlias) ? row : nullptr;
}

std::optional<std::string_view> extraFileName(std::string_view localName) {
  const BuiltinFunction* row = aliasedBuiltin(localName);
  if (row == nullptr || row->spanish != localName) return std::nullopt;
  return row->english;
}

std::optional<std::string_view> extraLocalName(std::string_view fileName) {
  const BuiltinFunction* row = aliasedBuiltin(fileName);
  if (row == nullptr || row->english != fileName) return std::nullopt;
  return row->spanish;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Characters of a reference, a name or a number: what may stand on either side of an intersection.
bool isOperandCharacter(char c) {
  return isAsciiLetter(c) || isAsciiDigit(c) || c == '_' || c == '.' || c == '$' || c == ':' || c == '!' ||
         c == '#' || static_cast<unsigned char>(c) >= 0x80;
}

// A byte of a table's name: ASCII letters and digits, "_", ".", "\", "?" and every byte of a non-ASCII
// character.
bool isTableNameByte(char c) {
  return isAsciiLetter(c) || isAsciiDigit(c) || c == '_' || c == '.' || c == '\\' || c == '?' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Just after the closing quote of the quoted text that starts at `at` (doubled quotes stand inside),
// or npos when it is not closed.
std::size_t closingQuoteEnd(std::string_view text, std::size_t at) {
  const char quote = text[at];
  for (std::size_t k = at + 1; k < text.size(); ++k) {
    if (text[k] != quote) continue;
    if (k + 1 < text.size() && text[k + 1] == quote) {
      ++k;
      continue;
    }
    return k + 1;
  }
  return std::string_view::npos;
}

// The same, the end of the text for one that is not closed.
std::size_t endOfQuoted(std::string_view text, std::size_t at) {
  return std::min(closingQuoteEnd(text, at), text.size());
}

// The end of the bracketed text that starts at `at`, nested brackets included.
std::size_t endOfBrackets(std::string_view text, std::size_t at) {
  std::size_t depth = 0;
  for (std::size_t k = at; k < text.size(); ++k) {
    if (text[k] == '[') ++depth;
    if (text[k] == ']' && --depth == 0) return k + 1;
  }
  return text.size();
}

class Converter {
 public:
  Converter(std::string_view text, Direction direction, std::vector<std::string>* warnings,
            FormatCodeConversion formats)
      : text_(text),
        direction_(direction),
        warnings_(warnings),
        formats_(formats),
        sourceSeparator_(direction == Direction::ToLocal ? '.' : ','),
        targetSeparator_(direction == Direction::ToLocal ? ',' : '.'),
        argumentSeparator_(direction == Direction::ToLocal ? ',' : ';') {
    out_.reserve(text.size() + text.size() / 4);
  }

  std::string run() {
    while (i_ < text_.size()) {
      const char c = text_[i_];
      if (isBlank(c)) {
        out_ += c;  // blanks keep an argument's start
        ++i_;
        continue;
      }
      const bool atArgumentStart = argumentStart_;
      argumentStart_ = false;
      if (c == '"' && atArgumentStart && atFormatArgument()) {
        formatLiteral();
      } else if (c == '"' || c == '\'') {
        quoted();
      } else if (c == '[') {
        bracketed();
      } else if (c == '#') {
        errorText();
      } else if (isAsciiDigit(c) || (c == sourceSeparator_ && i_ + 1 < text_.size() && isAsciiDigit(text_[i_ + 1]))) {
        number();
      } else if ((isAsciiLetter(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80) && word()) {
        continue;
      } else {
        other(c);
      }
    }
    return std::move(out_);
  }

 private:
  void quoted() {
    const std::size_t k = endOfQuoted(text_, i_);
    out_.append(text_.substr(i_, k - i_));
    i_ = k;
  }

  // A table's column or item, or another workbook's number: the formula language does not read it,
  // so it is carried as it stands (Tabla1[[#Totales],[Importe]] keeps its comma both ways).
  void bracketed() {
    const std::size_t k = endOfBrackets(text_, i_);
    out_.append(text_.substr(i_, k - i_));
    i_ = k;
  }

  // In the second argument of a TEXT call, directly (not inside a nested group or an array).
  bool atFormatArgument() const {
    return formats_ != nullptr && braceDepth_ == 0 && !textCalls_.empty() && textCalls_.back().depth == depth_ &&
           textCalls_.back().argument == 1;
  }

  // The format argument of TEXT: converted when the literal is the whole argument, else copied.
  void formatLiteral() {
    const std::size_t k = closingQuoteEnd(text_, i_);
    std::size_t after = std::min(k, text_.size());
    while (after < text_.size() && isBlank(text_[after])) ++after;
    const bool whole = k != std::string_view::npos &&
                       (after == text_.size() || text_[after] == ')' || text_[after] == argumentSeparator_);
    if (!whole || k - i_ == 2) {
      quoted();
      return;
    }
    std::string code;
    for (std::size_t p = i_ + 1; p + 1 < k; ++p) {
      code += text_[p];
      if (text_[p] == '"') ++p;  // a doubled quote stands for one
    }
    out_ += '"';
    for (const char c : formats_(code)) {
      out_ += c;
      if (c == '"') out_ += '"';
    }
    out_ += '"';
    i_ = k;
  }

  void errorText() {
    for (const auto& row : kErrorTexts) {
      if (startsWithIgnoringAsciiCase(text_.substr(i_), row.written)) {
        out_.append(row.output);
        i_ += row.written.size();
        return;
      }
    }
    out_ += '#';
    ++i_;
  }

  void number() {
    const std::size_t k = detail::scanNumber(text_, i_, sourceSeparator_);
    if (direction_ == Direction::ToLocal && text_[i_] == sourceSeparator_) out_ += '0';
    for (std::size_t p = i_; p < k; ++p) out_ += text_[p] == sourceSeparator_ ? targetSeparator_ : text_[p];
    i_ = k;
  }

  // A word: "_" or a letter, then "_", ".", letters and digits. False when no code point qualifies.
  bool word() {
    std::size_t end = i_;
    while (end < text_.size()) {
      const detail::CodePoint cp = detail::decodeAt(text_, end);
      const bool malformed = cp.value == U'\uFFFD' && cp.length == 1;
      const bool qualifies = cp.value == '_' || core::isLetter(cp.value) ||
                             (end > i_ && (cp.value == '.' || core::isDigit(cp.value)));
      if (malformed || !qualifies) break;
      end += cp.length;
    }
    if (end == i_) return false;
    if (tableName(end)) return true;
    const std::string_view written = text_.substr(i_, end - i_);
    std::size_t after = end;
    while (after < text_.size() && (text_[after] == ' ' || text_[after] == '\t' || text_[after] == '\n' ||
                                    text_[after] == '\r')) {
      ++after;
    }
    const bool call = after < text_.size() && text_[after] == '(';
    if (!call && end < text_.size() && text_[end] == '!') {
      out_.append(written);  // a sheet name
    } else if (!call) {
      plainWord(written);
    } else if (direction_ == Direction::ToLocal) {
      functionToLocal(written);
    } else {
      functionToFile(written);
    }
    i_ = end;
    return true;
  }

  // A name directly followed by "[" is a table's (Verdadero[Cant], TRUE[Cant]): the word that ends at
  // `end`, with the "\" and "?" a table's name may hold after it, is copied as written, so that it never
  // reads as a logical value. False when no "[" follows the name.
  bool tableName(std::size_t end) {
    while (end < text_.size() && isTableNameByte(text_[end])) ++end;
    if (end >= text_.size() || text_[end] != '[') return false;
    out_.append(text_.substr(i_, end - i_));
    i_ = end;
    return true;
  }

  void plainWord(std::string_view written) {
    // Only the four boolean words change; anything else (references, names) is copied.
    std::string_view replacement = written;
    if (written.size() >= 4 && written.size() <= 9) {
      const std::string upper = upperFunctionName(written);
      const bool toLocal = direction_ == Direction::ToLocal;
      if (upper == (toLocal ? "TRUE" : "VERDADERO")) replacement = toLocal ? "VERDADERO" : "TRUE";
      if (upper == (toLocal ? "FALSE" : "FALSO")) replacement = toLocal ? "FALSO" : "FALSE";
    }
    out_.append(replacement);
  }

  void functionToLocal(std::string_view written) {
    const std::string upper = upperFunctionName(written);
    std::string_view rest = upper;
    std::size_t prefixLength = 0;
    for (const std::string_view prefix : {std::string_view("_XLFN."), std::string_view("_XLWS.")}) {
      if (rest.starts_with(prefix)) {
        rest.remove_prefix(prefix.size());
        prefixLength += prefix.size();
      }
    }
    // A newer name of a function the engine has reads as that function (STDEV.S as STDEV), with or
    // without its prefix. Every such name holds a dot, so a bare name without one (nearly every call a
    // file holds) is not looked up: what the table says of it changes nothing below.
    const bool tabled = prefixLength != 0 || rest.find('.') != std::string_view::npos;
    const FileFunctionName* fileName = tabled ? findFileFunctionName(rest) : nullptr;
    const std::string_view name = fileName != nullptr && !fileName->engineName.empty() ? fileName->engineName : rest;
    textCallPending_ = name == "TEXT";
    std::optional<std::string_view> local = englishToSpanishName(name);
    if (!local) local = extraLocalName(name);
    if (local) {
      out_.append(*local);
      warnUnlessEvaluated(name);
      return;
    }
    // An unknown name loses only a prefix that writing gives back: the formula goes back to its file
    // as it came.
    const bool prefixReturns = prefixLength == 0 || (fileName != nullptr && fileName->prefix.size() == prefixLength);
    out_.append(prefixReturns ? written.substr(std::min(prefixLength, written.size())) : written);
    warn(rest);
  }

  void functionToFile(std::string_view written) {
    const std::string upper = upperFunctionName(written);
    std::optional<std::string_view> english = spanishToEnglishName(upper);
    if (!english) english = extraFileName(upper);
    if (!english) {
      if (const auto spanish = englishToSpanishName(upper)) english = spanishToEnglishName(*spanish);
    }
    if (!english && extraLocalName(upper)) english = std::string_view(upper);  // an English name typed as such
    textCallPending_ = english == "TEXT";
    if (english) {
      out_.append(fileFunctionPrefix(*english));
      out_.append(*english);
      return;
    }
    warn(upper);
    if (const std::string_view prefix = fileFunctionPrefix(upper); !prefix.empty()) {
      out_.append(prefix);
      out_.append(upper);
    } else {
      out_.append(written);
    }
  }

  void other(char c) {
    if (c == '(') {
      ++depth_;
      if (textCallPending_) textCalls_.push_back({depth_, 0});
      textCallPending_ = false;
      argumentStart_ = true;
    } else if (c == ')') {
      if (!textCalls_.empty() && textCalls_.back().depth == depth_) textCalls_.pop_back();
      if (depth_ > 0) --depth_;
    } else if (c == argumentSeparator_ && braceDepth_ == 0) {
      if (!textCalls_.empty() && textCalls_.back().depth == depth_) ++textCalls_.back().argument;
      argumentStart_ = true;
    }
    if (c == '{') {
      ++braceDepth_;
    } else if (c == '}') {
      if (braceDepth_ > 0) --braceDepth_;
    } else if (direction_ == Direction::ToLocal) {
      if (c == ',') c = ';';
      else if (c == ';' && braceDepth_ > 0) c = '\\';
    } else {
      if (c == ';') c = ',';
      else if (c == '\\' && braceDepth_ > 0) c = ';';
    }
    out_ += c;
    ++i_;
  }

  void warn(std::string_view name) {
    if (warnings_ != nullptr) warnings_->emplace_back(name);
  }

  // A name that translates but that the engine has no function for (ORDENAR, UNICOS) gives #NAME? as
  // an unknown one does, and is listed with them.
  void warnUnlessEvaluated(std::string_view canonical) {
    if (warnings_ != nullptr && FunctionRegistry::instance().findCanonical(canonical) == nullptr) warn(canonical);
  }

  // A TEXT call being read: the parenthesis depth inside it and the argument reached.
  struct TextCall {
    std::size_t depth;
    std::size_t argument;
  };

  std::string_view text_;
  Direction direction_;
  std::vector<std::string>* warnings_;
  FormatCodeConversion formats_;
  char sourceSeparator_;
  char targetSeparator_;
  char argumentSeparator_;  // in the source form
  std::size_t i_ = 0;
  std::size_t braceDepth_ = 0;
  std::size_t depth_ = 0;  // open parentheses
  std::vector<TextCall> textCalls_;
  bool textCallPending_ = false;  // the last name read was TEXT called
  bool argumentStart_ = false;    // only blanks since "(" or an argument separator
  std::string out_;
};

// Whether the file text reads the same in the local form: it holds no function call, boolean, error
// text, number with a decimal point, separator or array, and every character outside quotes is ASCII.
// Most formulas of a file are references and operators only (=A2*2, =D2+C2), and are then copied.
bool isSameInLocalForm(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      // Quoted texts and sheet names are copied whatever they hold, as the conversion copies them.
      std::size_t close = i;
      do {
        close = text.find(c, close + 1);
        if (close == std::string_view::npos) return true;
        ++close;
      } while (close < text.size() && text[close] == c);
      i = close;
      continue;
    }
    if (isAsciiLetter(c)) {
      std::size_t end = i;
      while (end < text.size() && (isAsciiLetter(text[end]) || isAsciiDigit(text[end]))) ++end;
      const std::string_view word = text.substr(i, end - i);
      if (core::equalsIgnoringAsciiCase(word, "TRUE") || core::equalsIgnoringAsciiCase(word, "FALSE")) return false;
      while (end < text.size() && (text[end] == ' ' || text[end] == '\t' || text[end] == '\n' || text[end] == '\r')) ++end;
      if (end < text.size() && text[end] == '(') return false;
      i = end;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || c == '_' || c == '#' || c == '.' || c == ',' || c == ';' || c == '{' || c == '}') return false;
    ++i;
  }
  return true;
}

}  // namespace

unsigned unsupportedReferences(std::string_view text) {
  // One pass over the text (find_first_of would look each character up in the set with a call).
  const bool any = std::any_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '[' || c == '\'' || c == '!';
  });
  if (!any) return 0;
  unsigned kinds = 0;
  // What came last: an operand that an intersection may follow (a reference, a name or ")"), and
  // whether that operand was a bare word, which blanks and "(" make a function call instead.
  bool afterOperand = false;
  bool afterWord = false;
  bool blanks = false;
  const auto startOperand = [&](bool parenthesis) {
    if (afterOperand && blanks && !(parenthesis && afterWord)) kinds |= kIntersection;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (isBlank(c)) {
      blanks = true;
      ++i;
      continue;
    }
    if (c == '"') {
      i = endOfQuoted(text, i);
      afterOperand = afterWord = false;
    } else if (c == '\'' || c == '[' || isOperandCharacter(c)) {
      // One operand: quoted sheet names, bracketed parts and word characters run together.
      startOperand(false);
      std::size_t end = i;
      std::size_t sheetEnd = std::string_view::npos;  // where "!" ends a sheet prefix
      while (end < text.size()) {
        const char d = text[end];
        if (d == '\'') {
          const std::size_t close = endOfQuoted(text, end);
          const std::string_view inside = text.substr(end, close - end);
          if (close < text.size() && text[close] == '!') {
            // A workbook's path and name come in brackets before the sheets ('C:\x\[a.xlsx]Hoja1').
            const std::size_t book = inside.rfind(']');
            if (book != std::string_view::npos) kinds |= kOtherWorkbook;
            const std::string_view sheets = book == std::string_view::npos ? inside : inside.substr(book + 1);
            if (sheets.find(':') != std::string_view::npos) kinds |= kSheetRange;
          }
          end = close;
        } else if (d == '[') {
          // A workbook's number or name in brackets opens an operand that goes on to a sheet's "!"
          // ([1]Hoja1!A1, [1]!Nombre); brackets after a name or without that "!" are a table's
          // (Ventas[2023], [@Precio]).
          const std::size_t close = endOfBrackets(text, end);
          std::size_t after = close;
          while (after < text.size() && isOperandCharacter(text[after]) && text[after] != '!') ++after;
          const bool workbook = end == i && after < text.size() && text[after] == '!';
          kinds |= workbook ? kOtherWorkbook : kTableReference;
          end = close;
        } else if (isOperandCharacter(d)) {
          if (d == '!' && sheetEnd == std::string_view::npos) sheetEnd = end;
          ++end;
        } else {
          break;
        }
      }
      if (sheetEnd != std::string_view::npos) {
        const std::string_view prefix = text.substr(i, sheetEnd - i);
        const bool quoted = prefix.find('\'') != std::string_view::npos;  // looked into above
        if (!quoted && prefix.find(':') != std::string_view::npos) kinds |= kSheetRange;
      }
      i = end;
      afterOperand = afterWord = true;
    } else if (c == '(') {
      startOperand(true);
      ++i;
      afterOperand = afterWord = false;
    } else {
      ++i;
      afterOperand = c == ')';
      afterWord = false;
    }
    blanks = false;
  }
  return kinds;
}

std::string xlsxFormulaToLocal(std::string_view text, std::vector<std::string>* warnings,
                               FormatCodeConversion formats) {
  if (isSameInLocalForm(text)) return std::string(text);
  return Converter(text, Direction::ToLocal, warnings, formats).run();
}

std::string localFormulaToXlsx(std::string_view text, std::vector<std::string>* warnings,
                               FormatCodeConversion formats) {
  return Converter(text, Direction::ToFile, warnings, formats).run();
}

}  // namespace brivane::formula
