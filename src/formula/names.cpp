// Defined names: look-up in the JSON definitions of the sheet and the workbook, reading definition
// texts, and evaluation with the circularity guard.
#include "formula/names.h"

#include <algorithm>
#include <unordered_map>

#include "core/unicode.h"
#include "core/utf.h"
#include "formula/context.h"
#include "formula/evaluator.h"
#include "formula/node_stack.h"
#include "formula/number_parse.h"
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

}  // namespace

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
  definitions_.clear();
  uses_.clear();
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
    const auto [entry, created] = cache_.uses_.try_emplace(NameCache::Key{sheet_, std::string(name)});
    Definition& found = entry->second;
    if (created) found.source = &cache_.definitions_.definition(workbook_, sheet_, name);
    return found;
  }

  // Sheet: the value is the same for every cell of the sheet; Cell: for every use by one cell; Use: it
  // may differ at every use (a volatile call, or a chain too long or circular to be sure).
  Reach reach(Definition& definition, const FunctionRegistry& registry, int depth) {
    if (definition.reach != Reach::Unknown) return definition.reach;
    if (!definition.source->tree) return definition.reach = Reach::Sheet;
    if (definition.classifying || depth >= kMaxReachDepth) return Reach::Use;
    definition.classifying = true;
    Reach found = Reach::Sheet;
    detail::NodeStack pending;
    pending.push(definition.source->tree.get());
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
    if (!found.source->target) return std::nullopt;
    const DefinedNameTarget& target = *found.source->target;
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
    if (!found.source->tree) return Value(ErrorCode::Name);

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
    const std::shared_ptr<const Node> tree = found.source->tree;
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

}  // namespace brivane::formula
