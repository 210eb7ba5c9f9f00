// Storing, sharing and releasing the engine's formula trees.
#include "formula/tree_store.h"

#include "formula/pooled.h"

namespace brivane::formula {

std::uint32_t TreeStore::store(CellId cell, Node&& tree) {
  const std::uint32_t slot = detail::takePlace(trees_, free_);
  trees_[slot].tree = std::move(tree);
  share(cell, slot);
  return slot;
}

void TreeStore::share(CellId cell, std::uint32_t slot, ReferenceShift shift) {
  ++trees_[slot].users;  // first, in case the cell already uses this slot
  auto [entry, created] = cells_.tryEmplace(cell);
  if (!created) release(entry->slot);
  *entry = Use{slot, shift};
}

void TreeStore::forget(CellId cell) {
  if (const Use* use = cells_.find(cell)) {
    release(use->slot);
    cells_.erase(cell);
  }
}

void TreeStore::clear() {
  cells_.clear();
  trees_.clear();
  free_.clear();
}

void TreeStore::release(std::uint32_t slot) {
  if (--trees_[slot].users > 0) return;
  trees_[slot].tree = Node();
  free_.push_back(slot);
}

}  // namespace brivane::formula
