// Sizes along one axis of a sheet (its columns or its rows): where an index starts, how large it is,
// which index lies at a position. Up to 1,048,576 indices of which few differ from the default size, so
// only the exceptions are stored, summed per block of 4096 indices with prefix sums over the blocks.
// Positions and sizes are doubles in the caller's unit; indices are 1-based.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace brivane::layout {

struct IndexSpan {
  std::int32_t first = 1;
  std::int32_t last = 1;
  friend bool operator==(const IndexSpan&, const IndexSpan&) = default;
};

class AxisMetrics {
 public:
  // Throws std::invalid_argument for a count below 1 or a default size not above 0.
  AxisMetrics(std::int32_t count, double defaultSize);

  std::int32_t count() const { return count_; }
  double defaultSize() const { return defaultSize_; }

  // The queries never throw: indices and positions outside the axis are clamped.
  double sizeOf(std::int32_t i) const;
  double offsetOf(std::int32_t i);
  double endOf(std::int32_t i) { return offsetOf(i) + sizeOf(i); }
  double totalSize();
  std::int32_t indexAt(double position);
  // The indices a window [position, position + length) touches, widened by `margin` on each side.
  IndexSpan visibleSpan(double position, double length, std::int32_t margin);

  // NaN and negative sizes become 0; the default size removes the exception. Throws std::out_of_range
  // outside 1..count.
  void setSize(std::int32_t i, double size);
  // Size 0 whatever the stored size; there is no way back.
  void setHidden(std::int32_t i);
  bool isHidden(std::int32_t i) const { return hidden_.contains(i); }

 private:
  using Entries = std::map<std::int32_t, double>;  // index -> non-zero delta, ascending

  void checkIndex(std::int32_t i) const;
  void updateDelta(std::int32_t i);
  void rebuild();
  std::int32_t blockOf(std::int32_t i) const { return (i - 1) / kBlock; }
  double blockStart(std::int32_t b) const { return static_cast<double>(b) * kBlock * defaultSize_ + blockPrefix_[b]; }

  static constexpr std::int32_t kBlock = 4096;

  std::int32_t count_;
  double defaultSize_;
  std::int32_t blockCount_;
  std::unordered_map<std::int32_t, double> overrides_;
  std::unordered_set<std::int32_t> hidden_;
  std::vector<double> blockDelta_;
  std::vector<double> blockPrefix_;
  bool dirty_ = false;
  std::unordered_map<std::int32_t, Entries> blockEntries_;
};

}  // namespace brivane::layout
