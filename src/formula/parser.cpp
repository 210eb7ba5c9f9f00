// The formula parser. Operator chains of one precedence run in a loop and signs and percents are
// collected iteratively, so recursion grows only with the nesting of groups and calls (at most 128
// levels) and the five precedence levels within each.
#include "formula/parser.h"

#include <string>

#include "core/number_text.h"
#include "formula/function_names.h"
#include "formula/reference_text.h"
#include "model/a1.h"

namespace brivane::formula {

namespace {

using Handle = TreeBuilder::Handle;
// Stands for "no node" once an error is recorded. It must not reach the builder, so callers test
// failed() before they use a handle.
constexpr Handle kFailed = 0xFFFFFFFFu;

// Precedence runs from 0, the loosest (comparisons), to 4, the tightest (^). Signs and percents
// bind tighter still and are dealt with in operand().
struct OperatorInfo {
  OperatorCode code;
  int precedence;
};

// An empty result ends the operator chain in expression(). Only < and > look at the second
// character, which reads as NUL when the operator has one character.
std::optional<OperatorInfo> binaryOperator(const Token& token) {
  if (token.kind != TokenKind::Operator || token.text.empty() || token.text.size() > 2) return std::nullopt;
  const char first = token.text[0];
  const char second = token.text.size() == 2 ? token.text[1] : '\0';
  switch (first) {
    case '+': return OperatorInfo{OperatorCode::Add, 2};
    case '-': return OperatorInfo{OperatorCode::Subtract, 2};
    case '*': return OperatorInfo{OperatorCode::Multiply, 3};
    case '/': return OperatorInfo{OperatorCode::Divide, 3};
    case '^': return OperatorInfo{OperatorCode::Power, 4};
    case '&': return OperatorInfo{OperatorCode::Concatenate, 1};
    case '=': return OperatorInfo{OperatorCode::Equal, 0};
    case '<':
      if (second == '>') return OperatorInfo{OperatorCode::NotEqual, 0};
      if (second == '=') return OperatorInfo{OperatorCode::LessEqual, 0};
      return OperatorInfo{OperatorCode::Less, 0};
    case '>':
      if (second == '=') return OperatorInfo{OperatorCode::GreaterEqual, 0};
      return OperatorInfo{OperatorCode::Greater, 0};
    default: return std::nullopt;
  }
}

// The same tokens also serve as binary operators, and the parser's place decides which is meant:
// operand() asks here before an operand, expression() asks binaryOperator() after one. So 1--2 is
// 1 minus (-2).
bool isSign(const Token& token) {
  return token.kind == TokenKind::Operator && token.text.size() == 1 && (token.text[0] == '+' || token.text[0] == '-');
}

std::string tokenDisplay(const Token& token) {
  switch (token.kind) {
    case TokenKind::Number: return core::numberToString(token.number);
    case TokenKind::Boolean: return token.boolean ? "true" : "false";
    case TokenKind::Error: return std::string(errorText(token.error));
    default: return token.text;
  }
}

// A prefix sign waiting to be applied, innermost last.
struct SignMark {
  std::uint64_t position = 0;
  bool negate = false;
};

// Signs are applied from the innermost out, and the height limit stops the parse within the first
// kMaxFormulaHeight of them: a longer run keeps only its innermost ones, counting the rest.
constexpr std::size_t kSignsKept = kMaxFormulaHeight;

// Pulls its tokens from the tokenizer one at a time, so a formula of a million tokens holds one token
// and the tree built so far, not a list of all of them.
class Parser {
 public:
  // English formulas separate arguments with "," and array rows with ";"; otherwise these are ";"
  // and "\". The tokenizer, builder and both vectors are borrowed and must outlive the parser.
  Parser(Tokenizer& tokens, FormulaLocale locale, TreeBuilder& builder, std::vector<Handle>& arguments,
         std::vector<SignMark>& signs)
      : tokens_(tokens),
        builder_(builder),
        arguments_(arguments),
        signs_(signs),
        argumentSeparator_(locale == FormulaLocale::English ? "," : ";"),
        rowSeparator_(locale == FormulaLocale::English ? ";" : "\\") {}

