// Defined names: finding a name's definition (sheet scope before workbook scope), reading it into a
// constant, a reference or a formula, evaluating it for the evaluator, and listing the cells and
// rectangles a formula reads with its names expanded, for the dependency graph.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "formula/node.h"
#include "formula/parser.h"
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

std::optional<DefinedNameTarget> findDefinedName(const model::Workbook* workbook, const model::Sheet* sheet,
                                                 std::string_view name);
std::optional<DefinedNameTarget> definedNameFromJson(const core::Json& definition);
std::optional<DefinedNameTarget> definedNameFromText(std::string_view text);

// The name's Value for the evaluator; none when the name is not defined. nameStack guards against a
// name that reaches itself through its formulas ("#¡CIRCULAR!").
std::optional<Value> resolveDefinedName(std::vector<std::u32string>& nameStack, const model::Workbook* workbook,
                                        const model::Sheet* sheet, std::string_view name, FunctionContext& context);

// What a name reads, following names inside names six levels deep; callers pass depth 0.
std::vector<WrittenReference> collectReferences(const model::Workbook* workbook, const model::Sheet* sheet,
                                                std::string_view name, int depth);

// Every cell and rectangle the tree reads, names expanded, in pre-order; references to sheets that do
// not exist are dropped.
std::vector<RangeRef> collectFormulaReferences(const model::Workbook& workbook, const Node& tree,
                                               const model::Sheet& sheet);
// The same into refs, which is cleared first; its memory is reused.
void collectFormulaReferences(const model::Workbook& workbook, const Node& tree, const model::Sheet& sheet,
                              std::vector<RangeRef>& refs);

}  // namespace brivane::formula
