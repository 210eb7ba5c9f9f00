// The explicit stack of the tree walks: a few dozen node pointers inline, the heap only for larger trees,
// so walking each of hundreds of thousands of formulas at registration allocates nothing.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "formula/node.h"

namespace brivane::formula::detail {

class NodeStack {
 public:
  bool empty() const { return size_ == 0; }

  void push(const Node* node) {
    if (heap_.empty() && size_ < fixed_.size()) {
      fixed_[size_++] = node;
      return;
    }
    if (heap_.empty()) heap_.assign(fixed_.begin(), fixed_.begin() + static_cast<std::ptrdiff_t>(size_));
    heap_.push_back(node);
    ++size_;
  }

  const Node* pop() {
    --size_;
    if (heap_.empty()) return fixed_[size_];
    const Node* node = heap_.back();
    heap_.pop_back();
    return node;
  }

  // The children of a node, pushed so that the first child is popped first (pre-order).
  void pushChildren(const Node& node) {
    const auto children = node.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) push(&*it);
  }

 private:
  std::array<const Node*, 32> fixed_;  // entries below size_ only
  std::vector<const Node*> heap_;  // holds every entry once the inline part overflowed
  std::size_t size_ = 0;
};

}  // namespace brivane::formula::detail