  ParseResult run() {
    advance();
    Handle root = kFailed;
    if (atEnd()) {
      if (!tokens_.failed()) return std::string("Fórmula vacía");
    } else {
      root = expression(0);
      // expression() stops without error at a token that is no binary operator, as at the ")" of
      // "1)", so a leftover token has to be reported here.
      if (!failed() && !atEnd()) failAt("Token inesperado '" + tokenDisplay(current()) + "'", current().position);
    }
    // The whole text is scanned first in meaning: an error of the scan, wherever it lies, is the one
    // given, before any error of the parse.
    if (!atEnd()) tokens_.run();
    // A scan error ends the token stream just as the end of the text does, so the parse may have
    // recorded a misleading "al final" error or even finished with a root. Hence this test comes
    // before failed(). build() is reached only when neither failed, so root is then a real handle.
    if (tokens_.failed()) return tokens_.error();
    if (failed()) return std::move(error_);
    return builder_.build(root);
  }

  // Set when the first error was the nesting limit (an error of the scan comes first, though).
  bool tooNested() const { return tooNested_ && !tokens_.failed(); }

 private:
  bool failed() const { return !error_.empty(); }
  bool atEnd() const { return atEnd_; }
  const Token& current() const { return tokens_.token(); }
  void advance() { atEnd_ = !tokens_.advance(); }
  bool currentIs(TokenKind kind) const { return !atEnd() && current().kind == kind; }
  bool currentIsSeparator(std::string_view which) const {
    return currentIs(TokenKind::Separator) && current().text == which;
  }

  // Only the first error is kept; later calls just return kFailed, so callers can report while
  // unwinding without overwriting the cause. Positions count from 0 and are shown from 1.
  Handle failAt(std::string_view message, std::uint64_t position) {
    if (!failed()) {
      error_.assign(message);
      error_ += " en la posición ";
      error_ += std::to_string(position + 1);
    }
    return kFailed;
  }
  Handle failAtEnd(std::string_view message) {
    if (!failed()) {
      error_.assign(message);
      error_ += " al final de la fórmula";
    }
    return kFailed;
  }
  Handle failAtCurrent(std::string_view message) {
    return atEnd() ? failAtEnd(message) : failAt(message, current().position);
  }

  Handle failTooNested(std::uint64_t position) {
    // Must run before failAt(), which makes failed() true. The test keeps a limit hit after
    // another error from relabelling that error.
    if (!failed()) tooNested_ = true;
    return failAt("Fórmula demasiado anidada", position);
  }

  // Takes a real handle, already in the builder. The left side of an operator chain adds no
  // height, so 1+2+3+... passes at any length, while 1+(2+(3+...)) grows by one with each group.
  Handle checkHeight(Handle node, std::uint64_t position) {
    if (builder_.height(node) > kMaxFormulaHeight) return failTooNested(position);
    return node;
  }

  // Bounds the recursion, which the height limit cannot do: ((((1)))) nests four levels deep but
  // yields a single leaf. Failure paths leave depth_ raised, which does no harm because the parse
  // is over by then.
  bool enterLevel(std::uint64_t position) {
    if (depth_ >= kMaxFormulaNesting) {
      failTooNested(position);
      return false;
    }
    ++depth_;
    return true;
  }

  // Precedence climbing: takes an operand, then loops over operators at least as tight as
  // minPrecedence. The right side is parsed one level tighter, so equal operators come back to
  // this loop and group to the left, ^ included: 2^3^2 is (2^3)^2. In 1+2*3-4, the + asks for
  // expression(3), which takes 2*3 and stops at the - (2 < 3); this loop then subtracts 4 from the
  // sum.
  Handle expression(int minPrecedence) {
    Handle node = operand();
    while (!failed() && !atEnd()) {
      const auto info = binaryOperator(current());
      if (!info || info->precedence < minPrecedence) break;
      const std::uint64_t opPosition = current().position;
      advance();
      const Handle right = expression(info->precedence + 1);
      if (failed()) return kFailed;
      node = checkHeight(builder_.operation(info->code, node, right), opPosition);
    }
    return failed() ? kFailed : node;
  }

