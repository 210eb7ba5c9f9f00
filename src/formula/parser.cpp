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
constexpr Handle kFailed = 0xFFFFFFFFu;

struct OperatorInfo {
  OperatorCode code;
  int precedence;
};

std::optional<OperatorInfo> binaryOperator(const Token& token) {
  if (token.kind != TokenKind::Operator) return std::nullopt;
  const std::string_view t = token.text;
  if (t == "+") return OperatorInfo{OperatorCode::Add, 2};
  if (t == "-") return OperatorInfo{OperatorCode::Subtract, 2};
  if (t == "*") return OperatorInfo{OperatorCode::Multiply, 3};
  if (t == "/") return OperatorInfo{OperatorCode::Divide, 3};
  if (t == "^") return OperatorInfo{OperatorCode::Power, 4};
  if (t == "&") return OperatorInfo{OperatorCode::Concatenate, 1};
  if (t == "=") return OperatorInfo{OperatorCode::Equal, 0};
  if (t == "<>") return OperatorInfo{OperatorCode::NotEqual, 0};
  if (t == "<") return OperatorInfo{OperatorCode::Less, 0};
  if (t == "<=") return OperatorInfo{OperatorCode::LessEqual, 0};
  if (t == ">") return OperatorInfo{OperatorCode::Greater, 0};
  if (t == ">=") return OperatorInfo{OperatorCode::GreaterEqual, 0};
  return std::nullopt;
}

bool isSign(const Token& token) {
  return token.kind == TokenKind::Operator && (token.text == "+" || token.text == "-");
}

std::string tokenDisplay(const Token& token) {
  switch (token.kind) {
    case TokenKind::Number: return core::numberToString(token.number);
    case TokenKind::Boolean: return token.boolean ? "true" : "false";
    case TokenKind::Error: return std::string(errorText(token.error));
    default: return token.text;
  }
}

class Parser {
 public:
  Parser(const std::vector<Token>& tokens, FormulaLocale locale, TreeBuilder& builder,
         std::vector<Handle>& arguments)
      : tokens_(tokens),
        builder_(builder),
        arguments_(arguments),
        argumentSeparator_(locale == FormulaLocale::English ? "," : ";"),
        rowSeparator_(locale == FormulaLocale::English ? ";" : "\\") {}

  ParseResult run() {
    if (tokens_.empty()) return std::string("Fórmula vacía");
    const Handle root = expression(0);
    if (failed()) return std::move(error_);
    if (index_ < tokens_.size()) {
      failAt("Token inesperado '" + tokenDisplay(tokens_[index_]) + "'", tokens_[index_]);
      return std::move(error_);
    }
    return builder_.build(root);
  }

 private:
  bool failed() const { return !error_.empty(); }
  bool atEnd() const { return index_ >= tokens_.size(); }
  const Token& current() const { return tokens_[index_]; }
  bool currentIs(TokenKind kind) const { return !atEnd() && current().kind == kind; }
  bool currentIsSeparator(std::string_view which) const {
    return currentIs(TokenKind::Separator) && current().text == which;
  }

