#include "render/cell/cell_spill.h"

#include <string>
#include <variant>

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

double overflowExtent(std::int32_t column, std::int32_t direction, std::int32_t limit,
                      const std::function<bool(std::int32_t)>& isFree, const std::function<double(std::int32_t)>& width) {
  double extent = 0;
  std::int32_t added = 0;
  for (std::int64_t c = static_cast<std::int64_t>(column) + direction; c >= 1 && c <= limit && added < kMaxSpillColumns;
       c += direction) {
    const auto n = static_cast<std::int32_t>(c);
    if (!isFree(n)) break;
    extent += width(n);
    ++added;
  }
  return extent;
}

}  // namespace brivane::render
