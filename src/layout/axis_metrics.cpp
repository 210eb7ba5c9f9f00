// Sizes along one axis: exceptions to the default size, summed per block.
#include "layout/axis_metrics.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace brivane::layout {

// Answers where an index starts and which index covers a position without walking the whole axis.
// setSize and setHidden record an exception, then updateDelta keeps its difference from the
// default size in the entries and the sum of its block and marks the prefix sums stale. offsetOf,
// totalSize and indexAt call rebuild before reading those prefix sums, so a batch of edits costs
// one pass. offsetOf and indexAt then need the entries of only one block, and visibleSpan is built
// on these two.
AxisMetrics::AxisMetrics(std::int32_t count, double defaultSize) : count_(count), defaultSize_(defaultSize) {
  if (count <= 0) throw std::invalid_argument("AxisMetrics: invalid count (" + std::to_string(count) + ")");
  if (!(defaultSize > 0)) throw std::invalid_argument("AxisMetrics: invalid defaultSize");
  // Rounds up: 4096 indices give 1 block, 4097 give 2.
  blockCount_ = (count - 1) / kBlock + 1;
  blockDelta_.assign(static_cast<std::size_t>(blockCount_), 0.0);
  // One element more than there are blocks, so that back() is the sum of all deltas.
  blockPrefix_.assign(static_cast<std::size_t>(blockCount_) + 1, 0.0);
}

double AxisMetrics::sizeOf(std::int32_t i) const {
  // Hidden wins over a stored size, which stays in overrides_ unused.
  if (hidden_.contains(i)) return 0;
  const auto found = overrides_.find(i);
  return found == overrides_.end() ? defaultSize_ : found->second;
}

double AxisMetrics::offsetOf(std::int32_t i) {
  if (i <= 1) return 0;
  if (i > count_) return totalSize();
  rebuild();
  const std::int32_t b = blockOf(i);
  // With default size 20 and index 3 set to 50, offsetOf(5) is 4 * 20 plus the delta 30 of index
  // 3, so 110.
  double offset = static_cast<double>(i - 1) * defaultSize_ + blockPrefix_[static_cast<std::size_t>(b)];
  if (const auto block = blockEntries_.find(b); block != blockEntries_.end()) {
    for (const auto& [index, delta] : block->second) {
      if (index >= i) break;
      offset += delta;
    }
  }
  return offset;
}

double AxisMetrics::totalSize() {
  rebuild();
  return static_cast<double>(count_) * defaultSize_ + blockPrefix_.back();
}

std::int32_t AxisMetrics::indexAt(double position) {
  if (!(position > 0)) return 1;
  rebuild();
  if (position >= totalSize()) return count_;
  // The last block starting at or before the position.
  std::int32_t low = 0;
  std::int32_t high = blockCount_ - 1;
  while (low < high) {
    // Rounded up, since low = mid would otherwise repeat forever once high is low + 1.
    const std::int32_t mid = low + (high - low + 1) / 2;
    if (blockStart(mid) <= position) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  const std::int32_t b = low;
  std::int64_t next = static_cast<std::int64_t>(b) * kBlock + 1;
  const std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(b) * kBlock + kBlock, count_);
  double rest = position - blockStart(b);
  // Default-size runs between the exceptions, read off by division.
  const auto within = [&](std::int64_t limit) {
    return static_cast<std::int32_t>(std::min<double>(static_cast<double>(limit),
                                                      static_cast<double>(next) + std::floor(rest / defaultSize_)));
  };
  if (const auto block = blockEntries_.find(b); block != blockEntries_.end()) {
    for (const auto& [index, delta] : block->second) {
      // With default size 20 and index 3 set to 50, position 95 passes the run of 40 and then the
      // 50 of index 3; the remaining 5 lie in index 4.
      const double run = static_cast<double>(index - next) * defaultSize_;
      if (rest < run) return within(index - 1);
      rest -= run;
      const double size = sizeOf(index);
      if (size > rest) return index;
      rest -= size;
      next = index + 1;
    }
  }
  // The block's last index was an exception and rounding left a rest beyond it, so the next
  // block's first index is the answer, or the last index of the axis.
  if (next > end) return static_cast<std::int32_t>(std::min<std::int64_t>(count_, next));
  return within(end);
}

IndexSpan AxisMetrics::visibleSpan(double position, double length, std::int32_t margin) {
  const double p = position > 0 ? position : 0;
  const std::int32_t first = indexAt(p);
  const double q = p + (length > 0 ? length : 0);
  std::int32_t last = indexAt(q);
  // The window's end is exclusive: at default size 20 a window from 0 to 40 ends where index 3
  // starts, so the span stops at 2.
  if (first < last && q <= offsetOf(last)) --last;
  // 64 bits, so that a huge margin cannot overflow when added to last.
  const std::int64_t m = std::max<std::int32_t>(0, margin);
  return IndexSpan{static_cast<std::int32_t>(std::max<std::int64_t>(1, first - m)),
                   static_cast<std::int32_t>(std::min<std::int64_t>(count_, last + m))};
}

void AxisMetrics::setSize(std::int32_t i, double size) {
  checkIndex(i);
  if (!(size >= 0)) size = 0;
  if (size == defaultSize_) {
    overrides_.erase(i);
  } else {
    overrides_[i] = size;
  }
  // Must follow the change to overrides_, because updateDelta reads the new size through sizeOf.
  updateDelta(i);
}

void AxisMetrics::setHidden(std::int32_t i) {
  checkIndex(i);
  hidden_.insert(i);
  updateDelta(i);
}

void AxisMetrics::checkIndex(std::int32_t i) const {
  if (i < 1 || i > count_) {
    throw std::out_of_range("AxisMetrics: index out of range: " + std::to_string(i) + " (1.." +
                            std::to_string(count_) + ")");
  }
}

void AxisMetrics::updateDelta(std::int32_t i) {
  const std::int32_t b = blockOf(i);
  auto block = blockEntries_.find(b);
  double old = 0;
  if (block != blockEntries_.end()) {
    if (const auto entry = block->second.find(i); entry != block->second.end()) old = entry->second;
  }
  const double delta = sizeOf(i) - defaultSize_;
  // Nothing moved, for example when a hidden index gets a new size, so the prefix sums stay valid.
  if (delta == old) return;
  if (delta != 0) {
    if (block == blockEntries_.end()) block = blockEntries_.emplace(b, Entries{}).first;
    block->second[i] = delta;
  } else if (block != blockEntries_.end()) {
    block->second.erase(i);
    if (block->second.empty()) {
      blockEntries_.erase(block);
      block = blockEntries_.end();
    }
  }
  double& sum = blockDelta_[static_cast<std::size_t>(b)];
  if (block == blockEntries_.end()) {
    // Without entries the sum is exactly 0, which also drops rounding errors gathered by earlier
    // updates.
    sum = 0;
  } else {
    sum += delta - old;
    // inf - inf: start again from the entries themselves.
    if (!std::isfinite(sum)) {
      sum = 0;
      for (const auto& entry : block->second) sum += entry.second;
    }
  }
  dirty_ = true;
}

void AxisMetrics::rebuild() {
  if (!dirty_) return;
  // Element 0 stays 0; each later one is the sum of the deltas of all blocks before it.
  for (std::size_t b = 0; b < blockDelta_.size(); ++b) blockPrefix_[b + 1] = blockPrefix_[b] + blockDelta_[b];
  dirty_ = false;
}

}  // namespace brivane::layout
