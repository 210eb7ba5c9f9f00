// The formula side of one open workbook: a parsed tree per formula cell, the dependency graph, the
// volatile cells, the formula cells kept with the values their file computed, and the clock. It recalculates everything
// in dependency order (cells of a cycle get "#¡CIRCULAR!"), takes typed input into one cell and
// recalculates what depends on it, and shows cells through their number formats. Results are written
// into the workbook's cells; sheets are known by id.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/held_text.h"
#include "formula/computability.h"
#include "formula/context.h"
#include "formula/dependency_graph.h"
#include "formula/id_map.h"
#include "formula/node.h"
#include "formula/tree_store.h"
#include "formula/value.h"
#include "model/cell.h"
#include "model/sheet.h"

namespace brivane::model {
class Workbook;
}

namespace brivane::formula {

struct EvalResult {
  std::optional<model::Cell> cell;    // the edited cell after the edit and the recalculation
  std::vector<std::string> changed;  // B3 on the edited sheet, s2!B3 elsewhere
  std::optional<std::string> error;  // the parser's message for a formula that does not parse
};

// A cell as shown (formula/display.h): the shown value's text and colour, and the alignment name of its
// kind of value or of its style. A text value is lent from its stored cell when the sheet keeps the cell
// where it is (a long text), so it lives as long as the sheet does not change.
struct CellDisplay {
  core::HeldText text;
  std::optional<std::uint32_t> color;  // chosen by the number format
  std::string align = "left";
  bool isNumber = false;  // "#" signs when too wide
  bool isText = false;    // a text value: may spill into empty neighbours
};

class RecalcProgress;

class Engine {
 public:
  // Registers every formula cell; evaluates nothing until recalculateAll.
  explicit Engine(model::Workbook& workbook);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Re-registers every formula cell of the workbook, as a fresh construction would.
  void rebuild();
  void setFormula(const CellKey& key, Node&& tree, model::Sheet& sheet);

  // Recalculates every formula cell; the changed-cell list.
  std::vector<std::string> recalculateAll();
  // The same for a caller that has no use for the list: "cells:changed" still goes out, but the
  // addresses of every formula cell are not written out to be thrown away.
  void recalculateAllUnlisted();
  // Input as if typed (no value clears the cell), then everything that depends on the cell. A non-empty
  // input for a position outside the sheet throws std::out_of_range before anything changes.
  EvalResult setCellInput(model::Sheet& sheet, std::int32_t row, std::int32_t col, const model::CellValue* input);
  // The clock of NOW, TODAY and date input; an empty function installs the machine's clock.
  void setClock(ClockFunction clock);
  // The clock in use: the one set, else the machine's. What everything dated in one run reads.
  ClockFunction clock() const;
  const model::Workbook& workbook() const { return workbook_; }

  CellDisplay cellDisplay(const model::Sheet& sheet, std::int32_t row, std::int32_t col) const;

  std::size_t formulaCount() const { return trees_.size(); }
  // Distinct parsed trees behind them: cells whose formulas differ only by where they are share one.
  std::size_t treeCount() const { return trees_.treeCount(); }
  const DependencyGraph& graph() const { return graph_; }
  // The formula cells the engine does not recalculate because it cannot compute them as their file
  // did and the file holds their value: sheet by sheet in workbook order, then by row and column.
  std::vector<KeptFormula> keptFormulas() const;

 private:
  struct SheetChanges {
    std::uint32_t sheet;  // interned in the graph
    std::vector<CellId> cells;
  };

  // Registers the sheet's formulas; rebuild has forgotten everything before.
  void rebuildSheet(model::Sheet& sheet);
  // The anchors of the sheet's array formulas go to arrayAnchors_, and those that hold a value to kept_.
  void keepArrayFormulas(const model::Sheet& sheet);
  // Typed input replaces the array formula anchored at the cell, if any.
  void dropArrayFormula(model::Sheet& sheet, std::int32_t row, std::int32_t col, CellId id);
  void setFormula(CellId id, Node&& tree, model::Sheet& sheet);
  void forgetFormula(CellId id);
  std::optional<std::string> applyInput(model::Sheet& sheet, std::int32_t row, std::int32_t col,
                                        std::optional<CellId> id, const model::CellValue* input);
  std::vector<SheetChanges> recalculateFrom(std::span<const CellId> seeds);
  // The cell's result, unless the progress tells that the attempt was abandoned. The tree is the
  // registered one, or null for a formula the engine never registered.
  Value evaluateCell(model::Sheet& sheet, CellId id, const model::Cell& cell, TreeStore::CellTree tree,
                     RecalcProgress& progress);
  // The list is left empty when not wanted.
  std::vector<std::string> publishChanges(std::vector<SheetChanges> changes, std::string_view current,
                                          std::optional<CellId> edited, bool wanted = true);
  std::vector<CellId> allFormulaCells() const;

  model::Workbook& workbook_;
  DependencyGraph graph_;
  TreeStore trees_;
  detail::IdSet volatileCells_;
  // Formula cells that keep the value the file computed (their trees are stored, but they get no
  // dependencies and are never evaluated): array formulas (the engine evaluates a formula cell by cell,
  // which for an array formula gives another value: #VALUE! for SUMA(A1:A4*B1:B4)) and formulas it
  // cannot compute, when their cells hold a value.
  detail::IdMap<Uncomputable> kept_;
  detail::IdSet arrayAnchors_;  // every array formula's anchor, kept or not
  ClockFunction clock_;
  RangeCache rangeCache_;  // alive during one recalculation
  NameCache nameCache_;    // likewise; its definitions of names also serve registration
};

// Whether the tree calls a volatile function, directly or through defined names to any depth.
bool isVolatileFormula(const Node& tree, model::Workbook& workbook, const model::Sheet* sheet,
                       NameDefinitions* definitions = nullptr);

// B3 for row 3, column 2.
std::string cellAddressText(std::int32_t row, std::int32_t col);
model::CellPatch errorCellPatch(ErrorCode code);
model::CellPatch cellPatchFromResult(const CellResult& result);
// What Engine::cellDisplay answers, for callers without an engine: it reads nothing of the engine.
CellDisplay displayOf(const model::Sheet& sheet, std::int32_t row, std::int32_t col);

}  // namespace brivane::formula
