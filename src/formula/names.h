// Defined names: finding a name's definition (sheet scope before workbook scope), reading it into a
// constant, a reference or a formula, what the formulas of a workbook need of each name worked out once,
// evaluating names for the evaluator, and listing the cells and rectangles a formula reads with its names
// expanded, for the dependency graph.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/json.h"
#include "formula/computability.h"
#include "formula/node.h"
#include "formula/parser.h"
#include "formula/reference_shift.h"
#include "formula/upper_case_keys.h"
#include "formula/value.h"

namespace brivane::model {
class Sheet;
class Workbook;
}  // namespace brivane::model

namespace brivane::formula {

class FunctionContext;

// The kinds of DefinedNameTarget.
inline constexpr std::uint8_t kNameConstant = 0;
inline constexpr std::uint8_t kNameReference = 1;
inline constexpr std::uint8_t kNameFormula = 2;

struct DefinedNameTarget {
  std::uint8_t kind = kNameConstant;  // kNameConstant, kNameReference or kNameFormula
  Value value;                        // kNameConstant
  std::optional<std::string> sheet;   // kNameReference: as written; absent for the sheet of the formula using the name
  std::int32_t r1 = 1;
  std::int32_t c1 = 1;
  std::int32_t r2 = 1;
  std::int32_t c2 = 1;
  std::string formula;  // kNameFormula: without its "="
};

// A reference resolved for the dependency graph: the sheet id and the rectangle as written.
struct RangeRef {
  std::string sheet;
  std::int32_t r1 = 1;
  std::int32_t c1 = 1;
  std::int32_t r2 = 1;
  std::int32_t c2 = 1;

  friend bool operator==(const RangeRef&, const RangeRef&) = default;
};

// The definitions of names by their upper-cased keys, so that finding one costs the same with a handful
// of names or hundreds of thousands. A scope (the workbook's names or a sheet's) is walked for its first
// few look-ups, as a context that looks up one name needs no more, and indexed from then on. The index
// is checked against the scope as it is now (how many names it holds, and the key found), and built
// afresh when that changed; the owner clears it when the names may have changed otherwise, as it
// clears NameCache.
class DefinedNameIndex {
 public:
  // The member of `names` (a JSON object) whose key is the name byte for byte; else the first whose
  // upper-cased key is the name's.
  const core::Json* find(const core::Json& names, std::string_view name);
  void clear() { scopes_.clear(); }

 private:
  struct Scope {
    std::uint32_t walks = 0;
    bool built = false;
    std::size_t size = 0;          // members when indexed
    const void* data = nullptr;    // and where they were held
    // The position of the first member of each upper-cased key, and of the others by exact key.
    std::unordered_map<std::string, std::size_t, UpperCaseKeyHash, UpperCaseKeyEqual> first;
    std::unordered_map<std::string, std::size_t, UpperCaseKeyHash, std::equal_to<>> others;
  };
  static void build(Scope& scope, const core::Json& names);

  std::unordered_map<const core::Json*, Scope> scopes_;
};

// The definition of a name, sheet scope before workbook scope; with an index, found through it.
std::optional<DefinedNameTarget> findDefinedName(const model::Workbook* workbook, const model::Sheet* sheet,
                                                 std::string_view name, DefinedNameIndex* index = nullptr);
std::optional<DefinedNameTarget> definedNameFromJson(const core::Json& definition);
std::optional<DefinedNameTarget> definedNameFromText(std::string_view text);

// What the formulas of one workbook need of its defined names, worked out once for each name and reused by
// every formula and every sheet that reads it: the definition found, read and parsed; whether it reaches
// a volatile function; the references it reads, names inside names followed; and what the computability
// check learns of it. Names are known by their text as written.
//
// A sheet's own names shadow the workbook's for its formulas. A name is worked out once for the workbook
// and shared by every sheet unless it, or a name it reaches, is defined on some sheet: such a name is
// worked out again for each sheet with names of its own (its definition still read once). The owner
// clears it whenever the definitions may have changed, as it clears NameCache (which holds one).
class NameDefinitions {
 public:
  struct Definition {
    std::optional<DefinedNameTarget> target;       // none: the name is not defined
    std::shared_ptr<const Node> tree;              // a formula name's parsed formula; null when it does not parse
    ParseFailure failure = ParseFailure::Syntax;   // why it does not
  };

