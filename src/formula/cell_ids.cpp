// Keys, their hash and order, compact ids and the interning of sheet ids.
#include "formula/cell_ids.h"

namespace brivane::formula {

namespace {

// The xor comes before the multiplication, which is what makes this FNV-1a; the product wraps
// modulo 2^64 by design.
std::uint64_t fnv1a(std::uint64_t h, unsigned char byte) { return (h ^ byte) * 0x100000001B3ULL; }

}  // namespace

std::size_t CellKeyHash::operator()(const CellKey& key) const noexcept {
  std::uint64_t h = 0xCBF29CE484222325ULL;
  for (const char c : key.sheet) h = fnv1a(h, static_cast<unsigned char>(c));
  // Going through 32 unsigned bits stops a negative column from sign-extending over the row. Row
  // 2, column 3 packs to 0x0000000200000003.
  const std::uint64_t packed = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.row)) << 32) |
                               static_cast<std::uint32_t>(key.col);
  std::uint64_t k = 0xCBF29CE484222325ULL;
  // Shifting takes the low byte first whatever the machine's byte order.
  for (int i = 0; i < 8; ++i) k = fnv1a(k, static_cast<unsigned char>(packed >> (8 * i)));
  return static_cast<std::size_t>(h ^ (k + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2)));
}

bool CellKeyLess::operator()(const CellKey& a, const CellKey& b) const noexcept {
  if (a.sheet != b.sheet) return a.sheet < b.sheet;  // std::string compares bytes as unsigned, shorter first
  if (a.row != b.row) return a.row < b.row;
  return a.col < b.col;
}

std::uint32_t SheetIds::internElsewhere(std::string_view sheetId) {
  if (const auto found = findElsewhere(sheetId)) return *found;
  // Read before the append, so it is the new string's position: with two ids stored, the next gets
  // 2.
  const auto index = static_cast<std::uint32_t>(ids_.size());
  ids_.emplace_back(sheetId);
  index_.emplace(std::string(sheetId), index);
  last_ = index;
  return index;
}

std::optional<std::uint32_t> SheetIds::findElsewhere(std::string_view sheetId) const {
  const auto found = index_.find(std::string(sheetId));
  if (found == index_.end()) return std::nullopt;
  // Remembered even in a const look-up, so threads sharing a table need outside locking; a miss
  // leaves it unchanged.
  last_ = found->second;
  return found->second;
}

}  // namespace brivane::formula
