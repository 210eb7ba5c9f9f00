// A vector of trivially copyable values that holds its first value inline: most of the graph's groups
// have one reader, and a heap array per group would cost more than the group itself.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace brivane::formula::detail {

template <class T>
class SmallVector {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  using value_type = T;

  SmallVector() noexcept : inline_() {}
  SmallVector(const SmallVector& other) : SmallVector() { *this = other; }
  SmallVector(SmallVector&& other) noexcept : size_(other.size_), capacity_(other.capacity_) {
    std::memcpy(static_cast<void*>(&inline_), &other.inline_, sizeof(inline_));
    if (capacity_ != 0) heap_ = other.heap_;
    other.size_ = 0;
    other.capacity_ = 0;
  }
  SmallVector& operator=(const SmallVector& other) {
    if (this != &other) {
      resize(0);
      for (const T& value : other) push_back(value);
    }
    return *this;
  }
  SmallVector& operator=(SmallVector&& other) noexcept {
    if (this != &other) {
      this->~SmallVector();
      new (this) SmallVector(static_cast<SmallVector&&>(other));
    }
    return *this;
  }
  ~SmallVector() {
    if (capacity_ != 0) std::free(heap_);
  }

  std::uint32_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  T* begin() noexcept { return capacity_ != 0 ? heap_ : &inline_; }
  const T* begin() const noexcept { return capacity_ != 0 ? heap_ : &inline_; }
  T* end() noexcept { return begin() + size_; }
  const T* end() const noexcept { return begin() + size_; }
  T& operator[](std::size_t i) noexcept { return begin()[i]; }
  const T& operator[](std::size_t i) const noexcept { return begin()[i]; }

  void push_back(const T& value) {
    if (size_ == 0 && capacity_ == 0) {
      inline_ = value;
    } else {
      if (size_ == (capacity_ != 0 ? capacity_ : 1u)) grow();
      heap_[size_] = value;
    }
    ++size_;
  }
  // Shrinks only: the values past n are dropped.
  void resize(std::uint32_t n) noexcept {
    if (n < size_) size_ = n;
  }

 private:
  void grow() {
    const std::uint32_t capacity = capacity_ != 0 ? capacity_ * 2 : 4;
    auto* heap = static_cast<T*>(std::malloc(std::size_t{capacity} * sizeof(T)));
    if (heap == nullptr) throw std::bad_alloc();
    std::memcpy(static_cast<void*>(heap), begin(), std::size_t{size_} * sizeof(T));
    if (capacity_ != 0) std::free(heap_);
    heap_ = heap;
    capacity_ = capacity;
  }

  union {
    T inline_;
    T* heap_;
  };
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;  // 0: the values (at most one) are inline
};

}  // namespace brivane::formula::detail
