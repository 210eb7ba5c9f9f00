// What the print model's default area is widened by: the columns that the texts of its cells run into,
// with each text as its printed cell shows it, in the look its conditional formats give it.
#pragma once

#include "layout/font_cache.h"
#include "layout/print_model.h"

namespace brivane::formula {
class Engine;
}

namespace brivane::render {

// With an engine, texts as it displays them and conditional formats at its clock; without one, the
// cells' own display and no conditional formats. The sheet, the fonts and the engine must outlive the
// reach.
layout::SpillReach printSpillReach(const model::Sheet& sheet, layout::FontCache& fonts, const formula::Engine* engine);

}  // namespace brivane::render
