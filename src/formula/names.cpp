// Defined names: look-up in the JSON definitions of the sheet and the workbook, reading definition
// texts, evaluation with the circularity guard, and reference collection for the dependency graph.
#include "formula/names.h"

#include <unordered_map>

#include "core/unicode.h"
#include "core/utf.h"
#include "formula/context.h"
#include "formula/evaluator.h"
#include "formula/number_parse.h"
#include "formula/node_stack.h"
#include "model/a1.h"
#include "model/workbook.h"

namespace brivane::formula {

namespace {

constexpr int kMaxNameDepth = 6;

// Formula names evaluated for one use of a name in a formula, the names it reaches included. Names
// are evaluated afresh at every use, so a few dozen names that each use the next twice would take
// 2^dozens evaluations; past this many the use answers #VALUE!, as too deep a nesting does.
constexpr std::uint32_t kMaxNameEvaluations = 65536;
thread_local std::uint32_t tNameEvaluations = 0;

// A member whose key is the name byte for byte; else the first whose upper-cased key equals the name's.
const core::Json* findMember(const core::Json& object, std::string_view name) {
  if (object.kind() != core::Json::Kind::Object) return nullptr;
  if (const core::Json* exact = object.find(name)) return exact;
  const std::u32string wanted = core::upperCaseKey(name);
  for (const auto& [key, value] : object.members()) {
    if (core::upperCaseKey(key) == wanted) return &value;
  }
  return nullptr;
}

std::u32string trimPoints(std::u32string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && core::isUnicodeSpace(text[begin])) ++begin;
  while (end > begin && core::isUnicodeSpace(text[end - 1])) --end;
  return std::u32string(text.substr(begin, end - begin));
}

// The inside of a text in double quotes whose inner quotes are all doubled.
std::optional<std::u32string> quotedText(std::u32string_view text) {
  if (text.size() < 2 || text.front() != U'"' || text.back() != U'"') return std::nullopt;
  std::u32string inner;
  const std::u32string_view body = text.substr(1, text.size() - 2);
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == U'"') {
      if (i + 1 >= body.size() || body[i + 1] != U'"') return std::nullopt;
      ++i;
    }
    inner.push_back(body[i]);
  }
  return inner;
}

// Pops the name on every way out of its evaluation.
class NameStackGuard {
 public:
  NameStackGuard(std::vector<std::u32string>& stack, std::u32string key) : stack_(stack) {
    stack_.push_back(std::move(key));
  }
  ~NameStackGuard() { stack_.pop_back(); }
  NameStackGuard(const NameStackGuard&) = delete;
  NameStackGuard& operator=(const NameStackGuard&) = delete;

 private:
  std::vector<std::u32string>& stack_;
};

// Name nodes of a tree, a node before its children.
std::vector<std::string_view> namesOf(const Node& tree) {
  std::vector<std::string_view> names;
  detail::NodeStack pending;
  pending.push(&tree);
  while (!pending.empty()) {
    const Node* node = pending.pop();
    if (node->kind() == NodeKind::Name) names.push_back(node->text());
    pending.pushChildren(*node);
  }
  return names;
}

// Names inside names are followed to a fixed depth, but a name that uses another many times (or
// itself) would be expanded again for every use, a number of expansions exponential in that depth. A
// name already expanded at the same or a smaller depth adds nothing new, so it is skipped: what is
// collected keeps the order in which each reference first appears, only repeats are fewer.
using NameDepths = std::unordered_map<std::string, int>;

bool firstExpansion(NameDepths& expanded, std::string_view name, int depth) {
  const auto [entry, created] = expanded.try_emplace(std::string(name), depth);
  if (created) return true;
  if (entry->second <= depth) return false;
  entry->second = depth;
  return true;
}

void collectNameReferences(const model::Workbook* workbook, const model::Sheet* sheet, std::string_view name,
                           int depth, NameDepths& expanded, std::vector<WrittenReference>& out) {
  if (depth >= kMaxNameDepth || !firstExpansion(expanded, name, depth)) return;
  const auto target = findDefinedName(workbook, sheet, name);
  if (!target || target->kind == kNameConstant) return;
  if (target->kind == kNameReference) {
    out.push_back(WrittenReference{target->sheet, target->r1, target->c1, target->r2, target->c2});
    return;
  }
  const ParseResult parsed = parseFormula(target->formula, FormulaLocale::Spanish);
  if (parsed.index() != 0) return;
  const Node& tree = std::get<0>(parsed);
  std::vector<WrittenReference> own = referencesOf(tree);
  out.insert(out.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
  for (const std::string_view inner : namesOf(tree)) {
    collectNameReferences(workbook, sheet, inner, depth + 1, expanded, out);
  }
}

}  // namespace

std::optional<DefinedNameTarget> findDefinedName(const model::Workbook* workbook, const model::Sheet* sheet,
                                                 std::string_view name) {
  const core::Json* definition = nullptr;
  if (sheet != nullptr) definition = findMember(sheet->definedNames, name);
  if (definition == nullptr && workbook != nullptr) definition = findMember(workbook->definedNames, name);
  if (definition == nullptr) return std::nullopt;
  return definedNameFromJson(*definition);
}

