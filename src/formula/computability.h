// Whether the engine can compute a formula as the spreadsheet that wrote it did, and why not. A formula
// cell it cannot compute keeps the value its file holds (the engine does not recalculate it), instead
// of an error written over a correct value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "formula/node.h"
#include "formula/parser.h"

namespace brivane::model {
class Sheet;
class Workbook;
}  // namespace brivane::model

namespace brivane::formula {

class DefinedNameIndex;

enum class Uncomputable : std::uint8_t {
  None = 0,
  ArrayArithmetic,    // an operator applied to a range or an array of several cells: SUMA(A1:A3*2)
  TableReference,     // a structured reference to a table: SUMA(Tabla1[Importe])
  ArrayConstantName,  // a defined name that holds an array constant: Arr = {1;2;3}
  UnknownFunction,    // a function the engine does not have
  Intersection,       // the intersection of two references: A1:B2 B2:C3
  SheetRange,         // a reference through a range of sheets: Hoja1:Hoja3!A1
  OtherWorkbook,      // a reference into another workbook: [1]Hoja1!A1
  TooNested,          // nested deeper than the parser's limits
  Unreadable,         // a text the parser does not read
  ArrayFormula,       // an array formula: its file computed it over its whole range at once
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
// formula; the workbook's names must not change meanwhile. With an index, names are found through it.
class ComputabilityCheck {
 public:
  ComputabilityCheck(const model::Workbook& workbook, const model::Sheet* sheet, DefinedNameIndex* index = nullptr);
  ~ComputabilityCheck();
  ComputabilityCheck(const ComputabilityCheck&) = delete;
  ComputabilityCheck& operator=(const ComputabilityCheck&) = delete;

  // Why the parsed formula cannot be computed; None when it can. The first reason met, in the order
  // the formula is written, decides.
  Uncomputable check(const Node& tree);

 private:
  struct NameFacts {
    Uncomputable reason = Uncomputable::None;
    bool arrayValued = false;  // its value is a range or an array of several cells
  };

  Uncomputable walk(const Node& tree, bool definition, int depth);
  bool arrayOperand(const Node& operand, int depth);
  const NameFacts& nameFacts(std::string_view name, int depth);

  const model::Workbook& workbook_;
  const model::Sheet* sheet_;
  DefinedNameIndex* index_;
  std::unordered_map<std::string, NameFacts> names_;
};

}  // namespace brivane::formula
