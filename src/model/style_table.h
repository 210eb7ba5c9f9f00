// A sheet's distinct cell styles. Every stored style is complete (merged over the default cell style) and
// equal styles share one position, found through their canonical text. Each position also holds the
// style's typed look, read once when the style enters the table; outputs draw from the look.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/json.h"
#include "model/cell_look.h"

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
  // The look of at(position); it stays at its address as long as the table lives.
  const CellLook& look(std::size_t position) const {
    return *(position < looks_.size() ? looks_[position] : looks_[0]);
  }
  core::Json toJson() const;
  std::size_t size() const { return styles_.size(); }

 private:
  std::size_t append(core::Json style, std::string key);
  // The look of a style with that canonical text: the default look is shared by every table.
  static std::shared_ptr<const CellLook> lookOf(const core::Json& style, const std::string& key);

  std::vector<core::Json> styles_;
  std::vector<std::shared_ptr<const CellLook>> looks_;  // by position
  std::unordered_map<std::string, std::uint64_t> index_;
};

}  // namespace brivane::model
