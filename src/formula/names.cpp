// Defined names: look-up in the JSON definitions of the sheet and the workbook, reading definition
// texts, evaluation with the circularity guard, and reference collection for the dependency graph.
#include "formula/names.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/unicode.h"
#include "core/utf.h"
#include "formula/context.h"
#include "formula/evaluator.h"
#include "formula/node_stack.h"
#include "formula/number_parse.h"
#include "formula/position_arguments.h"
#include "formula/registry.h"
#include "model/a1.h"
#include "model/workbook.h"

namespace brivane::formula {

namespace {

// Formula names evaluated for one use of a name in a formula, the names it reaches included; the
// count starts again at every use written in a formula itself.
thread_local std::uint32_t tNameEvaluations = 0;

// How deep the reach of names inside names is worked out; a longer chain counts as volatile, which
// only costs the caching of its values.
constexpr int kMaxReachDepth = 64;

// A scope of at most this many names is walked; a larger one is indexed after this many walks.
constexpr std::size_t kWalkedScope = 16;
constexpr std::uint32_t kWalksBeforeIndex = 4;

// A member whose key is the name byte for byte; else the first whose upper-cased key equals the name's.
const core::Json* findMember(const core::Json& object, std::string_view name) {
  if (const core::Json* exact = object.find(name)) return exact;
  for (const auto& [key, value] : object.members()) {
    if (core::sameUpperCaseKey(key, name)) return &value;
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

// The written references of a tree and the names it uses, a node before its children, children in
// order. A reference passed to a function for its position only (ROW(A2)) reads nothing and is skipped.
// References are reported where the shift moves them.
template <class OnReference, class OnName>
void walkReads(const Node& tree, ReferenceShift shift, OnReference&& onReference, OnName&& onName) {
  detail::NodeStack pending;
  pending.push(&tree);
  while (!pending.empty()) {
    const Node* node = pending.pop();
    switch (node->kind()) {
      case NodeKind::CellReference: {
        const ShiftedCell at = shiftedCell(*node, shift);
        onReference(node->sheet(), at.row, at.col, at.row, at.col);
        break;
      }
      case NodeKind::RangeReference: {
        const core::Range at = shiftedRange(*node, shift);
        onReference(node->rangeSheet(), at.r1, at.c1, at.r2, at.c2);
        break;
      }
      case NodeKind::Name: onName(node->text()); break;
      case NodeKind::Call: {
        // The function's row is looked up once, and only for a call that is passed a reference.
        std::optional<FunctionFlags> flags;
        const auto children = node->children();
        for (std::size_t i = children.size(); i-- > 0;) {
          const NodeKind kind = children[i].kind();
          if (kind == NodeKind::CellReference || kind == NodeKind::RangeReference) {
            if (!flags) flags = builtinFlags(node->text());
            if (suppliesOnlyPosition(*node, *flags, i)) continue;
          }
          pending.push(&children[i]);
        }
        break;
      }
      default: pending.pushChildren(*node); break;
    }
  }
}

// Names inside names are followed to any depth. Each name is expanded once per formula: a name that
// uses another many times, or itself, would otherwise be expanded a number of times exponential in the
// depth, or forever. What is collected keeps the order in which each reference first appears (a name's
// own references, then those of the names it uses, in order); only repeats are fewer. The walk keeps its
// own stack, so a chain of thousands of names costs no call stack.
using ExpandedNames = std::unordered_set<std::string>;

void collectNameReferences(const model::Workbook* workbook, const model::Sheet* sheet, std::string_view name,
                           ExpandedNames& expanded, std::vector<WrittenReference>& out, DefinedNameIndex* index) {
  std::vector<std::string> pending{std::string(name)};
  std::vector<std::string> inner;
  while (!pending.empty()) {
    const std::string next = std::move(pending.back());
    pending.pop_back();
    if (!expanded.insert(next).second) continue;
    const auto target = findDefinedName(workbook, sheet, next, index);
    if (!target || target->kind == kNameConstant) continue;
    if (target->kind == kNameReference) {
      out.push_back(WrittenReference{target->sheet, target->r1, target->c1, target->r2, target->c2});
      continue;
    }
    const ParseResult parsed = parseFormula(target->formula, FormulaLocale::Spanish);
    if (parsed.index() != 0) continue;
    inner.clear();
    walkReads(
        std::get<0>(parsed), ReferenceShift{},
        [&](std::optional<std::string_view> sheetName, std::int32_t r1, std::int32_t c1, std::int32_t r2,
            std::int32_t c2) {
          WrittenReference& reference = out.emplace_back(WrittenReference{std::nullopt, r1, c1, r2, c2});
          if (sheetName) reference.sheet = std::string(*sheetName);
        },
        [&](std::string_view used) { inner.emplace_back(used); });
    for (auto it = inner.rbegin(); it != inner.rend(); ++it) pending.push_back(std::move(*it));
  }
}

}  // namespace

std::size_t DefinedNameIndex::KeyHash::operator()(std::string_view key) const noexcept {
  return core::upperCaseKeyHash(key);
}

bool DefinedNameIndex::KeyEqual::operator()(std::string_view a, std::string_view b) const noexcept {
  return core::sameUpperCaseKey(a, b);
}

void DefinedNameIndex::build(Scope& scope, const core::Json& names) {
  const auto& members = names.members();
  scope.first.clear();
  scope.others.clear();
  scope.first.reserve(members.size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (!scope.first.try_emplace(members[i].first, i).second) scope.others.try_emplace(members[i].first, i);
  }
  scope.size = members.size();
  scope.data = members.data();
  scope.built = true;
}

const core::Json* DefinedNameIndex::find(const core::Json& names, std::string_view name) {
  if (names.kind() != core::Json::Kind::Object) return nullptr;
  const auto& members = names.members();
  if (members.size() <= kWalkedScope) return findMember(names, name);
  Scope& scope = scopes_[&names];
  if (!scope.built && scope.walks < kWalksBeforeIndex) {
    ++scope.walks;
    return findMember(names, name);
  }
  // Names added, taken away or given anew since it was built, or a key no longer where it was, have it
  // built again.
  if (!scope.built || scope.size != members.size() || scope.data != members.data()) build(scope, names);
  auto first = scope.first.find(name);
  if (first != scope.first.end() && !core::sameUpperCaseKey(members[first->second].first, name)) {
    build(scope, names);
    first = scope.first.find(name);
  }
  if (first == scope.first.end()) return nullptr;
  const std::size_t at = first->second;
  if (members[at].first != name) {
    // Another member may hold the name in this very case.
    const auto exact = scope.others.find(name);
    if (exact != scope.others.end() && members[exact->second].first == name) return &members[exact->second].second;
  }
  return &members[at].second;
}

std::optional<DefinedNameTarget> findDefinedName(const model::Workbook* workbook, const model::Sheet* sheet,
                                                 std::string_view name, DefinedNameIndex* index) {
  // Without an index the scopes are walked: nothing would be kept for a second look-up.
  const auto findIn = [&](const core::Json& names) -> const core::Json* {
    if (index != nullptr) return index->find(names, name);
    return names.kind() == core::Json::Kind::Object ? findMember(names, name) : nullptr;
  };
  const core::Json* definition = nullptr;
  if (sheet != nullptr) definition = findIn(sheet->definedNames);
  if (definition == nullptr && workbook != nullptr) definition = findIn(workbook->definedNames);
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

// ---- NameCache ----

std::size_t NameCache::KeyHash::operator()(const Key& key) const noexcept {
  const std::size_t h = std::hash<std::string_view>{}(key.name);
  return h ^ (reinterpret_cast<std::uintptr_t>(key.sheet) * 0x9E3779B97F4A7C15ULL);
}

void NameCache::clear() {
  names_.clear();
  definitions_.clear();
  cellValues_.clear();
  cellSheet_ = nullptr;
  cellRow_ = 0;
  cellCol_ = 0;
  cells_ = 0;
  evaluations_ = 0;
  cutShort_ = 0;
}

// One use of a name against a cache: the definition, how far its value holds, and the evaluation.
class NameResolution {
 public:
  using Definition = NameCache::Definition;
  using Reach = NameCache::Reach;

  NameResolution(NameCache& cache, const model::Workbook* workbook, const model::Sheet* sheet)
      : cache_(cache), workbook_(workbook), sheet_(sheet) {}

  Definition& definition(std::string_view name) {
    const auto [entry, created] = cache_.definitions_.try_emplace(NameCache::Key{sheet_, std::string(name)});
    Definition& found = entry->second;
    if (!created) return found;
    found.target = findDefinedName(workbook_, sheet_, name, &cache_.names_);
    if (found.target && found.target->kind == kNameFormula) {
      ParseResult parsed = parseFormula(found.target->formula, FormulaLocale::Spanish);
      if (parsed.index() == 0) found.tree = std::make_shared<const Node>(std::move(std::get<0>(parsed)));
    }
    return found;
  }

  // Sheet: the value is the same for every cell of the sheet; Cell: for every use by one cell; Use: it
  // may differ at every use (a volatile call, or a chain too long or circular to be sure).
  Reach reach(Definition& definition, const FunctionRegistry& registry, int depth) {
    if (definition.reach != Reach::Unknown) return definition.reach;
    if (!definition.tree) return definition.reach = Reach::Sheet;
    if (definition.classifying || depth >= kMaxReachDepth) return Reach::Use;
    definition.classifying = true;
    Reach found = Reach::Sheet;
    detail::NodeStack pending;
    pending.push(definition.tree.get());
    while (!pending.empty() && found != Reach::Use) {
      const Node* node = pending.pop();
      if (node->kind() == NodeKind::Call) {
        const FunctionEntry* entry = registry.findCanonical(node->text());
        if (entry != nullptr && entry->isVolatile) found = Reach::Use;
        if (entry != nullptr && readsOwnPosition(entry->name)) found = std::max(found, Reach::Cell);
      } else if (node->kind() == NodeKind::Name) {
        found = std::max(found, reach(this->definition(node->text()), registry, depth + 1));
      }
      pending.pushChildren(*node);
    }
    definition.classifying = false;
    return definition.reach = found;
  }

  std::optional<Value> resolve(std::vector<std::u32string>& nameStack, std::string_view name,
                               FunctionContext& context) {
    Definition& found = definition(name);
    if (!found.target) return std::nullopt;
    const DefinedNameTarget& target = *found.target;
    switch (target.kind) {
      case kNameConstant: return target.value;
      case kNameReference: {
        const std::string_view sheetName = target.sheet ? std::string_view(*target.sheet) : std::string_view();
        if (target.r1 == target.r2 && target.c1 == target.c2) return context.cellValue(sheetName, target.r1, target.c1);
        return context.rangeValues(sheetName, RangeRequest{target.r1, target.c1, target.r2, target.c2,
                                                           target.r2 > core::kMaxRows - 1,
                                                           target.c2 > core::kMaxColumns - 1});
      }
      default: break;
    }
    if (!found.tree) return Value(ErrorCode::Name);

    enterCell(context);
    const Reach kept = reach(found, context.functionRegistry(), 0);
    // A value is kept only once its evaluation has ended, so a name that has one is not being evaluated
    // and cannot be circular here.
    if (kept == Reach::Sheet && found.value) return *found.value;
    if (kept == Reach::Cell) {
      const auto remembered = cache_.cellValues_.find(NameCache::Key{sheet_, std::string(name)});
      if (remembered != cache_.cellValues_.end()) return remembered->second;
    }
    std::u32string key = core::upperCaseKey(name);
    for (const std::u32string& open : nameStack) {
      if (open == key) return cutShort(ErrorCode::Circular);
    }

    if (nameStack.empty()) tNameEvaluations = 0;  // a use written in the formula itself
    if (tNameEvaluations >= NameCache::kMaxNameEvaluationsPerUse ||
        cache_.evaluations_ >= NameCache::kNameEvaluationsShared + NameCache::kNameEvaluationsPerCell * cache_.cells_) {
      return cutShort(ErrorCode::Value);
    }
    ++tNameEvaluations;
    ++cache_.evaluations_;

    const std::uint64_t cutBefore = cache_.cutShort_;
    const std::uint64_t limitBefore = nestingLimitHits();
    const std::uint64_t refusedBefore = context.refusedReads();
    const std::shared_ptr<const Node> tree = found.tree;
    Value value;
    {
      NameStackGuard guard(nameStack, std::move(key));
      // The definition's references are its own, not those of the formula's shared tree.
      FunctionContext::ShiftScope unshifted(context, ReferenceShift{});
      value = evaluate(*tree, context);
    }
    // A read refused because its cells were not up to date yet gave a stand-in error, not their values.
    if (cache_.cutShort_ != cutBefore || nestingLimitHits() != limitBefore || context.refusedReads() != refusedBefore) {
      ++cache_.cutShort_;  // what used this value depends on how it was reached as well
      return value;
    }
    if (kept == Reach::Sheet) {
      found.value = value;
    } else if (kept == Reach::Cell) {
      cache_.cellValues_.insert_or_assign(NameCache::Key{sheet_, std::string(name)}, value);
    }
    return value;
  }

 private:
  static bool readsOwnPosition(std::string_view canonicalName) {
    return canonicalName == "ROW" || canonicalName == "COLUMN" || canonicalName == "CELL";
  }

  Value cutShort(ErrorCode code) {
    ++cache_.cutShort_;
    return Value(code);
  }

  // Notes the cell the context evaluates: another cell than the last forgets the values of the last
  // and brings its own allowance of evaluations.
  void enterCell(const FunctionContext& context) {
    const std::optional<core::CellRef> cell = context.currentCell();
    const std::int32_t row = cell ? cell->row : 0;
    const std::int32_t col = cell ? cell->col : 0;
    if (cache_.cells_ != 0 && cache_.cellSheet_ == sheet_ && cache_.cellRow_ == row && cache_.cellCol_ == col) return;
    cache_.cellValues_.clear();
    cache_.cellSheet_ = sheet_;
    cache_.cellRow_ = row;
    cache_.cellCol_ = col;
    ++cache_.cells_;
  }

  NameCache& cache_;
  const model::Workbook* workbook_;
  const model::Sheet* sheet_;
};

std::optional<Value> resolveDefinedName(std::vector<std::u32string>& nameStack, const model::Workbook* workbook,
                                        const model::Sheet* sheet, std::string_view name, FunctionContext& context,
                                        NameCache& cache) {
  return NameResolution(cache, workbook, sheet).resolve(nameStack, name, context);
}

std::optional<Value> resolveDefinedName(std::vector<std::u32string>& nameStack, const model::Workbook* workbook,
                                        const model::Sheet* sheet, std::string_view name, FunctionContext& context) {
  NameCache cache;
  return resolveDefinedName(nameStack, workbook, sheet, name, context, cache);
}

std::vector<WrittenReference> collectReferences(const model::Workbook* workbook, const model::Sheet* sheet,
                                                std::string_view name, DefinedNameIndex* index) {
  std::vector<WrittenReference> references;
  ExpandedNames expanded;
  DefinedNameIndex own;  // the names of a name are looked up in this one walk
  collectNameReferences(workbook, sheet, name, expanded, references, index != nullptr ? index : &own);
  return references;
}

std::vector<RangeRef> collectFormulaReferences(const model::Workbook& workbook, const Node& tree,
                                               const model::Sheet& sheet, DefinedNameIndex* index) {
  std::vector<RangeRef> refs;
  collectFormulaReferences(workbook, tree, sheet, refs, {}, index);
  return refs;
}

void collectFormulaReferences(const model::Workbook& workbook, const Node& tree, const model::Sheet& sheet,
                              std::vector<RangeRef>& refs, ReferenceShift shift, DefinedNameIndex* index) {
  refs.clear();
  const auto add = [&](std::optional<std::string_view> sheetName, std::int32_t r1, std::int32_t c1, std::int32_t r2,
                       std::int32_t c2) {
    if (!sheetName) {
      refs.push_back(RangeRef{sheet.id, r1, c1, r2, c2});
    } else if (const model::Sheet* named = workbook.findSheetByName(*sheetName)) {
      refs.push_back(RangeRef{named->id, r1, c1, r2, c2});
    }
  };
  ExpandedNames expanded;  // shared by the tree's names: one that is used twice is expanded once
  std::vector<WrittenReference> written;
  DefinedNameIndex own;  // shared by the tree's names
  walkReads(tree, shift, add, [&](std::string_view name) {
    written.clear();
    collectNameReferences(&workbook, &sheet, name, expanded, written, index != nullptr ? index : &own);
    for (const WrittenReference& ref : written) {
      const auto sheetName = ref.sheet ? std::optional<std::string_view>(*ref.sheet) : std::nullopt;
      add(sheetName, ref.r1, ref.c1, ref.r2, ref.c2);
    }
  });
}

}  // namespace brivane::formula
