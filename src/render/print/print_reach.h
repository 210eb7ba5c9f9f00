// What the print model measures by the painters' rules: the columns that the texts of its cells run into,
// which widen its default area, and where a merged cell's letters lie in its box, which tells the pages
// that text is on; each text as its printed cell shows it, in the look its conditional formats give it.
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
layout::MergedTextInk printMergedInk(const model::Sheet& sheet, layout::FontCache& fonts, const formula::Engine* engine);

}  // namespace brivane::render
