#include "formula/component_order.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace brivane::formula {
namespace {

// Readers listed node by node, answering the search's questions the plain way.
struct ToyGraph {
  std::map<CellId, std::vector<CellId>> readers;

  bool enter(CellId node, std::uint32_t, const ComponentSearch&) {
    for (const CellId r : readers[node]) {
      if (r == node) return true;
    }
    return false;
  }
  std::optional<CellId> nextReader(CellId node, std::uint64_t& cursor, const ComponentSearch& search) {
    const std::vector<CellId>& list = readers[node];
    while (cursor < list.size()) {
      const CellId r = list[cursor++];
      if (!search.visited(r)) return r;
    }
    return std::nullopt;
  }
  std::uint32_t lowestOnStack(CellId node, std::uint64_t, const ComponentSearch& search) {
    std::uint32_t lowest = ComponentSearch::kNone;
    for (const CellId r : readers[node]) {
      const auto number = search.numberOf(r);
      if (number && search.onStack(*number)) lowest = std::min(lowest, *number);
    }
    return lowest;
  }
};

TEST(ComponentOrder, CyclesAreAdjacentAndMarked) {
  // 2 and 1 read each other, 3 reads 1, 4 reads 3, 5 reads itself, 6 stands alone.
  ToyGraph graph;
  graph.readers = {{1, {2, 3}}, {2, {1}}, {3, {4}}, {5, {5}}};
  ComponentSearch search;
  const std::vector<CellId> start = {1, 5, 6};
  const ComponentOrder result = search.run(graph, start);
  // Components close as {4}, {3}, {2, 1}, {5}, {6} and come out last closed first.
  EXPECT_EQ(result.order, (std::vector<CellId>{6, 5, 2, 1, 3, 4}));
  EXPECT_EQ(result.circular, (std::vector<std::uint8_t>{0, 1, 1, 1, 0, 0}));
}

TEST(ComponentOrder, EdgeIntoAClosedComponentJoinsNothing) {
  // 2 reads 1, 3 reads 2, 1 reads 3: a cycle. 4 reads 2 and 7; 7, a root of its own, is searched first,
  // so the cycle meets 4 already closed.
  ToyGraph graph;
  graph.readers = {{1, {2}}, {2, {3, 4}}, {3, {1}}, {7, {4}}};
  ComponentSearch search;
  const std::vector<CellId> start = {7, 1};
  const ComponentOrder result = search.run(graph, start);
  EXPECT_EQ(result.order, (std::vector<CellId>{3, 2, 1, 7, 4}));
  EXPECT_EQ(result.circular, (std::vector<std::uint8_t>{1, 1, 1, 0, 0}));
}

}  // namespace
}  // namespace brivane::formula
