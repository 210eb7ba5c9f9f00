// The dependency graph against a plain reading of its rules on small random workbooks: every reader of
// every cell listed, then numbered by discovery and searched with a textbook recursive Tarjan. The
// order, the circular cells and the readers of each cell must be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "core/resident_memory.h"
#include "formula/dependency_graph.h"

namespace brivane::formula {

// Declared outside the anonymous namespace, where it would name a different function with internal
// linkage. GoogleTest looks up a PrintTo by argument type to show the cells of a failed
// comparison.
void PrintTo(const CellKey& key, std::ostream* out);

namespace {

// Keeps what each reader reads and finds the readers of a cell by scanning every entry. The
// sequence numbers decide the order of readers, and that order in turn decides how cells are
// numbered in the search.
struct ReferenceGraph {
  struct Reads {
    std::vector<std::pair<CellKey, std::uint64_t>> cells;
    std::vector<std::pair<RangeRef, std::uint64_t>> ranges;
  };
  std::map<CellKey, Reads, CellKeyLess> reads;
  // Shared by all readers and never reset, so registering a reader again gives it later numbers
  // and moves it behind the readers already there.
  std::uint64_t next = 0;

  // Replaces whatever the reader read before. With no usable reference nothing is stored back, so
  // an empty list removes the reader.
  void add(const CellKey& reader, const std::vector<RangeRef>& refs) {
    reads.erase(reader);
    Reads mine;
    std::map<std::string, std::uint64_t> sheetSequence;
    for (const RangeRef& ref : refs) {
      if (ref.sheet.empty()) continue;
      const RangeRef n{ref.sheet, std::min(ref.r1, ref.r2), std::min(ref.c1, ref.c2), std::max(ref.r1, ref.r2),
                       std::max(ref.c1, ref.c2)};
      const std::int64_t rows = n.r2 - n.r1 + 1;
      const std::int64_t cols = n.c2 - n.c1 + 1;
      // Up to 64 cells are listed one by one and anything larger stays a rectangle: 64x1 and 8x8
      // are listed, 65x1 and 9x8 (72 cells) are not.
      if (rows <= 64 && cols <= 64 && rows * cols <= 64) {
        for (std::int32_t r = n.r1; r <= n.r2; ++r) {
          for (std::int32_t c = n.c1; c <= n.c2; ++c) {
            const CellKey cell{n.sheet, r, c};
            // A cell named twice by one reader keeps its first number, and the repeat draws none
            // from next.
            const bool known = std::any_of(mine.cells.begin(), mine.cells.end(), [&](const auto& e) { return e.first == cell; });
            if (!known) mine.cells.emplace_back(cell, next++);
          }
        }
      } else {
        // All large ranges of one reader on the same sheet share the number drawn at the first of
        // them; a second sheet draws its own.
        const auto [at, fresh] = sheetSequence.try_emplace(n.sheet, 0);
        if (fresh) at->second = next++;
        mine.ranges.emplace_back(n, at->second);
      }
    }
    if (!mine.cells.empty() || !mine.ranges.empty()) reads[reader] = mine;
  }

