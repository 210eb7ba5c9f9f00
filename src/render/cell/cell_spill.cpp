#include "render/cell/cell_spill.h"

#include <algorithm>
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
  return cell->formula && !cell->formula->empty();
}

bool canOverflow(const CellText& text, const CellTextStyle& style, bool merged) {
  return !merged && !style.wrap && !style.shrink && style.rotation == 0 && !text.text.empty() && text.isText;
}

void walkFreeColumns(std::int32_t column, std::int32_t direction, std::int32_t first, std::int32_t last,
                     const std::function<bool(std::int32_t)>& isFree, const std::function<bool(std::int32_t)>& visit) {
  std::int32_t taken = 0;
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
    extent += width(n);
    return true;
  });
  return extent;
}

SpillNeighbours::SpillNeighbours(const model::Sheet& sheet) : SpillNeighbours(sheet, nullptr) {}

SpillNeighbours::SpillNeighbours(const model::Sheet& sheet, std::shared_ptr<const model::MergeIndex> merges)
    : sheet_(sheet), merges_(merges != nullptr ? std::move(merges) : std::make_shared<const model::MergeIndex>(sheet)) {}

bool SpillNeighbours::merged(std::int32_t row, std::int32_t col) const {
  if (merges_->empty()) return false;
  if (row != row_) {
    row_ = row;
    std::vector<std::pair<std::int32_t, std::int32_t>> spans;
    merges_->spansAt(row, spans);
    std::ranges::sort(spans);
    firstColumns_.clear();
    reach_.clear();
    for (const auto& [first, last] : spans) {
      firstColumns_.push_back(first);
      reach_.push_back(reach_.empty() ? last : std::max(reach_.back(), last));
    }
  }
  // Some merge starting at or before the column reaches it.
  const auto after = std::ranges::upper_bound(firstColumns_, col);
  return after != firstColumns_.begin() && reach_[static_cast<std::size_t>(after - firstColumns_.begin()) - 1] >= col;
}

bool SpillNeighbours::free(std::int32_t row, std::int32_t col) const {
  model::Cell scratch;
  return !holdsContent(sheet_.peekCell(row, col, scratch)) && !merged(row, col);
}

}  // namespace brivane::render