  // A name as the formulas of one scope see it.
  class Entry {
   public:
    Definition definition;
    // What the computability check learnt of the name when that did not depend on the order in which the
    // names of a loop were met: the same for every formula of the scope.
    std::optional<ComputabilityCheck::NameFacts> computability;

   private:
    friend class NameDefinitions;
    const model::Sheet* scope = nullptr;  // null: the workbook's names alone
    std::string_view name;                // its key
    bool analysed = false;
    bool listed = false;   // readers holds what the name reads
    bool settled = false;  // reach holds what everything the name reaches does
    bool onStack = false;
    std::uint8_t own = 0;    // what its own definition does (kCallsVolatile, kReads, kShadowed)
    std::uint8_t reach = 0;  // the same, names inside names followed
    std::uint32_t order = 0;  // when the walk that settles it met it; 0 before
    std::uint32_t low = 0;
    std::uint64_t walked = 0;  // the last walk of references that met it
    std::uint64_t seen = 0;    // the last formula whose references took its own
    std::vector<WrittenReference> reads;  // the references its own definition reads
    std::vector<Entry*> uses;  // the names its definition uses, in order, repeats kept
    std::vector<Entry*> readers;  // the names whose references it reads, in the order they are met
  };

  // The name as the formulas of the sheet see it.
  Entry& entry(const model::Workbook* workbook, const model::Sheet* sheet, std::string_view name);
  // Its definition alone: the sheet's, else the workbook's.
  const Definition& definition(const model::Workbook* workbook, const model::Sheet* sheet, std::string_view name);
  // Whether the tree calls a volatile function, directly or through names to any depth.
  bool reachesVolatile(const model::Workbook* workbook, const model::Sheet* sheet, const Node& tree);
  // What a name reads, following names inside names to any depth, each name once: its own references,
  // then those of the names it uses, in order.
  std::vector<WrittenReference> references(const model::Workbook* workbook, const model::Sheet* sheet,
                                           std::string_view name);
  // Every cell and rectangle the tree reads; see collectFormulaReferences.
  void formulaReferences(const model::Workbook& workbook, const Node& tree, const model::Sheet& sheet,
                         std::vector<RangeRef>& refs, ReferenceShift shift);
  DefinedNameIndex& index() { return index_; }
  void clear();

 private:
  static constexpr std::uint8_t kCallsVolatile = 1;
  static constexpr std::uint8_t kReads = 2;
  static constexpr std::uint8_t kShadowed = 4;  // defined on some sheet too

  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
  };
  using Scope = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;

  const model::Sheet* scopeOf(const model::Workbook* workbook, const model::Sheet* sheet, std::string_view name);
  Entry& entryIn(const model::Workbook* workbook, const model::Sheet* scope, std::string_view name);
  bool definedOnSomeSheet(const model::Workbook* workbook, std::string_view name);
  void analyse(const model::Workbook* workbook, Entry& entry);
  void settle(const model::Workbook* workbook, Entry& root);
  const std::vector<Entry*>& readers(const model::Workbook* workbook, Entry& root);

  DefinedNameIndex index_;
  std::unordered_map<const model::Sheet*, Scope> scopes_;  // null: the workbook's names alone
  // The keys of every sheet's own names, gathered at the first need.
  std::optional<std::unordered_set<std::string, UpperCaseKeyHash, UpperCaseKeyEqual>> sheetKeys_;
  std::uint32_t orders_ = 0;
  std::uint64_t walks_ = 0;
  std::uint64_t formulas_ = 0;
};

