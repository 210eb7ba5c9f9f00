// The identities of the dependency graph: a formula cell's key by sheet id, its compact 64-bit id
// (interned sheet, row, column), and the table that interns sheet ids.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "model/a1.h"

namespace brivane::formula {

// A formula cell's key: the sheet id and the 1-based position.
struct CellKey {
  std::string sheet;
  std::int32_t row = 0;
  std::int32_t col = 0;

  friend bool operator==(const CellKey&, const CellKey&) = default;
};

// FNV-1a over the sheet id, FNV-1a over (row << 32 | col) little-endian, combined.
struct CellKeyHash {
  std::size_t operator()(const CellKey& key) const noexcept;
};

// By sheet id bytes (shorter first on a common prefix), then row, then column.
struct CellKeyLess {
  bool operator()(const CellKey& a, const CellKey& b) const noexcept;
};

using CellId = std::uint64_t;

// Sheet index in the top bits, then 21 bits of row and 15 of column: every position of a sheet packs.
namespace cell_id {
inline constexpr int kSheetShift = 36;
inline constexpr int kRowShift = 15;
inline constexpr std::uint64_t kRowMask = (std::uint64_t{1} << 21) - 1;
inline constexpr std::uint64_t kColMask = (std::uint64_t{1} << 15) - 1;

inline std::uint32_t sheetOf(CellId id) { return static_cast<std::uint32_t>(id >> kSheetShift); }
inline std::int32_t rowOf(CellId id) { return static_cast<std::int32_t>((id >> kRowShift) & kRowMask); }
inline std::int32_t colOf(CellId id) { return static_cast<std::int32_t>(id & kColMask); }
// No id for a position outside the sheet.
inline std::optional<CellId> pack(std::uint32_t sheet, std::int32_t row, std::int32_t col) {
  if (row < 1 || row > core::kMaxRows || col < 1 || col > core::kMaxColumns) return std::nullopt;
  return (static_cast<CellId>(sheet) << kSheetShift) | (static_cast<CellId>(row) << kRowShift) |
         static_cast<CellId>(col);
}
}  // namespace cell_id

// Sheet ids numbered in order of first use; a number, once given, names the same id for good.
class SheetIds {
 public:
  std::uint32_t intern(std::string_view sheetId) {
    if (last_ < ids_.size() && ids_[last_] == sheetId) return last_;
    return internElsewhere(sheetId);
  }
  std::optional<std::uint32_t> find(std::string_view sheetId) const {
    if (last_ < ids_.size() && ids_[last_] == sheetId) return last_;
    return findElsewhere(sheetId);
  }
  // Stable: the deque never moves its strings.
  const std::string& at(std::uint32_t index) const { return ids_[index]; }
  std::size_t size() const { return ids_.size(); }

 private:
  std::uint32_t internElsewhere(std::string_view sheetId);
  std::optional<std::uint32_t> findElsewhere(std::string_view sheetId) const;

  std::deque<std::string> ids_;
  std::unordered_map<std::string, std::uint32_t> index_;
  mutable std::uint32_t last_ = ~std::uint32_t{0};  // consecutive look-ups nearly always name one sheet
};

}  // namespace brivane::formula
