// How a kit operation is told which style to give the cells it writes: none, an index of the sheet's
// style table, a named preset, or a style object of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/json.h"

namespace brivane::templates {

struct StyleRef {
  // 0 no style (the default style), 1 `index`, 2 the preset `preset`, 3 the object `style`; any other
  // kind resolves to the default style.
  std::int32_t kind = 0;
  std::int32_t index = 0;
  std::string preset;
  core::Json style;

  static StyleRef ofIndex(std::int32_t index) { return StyleRef{1, index, {}, {}}; }
  static StyleRef named(std::string_view name) { return StyleRef{2, 0, std::string(name), {}}; }
  static StyleRef json(core::Json style) { return StyleRef{3, 0, {}, std::move(style)}; }
};

}  // namespace brivane::templates