  // Reads prefix signs, a core, then percents, and applies percents before signs: -50% is -(50%).
  // Both bind tighter than any binary operator, so -2^2 is (-2)^2.
  Handle operand() {
    const std::size_t firstSign = signs_.size();
    std::size_t count = 0;
    while (!atEnd() && isSign(current())) {
      const SignMark mark{current().position, current().text == "-"};
      if (count < kSignsKept) {
        signs_.push_back(mark);
      } else {
        // The kept slots form a ring: once full, each new mark replaces the oldest. Slots are
        // found by index from firstSign, not by pointer, because nested operands push onto the
        // same vector and may move it.
        signs_[firstSign + count % kSignsKept] = mark;
      }
      ++count;
      advance();
    }
    if (atEnd()) return failAtEnd("Se esperaba una expresión");

    Handle node;
    switch (current().kind) {
      case TokenKind::FunctionName: node = call(); break;
      case TokenKind::OpenParen: node = group(); break;
      case TokenKind::OpenBrace: node = arrayConstant(); break;
      default: node = primary(); break;
    }
    while (!failed() && currentIs(TokenKind::Percent)) {
      const std::uint64_t percentPosition = current().position;
      advance();
      node = checkHeight(builder_.percent(node), percentPosition);
    }
    // Walks back from the last sign read. The core has a height of at least 1 and each sign adds
    // 1, so the height check fails by the kMaxFormulaHeight-th step at the latest, before the loop
    // could reach a sign whose slot was overwritten.
    for (std::size_t k = count; k > 0 && !failed(); --k) {
      const SignMark sign = signs_[firstSign + (k - 1) % kSignsKept];
      node = checkHeight(builder_.sign(sign.negate, node), sign.position);
    }
    signs_.resize(firstSign);
    return failed() ? kFailed : node;
  }

  // Parentheses leave no node: the inner node is returned as it is, so (1+2)+3 and 1+2+3 build the
  // same tree.
  Handle group() {
    if (!enterLevel(current().position)) return kFailed;
    advance();
    const Handle node = expression(0);
    if (failed()) return kFailed;
    --depth_;
    if (!currentIs(TokenKind::CloseParen)) return failAtCurrent("Se esperaba ')'");
    advance();
    return node;
  }

  Handle call() {
    const std::uint64_t namePosition = current().position;
    // Copied because advance() moves the tokenizer on, and the error message below still needs the
    // name as written.
    const std::string written = current().text;
    const std::string name = canonicalFunctionName(written);
    advance();
    if (!currentIs(TokenKind::OpenParen)) return failAtCurrent("Se esperaba '(' tras '" + written + "'");
    advance();
    if (currentIs(TokenKind::CloseParen)) {
      advance();
      return builder_.call(name, {});
    }
    if (!enterLevel(namePosition)) return kFailed;
    const std::size_t firstArgument = arguments_.size();
    while (true) {
      // A separator or ")" where an argument should start stands for an empty argument. With ";"
      // as separator, F(1;) has two arguments, the second empty, and F(;) has two empty ones; F()
      // returned above with none.
      if (currentIsSeparator(argumentSeparator_) || currentIs(TokenKind::CloseParen)) {
        arguments_.push_back(builder_.empty());
      } else {
        const Handle argument = expression(0);
        if (failed()) return kFailed;
        arguments_.push_back(argument);
      }
      if (!currentIsSeparator(argumentSeparator_)) break;
      advance();
    }
    if (!currentIs(TokenKind::CloseParen)) return failAtCurrent("Se esperaba ')'");
    advance();
    --depth_;
    // Nested calls pushed their arguments above firstArgument and cut them off again, so what
    // remains from there on is this call's own. The span is taken after the last push, since a
    // push can move the buffer, and used before the resize.
    const std::span<const Handle> args(arguments_.data() + firstArgument, arguments_.size() - firstArgument);
    const Handle node = builder_.call(name, args);
    arguments_.resize(firstArgument);
    return checkHeight(node, namePosition);
  }

  // With ";" and "\" as separators, {1;2\3;4} gives the rows 1, 2 and 3, 4. Each separator must be
  // followed by an element, so no row is empty. Lengths are compared once the brace closes, and a
  // mismatch is reported at the opening brace.
  Handle arrayConstant() {
    const std::uint64_t openPosition = current().position;
    advance();
    if (currentIs(TokenKind::CloseBrace)) return failAt("Constante de matriz vacía", current().position);
    ArrayRows rows(1);
    while (true) {
      if (!arrayElement(rows.back())) return kFailed;
      if (currentIsSeparator(argumentSeparator_)) {
        advance();
      } else if (currentIsSeparator(rowSeparator_)) {
        advance();
        rows.emplace_back();
      } else {
        break;
      }
    }
    if (!currentIs(TokenKind::CloseBrace)) return failAtCurrent("Se esperaba '}'");
    advance();
    for (const auto& row : rows) {
      if (row.size() != rows.front().size()) {
        return failAt("Las filas de la constante de matriz deben tener el mismo número de elementos", openPosition);
      }
    }
    return builder_.array(std::move(rows));
  }

