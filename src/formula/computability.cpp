// The typed decision of whether a formula can be computed: a walk of the parsed tree for what the
// engine has no answer for, with defined names followed into their definitions, and the forms of a
// text that does not parse.
#include "formula/computability.h"

#include "formula/names.h"
#include "formula/node_stack.h"
#include "formula/registry.h"
#include "formula/xlsx_formula.h"

namespace brivane::formula {

namespace {

// Names inside names are followed this deep; further ones count as computable (evaluation bounds them
// on its own).
constexpr int kMaxNameDepth = 32;

bool severalCells(const Node& node) {
  switch (node.kind()) {
    case NodeKind::RangeReference: return node.r1() != node.r2() || node.c1() != node.c2();
    case NodeKind::Array: {
      std::size_t elements = 0;
      for (const auto& row : node.arrayRows()) elements += row.size();
      return elements > 1;
    }
    default: return false;
  }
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
    case Uncomputable::None: break;
  }
  return {};
}

ComputabilityCheck::ComputabilityCheck(const model::Workbook& workbook, const model::Sheet* sheet,
                                       DefinedNameIndex* index)
    : workbook_(workbook), sheet_(sheet), index_(index) {}

ComputabilityCheck::~ComputabilityCheck() = default;

Uncomputable ComputabilityCheck::check(const Node& tree) { return walk(tree, false, 0); }

Uncomputable ComputabilityCheck::walk(const Node& tree, bool definition, int depth) {
  const FunctionRegistry& registry = FunctionRegistry::instance();
  detail::NodeStack pending;
  pending.push(&tree);
  while (!pending.empty()) {
    const Node& node = *pending.pop();
    switch (node.kind()) {
      case NodeKind::Call:
        if (registry.findCanonical(node.text()) == nullptr) return Uncomputable::UnknownFunction;
        break;
      case NodeKind::Operation:
      case NodeKind::Sign:
      case NodeKind::Percent:
        // The evaluator applies operators to single values only; the file's program applied this one
        // to every cell of the range.
        for (const Node& operand : node.children()) {
          if (arrayOperand(operand, depth)) return Uncomputable::ArrayArithmetic;
        }
        break;
      case NodeKind::Name:
        if (const Uncomputable reason = nameFacts(node.text(), depth).reason; reason != Uncomputable::None) {
          return reason;
        }
        break;
      case NodeKind::Array:
        if (definition) return Uncomputable::ArrayConstantName;
        break;
      default:
        break;
    }
    pending.pushChildren(node);
  }
  return Uncomputable::None;
}

bool ComputabilityCheck::arrayOperand(const Node& operand, int depth) {
  if (operand.kind() == NodeKind::Name) return nameFacts(operand.text(), depth).arrayValued;
  return severalCells(operand);
}

const ComputabilityCheck::NameFacts& ComputabilityCheck::nameFacts(std::string_view name, int depth) {
  static const NameFacts kNothing;
  std::string key(name);
  // A name that reaches itself meets its own entry while it is being worked out, which reads as nothing.
  if (const auto known = names_.find(key); known != names_.end()) return known->second;
  if (depth >= kMaxNameDepth) return kNothing;
  NameFacts& facts = names_[std::move(key)];
  const std::optional<DefinedNameTarget> target = findDefinedName(&workbook_, sheet_, name, index_);
  NameFacts found;
  if (target && target->kind == kNameReference) {
    found.arrayValued = target->r1 != target->r2 || target->c1 != target->c2;
  } else if (target && target->kind == kNameFormula) {
    ParseFailure failure = ParseFailure::Syntax;
    ParseResult parsed = parseFormula(target->formula, FormulaLocale::Spanish, &failure);
    if (const Node* tree = std::get_if<Node>(&parsed)) {
      found.reason = walk(*tree, true, depth + 1);
      found.arrayValued = tree->kind() == NodeKind::Name ? nameFacts(tree->text(), depth + 1).arrayValued
                                                         : severalCells(*tree);
    } else {
      found.reason = unparsedFormula(target->formula, failure);
    }
  }
  // The map's elements stay where they are as it grows, so the entry is still this one.
  facts = found;
  return facts;
}

}  // namespace brivane::formula
