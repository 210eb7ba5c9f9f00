#include "core/cover_index.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <queue>
#include <utility>

namespace brivane::core {
namespace {

bool holdsSomething(const CoverIndex::Box& box) { return box.r1 <= box.r2 && box.c1 <= box.c2; }

}  // namespace

CoverIndex::CoverIndex(const std::vector<Box>& boxes) {
  for (const Box& box : boxes) {
    if (!holdsSomething(box)) continue;
    cuts_.push_back(box.r1);
    cuts_.push_back(std::int64_t{box.r2} + 1);
  }
  if (cuts_.empty()) return;
  std::ranges::sort(cuts_);
  cuts_.erase(std::unique(cuts_.begin(), cuts_.end()), cuts_.end());
  base_ = std::bit_ceil(cuts_.size() - 1);

  // The nodes whose stretches a box covers whole, none of them below another.
  const auto forEachNode = [&](const Box& box, const auto& visit) {
    const auto leaf = [&](std::int64_t row) {
      return static_cast<std::size_t>(std::ranges::lower_bound(cuts_, row) - cuts_.begin()) + base_;
    };
    for (std::size_t lo = leaf(box.r1), hi = leaf(std::int64_t{box.r2} + 1); lo < hi; lo /= 2, hi /= 2) {
      if ((lo & 1) != 0) visit(lo++);
      if ((hi & 1) != 0) visit(--hi);
    }
  };
  // Each node's boxes in the order given: counted, then placed.
  std::vector<std::uint32_t> held(2 * base_ + 1, 0);
  for (const Box& box : boxes) {
    if (holdsSomething(box)) forEachNode(box, [&](std::size_t node) { ++held[node + 1]; });
  }
  for (std::size_t node = 1; node < held.size(); ++node) held[node] += held[node - 1];
  std::vector<std::uint32_t> boxesOf(held.back());
  std::vector<std::uint32_t> next(held.begin(), held.end() - 1);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (holdsSomething(boxes[i])) {
      forEachNode(boxes[i], [&](std::size_t node) { boxesOf[next[node]++] = static_cast<std::uint32_t>(i); });
    }
  }

  // Along the columns of each node, a sweep over the edges of its boxes with the earliest of those
  // reached so far on top; those that ended before the column are dropped as they come up.
  nodes_.assign(2 * base_ + 1, 0);
  std::vector<std::uint32_t> order;
  std::vector<std::int64_t> edges;
  using Earliest = std::priority_queue<std::pair<std::uint32_t, std::int64_t>,
                                       std::vector<std::pair<std::uint32_t, std::int64_t>>, std::greater<>>;
  for (std::size_t node = 1; node < 2 * base_; ++node) {
    nodes_[node] = static_cast<std::uint32_t>(pieces_.size());
    order.assign(boxesOf.begin() + held[node], boxesOf.begin() + held[node + 1]);
    if (order.empty()) continue;
    std::ranges::stable_sort(order, {}, [&](std::uint32_t i) { return boxes[i].c1; });
    edges.clear();
    for (const std::uint32_t i : order) edges.insert(edges.end(), {boxes[i].c1, std::int64_t{boxes[i].c2} + 1});
    std::ranges::sort(edges);
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    Earliest active;
    auto entering = order.begin();
    for (const std::int64_t edge : edges) {
      for (; entering != order.end() && boxes[*entering].c1 <= edge; ++entering) {
        active.emplace(*entering, boxes[*entering].c2);
      }
      while (!active.empty() && active.top().second < edge) active.pop();
      const std::uint32_t first = active.empty() ? kNone : active.top().first;
      const bool changes = pieces_.size() == nodes_[node] ? first != kNone : pieces_.back().box != first;
      if (changes) pieces_.push_back({edge, first});
    }
  }
  nodes_[2 * base_] = static_cast<std::uint32_t>(pieces_.size());
}

std::optional<std::size_t> CoverIndex::firstAt(std::int32_t row, std::int32_t col) const {
  if (cuts_.empty() || row < cuts_.front() || row >= cuts_.back()) return std::nullopt;
  const auto leaf = static_cast<std::size_t>(std::ranges::upper_bound(cuts_, std::int64_t{row}) - cuts_.begin()) - 1;
  std::uint32_t best = kNone;
  for (std::size_t node = leaf + base_; node > 0; node /= 2) {
    const auto first = pieces_.begin() + nodes_[node];
    const auto end = pieces_.begin() + nodes_[node + 1];
    if (first == end) continue;
    const auto after = std::upper_bound(first, end, std::int64_t{col},
                                        [](std::int64_t value, const Piece& piece) { return value < piece.start; });
    if (after != first) best = std::min(best, (after - 1)->box);
  }
  if (best == kNone) return std::nullopt;
  return best;
}

}  // namespace brivane::core
