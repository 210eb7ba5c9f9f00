// A hash set of indices into a pool, looked up by the key the pool holds at each index: 8 bytes an
// entry where a map from key to index would hold the key a second time in a node of its own. Open
// addressing with linear probing and backward-shift deletion; the caller passes the hash and the key of
// an index at each call, so the set stores only indices, each beside the top half of its hash: a probe
// passes over other keys without reading them from the pool (a cache miss each, in a large pool).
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
    const std::uint64_t tag = tagOf(hash);
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const std::uint64_t slot = slots_[i];
      if (slot == kEmpty) return kNone;
      if ((slot & kTagMask) == tag && matches(indexOf(slot))) return indexOf(slot);
    }
  }
  // Adds an index whose key is in no other entry; hashOf(index) gives any entry's hash.
  template <class HashOf>
  void insert(std::uint32_t index, std::size_t hash, HashOf&& hashOf) {
    if ((size_ + 1) * 4 > slots_.size() * 3) grow(hashOf);
    std::size_t i = hash & mask_;
    while (slots_[i] != kEmpty) i = (i + 1) & mask_;
    slots_[i] = tagOf(hash) | index;
    ++size_;
  }
  // Removes the index, whose hash is given.
  template <class HashOf>
  void erase(std::uint32_t index, std::size_t hash, HashOf&& hashOf) {
    if (size_ == 0) return;
    std::size_t hole = hash & mask_;
    while (slots_[hole] == kEmpty || indexOf(slots_[hole]) != index) {
      if (slots_[hole] == kEmpty) return;
      hole = (hole + 1) & mask_;
    }
    // Entries after the hole that could sit in it move back, so probing never meets a gap early.
    for (std::size_t i = (hole + 1) & mask_; slots_[i] != kEmpty; i = (i + 1) & mask_) {
      const std::size_t home = hashOf(indexOf(slots_[i])) & mask_;
      if (((i - home) & mask_) >= ((i - hole) & mask_)) {
        slots_[hole] = slots_[i];
        hole = i;
      }
    }
    slots_[hole] = kEmpty;
    --size_;
  }

 private:
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  static constexpr std::uint64_t kTagMask = ~std::uint64_t{0} << 32;
  static std::uint64_t tagOf(std::size_t hash) { return static_cast<std::uint64_t>(hash) & kTagMask; }
  static std::uint32_t indexOf(std::uint64_t slot) { return static_cast<std::uint32_t>(slot); }

  template <class HashOf>
  void grow(HashOf&& hashOf) {
    std::vector<std::uint64_t> old(slots_.empty() ? 16 : slots_.size() * 2, kEmpty);
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    for (const std::uint64_t slot : old) {
      if (slot == kEmpty) continue;
      std::size_t i = hashOf(indexOf(slot)) & mask_;
      while (slots_[i] != kEmpty) i = (i + 1) & mask_;
      slots_[i] = slot;
    }
  }

  std::vector<std::uint64_t> slots_;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
};

}  // namespace brivane::formula::detail
