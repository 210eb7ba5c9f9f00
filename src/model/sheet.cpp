/*
 * Implements the parts of a sheet that need more than a forward to its cell store. Writes go to
 * the store first and are then announced on the bus by sheet id and address, so a listener that
 * reads back finds the new content. Reads of styles, sizes and merges fall back to a default or to
 * nothing when the sheet holds no entry.
 */
#include "model/sheet.h"

namespace brivane::model {

std::string sheetStateName(SheetState state) {
  switch (state) {
    case SheetState::Hidden: return "hidden";
    case SheetState::VeryHidden: return "veryHidden";
    default: return "visible";
  }
}

std::optional<SheetState> parseSheetState(std::string_view text) {
  if (text == "visible") return SheetState::Visible;
  if (text == "hidden") return SheetState::Hidden;
  if (text == "veryHidden") return SheetState::VeryHidden;
  return std::nullopt;
}

Sheet::Sheet() = default;

Sheet::Sheet(std::string id, std::string name) : id(std::move(id)), name(std::move(name)) {}

CellKey Sheet::makeKey(std::int32_t row, std::int32_t col) {
  CellStore::checkPosition(row, col);
  return CellKey{row, col};
}

// A missing cell or a negative styleIndex reads style 0. The reference returned points into the
// style table, not into scratch, so it outlives this call.
const core::Json& Sheet::styleAt(std::int32_t row, std::int32_t col) const {
  Cell scratch;
  const Cell* cell = peekCell(row, col, scratch);
  if (cell == nullptr || cell->styleIndex < 0) return styles.at(0);
  return styles.at(static_cast<std::size_t>(cell->styleIndex));
}

const CellLook& Sheet::lookAt(std::int32_t row, std::int32_t col) const {
  Cell scratch;
  const Cell* cell = peekCell(row, col, scratch);
  return styles.look(cell == nullptr || cell->styleIndex < 0 ? 0 : static_cast<std::size_t>(cell->styleIndex));
}

void Sheet::announce(std::int32_t row, std::int32_t col) {
  // Building the address costs more than storing a cell; skip it when nobody would hear the event.
  if (bus == nullptr || !bus->delivers("cell:changed")) return;
  bus->emitCellChanged(id, core::columnLetters(col) + std::to_string(row));
}

// The store checks the position before it changes anything.
void Sheet::setCell(std::int32_t row, std::int32_t col, Cell&& cell) {
  cells.assign(row, col, std::move(cell));
  announce(row, col);
}

// findOrInsert stores a cell where none was, so even a patch with no parts creates one and
// announces it. Type and value are set independently: a patch that changes the kind of value must
// carry both.
void Sheet::patchCell(std::int32_t row, std::int32_t col, const CellPatch& patch) {
  Cell& cell = *cells.findOrInsert(row, col).first;
  if (patch.type) cell.type = *patch.type;
  if (patch.value) cell.value = *patch.value;
  if (patch.formula) cell.formula = *patch.formula;
  if (patch.styleIndex) cell.styleIndex = *patch.styleIndex;
  announce(row, col);
}

// Erasing a position that holds no cell returns false and sends no event.
bool Sheet::eraseCell(std::int32_t row, std::int32_t col) {
  if (!cells.erase(row, col)) return false;
  announce(row, col);
  return true;
}

// Widths are keyed by column letters, so column 28 is looked up as "AB". The bounds are tested
// first, so columnLetters gets only real columns.
double Sheet::columnWidth(std::int32_t col) const {
  if (col < 1 || col > core::kMaxColumns) return defaultColWidth;
  const auto found = colWidths.find(core::columnLetters(col));
  return found != colWidths.end() ? found->second : defaultColWidth;
}

double Sheet::rowHeight(std::int32_t row) const {
  if (row < 1 || row > core::kMaxRows) return defaultRowHeight;
  const auto found = rowHeights.find(std::to_string(row));
  return found != rowHeights.end() ? found->second : defaultRowHeight;
}

// Texts that don't parse are skipped, so positions in the result need not match those in merged.
std::vector<core::Range> Sheet::mergedRanges() const {
  std::vector<core::Range> out;
  out.reserve(merged.size());
  for (const std::string& text : merged) {
    if (auto range = core::tryParseRange(text)) out.push_back(*range);
  }
  return out;
}

// Parses the texts afresh on each call and returns the first range in stored order that contains
// the cell.
std::optional<core::Range> Sheet::mergedRangeAt(std::int32_t row, std::int32_t col) const {
  for (const std::string& text : merged) {
    const auto range = core::tryParseRange(text);
    if (range && range->contains(row, col)) return range;
  }
  return std::nullopt;
}

}  // namespace brivane::model