  // Adds one constant to the row, or records an error and returns false. One sign is allowed,
  // before a number only, and is folded into the value instead of becoming a Sign node; {--1} is
  // an error.
  bool arrayElement(std::vector<Value>& row) {
    if (atEnd()) {
      failAtEnd("Fin inesperado en la constante de matriz");
      return false;
    }
    if (isSign(current())) {
      const bool negative = current().text == "-";
      advance();
      if (!currentIs(TokenKind::Number)) {
        failAtCurrent("Se esperaba un número en la constante de matriz");
        return false;
      }
      row.emplace_back(negative ? -current().number : current().number);
      advance();
      return true;
    }
    const Token& token = current();
    switch (token.kind) {
      case TokenKind::Number: row.emplace_back(token.number); break;
      case TokenKind::Text: row.emplace_back(std::string_view(token.text)); break;
      case TokenKind::Boolean: row.emplace_back(token.boolean); break;
      case TokenKind::Error: row.emplace_back(token.error); break;
      default:
        failAt("Elemento no válido en la constante de matriz", token.position);
        return false;
    }
    advance();
    return true;
  }

  Handle primary() {
    const Token& token = current();
    Handle node = kFailed;
    switch (token.kind) {
      case TokenKind::Number: node = builder_.number(token.number); break;
      case TokenKind::Text: node = builder_.text(token.text); break;
      case TokenKind::Boolean: node = builder_.boolean(token.boolean); break;
      case TokenKind::Error: node = builder_.error(token.error); break;
      case TokenKind::CellReference: node = cellReference(token.text); break;
      case TokenKind::RangeReference: node = rangeReference(token.text); break;
      case TokenKind::Name: node = builder_.name(token.text); break;
      default: return failAt("Token inesperado '" + tokenDisplay(token) + "'", token.position);
    }
    // Moves on only after the node is built, because token refers to the tokenizer's current
    // token.
    advance();
    return node;
  }

  // Reference tokens were validated by the tokenizer, so every part reads and lies on the sheet.
  static detail::ReferencePart part(std::string_view text) {
    return detail::readReferencePart(text).value_or(detail::ReferencePart{});
  }

  Handle cellReference(std::string_view text) {
    const std::size_t prefix = detail::sheetPrefixLength(text);
    const detail::ReferencePart p = part(text.substr(prefix));
    return builder_.cell(detail::sheetNameOfPrefix(text.substr(0, prefix)), static_cast<std::int32_t>(p.row),
                         static_cast<std::int32_t>(p.col), p.rowAbsolute, p.colAbsolute);
  }

  // Turns the two corners into the normalised rectangle that the builder requires. Rows and
  // columns are ordered separately, so D1:B5 becomes B1:D5, and each "$" flag moves with its
  // coordinate: $D:B becomes B:$D. The colon is searched for after the sheet prefix, so one inside
  // the prefix is not mistaken for it.
  Handle rangeReference(std::string_view text) {
    const std::size_t prefix = detail::sheetPrefixLength(text);
    const std::string_view body = text.substr(prefix);
    const std::size_t colon = body.find(':');
    const detail::ReferencePart a = part(body.substr(0, colon));
    const detail::ReferencePart b = part(colon == std::string_view::npos ? std::string_view() : body.substr(colon + 1));
    auto r1 = static_cast<std::int32_t>(a.row), c1 = static_cast<std::int32_t>(a.col);
    auto r2 = static_cast<std::int32_t>(b.row), c2 = static_cast<std::int32_t>(b.col);
    bool r1Abs = a.rowAbsolute, c1Abs = a.colAbsolute, r2Abs = b.rowAbsolute, c2Abs = b.colAbsolute;
    // A first part without a row means whole columns, one without a column whole rows. The missing
    // coordinates then span the sheet and count as absolute.
    const bool wholeColumn = !a.hasRow;
    const bool wholeRow = !wholeColumn && !a.hasCol;
    if (wholeColumn) {
      r1 = 1;
      r2 = core::kMaxRows;
      r1Abs = r2Abs = true;
    } else if (wholeRow) {
      c1 = 1;
      c2 = core::kMaxColumns;
      c1Abs = c2Abs = true;
    }
    if (r1 > r2) {
      std::swap(r1, r2);
      std::swap(r1Abs, r2Abs);
    }
    if (c1 > c2) {
      std::swap(c1, c2);
      std::swap(c1Abs, c2Abs);
    }
    return builder_.range(detail::sheetNameOfPrefix(text.substr(0, prefix)), r1, c1, r2, c2, r1Abs, c1Abs, r2Abs,
                          c2Abs, wholeColumn, wholeRow);
  }

