// Small helpers for the engine's pools: vectors whose freed places are reused through a free list, and
// a pool whose elements never move.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

namespace brivane::formula::detail {

// Elements by index in chunks that double in size (4, 8, 16 ...): growing never moves an element, a
// pool of a few elements costs a few elements, and a large one a few dozen allocations in all.
template <class T>
class StablePool {
 public:
  std::uint32_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  T& operator[](std::uint32_t index) { return at(index); }
  const T& operator[](std::uint32_t index) const { return const_cast<StablePool&>(*this).at(index); }

  void clear() {
    chunks_.clear();
    size_ = 0;
  }
  // Adds a default-constructed element at the end.
  void emplace_back() {
    if (size_ == capacity()) chunks_.push_back(std::make_unique<T[]>(std::size_t{1} << (chunks_.size() + kFirstBits)));
    ++size_;
  }

 private:
  static constexpr int kFirstBits = 2;  // the first chunk holds 4

  // Chunk k holds the indices [2^(k+2) - 4, 2^(k+3) - 4).
  T& at(std::uint32_t index) {
    const std::uint64_t shifted = std::uint64_t{index} + (std::uint64_t{1} << kFirstBits);
    const int chunk = std::bit_width(shifted) - 1 - kFirstBits;
    return chunks_[static_cast<std::size_t>(chunk)][shifted - (std::uint64_t{1} << (chunk + kFirstBits))];
  }
  std::uint64_t capacity() const { return (std::uint64_t{1} << (chunks_.size() + kFirstBits)) - (std::uint64_t{1} << kFirstBits); }

  std::vector<std::unique_ptr<T[]>> chunks_;
  std::uint32_t size_ = 0;
};

// A place in the pool (a vector or a deque): a freed one when there is one, else a new
// default-constructed element.
template <class Pool>
std::uint32_t takePlace(Pool& pool, std::vector<std::uint32_t>& freed) {
  if (!freed.empty()) {
    const std::uint32_t index = freed.back();
    freed.pop_back();
    return index;
  }
  pool.emplace_back();
  return static_cast<std::uint32_t>(pool.size() - 1);
}

}  // namespace brivane::formula::detail
