// Whether the engine can compute a formula as the spreadsheet that wrote it did, and why not. A formula
// cell it cannot compute keeps the value its file holds (the engine does not recalculate it), instead
// of an error written over a correct value.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "formula/node.h"
#include "formula/parser.h"
#include "formula/table_words.h"

namespace brivane::model {
class Sheet;
class Workbook;
}  // namespace brivane::model

namespace brivane::formula {

class NameDefinitions;

enum class Uncomputable : std::uint8_t {
  None = 0,
  ArrayArithmetic,    // an operator applied to a range or an array, written or a function's: SUMA(A1:A3*2)
  TableReference,     // a structured reference to a table: SUMA(Tabla1[Importe])
  ArrayConstantName,  // a defined name that holds an array constant: Arr = {1;2;3}
  UnknownFunction,    // a function the engine does not have
  Intersection,       // the intersection of two references: A1:B2 B2:C3
  SheetRange,         // a reference through a range of sheets: Hoja1:Hoja3!A1
  OtherWorkbook,      // a reference into another workbook: [1]Hoja1!A1
  TooNested,          // nested deeper than the parser's limits, or than evaluation follows (names in names)
  Unreadable,         // a text the parser does not read
  ArrayFormula,       // an array formula: its file computed it over its whole range at once
  RangeForValue,      // several cells where one value is taken: LARGO(C1:C4), CONTAR.SI(A1:A4;{"x";"y"})
  AsDisplayed,        // the workbook calculates with values as they are shown (precision as displayed)
};

// A formula cell that keeps the value its file holds, and why.
struct KeptFormula {
  std::string sheetId;
  std::int32_t row = 0;
  std::int32_t col = 0;
  Uncomputable reason = Uncomputable::None;
};

// Why a formula text that does not parse cannot be computed, from the parse's failure and the forms
// the text holds that the formula language does not read.
Uncomputable unparsedFormula(std::string_view text, ParseFailure failure);

// What a warning calls the reason, in a phrase that fits a list: "referencias de tabla".
std::string_view uncomputableText(Uncomputable reason);

// Answers for the formulas of one sheet of a workbook: the sheet decides which defined names they
// reach. What it learns of each name (followed into its definition, and so on) is kept for the next
// formula; the workbook's names must not change meanwhile. With definitions, names are found and read
// through them, and what is learnt of a name alike for every formula of its scope is kept there, for the
// checks of the other sheets too.
class ComputabilityCheck {
 public:
  ComputabilityCheck(const model::Workbook& workbook, const model::Sheet* sheet,
                     NameDefinitions* definitions = nullptr);
  ~ComputabilityCheck();
  ComputabilityCheck(const ComputabilityCheck&) = delete;
  ComputabilityCheck& operator=(const ComputabilityCheck&) = delete;

  // Why the parsed formula cannot be computed as its file's program did; None when it can. The engine
  // computes a formula so when every operator has single values for operands and every argument is of
  // the kind its function takes (its row's letters), the formula's own value is a single value, and its
  // evaluation, names followed, stays within the evaluator's depth. The first reason met, in the order
  // the formula is written, decides.
  Uncomputable check(const Node& tree);

  // What a value is, as far as operators and one-value arguments care: a single value, a range of one
  // cell (the evaluator's operators refuse it), or a range or array of several cells (or maybe several).
  enum class Shape : std::uint8_t { Value, Cell, Cells };

  // What a defined name is, as far as the formulas that use it care.
  struct NameFacts {
    Uncomputable reason = Uncomputable::None;
    Shape shape = Shape::Value;
    std::int32_t depth = 0;  // nested evaluations of its definition; 0 for a reference or a constant
    std::int32_t rows = 0;   // a reference's extent; 0 otherwise
    std::int32_t cols = 0;
  };

 private:
  struct Facts {
    Uncomputable reason = Uncomputable::None;
    Shape shape = Shape::Value;
    std::int32_t depth = 1;  // nested evaluations, as the evaluator counts them
  };

  Facts analyse(const Node& node, bool definition);
  Facts chain(const Node& operation, bool definition);
  Facts call(const Node& node, bool definition);
  Shape callShape(std::string_view name, const Node& node, Shape passed, Shape first);
  // The extent of a written reference or array, or of a name's reference; nothing when not known.
  std::optional<std::pair<std::int64_t, std::int64_t>> extent(const Node& node);
  // Works out a name and every name its definition reaches, without recursion, so that a chain of
  // any length costs no stack.
  const NameFacts& nameFacts(std::string_view name);
  // Whether a name alone names a table (TableWords): it reads the table's data rows, which the engine
  // does not compute.
  bool namesTable(std::string_view name);

  const model::Workbook& workbook_;
  const model::Sheet* sheet_;
  std::unique_ptr<NameDefinitions> own_;  // when none were given
  NameDefinitions* definitions_;
  // Names whose facts depend on the order in which the names of a loop were met (one that reaches a name
  // being worked out reads it as it stands meanwhile): kept for this check alone, as the order is its own.
  std::unordered_map<std::string, NameFacts> ordered_;
  std::optional<TableWords> tables_;  // gathered when first asked
};

}  // namespace brivane::formula
