/*
 * Exercises the graph that records which cells each formula cell reads and answers which cells
 * depend on a given one. Tests register a reader with its references, then ask for its dependents,
 * the stored counts, or an evaluation plan that starts from edited cells. Small references are
 * filed cell by cell and larger ones as shared rectangles, and a query has to merge both without
 * naming a reader twice. The order of the answers is part of the contract, so expectations compare
 * whole vectors, while circular cells are compared as an unordered set.
 */
#include "formula/dependency_graph.h"

#include <gtest/gtest.h>

#include "formula/oracle_table.h"
#include "model/a1.h"

namespace brivane::formula {
namespace {

// Rows and columns count from 1, so Z1 becomes row 1, column 26. The text must parse, because the
// value is read even after the check has recorded a failure.
CellKey key(std::string_view a1, std::string sheet = "s1") {
  const auto ref = core::parseCellRef(a1);
  EXPECT_TRUE(ref.ok()) << a1;
  return CellKey{std::move(sheet), ref.value().row, ref.value().col};
}

// A single address such as A1 becomes a rectangle of one cell, with equal corners. The sheet is
// the one being read, not the reader's, and defaults to s1 for both helpers.
RangeRef ref(std::string_view a1, std::string sheet = "s1") {
  const auto range = core::parseRange(a1);
  EXPECT_TRUE(range.ok()) << a1;
  const core::Range r = range.value();
  return RangeRef{std::move(sheet), r.r1, r.c1, r.r2, r.c2};
}

}  // namespace

// Sits between two unnamed namespaces on purpose: gtest finds PrintTo by argument-dependent
// lookup, which does not look inside an unnamed namespace. Without it, failures would not show
// keys as readable cells.
void PrintTo(const CellKey& key, std::ostream* out) { *out << key.sheet << "!R" << key.row << "C" << key.col; }

namespace {

// Puts each cell on s1 and keeps the order given, since callers compare it with ordered answers.
// Expectations on other sheets have to build their vector by hand.
std::vector<CellKey> keys(std::initializer_list<std::string_view> cells) {
  std::vector<CellKey> out;
  for (const auto cell : cells) out.push_back(key(cell));
  return out;
}

// Pins the size limit at 64 cells. A1:H8 is 8 x 8 = 64 and is listed cell by cell; A1:H9 (72) and
// A1:A65 (65) are kept as ranges, so the direct count stays at 64 while the range count reaches 2.
TEST(DependencyGraph, SmallAndLargeReferences) {
  DependencyGraph graph;
  graph.addDependencies(key("Z1"), {ref("A1:H8")});
  EXPECT_EQ(graph.directCellCount(), 64u);
  EXPECT_EQ(graph.rangeReadCount(), 0u);
  graph.addDependencies(key("Z2"), {ref("A1:H9")});
  graph.addDependencies(key("Z3"), {ref("A1:A65")});
  EXPECT_EQ(graph.directCellCount(), 64u);
  EXPECT_EQ(graph.rangeReadCount(), 2u);
  EXPECT_EQ(graph.dependentsOf(key("H9")), keys({"Z2"}));
  EXPECT_EQ(graph.dependentsOf(key("A1")), keys({"Z1", "Z2", "Z3"}));
  // One row below A1:A65, so the range's last row is a tight bound; the next check shows that the
  // same address on another sheet has no readers.
  EXPECT_EQ(graph.dependentsOf(key("A66")), keys({}));
  EXPECT_EQ(graph.dependentsOf(key("A1", "s2")), keys({}));
}

TEST(DependencyGraph, ReadersInRegistrationOrder) {
  DependencyGraph graph;
  graph.addDependencies(key("C1"), {ref("A1:A2")});
  graph.addDependencies(key("C2"), {ref("A1"), ref("A1:A100")});  // direct and through a range: once
  graph.addDependencies(key("C3"), {ref("A1:A200")});
  graph.addDependencies(key("C4"), {ref("A1:A100"), ref("A50:A300")});
  EXPECT_EQ(graph.dependentsOf(key("A1")), keys({"C1", "C2", "C3", "C4"}));
  // C4 covers A60 through both of its overlapping rectangles and still appears once. C1 is absent
  // because it reads only A1:A2.
  EXPECT_EQ(graph.dependentsOf(key("A60")), keys({"C2", "C3", "C4"}));
  // Registering again forgets the first registration and takes new sequence numbers.
  graph.addDependencies(key("C1"), {ref("A1:A2")});
  graph.addDependencies(key("C2"), {ref("A1"), ref("A1:A100")});
  // Direct readers come before range readers: C1 and C2 now have newer sequence numbers than C3
  // and C4, yet they still lead because both read A1 directly.
  EXPECT_EQ(graph.dependentsOf(key("A1")), keys({"C1", "C2", "C3", "C4"}));
  graph.addDependencies(key("C1"), {ref("A1")});
  EXPECT_EQ(graph.dependentsOf(key("A1")), keys({"C2", "C1", "C3", "C4"}));
  // Range readers follow the sequence of their first large rectangle: C4 kept its old one.
  graph.addDependencies(key("C3"), {ref("A1:A200")});
  EXPECT_EQ(graph.dependentsOf(key("A60")), keys({"C4", "C2", "C3"}));
  // C1 dropped A2 when it was registered again with A1 alone, so only the range readers remain, in
  // their own sequence.
  EXPECT_EQ(graph.dependentsOf(key("A2")), keys({"C4", "C2", "C3"}));
}

// Mixes direct cells, a large range and a second sheet, so that removing one reader must clean
// every kind of storage and leave the other reader of the same rectangle in place.
TEST(DependencyGraph, RemovalUndoesRegistration) {
  DependencyGraph graph;
  graph.addDependencies(key("B1"), {ref("A1:C3"), ref("A1:A1000"), ref("A1", "s2")});
  graph.addDependencies(key("B1", "s2"), {ref("A1:A1000")});
  graph.removeCell(key("B1"));
  EXPECT_EQ(graph.directCellCount(), 0u);
  EXPECT_EQ(graph.rangeReadCount(), 1u);
  EXPECT_EQ(graph.dependentsOf(key("A5")), (std::vector<CellKey>{key("B1", "s2")}));
  // Removes what the cells of s2 read, even though the rectangle itself lies on s1; that is why a
  // query on s1 then comes back empty.
  graph.removeSheet("s2");
  EXPECT_EQ(graph.rangeReadCount(), 0u);
  EXPECT_TRUE(graph.dependentsOf(key("A5")).empty());
  // One large rectangle read twice, the only one on its sheet: the first read empties the sheet's
  // index, and the second must still go.
  graph.addDependencies(key("D1", "s3"), {ref("A1:A1000", "s3"), ref("A1:A1000", "s3")});
  // Counts reads, not distinct rectangles: the same rectangle named twice by one cell counts as 2.
  EXPECT_EQ(graph.rangeReadCount(), 2u);
  graph.removeCell(key("D1", "s3"));
  EXPECT_EQ(graph.rangeReadCount(), 0u);
  EXPECT_TRUE(graph.dependentsOf(key("A5", "s3")).empty());
  graph.removeCell(key("Q9"));  // reads nothing: nothing happens
}

// Rectangles of extreme shape must match exactly at their edges, whether they span one row, one
// column or the full sheet of 1048576 rows by 16384 columns.
TEST(DependencyGraph, WideAndTallRectangles) {
  DependencyGraph graph;
  graph.addDependencies(key("A6"), {ref("A5:KN5")});     // a wide row
  graph.addDependencies(key("B6"), {ref("A5:KN5")});     // the same rectangle, another reader
  graph.addDependencies(key("ZZ1"), {ref("A:A")});       // a whole column
  graph.addDependencies(key("ZZ2"), {ref("B1:XFD2")});   // a whole-width band
  graph.addDependencies(key("ZZ3"), {ref("A1:XFD1048576")});
  EXPECT_EQ(graph.rangeReadCount(), 5u);
  EXPECT_EQ(graph.rectangleCount(), 4u);  // the wide row is stored once for both readers
  EXPECT_EQ(graph.dependentsOf(key("C5")), keys({"A6", "B6", "ZZ3"}));
  // KN is column 11 * 26 + 14 = 300, the last one of the wide row. KO, column 301, must fall
  // outside it and keep only the full-sheet reader.
  EXPECT_EQ(graph.dependentsOf(key("KN5")), keys({"A6", "B6", "ZZ3"}));
  EXPECT_EQ(graph.dependentsOf(key("KO5")), keys({"ZZ3"}));
  EXPECT_EQ(graph.dependentsOf(key("A1048576")), keys({"ZZ1", "ZZ3"}));
  EXPECT_EQ(graph.dependentsOf(key("XFD2")), keys({"ZZ2", "ZZ3"}));
  // The band starts at column B, so ZZ2 does not read A2 although it covers row 2.
  EXPECT_EQ(graph.dependentsOf(key("A2")), keys({"ZZ1", "ZZ3"}));
}

// A plan holds the start cells and everything that depends on them, directly or not, with a cell
// after those it reads unless they form a loop. Members of a loop are also listed as circular.
TEST(DependencyGraph, EvaluationOrder) {
  DependencyGraph chain;
  chain.addDependencies(key("A2"), {ref("A1")});
  chain.addDependencies(key("A3"), {ref("A2")});
  const EvaluationPlan straight = chain.evaluationOrder(keys({"A1"}));
  EXPECT_EQ(straight.order, keys({"A1", "A2", "A3"}));
  EXPECT_TRUE(straight.circular.empty());

  DependencyGraph cycle;
  cycle.addDependencies(key("A1"), {ref("B1")});
  cycle.addDependencies(key("B1"), {ref("A1")});
  cycle.addDependencies(key("C1"), {ref("A1")});
  const EvaluationPlan plan = cycle.evaluationOrder(keys({"A1", "B1", "C1"}));
  // The search from A1 closes C1 first and then the loop {B1, A1}; reversing the groups puts the
  // loop ahead of its reader. C1 reads a circular cell without being on the loop, so it is not
  // marked.
  EXPECT_EQ(plan.order, keys({"B1", "A1", "C1"}));
  EXPECT_EQ(plan.circular, (std::unordered_set<CellKey, CellKeyHash>{key("A1"), key("B1")}));

  DependencyGraph self;
  self.addDependencies(key("A5"), {ref("A1:A10")});
  self.addDependencies(key("B5"), {ref("A1:A100")});
  self.addDependencies(key("C1"), {ref("B5")});
  const EvaluationPlan own = self.evaluationOrder(keys({"A5", "Q7"}));
  // A5 lies inside its own range A1:A10, which makes it circular alone. B5 reads A5 through a
  // large rectangle and C1 reads B5, so both follow it. Q7 has no readers and comes first because
  // independent groups come out in reverse of the start order.
  EXPECT_EQ(own.order, keys({"Q7", "A5", "B5", "C1"}));
  EXPECT_EQ(own.circular, (std::unordered_set<CellKey, CellKeyHash>{key("A5")}));
  // A start key on a sheet the graph never met stands alone.
  const EvaluationPlan lone = self.evaluationOrder({key("A1", "s9")});
  EXPECT_EQ(lone.order, (std::vector<CellKey>{key("A1", "s9")}));
}

// Row n reads row n - 1, so one edit at the top reaches 300000 cells in a single line. A search
// using one call frame per cell would risk exhausting the stack at that depth.
TEST(DependencyGraph, LongChainNeedsNoRecursion) {
  DependencyGraph graph;
  constexpr std::int32_t kLength = 300000;
  for (std::int32_t row = 2; row <= kLength; ++row) {
    graph.addDependencies(CellKey{"s1", row, 1}, {RangeRef{"s1", row - 1, 1, row - 1, 1}});
  }
  const EvaluationPlan plan = graph.evaluationOrder({CellKey{"s1", 1, 1}});
  ASSERT_EQ(plan.order.size(), static_cast<std::size_t>(kLength));
  EXPECT_EQ(plan.order.front(), (CellKey{"s1", 1, 1}));
  EXPECT_EQ(plan.order.back(), (CellKey{"s1", kLength, 1}));
  // Closing the chain into a ring makes every cell circular.
  graph.addDependencies(CellKey{"s1", 1, 1}, {RangeRef{"s1", kLength, 1, kLength, 1}});
  // The ring is a single loop, so starting from one cell is enough to mark them all.
  EXPECT_EQ(graph.evaluationOrder({CellKey{"s1", 1, 1}}).circular.size(), static_cast<std::size_t>(kLength));
}

TEST(CellKeys, HashAndOrder) {
  // Hashes from tests/data/formula/cell_key_hash.tsv (tools/cell_key_hash.py).
  const auto keys = testing::readOracleTable("formula/cell_key_hash.tsv");
  // Without a minimum, an empty table would let the loop below pass while checking nothing.
  EXPECT_GE(keys.size(), 2u);
  // The local names hide the key() and keys() helpers here, so cells are written out as CellKey
  // values.
  for (const testing::OracleRow& key : keys) {
    // Stops the test before the fields are indexed: sheet, row, column and expected hash, in that
    // order.
    ASSERT_EQ(key.size(), 4u);
    EXPECT_EQ(CellKeyHash{}(CellKey{key[0], std::stoi(key[1]), std::stoi(key[2])}),
              static_cast<std::size_t>(std::stoull(key[3])))
        << key[0] << " " << key[1] << " " << key[2];
  }
  CellKeyLess less;
  // The sheet id is compared first and as text, then the row, then the column. So s1 comes before
  // s10 whatever the rows are, and s2 does not come before s10, because '2' sorts after '1'.
  EXPECT_TRUE(less(CellKey{"s1", 9, 9}, CellKey{"s10", 1, 1}));
  EXPECT_TRUE(less(CellKey{"s1", 1, 9}, CellKey{"s1", 2, 1}));
  EXPECT_TRUE(less(CellKey{"s1", 2, 1}, CellKey{"s1", 2, 2}));
  EXPECT_FALSE(less(CellKey{"s2", 1, 1}, CellKey{"s10", 1, 1}));
}

}  // namespace
}  // namespace brivane::formula

