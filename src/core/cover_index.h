// Closed rectangles of whole numbers (merged ranges, by their rows and columns) found by a point they
// hold: the first of them in the order given, as the first merge holding a cell decides what it shows. A
// look-up costs the logarithms of their count, however many hold the point: the rectangles are laid
// over a tree of the stretches of rows between their edges, each in the few nodes whose stretches it
// covers whole, and each node keeps, along the columns, which of its rectangles comes first there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace brivane::core {

class CoverIndex {
 public:
  // Rows [r1, r2] and columns [c1, c2]; one whose last row or column is below its first holds nothing.
  struct Box {
    std::int32_t r1, c1, r2, c2;
  };

  CoverIndex() = default;
  explicit CoverIndex(const std::vector<Box>& boxes);

  bool empty() const { return cuts_.empty(); }

  // The position in the given boxes of the first that holds (row, col); none when none does.
  std::optional<std::size_t> firstAt(std::int32_t row, std::int32_t col) const;

 private:
  // From `start` on, up to the node's next piece, the columns are first held by `box` (kNone: by none
  // of the node's boxes).
  struct Piece {
    std::int32_t start;
    std::uint32_t box;
  };
  static constexpr std::uint32_t kNone = UINT32_MAX;

  std::vector<std::int64_t> cuts_;  // ascending: where a stretch of rows starts, and the end of the last
  // The tree over the stretches, stretch k its leaf leaves_ + k, node k's parent k / 2 (any number of
  // leaves will do for boxes laid over stretches and points looked up from a leaf up).
  std::size_t leaves_ = 0;
  std::vector<std::uint32_t> nodes_;  // node k's pieces are pieces_[nodes_[k], nodes_[k + 1])
  std::vector<Piece> pieces_;
};

}  // namespace brivane::core
