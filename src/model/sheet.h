// One worksheet: identity and tab settings, view, layout, the JSON slots of its sheet objects, its cells and
// its style table. Cell mutations made through the sheet announce themselves on the workbook's bus.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "model/a1.h"
#include "model/cell.h"
#include "model/cell_store.h"
#include "model/event_bus.h"
#include "model/sheet_name.h"
#include "model/style_table.h"

namespace brivane::model {

enum class SheetState : std::int32_t { Visible = 0, Hidden = 1, VeryHidden = 2 };

// "visible", "hidden", "veryHidden"; any other value reads "visible".
std::string sheetStateName(SheetState state);
// Exact, case-sensitive.
std::optional<SheetState> parseSheetState(std::string_view text);

// Orders column letters and row numbers as the sheet stores them: shorter keys first, then byte by byte,
// so "B" precedes "AA" and "9" precedes "10".
struct LengthFirstLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  }
};
using AxisSizes = std::map<std::string, double, LengthFirstLess>;

// A partial update of one cell; absent parts keep what the cell holds. A present formula that is itself
// empty removes the formula.
struct CellPatch {
  std::optional<CellType> type{};
  std::optional<CellValue> value{};
  std::optional<std::optional<std::string>> formula{};
  std::optional<std::int32_t> styleIndex{};
};

struct FrozenPanes {
  std::int32_t rows = 0;
  std::int32_t cols = 0;
};

class Sheet {
 public:
  Sheet();
  Sheet(std::string id, std::string name);
  Sheet(Sheet&&) noexcept = default;
  Sheet& operator=(Sheet&&) noexcept = default;
  Sheet(const Sheet&) = delete;
  Sheet& operator=(const Sheet&) = delete;

  std::string id;
  SheetName name;  // written by assignment, which the workbook's name index follows
  std::optional<std::string> tabColor;
  SheetState state = SheetState::Visible;
  std::string activeCell = "A1";
  std::vector<std::string> selections{"A1"};
  FrozenPanes freeze;
  double zoom = 1.0;
  bool gridlines = true;
  double defaultColWidth = 64.0;
  double defaultRowHeight = 20.0;
  std::vector<std::string> merged;
  core::Json conditionalFormatting = core::Json::array();
  core::Json dataValidations = core::Json::array();
  core::Json pageSetup;
  core::Json tables = core::Json::array();
  core::Json autofilter;
  core::Json comments = core::Json::object();
  core::Json definedNames = core::Json::object();
  // The formulas a file entered as arrays: the anchor cell's address to the array's range ("D2" to
  // "D2:D5"). The engine computes them as ordinary formulas; writers give them back as arrays.
  core::Json arrayFormulas = core::Json::object();
  core::Json extra = core::Json::object();
  CellStore cells;
  StyleTable styles;
  AxisSizes colWidths;
  AxisSizes rowHeights;
  std::set<std::int32_t> hiddenRows;
  std::set<std::int32_t> hiddenCols;
  EventBus* bus = nullptr;  // the owning workbook's; null until a workbook takes the sheet

  // Throws std::out_of_range outside rows 1..1048576 and columns 1..16384.
  static CellKey makeKey(std::int32_t row, std::int32_t col);

  // Null when no cell is stored there. The pointer stays valid until that cell is erased.
  const Cell* findCell(std::int32_t row, std::int32_t col) const { return cells.find(row, col); }
  Cell* findCell(std::int32_t row, std::int32_t col) { return cells.find(row, col); }
  // The cell for reading now, without fixing its address (see CellStore::peek): prefer it to findCell
  // when the pointer is not kept, since a number cell then costs no extra memory.
  const Cell* peekCell(std::int32_t row, std::int32_t col, Cell& scratch) const { return cells.peek(row, col, scratch); }
  CellValue valueAt(std::int32_t row, std::int32_t col) const {
    Cell scratch;
    return cellValueOf(peekCell(row, col, scratch));
  }
  const core::Json& styleAt(std::int32_t row, std::int32_t col) const;
  const CellLook& lookAt(std::int32_t row, std::int32_t col) const;  // the typed look of styleAt

  void setCell(std::int32_t row, std::int32_t col, Cell&& cell);
  void patchCell(std::int32_t row, std::int32_t col, const CellPatch& patch);
  bool eraseCell(std::int32_t row, std::int32_t col);

  std::vector<CellKey> cellKeys() const { return cells.keys(); }
  std::optional<core::Range> usedRange() const { return cells.bounds(); }
  std::size_t cellCount() const { return cells.size(); }
  // fn(row, col, const Cell&) over the stored cells, row by row and columns ascending.
  template <class Fn>
  void forEachCell(Fn&& fn) const {
    cells.forEach(std::forward<Fn>(fn));
  }
  // The same over the stored cells inside a rectangle; costs the cells found, not the rectangle's area.
  template <class Fn>
  void forEachCellIn(const core::Range& range, Fn&& fn) const {
    cells.forEachIn(range, std::forward<Fn>(fn));
  }
  // The same two walks for reading now: the cell handed over is valid for the call only (see
  // CellStore::peekEach); prefer them when no pointer to a cell is kept.
  template <class Fn>
  void peekEachCell(Fn&& fn) const {
    cells.peekEach(std::forward<Fn>(fn));
  }
  template <class Fn>
  void peekEachCellIn(const core::Range& range, Fn&& fn) const {
    cells.peekEachIn(range, std::forward<Fn>(fn));
  }
  // The same walk over the cells that hold a formula (see CellStore::peekEachFormula).
  template <class Fn>
  void peekEachFormulaCell(Fn&& fn) const {
    cells.peekEachFormula(std::forward<Fn>(fn));
  }

  double columnWidth(std::int32_t col) const;
  double rowHeight(std::int32_t row) const;
  std::vector<core::Range> mergedRanges() const;
  std::optional<core::Range> mergedRangeAt(std::int32_t row, std::int32_t col) const;
  void setStyles(StyleTable&& table) { styles = std::move(table); }

 private:
  void announce(std::int32_t row, std::int32_t col);
};

}  // namespace brivane::model
