// The area printed, and drawn as an image, when none is given: the used range grown over every merged
// range that starts in it (many writers store none of a merge's covered cells, so a merged title would be
// cut where its stored anchor ends) and over the columns its cells' texts run into.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "model/a1.h"

namespace brivane::model {
class Sheet;
}

namespace brivane::layout {

// A text that runs over its free neighbours: its cell, and the first and last columns it takes.
struct TextRun {
  std::int32_t row = 0;
  std::int32_t col = 0;
  std::int32_t first = 0;
  std::int32_t last = 0;
};

// Where the texts of an area's cells, and of the cells beside it that run into it, run over their
// neighbours, by row. Measuring text belongs to the painters, which hand it in.
using SpillReach = std::function<std::vector<TextRun>(const core::Range& area)>;

// The area grown until no merged range that starts in it reaches out of it.
core::Range coverMerges(core::Range area, const std::vector<core::Range>& merges);

// The used range over its merges; none for a sheet without cells.
std::optional<core::Range> usedAreaWithMerges(const model::Sheet& sheet);

// The area grown over the columns the runs take, then over the merges that start in it.
core::Range areaOverSpills(const model::Sheet& sheet, core::Range area, const std::vector<TextRun>& runs);

}  // namespace brivane::layout
