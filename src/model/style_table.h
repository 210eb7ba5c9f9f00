// A sheet's distinct cell styles. Every stored style is complete (merged over the default cell style) and
// equal styles share one position, found through their canonical text.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/json.h"

namespace brivane::model {

// A fresh copy of the default cell style on each call.
core::Json defaultCellStyle();
// The empty fill: {"type": "none", "color": null}.
core::Json noneStyleJson();

class StyleTable {
 public:
  // Only the default style, at position 0.
  StyleTable();
  // A document's own list: every style keeps its position, repeats included; the first copy is the one
  // that interning finds. An empty list gives the same table as the default constructor.
  explicit StyleTable(const std::vector<core::Json>& styles);

  std::size_t intern(const core::Json& style);
  std::size_t applyPatch(std::size_t position, const core::Json& patch);
  // Style 0 for a position the table does not hold.
  const core::Json& at(std::size_t position) const;
  core::Json toJson() const;
  std::size_t size() const { return styles_.size(); }

 private:
  std::size_t append(core::Json style, std::string key);

  std::vector<core::Json> styles_;
  std::unordered_map<std::string, std::uint64_t> index_;
};

}  // namespace brivane::model
