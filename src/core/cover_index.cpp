#include "core/cover_index.h"

#include <algorithm>
#include <functional>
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
  cuts_.shrink_to_fit();
  leaves_ = cuts_.size() - 1;

  // The stretches each box covers, [first, end), found once; none for a box that holds nothing.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> stretches(boxes.size(), {0, 0});
  const auto stretchAt = [&](std::int64_t row) {
    return static_cast<std::uint32_t>(std::ranges::lower_bound(cuts_, row) - cuts_.begin());
  };
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (holdsSomething(boxes[i])) stretches[i] = {stretchAt(boxes[i].r1), stretchAt(std::int64_t{boxes[i].r2} + 1)};
  }
  // The nodes whose stretches a box covers whole, none of them below another.
  const auto forEachNode = [&](std::size_t i, const auto& visit) {
    for (std::size_t lo = stretches[i].first + leaves_, hi = stretches[i].second + leaves_; lo < hi; lo /= 2, hi /= 2) {
      if ((lo & 1) != 0) visit(lo++);
      if ((hi & 1) != 0) visit(--hi);
    }
  };
  // Each node's boxes in the order given: counted, the counts summed into where each node's list ends,
  // then placed from the last box back, which leaves nodes_[k] where node k's list starts.
  nodes_.assign(2 * leaves_ + 1, 0);
  for (std::size_t i = 0; i < boxes.size(); ++i) forEachNode(i, [&](std::size_t node) { ++nodes_[node]; });
  for (std::size_t node = 1; node < nodes_.size(); ++node) nodes_[node] += nodes_[node - 1];
  std::vector<std::uint32_t> boxesOf(nodes_.back());
  for (std::size_t i = boxes.size(); i-- > 0;) {
    forEachNode(i, [&](std::size_t node) { boxesOf[--nodes_[node]] = static_cast<std::uint32_t>(i); });
  }
  stretches = {};

  // Along the columns of each node, a sweep over the edges of its boxes with the earliest of those met so
  // far on top of a heap; those that ended before the column are dropped as they come up. A box reaching
  // the last column has no edge after it. The node's pieces take the place of its list in nodes_.
  std::vector<std::uint32_t> order;
  std::vector<std::int32_t> edges;
  std::vector<std::pair<std::uint32_t, std::int32_t>> active;  // (box, last column), earliest on top
  const std::greater<> later;
  for (std::size_t node = 1; node < 2 * leaves_; ++node) {
    order.assign(boxesOf.begin() + nodes_[node], boxesOf.begin() + nodes_[node + 1]);
    nodes_[node] = static_cast<std::uint32_t>(pieces_.size());
    if (order.empty()) continue;
    if (order.size() == 1) {  // most nodes of most sheets: one merge of a row or a few
      const Box& box = boxes[order.front()];
      pieces_.push_back({box.c1, order.front()});
      if (box.c2 < INT32_MAX) pieces_.push_back({box.c2 + 1, kNone});
      continue;
    }
    // By first column, and in the order given among those that start together.
    std::ranges::sort(order, {}, [&](std::uint32_t i) { return std::pair(boxes[i].c1, i); });
    edges.clear();
    for (const std::uint32_t i : order) {
      edges.push_back(boxes[i].c1);
      if (boxes[i].c2 < INT32_MAX) edges.push_back(boxes[i].c2 + 1);
    }
    std::ranges::sort(edges);
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    active.clear();
    auto entering = order.begin();
    for (const std::int32_t edge : edges) {
      for (; entering != order.end() && boxes[*entering].c1 <= edge; ++entering) {
        active.emplace_back(*entering, boxes[*entering].c2);
        std::ranges::push_heap(active, later);
      }
      while (!active.empty() && active.front().second < edge) {
        std::ranges::pop_heap(active, later);
        active.pop_back();
      }
      const std::uint32_t first = active.empty() ? kNone : active.front().first;
      const bool changes = pieces_.size() == nodes_[node] ? first != kNone : pieces_.back().box != first;
      if (changes) pieces_.push_back({edge, first});
    }
  }
  nodes_.back() = static_cast<std::uint32_t>(pieces_.size());
  pieces_.shrink_to_fit();
}

std::optional<std::size_t> CoverIndex::firstAt(std::int32_t row, std::int32_t col) const {
  if (cuts_.empty() || row < cuts_.front() || row >= cuts_.back()) return std::nullopt;
  const auto stretch = static_cast<std::size_t>(std::ranges::upper_bound(cuts_, std::int64_t{row}) - cuts_.begin()) - 1;
  std::uint32_t best = kNone;
  for (std::size_t node = stretch + leaves_; node > 0; node /= 2) {
    const auto first = pieces_.begin() + nodes_[node];
    const auto end = pieces_.begin() + nodes_[node + 1];
    if (first == end) continue;
    const auto after = std::upper_bound(first, end, col, [](std::int32_t value, const Piece& piece) { return value < piece.start; });
    if (after != first) best = std::min(best, (after - 1)->box);
  }
  if (best == kNone) return std::nullopt;
  return best;
}

}  // namespace brivane::core
