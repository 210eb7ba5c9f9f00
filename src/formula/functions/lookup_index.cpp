// The exact-match index of repeated lookup vectors. A vector is indexed the second time it is searched
// (the first sighting only records it), so one-off lookups never pay for sorting. An entry holds a copy
// of the Range that owns the cells: the block stays alive and immutable, so its address identifies it
// for as long as the entry exists. Entries are bounded in count and in the cells of the blocks they keep.
#include "formula/functions/lookup_index.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "core/unicode.h"

namespace brivane::formula {

namespace {

constexpr std::size_t kMinIndexed = 64;  // shorter vectors are walked: sorting would not pay
// Several tables searched in turn (one per column of formulas) must not evict each other.
constexpr std::size_t kEntries = 8;
// Cells of the blocks kept alive by the entries together: what the recalculation's own range sharing
// holds at most.
constexpr std::uint64_t kBudgetCells = std::uint64_t{1} << 20;

struct Entry {
  Range owner;
  CellVector cells;
  std::vector<std::uint32_t> numbers;  // positions of number cells (NaN left out), by value, then position
  std::vector<std::uint32_t> texts;    // positions of text cells, by upper-cased text, then position
  std::int64_t firstError = kNotFound;
  bool hasNaN = false;
  bool built = false;  // false: seen once, nothing sorted yet
  std::uint64_t lastUse = 0;

  bool used() const { return cells.first != nullptr; }
};

struct Cache {
  std::array<Entry, kEntries> entries;
  std::uint64_t clock = 0;
};

thread_local Cache cache;

bool sameVector(const CellVector& a, const CellVector& b) {
  return a.first == b.first && a.count == b.count && a.stride == b.stride && a.blanksAfter == b.blanksAfter;
}

std::uint64_t blockCells(const Range& range) { return range.head().size(); }

void build(Entry& entry) {
  const CellVector& cells = entry.cells;
  entry.built = true;
  std::vector<std::pair<double, std::uint32_t>> numbers;
  std::vector<std::u16string> uppers;
  for (std::size_t i = 0; i < cells.count; ++i) {
    const Value& cell = cells[i];
    const auto position = static_cast<std::uint32_t>(i);
    switch (cell.kind()) {
      case ValueKind::Number:
        if (std::isnan(cell.number())) {
          entry.hasNaN = true;
        } else {
          numbers.emplace_back(cell.number(), position);
        }
        break;
      case ValueKind::Text:
        entry.texts.push_back(position);
        core::upperUtf16Into(uppers.emplace_back(), cell.text());
        break;
      case ValueKind::Error:
        if (entry.firstError == kNotFound) entry.firstError = static_cast<std::int64_t>(i);
        break;
      default: break;
    }
  }
  // Pairs order by value, then position: equal keys keep their first position in front.
  std::sort(numbers.begin(), numbers.end());
  entry.numbers.reserve(numbers.size());
  for (const auto& number : numbers) entry.numbers.push_back(number.second);

  std::vector<std::uint32_t> order(entry.texts.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const int c = uppers[a].compare(uppers[b]);
    return c < 0 || (c == 0 && entry.texts[a] < entry.texts[b]);
  });
  std::vector<std::uint32_t> texts(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) texts[i] = entry.texts[order[i]];
  entry.texts = std::move(texts);
}

// The first matching position as the forward walk finds it, or nothing for a key the index cannot answer.
std::optional<std::int64_t> search(const Entry& entry, LookupKey& key, bool sameKind) {
  const CellVector& cells = entry.cells;
  std::int64_t found = kNotFound;
  if (key.kind() == ValueKind::Number) {
    // A NaN key, or NaN cells under the three-way equality, match in ways bisection cannot see.
    const double x = key.number();
    if (std::isnan(x) || (sameKind && entry.hasNaN)) return std::nullopt;
    // Numbers equal at 15 digits lie within 3e-14 of x's size around it, a few distinct values at most:
    // the walk's first match is the earliest of the first positions of those values that are equal.
    const double reach = std::isfinite(x) ? 3e-14 * std::fabs(x) : 0;
    const auto below = [&](std::uint32_t position, double v) { return cells[position].number() < v; };
    const auto above = [&](double v, std::uint32_t position) { return v < cells[position].number(); };
    auto it = std::lower_bound(entry.numbers.begin(), entry.numbers.end(), x - reach, below);
    while (it != entry.numbers.end() && cells[*it].number() <= x + reach) {
      const double value = cells[*it].number();
      if (core::equalAtFifteenDigits(value, x) && (found == kNotFound || *it < found)) found = *it;
      it = std::upper_bound(it, entry.numbers.end(), value, above);
    }
  } else if (key.kind() == ValueKind::Text && (sameKind || !key.wildcards())) {
    const std::u16string_view target = key.exactText(sameKind);
    const auto it = std::lower_bound(entry.texts.begin(), entry.texts.end(), target,
                                     [&](std::uint32_t position, std::u16string_view t) {
                                       return core::compareUpperUtf16(cells[position].text(), t) < 0;
                                     });
    if (it != entry.texts.end() && core::compareUpperUtf16(cells[*it].text(), target) == 0) found = *it;
  } else {
    return std::nullopt;
  }
  // The walk meets an error cell before the match, or anywhere when nothing matches.
  if (entry.firstError != kNotFound && (found == kNotFound || entry.firstError < found)) {
    throw ErrorSignal{cells[static_cast<std::size_t>(entry.firstError)].errorCode()};
  }
  return found;
}

// A slot for a new entry of that many cells: a free one or the least recently used, evicting while the
// blocks kept would exceed the budget.
Entry& freeSlot(std::uint64_t cells) {
  while (true) {
    std::uint64_t kept = 0;
    Entry* oldest = nullptr;
    Entry* free = nullptr;
    for (Entry& entry : cache.entries) {
      if (!entry.used()) {
        free = &entry;
        continue;
      }
      kept += blockCells(entry.owner);
      if (oldest == nullptr || entry.lastUse < oldest->lastUse) oldest = &entry;
    }
    if (free != nullptr && kept + cells <= kBudgetCells) return *free;
    if (oldest == nullptr) return *free;  // nothing left to evict
    *oldest = Entry{};
  }
}

}  // namespace

std::optional<std::int64_t> findExactIndexed(const Range& owner, const CellVector& cells, LookupKey& key, bool sameKind) {
  if (cells.count < kMinIndexed || cells.count > UINT32_MAX) return std::nullopt;
  const std::uint64_t now = ++cache.clock;
  for (Entry& entry : cache.entries) {
    if (entry.used() && sameVector(entry.cells, cells)) {
      // The entry kept the block alive, so this is the very same vector searched again.
      entry.lastUse = now;
      if (!entry.built) build(entry);
      return search(entry, key, sameKind);
    }
  }
  if (blockCells(owner) <= kBudgetCells) {
    Entry& entry = freeSlot(blockCells(owner));
    entry.owner = owner;
    entry.cells = cells;
    entry.lastUse = now;
  }
  return std::nullopt;
}

void clearLookupIndex() { cache = Cache{}; }

}  // namespace brivane::formula
