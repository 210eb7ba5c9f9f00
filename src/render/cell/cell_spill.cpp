/*
 * Measures how far a text can run over the columns beside it. canOverflow decides from the text
 * and its style whether it may at all; overflowExtent adds up widths over walkFreeColumns, which
 * puts each column to the caller's isFree. SpillNeighbours can answer that from a sheet's cells
 * and merge index.
 */
#include "render/cell/cell_spill.h"

#include <string>
#include <variant>

#include "model/sheet.h"

namespace brivane::render {

bool holdsContent(const model::Cell* cell) {
  if (cell == nullptr) return false;
  if (const auto* text = std::get_if<std::string>(&cell->value)) {
    if (!text->empty()) return true;
  } else if (!std::holds_alternative<std::monostate>(cell->value)) {
    return true;
  }
  // Reached with no value or an empty string, so a formula whose result is empty still blocks a
  // spill.
  return cell->formula && !cell->formula->empty();
}

bool canOverflow(const CellText& text, const CellTextStyle& style, bool merged) {
  return !merged && !style.wrap && !style.shrink && style.rotation == 0 && !text.text.empty() && text.isText;
}

void walkFreeColumns(std::int32_t column, std::int32_t direction, std::int32_t first, std::int32_t last,
                     const std::function<bool(std::int32_t)>& isFree, const std::function<bool(std::int32_t)>& visit) {
  std::int32_t taken = 0;
  // The 64-bit counter can step past an int32 limit without overflowing. The starting column is
  // not asked: from 5 going right with last 7, it asks 6, then 7.
  for (std::int64_t c = static_cast<std::int64_t>(column) + direction; c >= first && c <= last && taken < kMaxSpillColumns;
       c += direction) {
    const auto n = static_cast<std::int32_t>(c);
    if (!isFree(n) || !visit(n)) break;
    ++taken;
  }
}

double overflowExtent(std::int32_t column, std::int32_t direction, std::int32_t first, std::int32_t last,
                      const std::function<bool(std::int32_t)>& isFree, const std::function<double(std::int32_t)>& width) {
  double extent = 0;
  walkFreeColumns(column, direction, first, last, isFree, [&](std::int32_t n) {
    // Free columns 80 and 60 wide before a filled one give 140.
    extent += width(n);
    return true;
  });
  return extent;
}

SpillNeighbours::SpillNeighbours(const model::Sheet& sheet) : SpillNeighbours(sheet, nullptr) {}

SpillNeighbours::SpillNeighbours(const model::Sheet& sheet, std::shared_ptr<const model::MergeIndex> merges)
    : sheet_(sheet), merges_(merges != nullptr ? std::move(merges) : std::make_shared<const model::MergeIndex>(sheet)) {}

bool SpillNeighbours::merged(std::int32_t row, std::int32_t col) const { return merges_->holds(row, col); }

bool SpillNeighbours::free(std::int32_t row, std::int32_t col) const {
  model::Cell scratch;
  return !holdsContent(sheet_.peekCell(row, col, scratch)) && !merged(row, col);
}

}  // namespace brivane::render