std::optional<DefinedNameTarget> definedNameFromJson(const core::Json& definition) {
  switch (definition.kind()) {
    case core::Json::Kind::Number: {
      DefinedNameTarget target;
      target.value = definition.asNumber(0);
      return target;
    }
    case core::Json::Kind::Bool: {
      DefinedNameTarget target;
      target.value = definition.asBool(false);
      return target;
    }
    case core::Json::Kind::String: return definedNameFromText(definition.stringValue());
    default: return std::nullopt;
  }
}

std::optional<DefinedNameTarget> definedNameFromText(std::string_view text) {
  std::u32string points = trimPoints(core::utf8ToUtf32(text));
  if (!points.empty() && points.front() == U'=') points = trimPoints(std::u32string_view(points).substr(1));
  if (points.empty()) return std::nullopt;
  const std::string trimmed = core::utf32ToUtf8(points);

  DefinedNameTarget target;
  if (auto reference = core::parseSheetReference(trimmed); reference.ok()) {
    target.kind = kNameReference;
    target.sheet = std::move(reference.value().sheet);
    const core::Range& range = reference.value().range;
    target.r1 = range.r1;
    target.c1 = range.c1;
    target.r2 = range.r2;
    target.c2 = range.c2;
    return target;
  }
  if (const auto number = parseNumberText(trimmed)) {
    target.value = *number;
    return target;
  }
  const std::u32string upper = core::toUpperU32(points);
  if (upper == U"TRUE" || upper == U"VERDADERO" || upper == U"FALSE" || upper == U"FALSO") {
    target.value = upper == U"TRUE" || upper == U"VERDADERO";
    return target;
  }
  if (const auto inner = quotedText(points)) {
    target.value = Value(core::utf32ToUtf8(*inner));
    return target;
  }
  target.kind = kNameFormula;
  target.formula = trimmed;
  return target;
}

std::optional<Value> resolveDefinedName(std::vector<std::u32string>& nameStack, const model::Workbook* workbook,
                                        const model::Sheet* sheet, std::string_view name, FunctionContext& context) {
  const auto target = findDefinedName(workbook, sheet, name);
  if (!target) return std::nullopt;
  switch (target->kind) {
    case kNameConstant: return target->value;
    case kNameReference: {
      const std::string_view sheetName = target->sheet ? std::string_view(*target->sheet) : std::string_view();
      if (target->r1 == target->r2 && target->c1 == target->c2) {
        return context.cellValue(sheetName, target->r1, target->c1);
      }
      return context.rangeValues(sheetName, RangeRequest{target->r1, target->c1, target->r2, target->c2,
                                                         target->r2 > core::kMaxRows - 1,
                                                         target->c2 > core::kMaxColumns - 1});
    }
    default: {
      std::u32string key = core::upperCaseKey(name);
      for (const std::u32string& open : nameStack) {
        if (open == key) return Value(ErrorCode::Circular);
      }
      if (nameStack.empty()) tNameEvaluations = 0;  // a use written in the formula itself
      if (tNameEvaluations >= kMaxNameEvaluations) return Value(ErrorCode::Value);
      ++tNameEvaluations;
      ParseResult parsed = parseFormula(target->formula, FormulaLocale::Spanish);
      if (parsed.index() != 0) return Value(ErrorCode::Name);
      NameStackGuard guard(nameStack, std::move(key));
      return evaluate(std::get<0>(parsed), context);
    }
  }
}

std::vector<WrittenReference> collectReferences(const model::Workbook* workbook, const model::Sheet* sheet,
                                                std::string_view name, int depth) {
  std::vector<WrittenReference> references;
  NameDepths expanded;
  collectNameReferences(workbook, sheet, name, depth, expanded, references);
  return references;
}

std::vector<RangeRef> collectFormulaReferences(const model::Workbook& workbook, const Node& tree,
                                               const model::Sheet& sheet) {
  std::vector<RangeRef> refs;
  collectFormulaReferences(workbook, tree, sheet, refs);
  return refs;
}

void collectFormulaReferences(const model::Workbook& workbook, const Node& tree, const model::Sheet& sheet,
                              std::vector<RangeRef>& refs) {
  refs.clear();
  const auto add = [&](std::optional<std::string_view> sheetName, std::int32_t r1, std::int32_t c1, std::int32_t r2,
                       std::int32_t c2) {
    if (!sheetName) {
      refs.push_back(RangeRef{sheet.id, r1, c1, r2, c2});
    } else if (const model::Sheet* named = workbook.findSheetByName(*sheetName)) {
      refs.push_back(RangeRef{named->id, r1, c1, r2, c2});
    }
  };
  NameDepths expanded;  // shared by the tree's names: one that is used twice is expanded once
  std::vector<WrittenReference> written;
  detail::NodeStack pending;
  pending.push(&tree);
  while (!pending.empty()) {
    const Node* node = pending.pop();
    switch (node->kind()) {
      case NodeKind::CellReference: add(node->sheet(), node->row(), node->col(), node->row(), node->col()); break;
      case NodeKind::RangeReference:
        add(node->rangeSheet(), node->r1(), node->c1(), node->r2(), node->c2());
        break;
      case NodeKind::Name:
        written.clear();
        collectNameReferences(&workbook, &sheet, node->text(), 0, expanded, written);
        for (const WrittenReference& ref : written) {
          const auto sheetName = ref.sheet ? std::optional<std::string_view>(*ref.sheet) : std::nullopt;
          add(sheetName, ref.r1, ref.c1, ref.r2, ref.c2);
        }
        break;
      default: break;
    }
    pending.pushChildren(*node);
  }
}

}  // namespace brivane::formula
