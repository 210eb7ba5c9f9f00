// A compact hash map from 64-bit ids to values: open addressing with linear probing over parallel key
// and value arrays, and backward-shift deletion (no tombstones). The engine's per-cell tables hold
// hundreds of thousands of entries, where node-based maps would cost several times the memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace brivane::formula::detail {

// The value of a set.
struct Present {};

template <class V>
class IdMap {
 public:
  // The one key that cannot be stored.
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  const V* find(std::uint64_t key) const {
    if (size_ == 0) return nullptr;
    for (std::size_t i = home(key);; i = (i + 1) & mask_) {
      if (keys_[i] == key) return &values_[i];
      if (keys_[i] == kEmpty) return nullptr;
    }
  }
  V* find(std::uint64_t key) { return const_cast<V*>(std::as_const(*this).find(key)); }
  bool contains(std::uint64_t key) const { return find(key) != nullptr; }

  // The value under the key, default-constructed when the key is new; the flag tells whether it was.
  std::pair<V*, bool> tryEmplace(std::uint64_t key) {
    if ((size_ + 1) * 5 > keys_.size() * 4) grow();
    for (std::size_t i = home(key);; i = (i + 1) & mask_) {
      if (keys_[i] == key) return {&values_[i], false};
      if (keys_[i] == kEmpty) {
        keys_[i] = key;
        ++size_;
        return {&values_[i], true};
      }
    }
  }
  V& operator[](std::uint64_t key) { return *tryEmplace(key).first; }

  bool erase(std::uint64_t key) {
    if (size_ == 0) return false;
    std::size_t i = home(key);
    while (keys_[i] != key) {
      if (keys_[i] == kEmpty) return false;
      i = (i + 1) & mask_;
    }
    // Shift later members of the probe run back so that every key stays reachable from its home.
    for (std::size_t j = (i + 1) & mask_; keys_[j] != kEmpty; j = (j + 1) & mask_) {
      const std::size_t k = home(keys_[j]);
      const bool movable = i <= j ? (k <= i || k > j) : (k <= i && k > j);
      if (movable) {
        keys_[i] = keys_[j];
        values_[i] = std::move(values_[j]);
        i = j;
      }
    }
    keys_[i] = kEmpty;
    values_[i] = V{};
    --size_;
    return true;
  }

  void clear() {
    keys_.clear();
    values_.clear();
    size_ = 0;
    mask_ = 0;
  }

  void reserve(std::size_t count) {
    while (count * 5 > keys_.size() * 4) grow();
  }

  // fn(key, value) for every entry, in no particular order.
  template <class Fn>
  void forEach(Fn&& fn) const {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i] != kEmpty) fn(keys_[i], values_[i]);
    }
  }
  template <class Fn>
  void forEachMutable(Fn&& fn) {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i] != kEmpty) fn(keys_[i], values_[i]);
    }
  }

 private:
  // Keys are mostly cell ids (row in bits 15 to 35): eight rows of a column that agree above their
  // lowest three bits hash to one aligned run of eight slots, so tables filled and read row by row
  // touch each cache line once per eight keys rather than once per key.
  static constexpr int kRowShift = 15;
  static constexpr std::uint64_t kRunBits = 3;
  std::size_t home(std::uint64_t key) const {
    const std::uint64_t lane = (key >> kRowShift) & ((std::uint64_t{1} << kRunBits) - 1);
    std::uint64_t z = (key ^ (lane << kRowShift)) + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<std::size_t>((z << kRunBits) | lane) & mask_;
  }

  void grow() {
    const std::size_t capacity = keys_.empty() ? 16 : keys_.size() * 2;
    std::vector<std::uint64_t> oldKeys(capacity, kEmpty);
    std::vector<V> oldValues(capacity);
    oldKeys.swap(keys_);
    oldValues.swap(values_);
    mask_ = capacity - 1;
    for (std::size_t i = 0; i < oldKeys.size(); ++i) {
      if (oldKeys[i] == kEmpty) continue;
      std::size_t j = home(oldKeys[i]);
      while (keys_[j] != kEmpty) j = (j + 1) & mask_;
      keys_[j] = oldKeys[i];
      values_[j] = std::move(oldValues[i]);
    }
  }

  std::vector<std::uint64_t> keys_;
  std::vector<V> values_;
  std::size_t size_ = 0;
  std::size_t mask_ = 0;
};

using IdSet = IdMap<Present>;

}  // namespace brivane::formula::detail
