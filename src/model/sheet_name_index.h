// A workbook's sheets by folded name, so that a reference finds its sheet without folding every sheet's
// name. The workbook tells the index when its list of sheets changes; a name is written in place, so the
// index notes the count of name writes (SheetName::writes) it was built at. While that count stands, a
// look-up is one probe, found or not; after a write, the first look-up compares every sheet's name with
// the one it was indexed under and builds the index afresh if any changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brivane::model {

class Sheet;

class SheetNameIndex {
 public:
  // The first sheet in `sheets` (tab order) whose folded name is `folded`, or null.
  Sheet* find(std::string_view folded, const std::vector<std::unique_ptr<Sheet>>& sheets);
  // The sheet appended last to `sheets`.
  void appended(const std::vector<std::unique_ptr<Sheet>>& sheets);
  // To be built afresh at the next look-up (a sheet put elsewhere than at the end).
  void clear();

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
  };
  struct Indexed {
    const Sheet* sheet;
    std::string name;  // as it was when indexed
  };

  void build(const std::vector<std::unique_ptr<Sheet>>& sheets);
  void add(std::size_t position);
  bool unchanged(const std::vector<std::unique_ptr<Sheet>>& sheets) const;

  bool built_ = false;
  std::uint64_t checkedAt_ = 0;  // SheetName::writes() when the names were last known to be those indexed
  std::vector<Indexed> indexed_;  // in tab order
  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> first_;  // position of the first of each name
};

}  // namespace brivane::model
