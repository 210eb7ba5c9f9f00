// The engine's parsed formulas: one tree per formula cell, shared by cells whose formulas are the same
// (a formula filled down a column with only absolute references), released when its last cell goes.
#pragma once

#include <cstdint>
#include <vector>

#include "formula/cell_ids.h"
#include "formula/id_map.h"
#include "formula/node.h"

namespace brivane::formula {

class TreeStore {
 public:
  // The cell's tree, or null for a cell without one.
  const Node* find(CellId cell) const {
    const std::uint32_t* slot = cells_.find(cell);
    return slot != nullptr ? &trees_[*slot].tree : nullptr;
  }
  // A new tree for the cell (replacing what it had); its slot, for share.
  std::uint32_t store(CellId cell, Node&& tree);
  // The cell takes the tree of that slot.
  void share(CellId cell, std::uint32_t slot);
  void forget(CellId cell);
  const Node& tree(std::uint32_t slot) const { return trees_[slot].tree; }
  void reserve(std::size_t cells) { cells_.reserve(cells_.size() + cells); }
  std::size_t size() const { return cells_.size(); }
  template <class Fn>
  void forEachCell(Fn&& fn) const {
    cells_.forEach([&](CellId cell, const std::uint32_t&) { fn(cell); });
  }

 private:
  struct Slot {
    Node tree;
    std::uint32_t users = 0;
  };
  void release(std::uint32_t slot);

  detail::IdMap<std::uint32_t> cells_;  // cell -> index into trees_
  std::vector<Slot> trees_;
  std::vector<std::uint32_t> free_;
};

}  // namespace brivane::formula
