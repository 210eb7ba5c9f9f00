#include "io/xlsx/write/merge_ranges.h"

#include <array>
#include <cstdint>
#include <set>
#include <unordered_map>

namespace brivane::io {
namespace {

// Kept ranges are disjoint, so a grid of tiles finds the few a new range may touch. A range that
// covers many tiles is listed apart and compared with every new range; disjoint ranges that large
// are few, because the sheet has room for few of them.
class MergeIndex {
 public:
  bool overlaps(const core::Range& range) const {
    for (const core::Range& big : large_) {
      if (intersect(big, range)) return true;
    }
    if (tileCount(range) > kMaxTiles) {
      for (const core::Range& kept : all_) {
        if (intersect(kept, range)) return true;
      }
      return false;
    }
    bool found = false;
    forTiles(range, [&](std::uint64_t tile) {
      if (found) return;
      const auto at = tiles_.find(tile);
      if (at == tiles_.end()) return;
      for (std::size_t index : at->second) {
        if (intersect(all_[index], range)) {
          found = true;
          return;
        }
      }
    });
    return found;
  }

  void add(const core::Range& range) {
    all_.push_back(range);
    if (tileCount(range) > kMaxTiles) {
      large_.push_back(range);
      return;
    }
    forTiles(range, [&](std::uint64_t tile) { tiles_[tile].push_back(all_.size() - 1); });
  }

 private:
  static constexpr std::int32_t kShift = 6;  // tiles of 64 rows by 64 columns
  static constexpr std::uint64_t kMaxTiles = 64;

  static bool intersect(const core::Range& a, const core::Range& b) {
    return a.r1 <= b.r2 && b.r1 <= a.r2 && a.c1 <= b.c2 && b.c1 <= a.c2;
  }
  static std::uint64_t tileCount(const core::Range& range) {
    const std::uint64_t rows = static_cast<std::uint64_t>((range.r2 - 1) >> kShift) - ((range.r1 - 1) >> kShift) + 1;
    const std::uint64_t cols = static_cast<std::uint64_t>((range.c2 - 1) >> kShift) - ((range.c1 - 1) >> kShift) + 1;
    return rows * cols;
  }
  template <class Fn>
  static void forTiles(const core::Range& range, Fn&& fn) {
    for (std::int32_t r = (range.r1 - 1) >> kShift; r <= (range.r2 - 1) >> kShift; ++r) {
      for (std::int32_t c = (range.c1 - 1) >> kShift; c <= (range.c2 - 1) >> kShift; ++c) {
        fn((static_cast<std::uint64_t>(r) << 32) | static_cast<std::uint32_t>(c));
      }
    }
  }

  std::vector<core::Range> all_;
  std::vector<core::Range> large_;
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> tiles_;
};

}  // namespace

MergeSelection selectMergeRanges(const std::vector<std::string>& texts) {
  MergeSelection selection;
  MergeIndex index;
  std::set<std::array<std::int32_t, 4>> kept;
  for (const std::string& text : texts) {
    const std::optional<core::Range> parsed = core::tryParseRange(text);
    if (!parsed) continue;
    const core::Range range = parsed->normalized();
    if (range.r1 < 1 || range.c1 < 1 || range.r2 > core::kMaxRows || range.c2 > core::kMaxColumns) continue;
    if (range.r1 == range.r2 && range.c1 == range.c2) continue;
    if (index.overlaps(range)) {
      // A repeat of a kept range loses nothing; any other overlap loses a merge.
      if (!kept.contains({range.r1, range.c1, range.r2, range.c2})) selection.overlapDropped = true;
      continue;
    }
    index.add(range);
    kept.insert({range.r1, range.c1, range.r2, range.c2});
    selection.ranges.push_back(range);
  }
  return selection;
}

}  // namespace brivane::io
