/*
 * Hands out short slot arrays cut from large blocks and keeps released ones for reuse until the
 * whole arena is cleared. An allocation looks first at the freed arrays of its class, then cuts
 * from the current block, and opens a new block only when the rest is too small. The capacity
 * alone decides between these lists and the heap, so release must be given the same number as
 * allocate.
 */
#include "model/slab_arena.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

namespace brivane::model {
namespace {

// Blocks of this size and more are aligned to it, so that the kernel can back them with huge pages: one
// fault per 2 MiB instead of one per 4 KiB while a large sheet loads.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

SlabArena::SlabArena(SlabArena&& other) noexcept
    : blocks_(std::move(other.blocks_)),
      cursor_(std::exchange(other.cursor_, nullptr)),
      end_(std::exchange(other.end_, nullptr)),
      nextBlockBytes_(std::exchange(other.nextBlockBytes_, kFirstBlockBytes)),
      freed_(std::exchange(other.freed_, {})) {
  other.blocks_.clear();
}

SlabArena& SlabArena::operator=(SlabArena&& other) noexcept {
  // On self-assignment, clear() would free the very blocks about to be taken over.
  if (this != &other) {
    clear();
    blocks_ = std::move(other.blocks_);
    cursor_ = std::exchange(other.cursor_, nullptr);
    end_ = std::exchange(other.end_, nullptr);
    nextBlockBytes_ = std::exchange(other.nextBlockBytes_, kFirstBlockBytes);
    freed_ = std::exchange(other.freed_, {});
    other.blocks_.clear();
  }
  return *this;
}

void SlabArena::clear() noexcept {
  for (void* block : blocks_) std::free(block);
  blocks_.clear();
  cursor_ = nullptr;
  end_ = nullptr;
  nextBlockBytes_ = kFirstBlockBytes;
  // The lists run through the blocks just freed, so a head left here would lead the next allocate
  // into freed memory.
  freed_.fill(nullptr);
}

std::uint32_t SlabArena::capacityFor(std::uint32_t slots) {
  if (slots > kClasses.back()) {  // beyond the classes: grow by half, like the classes do
    // 300 slots give 450. The smallest result, 257 + 128 = 385, already lies above the largest
    // class, so classOf sends these arrays to the heap.
    const std::uint64_t grown = std::uint64_t{slots} + slots / 2;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(grown, UINT32_MAX));
  }
  return *std::lower_bound(kClasses.begin(), kClasses.end(), slots);
}

int SlabArena::classOf(std::uint32_t capacity) {
  const auto* it = std::lower_bound(kClasses.begin(), kClasses.end(), capacity);
  return it != kClasses.end() && *it == capacity ? static_cast<int>(it - kClasses.begin()) : -1;
}

void* SlabArena::carve(std::size_t bytes) {
  if (static_cast<std::size_t>(end_ - cursor_) < bytes) {
    // What is left of the block goes to the lists, largest class first.
    while (end_ - cursor_ >= static_cast<std::ptrdiff_t>(kSlotBytes)) {
      const auto slots = static_cast<std::uint32_t>(static_cast<std::size_t>(end_ - cursor_) / kSlotBytes);
      // The largest class that fits: nine slots left become an array of 8, then one of 1.
      const auto* it = std::upper_bound(kClasses.begin(), kClasses.end(), slots) - 1;
      const auto index = static_cast<std::size_t>(it - kClasses.begin());
      *static_cast<void**>(static_cast<void*>(cursor_)) = freed_[index];
      freed_[index] = cursor_;
      cursor_ += *it * kSlotBytes;
    }
    std::size_t size = nextBlockBytes_;
    while (size < bytes) size *= 2;
    // Room for the pointer is made first, so push_back cannot throw and lose the new block.
    blocks_.reserve(blocks_.size() + 1);
    // aligned_alloc wants a size that is a multiple of the alignment; sizes double from 64 bytes,
    // so they are powers of two and meet this.
    void* block = std::aligned_alloc(size >= kHugePage ? kHugePage : kSlotBytes, size);
    if (block == nullptr) throw std::bad_alloc();
    blocks_.push_back(block);
    cursor_ = static_cast<char*>(block);
    end_ = cursor_ + size;
    nextBlockBytes_ = std::min(size * 2, kLargestBlockBytes);
  }
  void* out = cursor_;
  cursor_ += bytes;
  return out;
}

void* SlabArena::allocate(std::uint32_t capacity) {
  const int index = classOf(capacity);
  if (index < 0) {
    void* array = std::malloc(std::size_t{capacity} * kSlotBytes);
    if (array == nullptr) throw std::bad_alloc();
    return array;
  }
  if (void* array = freed_[static_cast<std::size_t>(index)]) {
    freed_[static_cast<std::size_t>(index)] = *static_cast<void**>(array);
    return array;
  }
  return carve(std::size_t{capacity} * kSlotBytes);
}

void SlabArena::release(void* array, std::uint32_t capacity) noexcept {
  const int index = classOf(capacity);
  if (index < 0) {
    std::free(array);
    return;
  }
  *static_cast<void**>(array) = freed_[static_cast<std::size_t>(index)];
  freed_[static_cast<std::size_t>(index)] = array;
}

}  // namespace brivane::model
