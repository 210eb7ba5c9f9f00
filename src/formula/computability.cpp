// The typed decision of whether a formula can be computed: one walk of the parsed tree that works out,
// bottom up, what each part is (a single value, or a range or array) and how deep its evaluation goes,
// checks each operand and argument against what takes it, and follows defined names into their
// definitions; and the forms of a text that does not parse.
#include "formula/computability.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "core/unicode.h"
#include "formula/builtin_function.h"
#include "formula/evaluator.h"
#include "formula/names.h"
#include "formula/node_stack.h"
#include "formula/registry.h"
#include "formula/xlsx_formula.h"
#include "model/workbook.h"

namespace brivane::formula {

namespace {

using Shape = ComputabilityCheck::Shape;

// Depths are counted up to here: far past the evaluator's limit, and safe from overflow.
constexpr std::int32_t kDepthCap = 1 << 24;

std::int32_t deeper(std::int32_t depth) { return std::min(depth + 1, kDepthCap); }

Shape shapeOfCount(std::int64_t cells) { return cells > 1 ? Shape::Cells : Shape::Cell; }

using Extent = std::pair<std::int64_t, std::int64_t>;  // rows, columns

Extent arrayExtent(const Node& array) {
  std::size_t cols = 0;
  for (const auto& row : array.arrayRows()) cols = std::max(cols, row.size());
  return {static_cast<std::int64_t>(array.arrayRows().size()), static_cast<std::int64_t>(cols)};
}

// The letter of the argument at `index`: those after '*' repeat, places past the end take one value.
char argumentKind(std::string_view letters, std::size_t index) {
  const std::size_t star = letters.find('*');
  if (star == std::string_view::npos) return index < letters.size() ? letters[index] : 'v';
  if (index < star) return letters[index];
  const std::string_view tail = letters.substr(star + 1);
  return tail.empty() ? 'v' : tail[(index - star) % tail.size()];
}

bool given(std::span<const Node> children, std::size_t index) {
  return index < children.size() && children[index].kind() != NodeKind::Empty;
}

bool zeroLiteral(const Node& node) { return node.kind() == NodeKind::Number && std::trunc(node.number()) == 0; }

// A written cell address after an optional sheet: "B3", "$B$3", "Hoja2!B3".
bool cellAddress(std::string_view text) {
  if (const std::size_t bang = text.rfind('!'); bang != std::string_view::npos) text.remove_prefix(bang + 1);
  std::size_t i = 0;
  const auto skip = [&](auto accept) {
    const std::size_t from = i;
    while (i < text.size() && accept(text[i])) ++i;
    return i - from;
  };
  skip([](char c) { return c == '$'; });
  const std::size_t letters = skip([](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
  skip([](char c) { return c == '$'; });
  const std::size_t digits = skip([](char c) { return c >= '0' && c <= '9'; });
  return letters >= 1 && letters <= 3 && digits >= 1 && i == text.size();
}

// Whether INDIRECT's text may name several cells. A written text does unless it is a cell's address; a
// text built with "&" does when a written piece of it holds ":" (the usual "A"&n names one cell).
bool textMayNameSeveralCells(const Node& text) {
  if (text.kind() == NodeKind::Text) return !cellAddress(text.text());
  detail::NodeStack pending;
  pending.push(&text);
  while (!pending.empty()) {
    const Node& node = *pending.pop();
    if (node.kind() == NodeKind::Text && node.text().find(':') != std::string_view::npos) return true;
    if (node.kind() == NodeKind::Operation && node.op() == OperatorCode::Concatenate) pending.pushChildren(node);
  }
  return false;
}

// Where a cell reference is handed to the function as a reference, it is read without an evaluation.
bool cellAsReference(const Node& child, FunctionFlags flags, std::size_t index) {
  if (child.kind() != NodeKind::CellReference) return false;
  if ((flags & kReferenceArguments) != 0) return true;
  return index == 0 && (flags & (kFirstArgumentReference | kPositionArgument)) != 0;
}

}  // namespace

Uncomputable unparsedFormula(std::string_view text, ParseFailure failure) {
  if (failure == ParseFailure::TooNested) return Uncomputable::TooNested;
  const unsigned kinds = unsupportedReferences(text);
  if ((kinds & kTableReference) != 0) return Uncomputable::TableReference;
  if ((kinds & kOtherWorkbook) != 0) return Uncomputable::OtherWorkbook;
  if ((kinds & kSheetRange) != 0) return Uncomputable::SheetRange;
  if ((kinds & kIntersection) != 0) return Uncomputable::Intersection;
  return Uncomputable::Unreadable;
}

std::string_view uncomputableText(Uncomputable reason) {
  switch (reason) {
    case Uncomputable::ArrayArithmetic: return "operaciones sobre rangos de varias celdas";
    case Uncomputable::TableReference: return "referencias de tabla";
    case Uncomputable::ArrayConstantName: return "nombres con constantes de matriz";
    case Uncomputable::UnknownFunction: return "funciones desconocidas";
    case Uncomputable::Intersection: return "intersecciones de rangos";
    case Uncomputable::SheetRange: return "referencias a varias hojas";
    case Uncomputable::OtherWorkbook: return "referencias a otros libros";
    case Uncomputable::TooNested: return "anidamiento excesivo";
    case Uncomputable::Unreadable: return "sintaxis no admitida";
    case Uncomputable::ArrayFormula: return "fórmulas de matriz";
    case Uncomputable::RangeForValue: return "rangos o matrices donde se espera un solo valor";
    case Uncomputable::AsDisplayed: return "el libro calcula con la precisión de pantalla";
    case Uncomputable::None: break;
  }
  return {};
}

ComputabilityCheck::ComputabilityCheck(const model::Workbook& workbook, const model::Sheet* sheet,
                                       NameDefinitions* definitions)
    : workbook_(workbook),
      sheet_(sheet),
      own_(definitions != nullptr ? nullptr : std::make_unique<NameDefinitions>()),
      definitions_(definitions != nullptr ? definitions : own_.get()) {}

ComputabilityCheck::~ComputabilityCheck() = default;

Uncomputable ComputabilityCheck::check(const Node& tree) {
  const Facts facts = analyse(tree, false);
  if (facts.reason != Uncomputable::None) return facts.reason;
  // A cell holds one value: the file's program gave it one of the range's cells.
  if (facts.shape == Shape::Cells) return Uncomputable::RangeForValue;
  if (facts.depth > kMaxEvaluationDepth) return Uncomputable::TooNested;
  return Uncomputable::None;
}

ComputabilityCheck::Facts ComputabilityCheck::analyse(const Node& node, bool definition) {
  switch (node.kind()) {
    case NodeKind::Operation: return chain(node, definition);
    case NodeKind::Sign:
    case NodeKind::Percent: {
      if (node.children().size() != 1) return {};
      const Facts operand = analyse(node.children()[0], definition);
      if (operand.reason != Uncomputable::None) return operand;
      // The evaluator applies operators to single values only.
      if (operand.shape != Shape::Value) return {Uncomputable::ArrayArithmetic};
      return {Uncomputable::None, Shape::Value, deeper(operand.depth)};
    }
    case NodeKind::Call: return call(node, definition);
    case NodeKind::Name: {
      const NameFacts& name = nameFacts(node.text());
      return {name.reason, name.shape, deeper(name.depth)};
    }
    case NodeKind::Array: {
      if (definition) return {Uncomputable::ArrayConstantName};
      const auto [rows, cols] = arrayExtent(node);
      return {Uncomputable::None, shapeOfCount(rows * cols)};
    }
    case NodeKind::RangeReference: {
      const auto [rows, cols] = *extent(node);
      return {Uncomputable::None, shapeOfCount(rows * cols)};
    }
    default: return {};
  }
}

// An operation and the operations along its first operands (1+2+3+...), walked in a loop as the
// evaluator walks them, so that their number costs neither stack nor depth.
ComputabilityCheck::Facts ComputabilityCheck::chain(const Node& operation, bool definition) {
  detail::NodeStack operations;
  const Node* current = &operation;
  while (current->kind() == NodeKind::Operation) {
    if (current->children().size() != 2) return {};
    operations.push(current);
    current = &current->children()[0];
  }
  std::int32_t deepest = 0;
  const auto operand = [&](const Node& node) {
    const Facts facts = analyse(node, definition);
    deepest = std::max(deepest, facts.depth);
    if (facts.reason != Uncomputable::None) return facts.reason;
    return facts.shape == Shape::Value ? Uncomputable::None : Uncomputable::ArrayArithmetic;
  };
  if (const Uncomputable reason = operand(*current); reason != Uncomputable::None) return {reason};
  while (!operations.empty()) {
    if (const Uncomputable reason = operand(operations.pop()->children()[1]); reason != Uncomputable::None) {
      return {reason};
    }
  }
  return {Uncomputable::None, Shape::Value, deeper(deepest)};
}

ComputabilityCheck::Facts ComputabilityCheck::call(const Node& node, bool definition) {
  const FunctionEntry* entry = FunctionRegistry::instance().findCanonical(node.text());
  if (entry == nullptr) return {Uncomputable::UnknownFunction};
  const BuiltinFunction* row = findBuiltinFunction(entry->name);
  // A function registered without a row of the library takes whatever it is given.
  const std::string_view letters = row != nullptr ? row->arguments : "*r";
  const FunctionFlags flags = row != nullptr ? row->flags : kNoFlags;
  Shape passed = Shape::Value;
  Shape first = Shape::Value;
  std::int32_t deepest = 0;
  const auto children = node.children();
  for (std::size_t i = 0; i < children.size(); ++i) {
    const Facts argument = analyse(children[i], definition);
    if (argument.reason != Uncomputable::None) return argument;
    const char kind = argumentKind(letters, i);
    if (kind == 'v' && argument.shape == Shape::Cells) return {Uncomputable::RangeForValue};
    if (kind == 'p') passed = std::max(passed, argument.shape);
    if (i == 0) first = argument.shape;
    deepest = std::max(deepest, cellAsReference(children[i], flags, i) ? 0 : argument.depth);
  }
  return {Uncomputable::None, callShape(entry->name, node, passed, first), deeper(deepest)};
}

// What a call answers: what it hands on of its arguments, or for the functions that answer references
// and arrays of their own, what their arguments as written say. Where a written argument leaves it open,
// OFFSET's size counts as several cells, INDEX's row and column as positions (as MATCH gives them), and
// INDIRECT's built text as one cell's address.
Shape ComputabilityCheck::callShape(std::string_view name, const Node& node, Shape passed, Shape first) {
  const auto children = node.children();
  if (name == "FREQUENCY") return Shape::Cells;
  if (name == "INDIRECT") {
    return given(children, 0) && textMayNameSeveralCells(children[0]) ? Shape::Cells : Shape::Value;
  }
  if (name == "XLOOKUP") {
    const auto returned = given(children, 2) ? extent(children[2]) : std::nullopt;
    const Shape found = returned && (returned->first == 1 || returned->second == 1) ? Shape::Value : Shape::Cells;
    return std::max(found, passed);
  }
  if (name == "OFFSET") {
    if (children.empty()) return Shape::Value;
    const auto base = extent(children[0]);
    // A size left out is the reference's own; a written number is itself; anything else is not known.
    const auto size = [&](std::size_t index, std::int64_t Extent::*own) -> std::optional<double> {
      if (!given(children, index)) {
        return base ? std::optional<double>(static_cast<double>((*base).*own)) : std::nullopt;
      }
      if (children[index].kind() == NodeKind::Number) return std::trunc(children[index].number());
      return std::nullopt;
    };
    const auto height = size(3, &Extent::first);
    const auto width = size(4, &Extent::second);
    return height && width && *height <= 1 && *width <= 1 ? Shape::Value : Shape::Cells;
  }
  if (name == "INDEX") {
    if (first != Shape::Cells) return first;
    const bool row = given(children, 1);
    const bool col = given(children, 2);
    if (!row && !col) return Shape::Value;  // one cell's value, or #VALUE!
    const auto whole = extent(children[0]);
    const std::int64_t rows = whole ? whole->first : 0;
    const std::int64_t cols = whole ? whole->second : 0;
    if (row && col) return zeroLiteral(children[1]) || zeroLiteral(children[2]) ? Shape::Cells : Shape::Value;
    if (row && (cols == 1 || (rows == 1 && cols > 1))) return zeroLiteral(children[1]) ? Shape::Cells : Shape::Value;
    return Shape::Cells;  // a whole row or column
  }
  return passed;
}

std::optional<std::pair<std::int64_t, std::int64_t>> ComputabilityCheck::extent(const Node& node) {
  switch (node.kind()) {
    case NodeKind::CellReference: return Extent{1, 1};
    case NodeKind::RangeReference:
      return Extent{std::int64_t{node.r2()} - node.r1() + 1, std::int64_t{node.c2()} - node.c1() + 1};
    case NodeKind::Array: return arrayExtent(node);
    case NodeKind::Name: {
      const NameFacts& name = nameFacts(node.text());
      if (name.rows == 0) return std::nullopt;
      return Extent{name.rows, name.cols};
    }
    default: return std::nullopt;
  }
}

const ComputabilityCheck::NameFacts& ComputabilityCheck::nameFacts(std::string_view name) {
  NameDefinitions::Entry& named = definitions_->entry(&workbook_, sheet_, name);
  if (named.computability) return *named.computability;
  if (const auto known = ordered_.find(std::string(name)); known != ordered_.end()) return known->second;
  // A definition being worked out, with the names it uses. A name met again before its definition is
  // worked out (one that reaches itself) reads as a plain value, as its entry stands meanwhile; what
  // depends on that (the names of the loop and those that reach them) is kept for this check alone, and
  // the rest for every check of the scope.
  struct Open {
    NameDefinitions::Entry* entry;
    std::string_view key;  // into the formula's tree or the definition of the name that uses it
    NameFacts* facts;
    std::shared_ptr<const Node> tree;
    std::vector<std::string_view> uses;  // into the tree
    std::size_t next = 0;
    bool ordered = false;  // it reached a name being worked out, or one whose facts depend on that
  };
  std::deque<Open> open;  // its elements stay where they are as it grows
  const auto settle = [&](NameDefinitions::Entry& entry, std::string_view key) {
    entry.computability = ordered_.extract(std::string(key)).mapped();
  };
  const auto start = [&](NameDefinitions::Entry& entry, std::string_view key) {
    NameFacts& facts = ordered_[std::string(key)];
    const NameDefinitions::Definition& definition = entry.definition;
    const std::optional<DefinedNameTarget>& target = definition.target;
    if (target && target->kind == kNameReference) {
      facts.rows = target->r2 - target->r1 + 1;
      facts.cols = target->c2 - target->c1 + 1;
      facts.shape = facts.rows == 1 && facts.cols == 1 ? Shape::Value : Shape::Cells;  // one cell is read as its value
    } else if (target && target->kind == kNameFormula) {
      if (definition.tree) {
        Open& opened = open.emplace_back(Open{&entry, key, &facts, definition.tree, {}, 0, false});
        detail::NodeStack pending;
        pending.push(opened.tree.get());
        while (!pending.empty()) {
          const Node& node = *pending.pop();
          if (node.kind() == NodeKind::Name) opened.uses.push_back(node.text());
          pending.pushChildren(node);
        }
        return;
      }
      facts.reason = unparsedFormula(target->formula, definition.failure);
    } else if (!target && namesTable(key)) {
      facts.reason = Uncomputable::TableReference;
    }
    settle(entry, key);
  };
  start(named, name);
  while (!open.empty()) {
    Open& top = open.back();
    if (top.next < top.uses.size()) {
      const std::string_view used = top.uses[top.next++];
      NameDefinitions::Entry& entry = definitions_->entry(&workbook_, sheet_, used);
      if (entry.computability) continue;
      if (ordered_.find(std::string(used)) != ordered_.end()) {
        top.ordered = true;  // being worked out, or depends on one that was
      } else {
        start(entry, used);
      }
      continue;
    }
    // Every name it uses is worked out (or being so): the walk of its tree finds them all known.
    const Facts found = analyse(*top.tree, true);
    top.facts->reason = found.reason;
    top.facts->shape = found.shape;
    top.facts->depth = found.depth;
    if (top.ordered) {
      open.pop_back();
      if (!open.empty()) open.back().ordered = true;
    } else {
      settle(*top.entry, top.key);
      open.pop_back();
    }
  }
  if (named.computability) return *named.computability;
  return ordered_.find(std::string(name))->second;
}

bool ComputabilityCheck::namesTable(std::string_view name) {
  if (!tables_) tables_.emplace(TableWords::ofWorkbook(workbook_));
  return tables_->namesTable(sheet_, name, true, &definitions_->index());
}

}  // namespace brivane::formula