namespace brivane::formula {
namespace {

// Repeated registration at scale must change neither the answers, their order nor the counts. The
// reader in row n of column C reads A[n], A[n+1], B1:B100 and D1.
TEST(DependencyGraph, ManyRegistrationsKeepAnswersWhileStorageIsCompacted) {
  DependencyGraph graph;
  constexpr std::int32_t kReaders = 40000;
  // Every reader reads two cells of column A and a large rectangle; registering all of them twice
  // leaves more forgotten storage than live, which is then compacted.
  for (int round = 0; round < 3; ++round) {
    for (std::int32_t row = 1; row <= kReaders; ++row) {
      graph.addDependencies(CellKey{"s1", row, 3}, {RangeRef{"s1", row, 1, row + 1, 1}, RangeRef{"s1", 1, 2, 100, 2},
                                                    RangeRef{"s1", 1, 4, 1, 4}});
    }
  }
  // Every reader reads D1 directly; registering the odd rows again moves them to the end.
  for (std::int32_t row = 1; row <= kReaders; row += 2) {
    // Registering with D1 alone also drops the reader's column A cells and its large range, until
    // the later loop puts them back.
    graph.addDependencies(CellKey{"s1", row, 3}, {RangeRef{"s1", 1, 4, 1, 4}});
  }
  const std::vector<CellKey> readersOfD1 = graph.dependentsOf(CellKey{"s1", 1, 4});
  ASSERT_EQ(readersOfD1.size(), static_cast<std::size_t>(kReaders));
  EXPECT_EQ(readersOfD1.front(), (CellKey{"s1", 2, 3}));
  // Even rows kept their earlier registration and fill the first 20000 places, 2 to 40000; odd
  // rows follow from index 20000, running from 1 to 39999.
  EXPECT_EQ(readersOfD1[kReaders / 2 - 1], (CellKey{"s1", kReaders, 3}));
  EXPECT_EQ(readersOfD1[kReaders / 2], (CellKey{"s1", 1, 3}));
  EXPECT_EQ(readersOfD1.back(), (CellKey{"s1", kReaders - 1, 3}));
  for (std::int32_t row = 1; row <= kReaders; row += 2) {
    graph.addDependencies(CellKey{"s1", row, 3}, {RangeRef{"s1", row, 1, row + 1, 1}, RangeRef{"s1", 1, 2, 100, 2},
                                                  RangeRef{"s1", 1, 4, 1, 4}});
  }
  // A7 is read by row 6 as its second cell and by row 7 as its first. Row 7 was registered again
  // later, so it comes last here and also after row 8 in the answer for A8.
  EXPECT_EQ(graph.dependentsOf(CellKey{"s1", 7, 1}), (std::vector<CellKey>{{"s1", 6, 3}, {"s1", 7, 3}}));
  EXPECT_EQ(graph.dependentsOf(CellKey{"s1", 8, 1}), (std::vector<CellKey>{{"s1", 8, 3}, {"s1", 7, 3}}));
  EXPECT_EQ(graph.dependentsOf(CellKey{"s1", 50, 2}).size(), static_cast<std::size_t>(kReaders));
  EXPECT_EQ(graph.rangeReadCount(), static_cast<std::size_t>(kReaders));
  // All 40000 reads share one stored B1:B100, which must go only when its last reader is removed.
  EXPECT_EQ(graph.rectangleCount(), 1u);
  for (std::int32_t row = 1; row <= kReaders; ++row) graph.removeCell(CellKey{"s1", row, 3});
  EXPECT_EQ(graph.directCellCount(), 0u);
  EXPECT_EQ(graph.rangeReadCount(), 0u);
  EXPECT_EQ(graph.rectangleCount(), 0u);
}

}  // namespace
}  // namespace brivane::formula
