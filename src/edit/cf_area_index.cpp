// The grids of rule areas. An area h rows high and w columns wide goes to the grid whose cells are
// 2^a rows by 2^b columns, the least powers at least h and w (and at least 16 by 4, so that single
// cells share grid cells); such an area meets at most two grid cells down and two across.
#include "edit/cf_area_index.h"

#include <algorithm>
#include <bit>

namespace brivane::edit {
namespace {

constexpr int kLeastRowPower = 4;
constexpr int kLeastColumnPower = 2;

int powerFor(std::int64_t span, int least) {
  return std::max(least, static_cast<int>(std::bit_width(static_cast<std::uint64_t>(span - 1))));
}

// Grid (row power, column power) and grid cell (row band, column band) in one key.
std::uint64_t keyOf(int rowPower, int columnPower, std::int64_t rowBand, std::int64_t columnBand) {
  return std::uint64_t(rowPower) << 58 | std::uint64_t(columnPower) << 52 | std::uint64_t(rowBand) << 24 |
         std::uint64_t(columnBand);
}

}  // namespace

void CfAreaIndex::build(const std::vector<CfRule>& rules) {
  filed_.clear();
  cells_.clear();
  grids_.clear();
  bool used[32][32] = {};
  for (std::size_t i = 0; i < rules.size(); ++i) {
    for (const core::Range& area : rules[i].areas) {
      // Only cells of the sheet are asked about.
      const core::Range clipped{area.r1, area.c1, std::min(area.r2, core::kMaxRows), std::min(area.c2, core::kMaxColumns)};
      if (clipped.r1 < 1 || clipped.c1 < 1 || clipped.r2 < clipped.r1 || clipped.c2 < clipped.c1) continue;
      const int rowPower = powerFor(std::int64_t{clipped.r2} - clipped.r1 + 1, kLeastRowPower);
      const int columnPower = powerFor(std::int64_t{clipped.c2} - clipped.c1 + 1, kLeastColumnPower);
      used[rowPower][columnPower] = true;
      for (std::int64_t r = (clipped.r1 - 1) >> rowPower; r <= (clipped.r2 - 1) >> rowPower; ++r) {
        for (std::int64_t c = (clipped.c1 - 1) >> columnPower; c <= (clipped.c2 - 1) >> columnPower; ++c) {
          filed_.push_back(Filed{keyOf(rowPower, columnPower, r, c), static_cast<std::uint32_t>(i), clipped});
        }
      }
    }
  }
  for (int a = 0; a < 32; ++a) {
    for (int b = 0; b < 32; ++b) {
      if (used[a][b]) grids_.emplace_back(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b));
    }
  }
  std::stable_sort(filed_.begin(), filed_.end(), [](const Filed& x, const Filed& y) { return x.key < y.key; });
  for (std::size_t at = 0; at < filed_.size();) {
    std::size_t end = at;
    while (end < filed_.size() && filed_[end].key == filed_[at].key) ++end;
    cells_.emplace(filed_[at].key, std::pair{static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(end)});
    at = end;
  }
}

template <class Visit>
void CfAreaIndex::forEachNear(std::int32_t row, std::int32_t col, Visit&& visit) const {
  if (row < 1 || col < 1) return;
  for (const auto& [rowPower, columnPower] : grids_) {
    const auto found = cells_.find(keyOf(rowPower, columnPower, (row - 1) >> rowPower, (col - 1) >> columnPower));
    if (found == cells_.end()) continue;
    for (std::uint32_t i = found->second.first; i < found->second.second; ++i) {
      if (filed_[i].area.contains(row, col) && !visit(filed_[i])) return;
    }
  }
}

void CfAreaIndex::rulesAt(std::int32_t row, std::int32_t col, std::vector<std::uint32_t>& out) const {
  out.clear();
  forEachNear(row, col, [&out](const Filed& filed) {
    out.push_back(filed.rule);
    return true;
  });
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

bool CfAreaIndex::anyAt(std::int32_t row, std::int32_t col) const {
  bool any = false;
  forEachNear(row, col, [&any](const Filed&) {
    any = true;
    return false;
  });
  return any;
}

}  // namespace brivane::edit
