// The formula tokenizer: one left-to-right pass over the bytes, decoding code points on the way so
// that token texts are cut from the source bytes and positions are counted in code points.
#include "formula/tokenizer.h"

#include <algorithm>

#include "core/ascii.h"
#include "core/number_text.h"
#include "core/unicode.h"
#include "core/utf.h"
#include "formula/text_scan.h"
#include "model/a1.h"

namespace brivane::formula {

namespace {

// As npos it is larger than any text size, so a bounds test such as "end < text_.size()" turns a
// failed scan away as well.
constexpr std::size_t kNone = std::string_view::npos;

using core::isAsciiDigit;
using core::isAsciiLetter;

bool isWhiteSpace(char32_t c) { return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0D || c == 0xA0; }

bool startsIdentifier(char32_t c) { return c == '_' || core::isLetter(c); }
bool continuesIdentifier(char32_t c) { return c == '_' || c == '.' || core::isLetter(c) || core::isDigit(c); }

// Tells logical words apart without regard to case. A text that is only the start of the word
// fails at the last line: "tru" against "TRUE" leaves the loop with k at 3, not 4.
bool equalsUpper(std::string_view text, std::string_view upperAscii) {
  // Upper-cases code point by code point; only an all-ASCII result can equal the ASCII word.
  std::size_t i = 0;
  std::size_t k = 0;
  while (i < text.size()) {
    const detail::CodePoint cp = detail::decodeAt(text, i);
    const char32_t upper = core::toUpperCodePoint(cp.value);
    if (k >= upperAscii.size() || upper != static_cast<unsigned char>(upperAscii[k])) return false;
    i += cp.length;
    ++k;
  }
  return k == upperAscii.size();
}

}  // namespace

// Keeps a view of the text and a pointer to the vector, so both must outlive the tokenizer. The
// separator held here is the decimal one; the argument separators follow from it in next().
Tokenizer::Tokenizer(std::string_view text, FormulaLocale locale, std::vector<Token>& tokens)
    : text_(text), separator_(locale == FormulaLocale::English ? '.' : ','), tokens_(&tokens) {
  tokens_->clear();
}

Tokenizer::Tokenizer(std::string_view text, FormulaLocale locale)
    : text_(text), separator_(locale == FormulaLocale::English ? '.' : ','), tokens_(nullptr) {}

// ---- scanners: each answers the end of what it recognises at i, or kNone ----

std::size_t Tokenizer::cellPart(std::size_t i) const { return detail::scanCellPart(text_, i); }

// Stops after three letters without failing, unlike cellPart, which refuses a fourth. A longer
// word is turned away later: in "ABCD:E" the byte after "ABC" is not a colon, and in "A:BCDE"
// identifierEnd sees the "E" left over.
std::size_t Tokenizer::columnPart(std::size_t i) const {
  if (i < text_.size() && text_[i] == '$') ++i;
  const std::size_t start = i;
  while (i < text_.size() && isAsciiLetter(text_[i]) && i - start < 3) ++i;
  return i > start ? i : kNone;
}

std::size_t Tokenizer::rowPart(std::size_t i) const {
  if (i < text_.size() && text_[i] == '$') ++i;
  const std::size_t start = i;
  while (i < text_.size() && isAsciiDigit(text_[i])) ++i;
  return i > start ? i : kNone;
}

// When no cell follows the colon, the answer is the end of the first cell: "A1:B" stops after
// "A1", and the colon is left to the next step, which reports it as unexpected.
std::size_t Tokenizer::cellReference(std::size_t i) const {
  const std::size_t end = cellPart(i);
  if (end == kNone) return kNone;
  if (end < text_.size() && text_[end] == ':') {
    if (const std::size_t second = cellPart(end + 1); second != kNone) return second;
  }
  return end;
}

std::size_t Tokenizer::columnRange(std::size_t i) const {
  const std::size_t end = columnPart(i);
  if (end == kNone || end >= text_.size() || text_[end] != ':') return kNone;
  return columnPart(end + 1);
}

std::size_t Tokenizer::rowRange(std::size_t i) const {
  const std::size_t end = rowPart(i);
  if (end == kNone || end >= text_.size() || text_[end] != ':') return kNone;
  return rowPart(end + 1);
}

std::size_t Tokenizer::referenceBody(std::size_t i) const {
  if (const std::size_t end = cellReference(i); end != kNone) return end;
  if (const std::size_t end = columnRange(i); end != kNone) return end;
  return rowRange(i);
}

std::size_t Tokenizer::identifier(std::size_t i) const {
  if (i >= text_.size()) return kNone;
  detail::CodePoint cp = detail::decodeAt(text_, i);
  if (!startsIdentifier(cp.value)) return kNone;
  i += cp.length;
  while (i < text_.size()) {
    cp = detail::decodeAt(text_, i);
    if (!continuesIdentifier(cp.value)) break;
    i += cp.length;
  }
  return i;
}

bool Tokenizer::hasDigitAt(std::size_t i) const { return i < text_.size() && isAsciiDigit(text_[i]); }

// Callers ask this of the end of a reference, so that a longer word is not cut in two: without it
// "A1B" would give the cell A1 and a stray "B".
bool Tokenizer::identifierEnd(std::size_t i) const {
  return i >= text_.size() || !continuesIdentifier(detail::decodeAt(text_, i).value);
}

bool Tokenizer::validReference(std::size_t begin, std::size_t end) const {
  return detail::isReferenceInSheet(text_, begin, end);
}

// White space may stand between a function's name and its parenthesis, so "SUMA (" is still a
// function call. Nothing is consumed here; the blanks are skipped later by next().
bool Tokenizer::openParenFollows(std::size_t i) const {
  while (i < text_.size()) {
    const detail::CodePoint cp = detail::decodeAt(text_, i);
    if (cp.value == '(') return true;
    if (!isWhiteSpace(cp.value)) return false;
    i += cp.length;
  }
  return false;
}

// ---- emitting ----

Token& Tokenizer::emit(TokenKind kind, std::size_t end) {
  // The token runs from pos_ to end, and both counters move past it only after its start has been
  // stored. Every field is set again because the held token is reused when streaming. Callers that
  // set number, boolean, error or text do so on the returned reference, after this reset, and must
  // not keep it across another emit, which may move the vector's elements or overwrite the held
  // token.
  Token& token = tokens_ != nullptr ? tokens_->emplace_back() : held_;
  ++count_;
  token.kind = kind;
  // The held token keeps its text's room from one token to the next.
  token.text.assign(text_.substr(pos_, end - pos_));
  token.number = 0;
  token.boolean = false;
  token.error = ErrorCode::Value;
  token.position = position_;
  token.byteStart = pos_;
  token.byteEnd = end;
  position_ += detail::countCodePoints(text_, pos_, end);
  pos_ = end;
  return token;
}

// The colon is looked for from bodyStart on, since a quoted sheet name in the prefix may hold a
// colon of its own without making the reference a range.
void Tokenizer::emitReference(std::size_t end, std::size_t bodyStart) {
  const bool isRange = text_.substr(bodyStart, end - bodyStart).find(':') != std::string_view::npos;
  emit(isRange ? TokenKind::RangeReference : TokenKind::CellReference, end);
}

void Tokenizer::emitNumber(std::size_t end) {
  Token& token = emit(TokenKind::Number, end);
  if (const std::size_t comma = token.text.find(','); comma == std::string::npos) {
    token.number = core::stringToNumber(token.text);
  } else {
    // The conversion gets a copy with a dot, "1,5" as "1.5", while the token's text keeps the
    // comma as written.
    std::string copy = token.text;
    copy[comma] = '.';
    token.number = core::stringToNumber(copy);
  }
}

// Neither counter moves, so byteOffset() still tells where the unread part begins. The position
// shown counts from 1: in "1+:" the colon has position_ 2 and is reported at 3. The recorded
// message is also what failed() tests, and it stops every later step.
bool Tokenizer::fail(std::string_view message) {
  error_.assign(message);
  error_ += " en la posición ";
  error_ += std::to_string(position_ + 1);
  return false;
}

// ---- the steps ----

// A reference body right after "sheet!": emitted from the current position, prefix included.
bool Tokenizer::referenceAfterPrefix(std::size_t afterBang) {
  // Nothing is emitted unless the whole body is accepted, so after false the caller can try
  // another reading from the same pos_.
  const std::size_t end = referenceBody(afterBang);
  if (end == kNone || !identifierEnd(end) || !validReference(afterBang, end)) return false;
  emitReference(end, afterBang);
  return true;
}

// "sheet!#REF!" is one error token; no other error code may follow a sheet prefix.
bool Tokenizer::qualifiedRefError(std::size_t afterBang) {
  if (afterBang >= text_.size() || text_[afterBang] != '#') return false;
  const auto match = matchErrorLiteral(text_.substr(afterBang));
  if (!match || match->code != ErrorCode::Ref) return false;
  emit(TokenKind::Error, afterBang + match->length).error = ErrorCode::Ref;
  return true;
}

// Finds the closing quote, taking a doubled quote as part of the name. The name must not be empty,
// and a reference or #REF! must follow the "!" at once. Anything else is an error placed at the
// opening quote, because pos_ has not moved.
bool Tokenizer::quotedSheet() {
  std::size_t i = pos_ + 1;
  bool closed = false;
  while (i < text_.size()) {
    if (text_[i] == '\'') {
      if (i + 1 < text_.size() && text_[i + 1] == '\'') {
        i += 2;
        continue;
      }
      closed = true;
      break;
    }
    ++i;
  }
  const bool named = closed && i > pos_ + 1;
  if (named && i + 1 < text_.size() && text_[i + 1] == '!') {
    if (referenceAfterPrefix(i + 2) || qualifiedRefError(i + 2)) return true;
  }
  return fail("Referencia de hoja inválida");
}

bool Tokenizer::dollar() {
  if (const std::size_t end = cellReference(pos_);
      end != kNone && identifierEnd(end) && validReference(pos_, end)) {
    emitReference(end, pos_);
    return true;
  }
  // A "$" that starts no cell may still start whole columns ("$A:$C") or whole rows ("$1:$3").
  // Each is tested by the same two conditions as a cell.
  for (const std::size_t end : {columnRange(pos_), rowRange(pos_)}) {
    if (end != kNone && identifierEnd(end) && validReference(pos_, end)) {
      emit(TokenKind::RangeReference, end);
      return true;
    }
  }
  return fail("Referencia inválida");
}

// The order of the readings decides what a word is: sheet prefix, cell or range, column range,
// function, logical value, and last a plain name. When neither a reference nor #REF! follows the
// "!", the word is read without it: "Hoja1!Ventas" becomes a name, an exclamation and a name.
bool Tokenizer::word() {
  const std::size_t wordEnd = identifier(pos_);
  if (wordEnd < text_.size() && text_[wordEnd] == '!') {
    if (referenceAfterPrefix(wordEnd + 1) || qualifiedRefError(wordEnd + 1)) return true;
  }
  // A word shaped like a cell but outside the sheet falls through: XFE is column 24*676 + 6*26 + 5
  // = 16385, one past the last, so "XFE1" ends up as a name.
  if (const std::size_t end = cellReference(pos_);
      end != kNone && identifierEnd(end) && validReference(pos_, end)) {
    const std::string_view span = text_.substr(pos_, end - pos_);
    if (std::any_of(span.begin(), span.end(), [](char c) { return c == ':' || c == '$'; })) {
      emitReference(end, pos_);
    } else {
      // Some function names are also valid cells, such as LOG10, so the parenthesis decides. A
      // span with ":" or "$" was settled above, as it cannot be a function name.
      emit(openParenFollows(end) ? TokenKind::FunctionName : TokenKind::CellReference, end);
    }
    return true;
  }
  if (const std::size_t end = columnRange(pos_);
      end != kNone && identifierEnd(end) && validReference(pos_, end)) {
    emit(TokenKind::RangeReference, end);
    return true;
  }
  // Tested before the logical words, so "VERDADERO()" is a function name and "VERDADERO" alone a
  // logical value.
  if (openParenFollows(wordEnd)) {
    emit(TokenKind::FunctionName, wordEnd);
    return true;
  }
  const std::string_view name = text_.substr(pos_, wordEnd - pos_);
  // The words of both languages are accepted whatever the locale.
  const bool isTrue = equalsUpper(name, "TRUE") || equalsUpper(name, "VERDADERO");
  const bool isFalse = !isTrue && (equalsUpper(name, "FALSE") || equalsUpper(name, "FALSO"));
  Token& token = emit(isTrue || isFalse ? TokenKind::Boolean : TokenKind::Name, wordEnd);
  token.boolean = isTrue;
  return true;
}

// Starts with the forms that need look-ahead and ends with single characters. At the end of the
// text it returns true without a token, so callers must test atEnd() or count() to stop.
bool Tokenizer::next() {
  if (failed()) return false;
  if (atEnd()) return true;
  const detail::CodePoint cp = detail::decodeAt(text_, pos_);
  const char32_t c = cp.value;
  const std::size_t after = pos_ + cp.length;

  if (isWhiteSpace(c)) {
    pos_ = after;
    // The character is one code point even when it takes two bytes, as U+00A0 does. count_ stays
    // as it was, which is how advance() knows to go on.
    ++position_;
    return true;
  }
  if (c == '"') {
    std::string content;
    std::size_t i = after;
    while (true) {
      const std::size_t quote = text_.find('"', i);
      if (quote == std::string_view::npos) return fail("Cadena de texto sin cerrar");
      content.append(text_.substr(i, quote - i));
      // A doubled quote stands for one quote in the content. The literal "a""b" gives a"b as the
      // token's text, while its byte range covers all six source bytes, outer quotes included.
      if (quote + 1 < text_.size() && text_[quote + 1] == '"') {
        content += '"';
        i = quote + 2;
        continue;
      }
      emit(TokenKind::Text, quote + 1).text = std::move(content);
      return true;
    }
  }
  if (c == '#') {
    const auto match = matchErrorLiteral(text_.substr(pos_));
    if (!match) return fail("Código de error desconocido");
    emit(TokenKind::Error, pos_ + match->length).error = match->code;
    return true;
  }
  if (c == '\'') return quotedSheet();
  if (c == '$') return dollar();
  // The test against 0x80 comes before the cast, which would otherwise cut a larger code point
  // down to a digit: U+0131 would become 0x31, "1". Rows are tried before numbers, or "1:3" would
  // give the number 1 and a colon that cannot be read.
  if (c < 0x80 && isAsciiDigit(static_cast<char>(c))) {
    if (const std::size_t end = rowRange(pos_);
        end != kNone && identifierEnd(end) && validReference(pos_, end)) {
      emit(TokenKind::RangeReference, end);
      return true;
    }
    emitNumber(detail::scanNumber(text_, pos_, separator_));
    return true;
  }
  if (c == static_cast<unsigned char>(separator_) && hasDigitAt(after)) {
    emitNumber(detail::scanNumber(text_, pos_, separator_));
    return true;
  }
  // With a decimal comma, a number may still start with a dot: ".5" is scanned with the dot as its
  // separator, so emitNumber finds no comma to replace.
  if (c == '.' && separator_ == ',' && hasDigitAt(after)) {
    emitNumber(detail::scanNumber(text_, pos_, '.'));
    return true;
  }
  if (startsIdentifier(c)) return word();
  // Two-character operators must be tried before the switch, which would split "<=" into "<" and
  // "=".
  if ((c == '<' && after < text_.size() && (text_[after] == '=' || text_[after] == '>')) ||
      (c == '>' && after < text_.size() && text_[after] == '=')) {
    emit(TokenKind::Operator, after + 1);
    return true;
  }
  switch (c) {
    case '+': case '-': case '*': case '/': case '^': case '&': case '=': case '<': case '>':
      emit(TokenKind::Operator, after);
      return true;
    case '%': emit(TokenKind::Percent, after); return true;
    case '(': emit(TokenKind::OpenParen, after); return true;
    case ')': emit(TokenKind::CloseParen, after); return true;
    case '{': emit(TokenKind::OpenBrace, after); return true;
    case '}': emit(TokenKind::CloseBrace, after); return true;
    case ';': case '\\': emit(TokenKind::Separator, after); return true;
    case '!': emit(TokenKind::Exclamation, after); return true;
    case ',':
      // With a decimal comma, a comma that no digit follows has no meaning and falls through to
      // the error, as do ":" and "[".
      if (separator_ == '.') {
        emit(TokenKind::Separator, after);
        return true;
      }
      break;
    default:
      break;
  }
  std::string message = "Carácter inesperado '";
  core::appendUtf8(message, c);
  message += '\'';
  return fail(message);
}

bool Tokenizer::run() {
  while (!atEnd()) {
    if (!next()) return false;
  }
  return !failed();
}

// Steps until the count changes, since a step over white space makes no token. Trailing blanks
// therefore end in false with failed() still false.
bool Tokenizer::advance() {
  const std::size_t before = count_;
  while (!atEnd() && count_ == before) {
    if (!next()) return false;
  }
  return count_ != before;
}

TokenizeResult tokenize(std::string_view text, FormulaLocale locale) {
  std::vector<Token> tokens;
  Tokenizer tokenizer(text, locale, tokens);
  // On an error the tokens gathered so far are dropped, and the result holds the message alone.
  if (!tokenizer.run()) return tokenizer.error();
  return tokens;
}

}  // namespace brivane::formula