  Handle failAt(std::string_view message, const Token& token) {
    if (!failed()) {
      error_.assign(message);
      error_ += " en la posición ";
      error_ += std::to_string(token.position + 1);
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
    return atEnd() ? failAtEnd(message) : failAt(message, current());
  }

  Handle checkHeight(Handle node, const Token& at) {
    if (builder_.height(node) > kMaxFormulaHeight) return failAt("Fórmula demasiado anidada", at);
    return node;
  }

  bool enterLevel(const Token& at) {
    if (depth_ >= kMaxFormulaNesting) {
      failAt("Fórmula demasiado anidada", at);
      return false;
    }
    ++depth_;
    return true;
  }

  Handle expression(int minPrecedence) {
    Handle node = operand();
    while (!failed() && !atEnd()) {
      const auto info = binaryOperator(current());
      if (!info || info->precedence < minPrecedence) break;
      const Token& opToken = current();
      ++index_;
      const Handle right = expression(info->precedence + 1);
      if (failed()) return kFailed;
      node = checkHeight(builder_.operation(info->code, node, right), opToken);
    }
    return failed() ? kFailed : node;
  }

  Handle operand() {
    const std::size_t firstSign = index_;
    while (!atEnd() && isSign(current())) ++index_;
    const std::size_t signEnd = index_;
    if (atEnd()) return failAtEnd("Se esperaba una expresión");

    Handle node;
    switch (current().kind) {
      case TokenKind::FunctionName: node = call(); break;
      case TokenKind::OpenParen: node = group(); break;
      case TokenKind::OpenBrace: node = arrayConstant(); break;
      default: node = primary(); break;
    }
    while (!failed() && currentIs(TokenKind::Percent)) {
      const Token& percentToken = current();
      ++index_;
      node = checkHeight(builder_.percent(node), percentToken);
    }
    for (std::size_t i = signEnd; i > firstSign && !failed(); --i) {
      const Token& signToken = tokens_[i - 1];
      node = checkHeight(builder_.sign(signToken.text == "-", node), signToken);
    }
    return failed() ? kFailed : node;
  }

  Handle group() {
    if (!enterLevel(current())) return kFailed;
    ++index_;
    const Handle node = expression(0);
    if (failed()) return kFailed;
    --depth_;
    if (!currentIs(TokenKind::CloseParen)) return failAtCurrent("Se esperaba ')'");
    ++index_;
    return node;
  }

  Handle call() {
    const Token& nameToken = current();
    ++index_;
    const std::string name = canonicalFunctionName(nameToken.text);
    if (!currentIs(TokenKind::OpenParen)) return failAtCurrent("Se esperaba '(' tras '" + nameToken.text + "'");
    ++index_;
    if (currentIs(TokenKind::CloseParen)) {
      ++index_;
      return builder_.call(name, {});
    }
    if (!enterLevel(nameToken)) return kFailed;
    const std::size_t firstArgument = arguments_.size();
    while (true) {
      if (currentIsSeparator(argumentSeparator_) || currentIs(TokenKind::CloseParen)) {
        arguments_.push_back(builder_.empty());
      } else {
        const Handle argument = expression(0);
        if (failed()) return kFailed;
        arguments_.push_back(argument);
      }
      if (!currentIsSeparator(argumentSeparator_)) break;
      ++index_;
    }
    if (!currentIs(TokenKind::CloseParen)) return failAtCurrent("Se esperaba ')'");
    ++index_;
    --depth_;
    const std::span<const Handle> args(arguments_.data() + firstArgument, arguments_.size() - firstArgument);
    const Handle node = builder_.call(name, args);
    arguments_.resize(firstArgument);
    return checkHeight(node, nameToken);
  }

  Handle arrayConstant() {
    const Token& openToken = current();
    ++index_;
    if (currentIs(TokenKind::CloseBrace)) return failAt("Constante de matriz vacía", current());
    ArrayRows rows(1);
    while (true) {
      if (!arrayElement(rows.back())) return kFailed;
      if (currentIsSeparator(argumentSeparator_)) {
        ++index_;
      } else if (currentIsSeparator(rowSeparator_)) {
        ++index_;
        rows.emplace_back();
      } else {
        break;
      }
    }
    if (!currentIs(TokenKind::CloseBrace)) return failAtCurrent("Se esperaba '}'");
    ++index_;
    for (const auto& row : rows) {
      if (row.size() != rows.front().size()) {
        return failAt("Las filas de la constante de matriz deben tener el mismo número de elementos", openToken);
      }
    }
    return builder_.array(std::move(rows));
  }

  bool arrayElement(std::vector<Value>& row) {
    if (atEnd()) {
      failAtEnd("Fin inesperado en la constante de matriz");
      return false;
    }
    if (isSign(current())) {
      const bool negative = current().text == "-";
      ++index_;
      if (!currentIs(TokenKind::Number)) {
        failAtCurrent("Se esperaba un número en la constante de matriz");
        return false;
      }
      row.emplace_back(negative ? -current().number : current().number);
      ++index_;
      return true;
    }
    const Token& token = current();
    switch (token.kind) {
      case TokenKind::Number: row.emplace_back(token.number); break;
      case TokenKind::Text: row.emplace_back(std::string_view(token.text)); break;
      case TokenKind::Boolean: row.emplace_back(token.boolean); break;
      case TokenKind::Error: row.emplace_back(token.error); break;
      default:
        failAt("Elemento no válido en la constante de matriz", token);
        return false;
    }
    ++index_;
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
      default: return failAt("Token inesperado '" + tokenDisplay(token) + "'", token);
    }
    ++index_;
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

  Handle rangeReference(std::string_view text) {
    const std::size_t prefix = detail::sheetPrefixLength(text);
    const std::string_view body = text.substr(prefix);
    const std::size_t colon = body.find(':');
    const detail::ReferencePart a = part(body.substr(0, colon));
    const detail::ReferencePart b = part(colon == std::string_view::npos ? std::string_view() : body.substr(colon + 1));
    auto r1 = static_cast<std::int32_t>(a.row), c1 = static_cast<std::int32_t>(a.col);
    auto r2 = static_cast<std::int32_t>(b.row), c2 = static_cast<std::int32_t>(b.col);
    bool r1Abs = a.rowAbsolute, c1Abs = a.colAbsolute, r2Abs = b.rowAbsolute, c2Abs = b.colAbsolute;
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

  const std::vector<Token>& tokens_;
  TreeBuilder& builder_;
  std::vector<Handle>& arguments_;  // the arguments of the calls being parsed, innermost last
  std::string_view argumentSeparator_;
  std::string_view rowSeparator_;
  std::size_t index_ = 0;
  int depth_ = 0;
  std::string error_;
};

// Buffers reused by every parse on a thread; dropped after an unusually large formula.
struct Scratch {
  std::vector<Token> tokens;
  TreeBuilder builder;
  std::vector<Handle> arguments;
};

Scratch& threadScratch() {
  thread_local Scratch scratch;
  return scratch;
}

ParseResult parseWith(Scratch& scratch, const std::vector<Token>& tokens, FormulaLocale locale) {
  scratch.builder.clear();
  scratch.arguments.clear();
  ParseResult result = Parser(tokens, locale, scratch.builder, scratch.arguments).run();
  if (tokens.capacity() > 4096) {
    scratch.builder.shrink();
    scratch.arguments = std::vector<Handle>();
  }
  return result;
}

}  // namespace

ParseResult parseFormula(std::string_view text, FormulaLocale locale) {
  Scratch& scratch = threadScratch();
  Tokenizer tokenizer(text, locale, scratch.tokens);
  ParseResult result = tokenizer.run() ? parseWith(scratch, scratch.tokens, locale) : ParseResult(tokenizer.error());
  if (scratch.tokens.capacity() > 4096) scratch.tokens = std::vector<Token>();
  return result;
}

ParseResult parseTokens(const std::vector<Token>& tokens, FormulaLocale locale) {
  return parseWith(threadScratch(), tokens, locale);
}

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
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(&*it);
        break;
      }
    }
  }
  return references;
}

}  // namespace brivane::formula