  Tokenizer& tokens_;
  TreeBuilder& builder_;
  std::vector<Handle>& arguments_;  // the arguments of the calls being parsed, innermost last
  std::vector<SignMark>& signs_;    // the signs of the operands being parsed, innermost last
  std::string_view argumentSeparator_;
  std::string_view rowSeparator_;
  // True at the end of the text and also after a scan error; current() is not read while it is
  // set.
  bool atEnd_ = false;
  bool tooNested_ = false;
  // Open groups and calls with arguments; a call with empty parentheses is not counted.
  int depth_ = 0;
  // Empty means no error so far, which is what failed() tests.
  std::string error_;
};

// Buffers reused by every parse on a thread; dropped after an unusually large formula.
struct Scratch {
  TreeBuilder builder;
  std::vector<Handle> arguments;
  std::vector<SignMark> signs;
};

// One set per thread, so parses on different threads share nothing, but a second parse must not
// start on a thread while one is running.
Scratch& threadScratch() {
  thread_local Scratch scratch;
  return scratch;
}

}  // namespace

// Buffers are cleared on entry because a failed parse leaves its entries behind. *failure is
// written only when the result is an error; on success it keeps its old value.
ParseResult parseFormula(std::string_view text, FormulaLocale locale, ParseFailure* failure) {
  Scratch& scratch = threadScratch();
  scratch.builder.clear();
  scratch.arguments.clear();
  scratch.signs.clear();
  Tokenizer tokenizer(text, locale);
  Parser parser(tokenizer, locale, scratch.builder, scratch.arguments, scratch.signs);
  ParseResult result = parser.run();
  if (failure != nullptr && result.index() != 0) {
    *failure = parser.tooNested() ? ParseFailure::TooNested : ParseFailure::Syntax;
  }
  if (tokenizer.count() > 4096) {
    scratch.builder.shrink();
    // Assigning a new vector releases the memory, which clear() would keep for the life of the
    // thread. The result is unaffected, as a built tree owns its own block.
    scratch.arguments = std::vector<Handle>();
    scratch.signs = std::vector<SignMark>();
  }
  return result;
}

// Lists references from left to right as written, repeats included: A1+A1 gives two entries. The
// explicit stack matters because a long operator chain is as deep as it is long on its left side,
// which the height limit does not count.
std::vector<WrittenReference> referencesOf(const Node& node) {
  std::vector<WrittenReference> references;
  std::vector<const Node*> pending{&node};
  while (!pending.empty()) {
    const Node* n = pending.back();
    pending.pop_back();
    switch (n->kind()) {
      case NodeKind::CellReference: {
        WrittenReference& r = references.emplace_back();
        if (const auto sheet = n->sheet()) r.sheet = std::string(*sheet);
        // A single cell is reported as a rectangle of one row and one column.
        r.r1 = r.r2 = n->row();
        r.c1 = r.c2 = n->col();
        break;
      }
      case NodeKind::RangeReference: {
        WrittenReference& r = references.emplace_back();
        if (const auto sheet = n->rangeSheet()) r.sheet = std::string(*sheet);
        r.r1 = n->r1();
        r.c1 = n->c1();
        r.r2 = n->r2();
        r.c2 = n->c2();
        break;
      }
      default: {
        const auto children = n->children();
        // Pushed in reverse so that the first child is popped first, which keeps the order of
        // writing.
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(&*it);
        break;
      }
    }
  }
  return references;
}

}  // namespace brivane::formula
