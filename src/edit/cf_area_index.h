// Which conditional-format rules cover a cell, found without looking at every area of every rule: a
// sheet may hold a rule over two million single cells, and each painted cell asks. Areas are filed in
// grids of cells sized to them (one grid per power of two of height and of width), each area in the
// at most four grid cells it meets; a question looks in the one grid cell of each grid in use.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "edit/cf_rule.h"
#include "model/a1.h"

namespace brivane::edit {

class CfAreaIndex {
 public:
  // Files the areas of the rules, known by their place in the list.
  void build(const std::vector<CfRule>& rules);
  // The places of the rules with an area holding the cell, ascending, each once; `out` is reused.
  void rulesAt(std::int32_t row, std::int32_t col, std::vector<std::uint32_t>& out) const;
  bool anyAt(std::int32_t row, std::int32_t col) const;

 private:
  struct Filed {
    std::uint64_t key;  // grid and grid cell
    std::uint32_t rule;
    core::Range area;
  };
  // Calls visit(filed) for every area filed where the cell lies, until it returns false.
  template <class Visit>
  void forEachNear(std::int32_t row, std::int32_t col, Visit&& visit) const;

  std::vector<Filed> filed_;                                                  // by key
  std::unordered_map<std::uint64_t, std::pair<std::uint32_t, std::uint32_t>> cells_;  // key to [first, last)
  std::vector<std::pair<std::uint8_t, std::uint8_t>> grids_;                  // the grids in use
};

}  // namespace brivane::edit
