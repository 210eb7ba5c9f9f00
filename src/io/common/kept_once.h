// The lists an import keeps of its warnings and of the records of what it left out: each entry once, in
// the order first added. A hash set of positions in the list beside it answers whether an equal entry is
// listed in constant time, so that an import raising a hundred thousand distinct entries (a sheet of
// that many query tables) stays linear, and each entry is held once.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "io/common/left_out.h"

namespace brivane::io {

template <class T, class Hash>
class KeptOnce {
 public:
  KeptOnce() : items_(std::make_unique<std::vector<T>>()), present_(0, ByItem{items_.get()}, ByItem{items_.get()}) {}
  KeptOnce(KeptOnce&&) noexcept = default;
  KeptOnce& operator=(KeptOnce&&) noexcept = default;

  // Appends the entry unless an equal one is listed; true when it was appended.
  bool add(T item) {
    if (present_.find(item) != present_.end()) return false;
    items_->push_back(std::move(item));
    present_.insert(items_->size() - 1);
    return true;
  }
  const std::vector<T>& items() const { return *items_; }
  std::size_t size() const { return items_->size(); }
  bool empty() const { return items_->empty(); }
  typename std::vector<T>::const_iterator begin() const { return items_->begin(); }
  typename std::vector<T>::const_iterator end() const { return items_->end(); }
  // Hands the entries over and leaves the list empty.
  std::vector<T> take() {
    present_.clear();
    return std::exchange(*items_, {});
  }

 private:
  // Hashes and compares positions by the entries they hold, and entries looked up directly.
  struct ByItem {
    using is_transparent = void;
    const std::vector<T>* items;
    std::size_t operator()(std::size_t position) const { return Hash{}((*items)[position]); }
    std::size_t operator()(const T& item) const { return Hash{}(item); }
    bool operator()(std::size_t a, std::size_t b) const { return (*items)[a] == (*items)[b]; }
    bool operator()(const T& a, std::size_t b) const { return a == (*items)[b]; }
    bool operator()(std::size_t a, const T& b) const { return (*items)[a] == b; }
  };

  // On the heap, so that the set's pointer to it survives moving the list.
  std::unique_ptr<std::vector<T>> items_;
  std::unordered_set<std::size_t, ByItem, ByItem> present_;
};

struct TextHash {
  std::size_t operator()(const std::string& text) const noexcept { return std::hash<std::string_view>{}(text); }
};
struct LeftOutHash {
  std::size_t operator()(const LeftOut& item) const noexcept;
};

using WarningsOnce = KeptOnce<std::string, TextHash>;
using LeftOutOnce = KeptOnce<LeftOut, LeftOutHash>;

// appendUnique for the hashed lists, as for the vectors (import_helpers.h, left_out.h).
inline void appendUnique(WarningsOnce& list, std::string text) { list.add(std::move(text)); }
inline void appendUnique(LeftOutOnce& list, LeftOut item) { list.add(std::move(item)); }

}  // namespace brivane::io
