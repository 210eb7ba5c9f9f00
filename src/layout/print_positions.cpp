#include "layout/print_positions.h"

#include <algorithm>
#include <memory>

#include "edit/cf_cache.h"
#include "model/sheet.h"

namespace brivane::layout {
namespace {

// Past this many areas that may fill, every position gets a cell: as many areas tested on every row would
// cost more than the cells.
constexpr std::size_t kMostFillAreas = 64;

}  // namespace

bool lineDrawn(const model::BorderLine& line) { return line.style != model::BorderStyle::None; }

bool lookShows(const model::CellLook& look) {
  return look.fill || lineDrawn(look.top) || lineDrawn(look.right) || lineDrawn(look.bottom) || lineDrawn(look.left);
}

bool ruleMayFill(const edit::CfRule& rule) {
  return rule.kind == edit::CfKind::ColorScale ||
         (rule.format.fill && rule.kind != edit::CfKind::DataBar && rule.kind != edit::CfKind::IconSet &&
          rule.kind != edit::CfKind::Unknown);
}

PrintPositions::PrintPositions(const model::Sheet& sheet, const std::vector<std::int32_t>& columns, bool gridlines)
    : sheet_(sheet) {
  // A position without a cell prints with the default look.
  every_ = gridlines || lookShows(sheet.styles.look(0));
  if (every_ || sheet.conditionalFormatting.kind() != core::Json::Kind::Array || sheet.conditionalFormatting.empty()) {
    return;
  }
  std::unique_ptr<edit::CfCache> cache;
  for (const edit::CfRule& rule : edit::CfCache::get(cache).rulesFor(sheet)) {
    if (!ruleMayFill(rule)) continue;
    for (const core::Range& area : rule.areas) {
      const auto first = static_cast<std::size_t>(std::ranges::lower_bound(columns, area.c1) - columns.begin());
      const auto end = static_cast<std::size_t>(std::ranges::upper_bound(columns, area.c2) - columns.begin());
      if (first >= end || area.r1 > area.r2) continue;
      if (fills_.size() == kMostFillAreas) {
        every_ = true;
        fills_.clear();
        return;
      }
      fills_.push_back({area.r1, area.r2, first, end});
    }
  }
}

void PrintPositions::forEachIn(std::int32_t row, const std::vector<std::int32_t>& columns, std::size_t colFirst,
                               std::size_t colEnd, const std::vector<std::size_t>& more,
                               const std::function<void(std::size_t)>& visit) const {
  colEnd = std::min(colEnd, columns.size());
  if (colFirst >= colEnd) return;
  if (every_) {
    for (std::size_t c = colFirst; c < colEnd; ++c) visit(c);
    return;
  }
  // Stretches [first, end) of positions, joined and walked in order. The stored cells come ascending,
  // so the list needs sorting only when fill areas or extra positions join them.
  std::vector<std::pair<std::size_t, std::size_t>> stretches;
  const auto band = columns.begin() + static_cast<std::ptrdiff_t>(colEnd);
  auto at = columns.begin() + static_cast<std::ptrdiff_t>(colFirst);
  sheet_.peekEachCellIn(core::Range{row, columns[colFirst], row, columns[colEnd - 1]},
                        [&](std::int32_t, std::int32_t col, const model::Cell&) {
                          at = std::lower_bound(at, band, col);
                          if (at != band && *at == col) {
                            const auto c = static_cast<std::size_t>(at - columns.begin());
                            stretches.emplace_back(c, c + 1);
                          }
                        });
  const std::size_t cellsEnd = stretches.size();
  for (const FillArea& area : fills_) {
    const std::size_t first = std::max(area.first, colFirst);
    const std::size_t end = std::min(area.end, colEnd);
    if (area.r1 <= row && row <= area.r2 && first < end) stretches.emplace_back(first, end);
  }
  for (const std::size_t c : more) {
    if (c >= colFirst && c < colEnd) stretches.emplace_back(c, c + 1);
  }
  if (stretches.size() > cellsEnd) std::ranges::sort(stretches);
  std::size_t next = 0;  // the first position not yet visited
  for (const auto& [first, end] : stretches) {
    for (std::size_t c = std::max(first, next); c < end; ++c) visit(c);
    next = std::max(next, end);
  }
}

}  // namespace brivane::layout
