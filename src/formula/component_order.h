// The recalculation order of a graph given by its readers: Tarjan's strongly connected components,
// iterative (long chains need no call stack), nodes listed so that each comes before every node that
// reads it and the members of a cycle are adjacent and marked.
//
// The graph is never listed edge by edge. It answers two questions about a node, which is what the
// search needs from its edges: the next reader not yet visited (in the graph's own reader order), and
// the lowest visit number among its readers still on the component stack. A reader visited before the
// node keeps its stack status until the node is left, and one visited after it cannot lower the node's
// low-link, so the second question may be asked once, when the node is left; a graph that keeps
// readers shared by many nodes (all readers of a column, say) in one place can then answer both
// without touching every edge, and the result is the one that listing every edge would give.
//
// Graph interface (Node is CellId):
//   bool enter(CellId node, std::uint32_t number, const ComponentSearch& search);
//       the node was just visited under that number and pushed; true when it reads itself
//   std::optional<CellId> nextReader(CellId node, std::uint64_t& cursor, const ComponentSearch& search);
//       the next reader not yet visited; cursor starts at 0 for each node and is the graph's to use
//   std::uint32_t lowestOnStack(CellId node, std::uint64_t cursor, const ComponentSearch& search);
//       the lowest number of a reader on the stack, or ComponentSearch::kNone; cursor is where
//       nextReader left it
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formula/cell_ids.h"
#include "formula/id_map.h"

namespace brivane::formula {

struct ComponentOrder {
  std::vector<CellId> order;
  std::vector<std::uint8_t> circular;  // beside order: 1 for a cell of a cycle
};

class ComponentSearch {
 public:
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};

  std::optional<std::uint32_t> numberOf(CellId node) const {
    const std::uint32_t* found = numbers_.find(node);
    return found != nullptr ? std::optional<std::uint32_t>(*found) : std::nullopt;
  }
  bool visited(CellId node) const { return numbers_.contains(node); }
  bool onStack(std::uint32_t number) const { return onStack_[number] != 0; }

  template <class Graph>
  ComponentOrder run(Graph& graph, std::span<const CellId> start);

 private:
  struct Frame {
    std::uint32_t number;
    std::uint64_t cursor;
  };
  detail::IdMap<std::uint32_t> numbers_;
  std::vector<std::uint8_t> onStack_;
};

// Roots are taken in start order; components come out from the last closed to the first, each in the
// order its members leave the stack.
template <class Graph>
ComponentOrder ComponentSearch::run(Graph& graph, std::span<const CellId> start) {
  numbers_.clear();
  onStack_.clear();
  numbers_.reserve(start.size());
  std::vector<CellId> nodes;
  std::vector<std::uint32_t> low;
  std::vector<std::uint8_t> readsItself;
  std::vector<std::uint32_t> stack;
  std::vector<Frame> frames;
  std::vector<std::uint32_t> members;   // component members, components in closing order
  std::vector<std::uint32_t> closings;  // end offset of each component in members

  const auto visit = [&](CellId node) {
    const auto number = static_cast<std::uint32_t>(nodes.size());
    numbers_[node] = number;
    nodes.push_back(node);
    low.push_back(number);
    onStack_.push_back(1);
    stack.push_back(number);
    readsItself.push_back(graph.enter(node, number, *this) ? 1 : 0);
    frames.push_back(Frame{number, 0});
  };

  for (const CellId root : start) {
    if (numbers_.contains(root)) continue;
    visit(root);
    while (!frames.empty()) {
      Frame& frame = frames.back();
      const std::uint32_t v = frame.number;
      if (const std::optional<CellId> next = graph.nextReader(nodes[v], frame.cursor, *this)) {
        visit(*next);  // invalidates frame
        continue;
      }
      low[v] = std::min(low[v], graph.lowestOnStack(nodes[v], frame.cursor, *this));
      frames.pop_back();
      if (low[v] == v) {
        std::uint32_t w = 0;
        do {
          w = stack.back();
          stack.pop_back();
          onStack_[w] = 0;
          members.push_back(w);
        } while (w != v);
        closings.push_back(static_cast<std::uint32_t>(members.size()));
      }
      if (!frames.empty()) {
        const std::uint32_t parent = frames.back().number;
        low[parent] = std::min(low[parent], low[v]);
      }
    }
  }

  ComponentOrder result;
  result.order.reserve(nodes.size());
  result.circular.reserve(nodes.size());
  for (std::size_t c = closings.size(); c-- > 0;) {
    const std::uint32_t begin = c == 0 ? 0 : closings[c - 1];
    const std::uint32_t end = closings[c];
    const bool cyclic = end - begin > 1 || readsItself[members[begin]] != 0;
    for (std::uint32_t i = begin; i < end; ++i) {
      result.order.push_back(nodes[members[i]]);
      result.circular.push_back(cyclic ? 1 : 0);
    }
  }
  return result;
}

}  // namespace brivane::formula