  // Direct readers come first, then readers through a rectangle, each group in sequence order. A
  // reader that is in both groups appears once, among the direct ones.
  std::vector<CellKey> readersOf(const CellKey& cell) const {
    std::vector<std::pair<std::uint64_t, CellKey>> direct;
    std::vector<std::pair<std::uint64_t, CellKey>> ranged;
    for (const auto& [reader, mine] : reads) {
      for (const auto& [read, sequence] : mine.cells) {
        if (read == cell) direct.emplace_back(sequence, reader);
      }
      for (const auto& [rect, sequence] : mine.ranges) {
        if (rect.sheet == cell.sheet && cell.row >= rect.r1 && cell.row <= rect.r2 && cell.col >= rect.c1 &&
            cell.col <= rect.c2) {
          ranged.emplace_back(sequence, reader);
          // One matching rectangle is enough, and it doesn't matter which, since the reader's
          // rectangles on this sheet carry the same sequence. This also keeps a reader from
          // entering ranged twice.
          break;
        }
      }
    }
    // The map is walked in key order, so registration order has to be restored by sorting on the
    // sequence.
    std::sort(direct.begin(), direct.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::sort(ranged.begin(), ranged.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CellKey> out;
    for (const auto& entry : direct) out.push_back(entry.second);
    const std::size_t directCount = out.size();
    for (const auto& entry : ranged) {
      if (std::find(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(directCount), entry.second) ==
          out.begin() + static_cast<std::ptrdiff_t>(directCount)) {
        out.push_back(entry.second);
      }
    }
    return out;
  }

  // Discovery numbers the keys with a work stack; Tarjan then roots at ascending numbers.
  std::pair<std::vector<CellKey>, std::set<std::size_t>> order(const std::vector<CellKey>& start) const {
    std::vector<CellKey> keys;
    std::map<CellKey, std::size_t, CellKeyLess> number;
    std::vector<std::vector<std::size_t>> edges;
    std::vector<std::size_t> work;
    // Gives a new key the next number and queues it. A known key is not queued again, so its
    // readers are expanded once and its edges are not doubled.
    const auto numberOf = [&](const CellKey& key) {
      const auto [at, fresh] = number.try_emplace(key, keys.size());
      if (fresh) {
        keys.push_back(key);
        edges.emplace_back();
        work.push_back(at->second);
      }
      return at->second;
    };
    for (const CellKey& key : start) {
      numberOf(key);
      // The stack is emptied before the next start cell, so everything reachable from one start is
      // numbered before a later start. With readers a and b of cell 0, a gets 1 and b gets 2, but
      // b is expanded first and its new readers continue from 3.
      while (!work.empty()) {
        const std::size_t f = work.back();
        work.pop_back();
        for (const CellKey& reader : readersOf(keys[f])) {
          // Kept as a separate step because numberOf can grow edges and move its elements, which
          // would invalidate a reference to edges[f] taken earlier.
          const std::size_t g = numberOf(reader);
          edges[f].push_back(g);
        }
      }
    }
    const std::size_t n = keys.size();
    std::vector<long> index(n, -1), low(n, 0);
    std::vector<bool> onStack(n, false);
    std::vector<std::size_t> stack;
    std::vector<std::vector<std::size_t>> components;
    long counter = 0;
    std::function<void(std::size_t)> connect = [&](std::size_t v) {
      index[v] = low[v] = counter++;
      stack.push_back(v);
      onStack[v] = true;
      for (const std::size_t w : edges[v]) {
        if (index[w] < 0) {
          connect(w);
          low[v] = std::min(low[v], low[w]);
        } else if (onStack[w]) {
          // An edge to a cell already off the stack leads into a finished component and must not
          // lower low[v], or separate components would merge.
          low[v] = std::min(low[v], index[w]);
        }
      }
      // Here v is the first visited cell of its component, and the rest lie above it on the stack.
      // They are popped from the top, so v ends up last in members.
      if (low[v] == index[v]) {
        std::vector<std::size_t> members;
        std::size_t w = 0;
        do {
          w = stack.back();
          stack.pop_back();
          onStack[w] = false;
          members.push_back(w);
        } while (w != v);
        components.push_back(members);
      }
    };
    for (std::size_t v = 0; v < n; ++v) {
      if (index[v] < 0) connect(v);
    }
    std::vector<CellKey> order;
    std::set<std::size_t> circular;
    // Edges run from a cell to its readers, so a component closes after those that read it;
    // walking backwards puts the cells read first. Members stay in popped order: a cycle of 0 and
    // 1 entered at 0 comes out as 1, 0.
    for (auto c = components.rbegin(); c != components.rend(); ++c) {
      // A component of one cell is circular only if the cell reads itself.
      const bool self = std::find(edges[c->front()].begin(), edges[c->front()].end(), c->front()) != edges[c->front()].end();
      for (const std::size_t m : *c) {
        // Records the position in the final order, not the discovery number, so it must run before
        // the push.
        if (c->size() > 1 || self) circular.insert(order.size());
        order.push_back(keys[m]);
      }
    }
    return {order, circular};
  }
};

// Feeds the same random registrations to both graphs, then compares the order, the circular cells
// and the readers of sampled cells. The seed in a failure message repeats the case with the same
// standard library; distributions may differ between libraries.
TEST(RecalcOrder, MatchesThePlainReadingOnRandomWorkbooks) {
  const std::vector<std::string> sheets = {"s1", "s2"};
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 random(seed);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const auto anyCell = [&] { return CellKey{sheets[static_cast<std::size_t>(pick(0, 1))], pick(1, 160), pick(1, 4)}; };
    const auto anyRef = [&](const CellKey& reader) {
      const std::string& sheet = pick(0, 4) == 0 ? sheets[static_cast<std::size_t>(pick(0, 1))] : reader.sheet;
      const int row = pick(1, 160);
      const int col = pick(1, 4);
      switch (pick(0, 6)) {
        case 0: return RangeRef{sheet, row, col, row, col};
        case 1: return RangeRef{sheet, row, col, row + pick(0, 4), col + pick(0, 2)};
        // At least 65 rows, so this stays a rectangle, as do the next three shapes; the two cases
        // above are at most 5x3 and are listed cell by cell.
        case 2: return RangeRef{sheet, row, col, row + pick(64, 120), col};             // a tall column
        case 3: return RangeRef{sheet, 1, col, row + 64, col};                           // a running range
        case 4: return RangeRef{sheet, 1, col, 1048576, col};                            // a whole column
        case 5: return RangeRef{sheet, row, 1, row + pick(20, 80), 4};                   // a block
        // Spans 1 to 71 rows, so it falls on either side of the 64-cell limit, and it makes the
        // reader circular when col is its own column. It can start above row 1, hence the clamp
        // below.
        default: return RangeRef{sheet, reader.row - pick(0, 70), col, reader.row, col};  // up to itself
      }
    };
    DependencyGraph graph;
    ReferenceGraph reference;
    std::vector<CellKey> readers;
    const int operations = pick(10, 60);
    for (int i = 0; i < operations; ++i) {
      const bool again = !readers.empty() && pick(0, 4) == 0;
      const CellKey reader = again ? readers[static_cast<std::size_t>(pick(0, static_cast<int>(readers.size()) - 1))] : anyCell();
      std::vector<RangeRef> refs;
      // One in three repeated registrations passes no references, which exercises removal.
      const int count = again && pick(0, 2) == 0 ? 0 : pick(1, 3);
      for (int k = 0; k < count; ++k) {
        RangeRef r = anyRef(reader);
        r.r1 = std::max(r.r1, 1);
        r.r2 = std::min(r.r2, 1048576);
        refs.push_back(r);
      }
      graph.addDependencies(reader, refs);
      reference.add(reader, refs);
      readers.push_back(reader);
    }
    std::vector<CellKey> start;
    for (const CellKey& reader : readers) {
      if (pick(0, 2) > 0) start.push_back(reader);
    }
    // These cells may have no formula and no readers, and they may repeat a start cell.
    for (int k = pick(0, 3); k > 0; --k) start.push_back(anyCell());
    std::shuffle(start.begin(), start.end(), random);

    const EvaluationPlan plan = graph.evaluationOrder(start);
    const auto [order, circular] = reference.order(start);
    ASSERT_EQ(plan.order, order) << "seed " << seed;
    // The plan marks circular cells by key, so they are turned into positions to match the
    // reference.
    std::set<std::size_t> marked;
    for (std::size_t i = 0; i < plan.order.size(); ++i) {
      if (plan.circular.count(plan.order[i]) != 0) marked.insert(i);
    }
    ASSERT_EQ(marked, circular) << "seed " << seed;
    for (int k = 0; k < 20; ++k) {
      const CellKey cell = anyCell();
      ASSERT_EQ(graph.dependentsOf(cell), reference.readersOf(cell)) << "seed " << seed;
    }
  }
}

}  // namespace
}  // namespace brivane::formula

namespace brivane::formula {
namespace {

TEST(RecalcOrder, OverlappingRangesStayLinear) {
  // 200,000 formulas, each reading its column from the top down to the row above (a running extreme
  // over its own column) and a running range of the next column: 2 * 10^10 cell-reader pairs if
  // materialised. Registering and ordering them must stay within a loose budget.
  constexpr std::int32_t kRows = 200000;
  const std::size_t before = testing::residentBytes();
  DependencyGraph graph;
  std::vector<CellId> start;
  start.reserve(kRows);
  for (std::int32_t row = 2; row <= kRows; ++row) {
    const CellId id = *graph.idOf("s1", row, 1);
    // Each formula reads all rows above it in column 1, so only one order is valid: top to bottom.
    // That is why the first and last cells can be checked against start.
    const RangeRef refs[] = {{"s1", 1, 1, row - 1, 1}, {"s1", 1, 2, row, 2}};
    graph.addDependencies(id, refs);
    start.push_back(id);
  }
  const DependencyGraph::IdPlan plan = graph.evaluationOrder(start);
  ASSERT_EQ(plan.order.size(), start.size());
  EXPECT_EQ(plan.order.front(), start.front());
  EXPECT_EQ(plan.order.back(), start.back());
  EXPECT_TRUE(std::none_of(plan.circular.begin(), plan.circular.end(), [](std::uint8_t c) { return c != 0; }));
  // Materialised, the pairs would need tens of gigabytes; the address sanitizer's own bookkeeping
  // roughly doubles what a linear structure takes.
#if defined(__SANITIZE_ADDRESS__)
  constexpr std::size_t kBudget = std::size_t{1} << 30;
#else
  // 400 MiB over 199,999 formulas leaves about 2 KB for each.
  constexpr std::size_t kBudget = std::size_t{400} << 20;
#endif
  EXPECT_LT(testing::residentBytes() - std::min(before, testing::residentBytes()), kBudget);
}

}  // namespace
}  // namespace brivane::formula