// What evaluating defined names remembers between uses: each definition found and parsed once, and the
// value of a formula name for as long as it cannot change. A name whose formula calls no volatile
// function has one value per sheet (references without a sheet read the using cell's sheet), or one
// per cell when it asks for the cell's own position (FILA, COLUMNA and CELDA); a name that calls a
// volatile function is evaluated at every use. The owner clears the cache whenever cells or
// definitions may have changed: the engine at the start of every recalculation.
//
// It also bounds the work: one use of a name evaluates at most kMaxNameEvaluationsPerUse formula names
// (the names it reaches included), and everything the cache serves at most kNameEvaluationsPerCell for
// each cell that used a name plus kNameEvaluationsShared; past either bound a use answers #VALUE!. So
// the work grows with the cells of a workbook, never with how its names use each other.
class NameCache {
 public:
  static constexpr std::uint32_t kMaxNameEvaluationsPerUse = 65'536;
  static constexpr std::uint64_t kNameEvaluationsPerCell = 64;
  static constexpr std::uint64_t kNameEvaluationsShared = 1'048'576;

  void clear();
  // Clearing the cache clears them too.
  NameDefinitions& definitions() { return definitions_; }

 private:
  friend class NameResolution;

  enum class Reach : std::uint8_t { Unknown, Sheet, Cell, Use };
  struct Definition {
    const NameDefinitions::Definition* source = nullptr;  // held by definitions_
    Reach reach = Reach::Unknown;
    bool classifying = false;                 // its reach is being worked out
    std::optional<Value> value;               // Reach::Sheet, once evaluated
  };
  struct Key {
    const model::Sheet* sheet;
    std::string name;  // as written: look-ups are by exact key first
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept;
  };

  NameDefinitions definitions_;
  std::unordered_map<Key, Definition, KeyHash> uses_;
  // Values of names of Reach::Cell for the cell below; another cell starts them afresh.
  std::unordered_map<Key, Value, KeyHash> cellValues_;
  const model::Sheet* cellSheet_ = nullptr;
  std::int32_t cellRow_ = 0;
  std::int32_t cellCol_ = 0;
  std::uint64_t cells_ = 0;  // cells that used a formula name
  std::uint64_t evaluations_ = 0;
  // Grows whenever an evaluation ends early (a circular name, a bound reached): a value computed
  // meanwhile depends on how it was reached and is not kept.
  std::uint64_t cutShort_ = 0;
};

// The name's Value for the evaluator; none when the name is not defined. nameStack guards against a
// name that reaches itself through its formulas ("#¡CIRCULAR!"). The first form remembers nothing
// beyond this one use.
std::optional<Value> resolveDefinedName(std::vector<std::u32string>& nameStack, const model::Workbook* workbook,
                                        const model::Sheet* sheet, std::string_view name, FunctionContext& context);
std::optional<Value> resolveDefinedName(std::vector<std::u32string>& nameStack, const model::Workbook* workbook,
                                        const model::Sheet* sheet, std::string_view name, FunctionContext& context,
                                        NameCache& cache);

// What a name reads, following names inside names to any depth, each name once. Without definitions,
// what it learns is kept for this call only.
std::vector<WrittenReference> collectReferences(const model::Workbook* workbook, const model::Sheet* sheet,
                                                std::string_view name, NameDefinitions* definitions = nullptr);

// Every cell and rectangle the tree reads, names expanded, in pre-order; references to sheets that do
// not exist are dropped, and so are references passed to a function for their position only (ROW(A2)).
// A name used twice, or reached through two others, is expanded once.
std::vector<RangeRef> collectFormulaReferences(const model::Workbook& workbook, const Node& tree,
                                               const model::Sheet& sheet, NameDefinitions* definitions = nullptr);
// The same into refs, which is cleared first; its memory is reused. The tree's own references are
// taken where the shift moves them (a tree shared by the cells of a column); those of names are not.
void collectFormulaReferences(const model::Workbook& workbook, const Node& tree, const model::Sheet& sheet,
                              std::vector<RangeRef>& refs, ReferenceShift shift = {},
                              NameDefinitions* definitions = nullptr);

}  // namespace brivane::formula
