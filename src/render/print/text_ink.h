// Where the letters of a printed text lie: each glyph's outline placed where the page writes it (turned
// about the layout's centre with a turned text), and the bars under or through its lines. The page finder
// asks where a merged cell's text puts ink, and the print surface writes the glyphs whose ink reaches into
// the text's clip, both from this one description: a page holds a text exactly where its letters show,
// and the text a reader finds on a page is the text seen there.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "layout/font_cache.h"
#include "layout/ink_quad.h"
#include "render/cell/cell_text_layout.h"
#include "render/pdf/pdf_resources.h"

namespace brivane::render {

// The turn a layout's lines are drawn with: by minus its rotation about its centre (counter-clockwise on
// the page for a positive angle); none for a level text.
juce::AffineTransform layoutTurn(const CellTextLayout& layout);

// A line's glyphs where the whole line places them: from the characters a layout limited to a window
// kept, else laid out from the line's text.
std::vector<PdfGlyph> lineGlyphs(const CellTextLayout& layout, const TextLine& line);

// Where a glyph's outline lies on the target, turned with the layout; none for one without an outline.
std::optional<layout::InkQuad> glyphInk(const CellTextLayout& layout, const PdfGlyph& glyph);

// The underline and strike-through a line draws, level, in the line's own space.
std::vector<juce::Rectangle<float>> lineBars(const CellTextLayout& layout, const TextLine& line);

// A level rectangle of the line's space on the target, turned with the layout.
layout::InkQuad turnedInk(const CellTextLayout& layout, juce::Rectangle<float> level);

// Whether a glyph's ink reaches into `clip` (on the target): its outline's box, turned with the layout,
// and where the clip cuts that box, its outline itself.
bool glyphShows(const CellTextLayout& layout, const PdfGlyph& glyph, const layout::InkRect& clip);

// The glyphs a page writes of a line within `clip` (on the target): [first, end) from the first whose ink
// reaches into the clip to the last; empty when none does.
std::pair<std::size_t, std::size_t> glyphsShown(const CellTextLayout& layout, const std::vector<PdfGlyph>& glyphs,
                                                const layout::InkRect& clip);

// A printed cell's text laid out as its page draws it, cut at what shows of it (`visible`, on the target).
// A long text is laid out only as far as it shows, so that a text of megabytes costs the page its few
// glyphs; a short one costs less laid out whole than picked over, and prints the same either way.
CellTextLayout printedTextLayout(layout::FontCache& fonts, const CellTextRequest& request,
                                 juce::Rectangle<float> visible);

// Whether a page draws a layout through its clip: a turned one always, a level one when its lines pass it.
// A layout drawn whole writes every glyph and bar of its lines.
bool clipsLayout(const CellTextLayout& layout);

// Whether a page drawing a layout through its clip passes over a line: a level line two font heights or
// more beyond the clip, the margin a layout limited to a window keeps for ink beyond a line's box.
bool passesOver(const CellTextLayout& layout, const TextLine& line);

// The ink a page writes of a layout: every glyph and bar of one drawn whole, else those whose ink reaches
// into the clip; none with nothing to draw or no clip to draw in.
std::vector<layout::InkQuad> writtenInk(const CellTextLayout& layout);

layout::InkRect inkRectOf(juce::Rectangle<float> r);

}  // namespace brivane::render
