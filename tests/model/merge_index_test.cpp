#include "model/merge_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "model/sheet.h"

namespace brivane::model {
namespace {

using Spans = std::vector<std::pair<std::int32_t, std::int32_t>>;

Spans spansAt(const MergeIndex& index, std::int32_t row) {
  Spans spans{{99, 99}};  // cleared by the call
  index.spansAt(row, spans);
  std::sort(spans.begin(), spans.end());
  return spans;
}

TEST(MergeIndex, TheMergesHoldingARow) {
  Sheet sheet("s1", "Hoja1");
  // Out of order, one written from its far corner, one tall, one that does not read.
  sheet.merged = {"E5:F5", "C3:A2", "oops", "H1:H40", "B7:D9", "A5:B5"};
  const MergeIndex index(sheet);
  EXPECT_FALSE(index.empty());
  struct Case {
    std::int32_t row;
    Spans spans;
  };
  const Case cases[] = {
      {1, {{8, 8}}},
      {2, {{1, 3}, {8, 8}}},
      {4, {{8, 8}}},
      {5, {{1, 2}, {5, 6}, {8, 8}}},
      {9, {{2, 4}, {8, 8}}},
      {40, {{8, 8}}},
      {41, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(spansAt(index, c.row), c.spans) << c.row;
  EXPECT_TRUE(MergeIndex(Sheet("s2", "Vacía")).empty());
  EXPECT_EQ(spansAt(MergeIndex(), 3), Spans{});
}

}  // namespace
}  // namespace brivane::model
