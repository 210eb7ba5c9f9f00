// What the formulas of a workbook need of its defined names, worked out once per name and scope: the
// definitions read and parsed, whether a name reaches a volatile function or reads any cell (settled for a
// name and everything it reaches in one walk, loops of names included), and the references a formula
// reads with its names expanded, for the dependency graph.
#include <algorithm>

#include "formula/names.h"
#include "formula/node_stack.h"
#include "formula/position_arguments.h"
#include "formula/registry.h"
#include "model/workbook.h"

namespace brivane::formula {

namespace {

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

bool hasOwnNames(const model::Sheet* sheet) {
  return sheet != nullptr && sheet->definedNames.kind() == core::Json::Kind::Object &&
         !sheet->definedNames.members().empty();
}

// Whether a call is to a volatile function. Parsed calls hold canonical names, so the registry's own
// list of volatile names answers.
bool volatileCall(const Node& call, const FunctionRegistry& registry) {
  return FunctionRegistry::isVolatileName(call.text()) || registry.isVolatileCanonical(call.text());
}

}  // namespace

bool NameDefinitions::definedOnSomeSheet(const model::Workbook* workbook, std::string_view name) {
  if (!sheetKeys_) {
    sheetKeys_.emplace();
    if (workbook != nullptr) {
      for (const model::Sheet* sheet : workbook->sheets()) {
        if (!hasOwnNames(sheet)) continue;
        for (const auto& member : sheet->definedNames.members()) sheetKeys_->insert(member.first);
      }
    }
  }
  return sheetKeys_->find(name) != sheetKeys_->end();
}

// Where the sheet's formulas see the name: in the sheet's own scope when the name is one of the sheet's, or
// reaches a name defined on some sheet; else in the workbook's, which every sheet shares.
const model::Sheet* NameDefinitions::scopeOf(const model::Workbook* workbook, const model::Sheet* sheet,
                                             std::string_view name) {
  if (!hasOwnNames(sheet)) return nullptr;
  if (index_.find(sheet->definedNames, name) != nullptr) return sheet;
  Entry& shared = entryIn(workbook, nullptr, name);
  settle(workbook, shared);
  return (shared.reach & kShadowed) != 0 ? sheet : nullptr;
}

NameDefinitions::Entry& NameDefinitions::entry(const model::Workbook* workbook, const model::Sheet* sheet,
                                               std::string_view name) {
  return entryIn(workbook, scopeOf(workbook, sheet, name), name);
}

const NameDefinitions::Definition& NameDefinitions::definition(const model::Workbook* workbook,
                                                               const model::Sheet* sheet, std::string_view name) {
  const bool own = hasOwnNames(sheet) && index_.find(sheet->definedNames, name) != nullptr;
  return entryIn(workbook, own ? sheet : nullptr, name).definition;
}

NameDefinitions::Entry& NameDefinitions::entryIn(const model::Workbook* workbook, const model::Sheet* scope,
                                                 std::string_view name) {
  Scope& names = scopes_[scope];
  if (const auto known = names.find(name); known != names.end()) return known->second;
  const auto created = names.try_emplace(std::string(name)).first;
  Entry& entry = created->second;
  entry.scope = scope;
  entry.name = created->first;
  Definition& definition = entry.definition;
  if (scope != nullptr && index_.find(scope->definedNames, name) == nullptr) {
    definition = entryIn(workbook, nullptr, name).definition;  // the workbook's, read once for every sheet
    return entry;
  }
  definition.target = findDefinedName(workbook, scope, name, &index_);
  if (definition.target && definition.target->kind == kNameFormula) {
    ParseResult parsed = parseFormula(definition.target->formula, FormulaLocale::Spanish, &definition.failure);
    if (parsed.index() == 0) definition.tree = std::make_shared<const Node>(std::move(std::get<0>(parsed)));
  }
  return entry;
}

// What the definition itself reads, calls and uses, and whether a sheet may shadow it; the names it uses
// are looked up as the formulas of its scope see them.
void NameDefinitions::analyse(const model::Workbook* workbook, Entry& entry) {
  if (entry.analysed) return;
  entry.analysed = true;
  const Definition& definition = entry.definition;
  if (definition.target && definition.target->kind == kNameReference) {
    const DefinedNameTarget& target = *definition.target;
    entry.reads.push_back(WrittenReference{target.sheet, target.r1, target.c1, target.r2, target.c2});
  }
  if (definition.tree) {
    std::vector<std::string_view> used;  // into the tree, which the entry holds
    walkReads(
        *definition.tree, ReferenceShift{},
        [&](std::optional<std::string_view> sheetName, std::int32_t r1, std::int32_t c1, std::int32_t r2,
            std::int32_t c2) {
          WrittenReference& reference = entry.reads.emplace_back(WrittenReference{std::nullopt, r1, c1, r2, c2});
          if (sheetName) reference.sheet = std::string(*sheetName);
        },
        [&](std::string_view name) { used.push_back(name); });
    const FunctionRegistry& registry = FunctionRegistry::instance();
    detail::NodeStack pending;
    pending.push(definition.tree.get());
    while (!pending.empty() && (entry.own & kCallsVolatile) == 0) {
      const Node* node = pending.pop();
      if (node->kind() == NodeKind::Call && volatileCall(*node, registry)) entry.own |= kCallsVolatile;
      pending.pushChildren(*node);
    }
    entry.uses.reserve(used.size());
    for (const std::string_view name : used) {
      entry.uses.push_back(&entryIn(workbook, scopeOf(workbook, entry.scope, name), name));
    }
  }
  if (!entry.reads.empty()) entry.own |= kReads;
  if (entry.scope == nullptr && definedOnSomeSheet(workbook, entry.name)) entry.own |= kShadowed;
}

// What the name and everything it reaches do, for it and every name met on the way: the names of a loop
// reach each other, so each strongly connected group of names is settled together, as the walk (Tarjan's)
// closes it. The walk keeps its own stack, so a chain of any length costs no call stack. A sheet's name
// reaches the workbook's names it shares with every sheet only once they are settled.
void NameDefinitions::settle(const model::Workbook* workbook, Entry& root) {
  if (root.settled) return;
  struct Frame {
    Entry* entry;
    std::size_t next = 0;
  };
  std::vector<Frame> frames;
  std::vector<Entry*> group;  // the names met and not settled yet, in the order met
  const auto open = [&](Entry& entry) {
    analyse(workbook, entry);
    entry.order = entry.low = ++orders_;
    entry.reach = entry.own;
    entry.onStack = true;
    group.push_back(&entry);
    frames.push_back(Frame{&entry});
  };
  open(root);
  while (!frames.empty()) {
    Entry& entry = *frames.back().entry;
    if (frames.back().next < entry.uses.size()) {
      Entry& used = *entry.uses[frames.back().next++];
      if (used.settled) {
        entry.reach |= used.reach;
      } else if (used.order == 0) {
        open(used);
      } else if (used.onStack) {
        entry.low = std::min(entry.low, used.order);
      }
      continue;
    }
    frames.pop_back();
    if (entry.low == entry.order) {
      // The entry opened its group: what any of its names reaches, all of them do.
      auto first = group.end();
      do --first;
      while (*first != &entry);
      std::uint8_t reach = 0;
      for (auto it = first; it != group.end(); ++it) reach |= (*it)->reach;
      for (auto it = first; it != group.end(); ++it) {
        (*it)->reach = reach;
        (*it)->settled = true;
        (*it)->onStack = false;
      }
      group.erase(first, group.end());
    }
    if (!frames.empty()) {
      Entry& parent = *frames.back().entry;
      parent.low = std::min(parent.low, entry.low);
      parent.reach |= entry.reach;
    }
  }
}

// The names whose own references the root reads, in the order a walk from it meets them, each once: a
// name's own references, then those of the names it uses, in order. Names that reach no reference are not
// walked into.
const std::vector<NameDefinitions::Entry*>& NameDefinitions::readers(const model::Workbook* workbook,
                                                                     Entry& root) {
  if (root.listed) return root.readers;
  root.listed = true;
  settle(workbook, root);
  if ((root.reach & kReads) == 0) return root.readers;
  const std::uint64_t walk = ++walks_;
  std::vector<Entry*> pending{&root};
  while (!pending.empty()) {
    Entry* next = pending.back();
    pending.pop_back();
    if (next->walked == walk || (next->reach & kReads) == 0) continue;
    next->walked = walk;
    if (!next->reads.empty()) root.readers.push_back(next);
    for (auto it = next->uses.rbegin(); it != next->uses.rend(); ++it) pending.push_back(*it);
  }
  return root.readers;
}

bool NameDefinitions::reachesVolatile(const model::Workbook* workbook, const model::Sheet* sheet, const Node& tree) {
  const FunctionRegistry& registry = FunctionRegistry::instance();
  detail::NodeStack pending;
  pending.push(&tree);
  while (!pending.empty()) {
    const Node* node = pending.pop();
    if (node->kind() == NodeKind::Call) {
      if (volatileCall(*node, registry)) return true;
    } else if (node->kind() == NodeKind::Name) {
      Entry& named = entry(workbook, sheet, node->text());
      settle(workbook, named);
      if ((named.reach & kCallsVolatile) != 0) return true;
    }
    pending.pushChildren(*node);
  }
  return false;
}

std::vector<WrittenReference> NameDefinitions::references(const model::Workbook* workbook, const model::Sheet* sheet,
                                                          std::string_view name) {
  std::vector<WrittenReference> out;
  for (const Entry* reader : readers(workbook, entry(workbook, sheet, name))) {
    out.insert(out.end(), reader->reads.begin(), reader->reads.end());
  }
  return out;
}

void NameDefinitions::formulaReferences(const model::Workbook& workbook, const Node& tree, const model::Sheet& sheet,
                                        std::vector<RangeRef>& refs, ReferenceShift shift) {
  refs.clear();
  const auto add = [&](std::optional<std::string_view> sheetName, std::int32_t r1, std::int32_t c1, std::int32_t r2,
                       std::int32_t c2) {
    if (!sheetName) {
      refs.push_back(RangeRef{sheet.id, r1, c1, r2, c2});
    } else if (const model::Sheet* named = workbook.findSheetByName(*sheetName)) {
      refs.push_back(RangeRef{named->id, r1, c1, r2, c2});
    }
  };
  // A name the tree uses twice, or that two of its names reach, is expanded once: the names met before
  // reached everything they use, so what a later name's walk would meet again is all theirs.
  const std::uint64_t formula = ++formulas_;
  walkReads(tree, shift, add, [&](std::string_view name) {
    for (Entry* reader : readers(&workbook, entry(&workbook, &sheet, name))) {
      if (reader->seen == formula) continue;
      reader->seen = formula;
      for (const WrittenReference& ref : reader->reads) {
        add(ref.sheet ? std::optional<std::string_view>(*ref.sheet) : std::nullopt, ref.r1, ref.c1, ref.r2, ref.c2);
      }
    }
  });
}

void NameDefinitions::clear() {
  index_.clear();
  scopes_.clear();
  sheetKeys_.reset();
  orders_ = 0;
  walks_ = 0;
  formulas_ = 0;
}

std::vector<WrittenReference> collectReferences(const model::Workbook* workbook, const model::Sheet* sheet,
                                                std::string_view name, NameDefinitions* definitions) {
  if (definitions != nullptr) return definitions->references(workbook, sheet, name);
  NameDefinitions own;
  return own.references(workbook, sheet, name);
}

std::vector<RangeRef> collectFormulaReferences(const model::Workbook& workbook, const Node& tree,
                                               const model::Sheet& sheet, NameDefinitions* definitions) {
  std::vector<RangeRef> refs;
  collectFormulaReferences(workbook, tree, sheet, refs, {}, definitions);
  return refs;
}

void collectFormulaReferences(const model::Workbook& workbook, const Node& tree, const model::Sheet& sheet,
                              std::vector<RangeRef>& refs, ReferenceShift shift, NameDefinitions* definitions) {
  if (definitions != nullptr) return definitions->formulaReferences(workbook, tree, sheet, refs, shift);
  NameDefinitions own;
  own.formulaReferences(workbook, tree, sheet, refs, shift);
}

}  // namespace brivane::formula
