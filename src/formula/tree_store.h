// The engine's parsed formulas: one tree per formula cell, shared by cells whose formulas are the same
// once written relative to their own cell (a formula filled down a column), released when its last
// cell goes. Each cell keeps the shift that moves the shared tree's relative references to it.
#pragma once

#include <cstdint>
#include <vector>

#include "formula/cell_ids.h"
#include "formula/id_map.h"
#include "formula/node.h"
#include "formula/reference_shift.h"

namespace brivane::formula {

class TreeStore {
 public:
  struct CellTree {
    const Node* tree = nullptr;  // null for a cell without one
    ReferenceShift shift;
  };

  CellTree find(CellId cell) const {
    const Use* use = cells_.find(cell);
    if (use == nullptr) return {};
    return {&trees_[use->slot].tree, use->shift};
  }
  // A new tree for the cell (replacing what it had); its slot, for share.
  std::uint32_t store(CellId cell, Node&& tree);
  // The cell takes the tree of that slot, its relative references moved by the shift.
  void share(CellId cell, std::uint32_t slot, ReferenceShift shift = {});
  void forget(CellId cell);
  void clear();
  const Node& tree(std::uint32_t slot) const { return trees_[slot].tree; }
  void reserve(std::size_t cells) { cells_.reserve(cells_.size() + cells); }
  // Cells with a tree.
  std::size_t size() const { return cells_.size(); }
  // Distinct trees held for them.
  std::size_t treeCount() const { return trees_.size() - free_.size(); }
  template <class Fn>
  void forEachCell(Fn&& fn) const {
    cells_.forEach([&](CellId cell, const Use&) { fn(cell); });
  }

 private:
  struct Slot {
    Node tree;
    std::uint32_t users = 0;
  };
  struct Use {
    std::uint32_t slot = 0;
    ReferenceShift shift;
  };
  void release(std::uint32_t slot);

  detail::IdMap<Use> cells_;
  std::vector<Slot> trees_;
  std::vector<std::uint32_t> free_;
};

}  // namespace brivane::formula
