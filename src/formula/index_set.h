// A hash set of indices into a pool, looked up by the key the pool holds at each index: 4 bytes an
// entry where a map from key to index would hold the key a second time in a node of its own. Open
// addressing with linear probing and backward-shift deletion; the caller passes the hash and the key of
// an index at each call, so the set stores nothing but indices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brivane::formula::detail {

class IndexSet {
 public:
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // The index whose key equals the one hashed, or kNone: matches(index) compares index's key with it.
  template <class Matches>
  std::uint32_t find(std::size_t hash, Matches&& matches) const {
    if (size_ == 0) return kNone;
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      if (slots_[i] == kNone) return kNone;
      if (matches(slots_[i])) return slots_[i];
    }
  }
  // Adds an index whose key is in no other entry; hashOf(index) gives any entry's hash.
  template <class HashOf>
  void insert(std::uint32_t index, std::size_t hash, HashOf&& hashOf) {
    if ((size_ + 1) * 4 > slots_.size() * 3) grow(hashOf);
    std::size_t i = hash & mask_;
    while (slots_[i] != kNone) i = (i + 1) & mask_;
    slots_[i] = index;
    ++size_;
  }
  // Removes the index, whose hash is given.
  template <class HashOf>
  void erase(std::uint32_t index, std::size_t hash, HashOf&& hashOf) {
    if (size_ == 0) return;
    std::size_t hole = hash & mask_;
    while (slots_[hole] != index) {
      if (slots_[hole] == kNone) return;
      hole = (hole + 1) & mask_;
    }
    // Entries after the hole that could sit in it move back, so probing never meets a gap early.
    for (std::size_t i = (hole + 1) & mask_; slots_[i] != kNone; i = (i + 1) & mask_) {
      const std::size_t home = hashOf(slots_[i]) & mask_;
      if (((i - home) & mask_) >= ((i - hole) & mask_)) {
        slots_[hole] = slots_[i];
        hole = i;
      }
    }
    slots_[hole] = kNone;
    --size_;
  }

 private:
  template <class HashOf>
  void grow(HashOf&& hashOf) {
    std::vector<std::uint32_t> old(slots_.empty() ? 16 : slots_.size() * 2, kNone);
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    for (const std::uint32_t index : old) {
      if (index == kNone) continue;
      std::size_t i = hashOf(index) & mask_;
      while (slots_[i] != kNone) i = (i + 1) & mask_;
      slots_[i] = index;
    }
  }

  std::vector<std::uint32_t> slots_;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
};

}  // namespace brivane::formula::detail
