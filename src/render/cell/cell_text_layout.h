// A cell's text laid out in its box: split at line ends or wrapped, measured, aligned, indented, rotated
// or stacked into positioned lines, a number too wide for its cell shown as "#" signs. The grid painter
// and the print renderer both draw these layouts. Positions are pixels of the target, y down.
//
// Right-to-left text is laid out in logical order: JUCE 7 has no bidirectional reordering.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "core/held_text.h"
#include "layout/font_cache.h"
#include "render/cell/text_measure.h"
#include "render/cell/text_wrap.h"

namespace brivane::render {

// The displayed form of a cell's value.
struct CellText {
  core::HeldText text;  // UTF-8; a long text lent from its cell
  std::uint32_t colour = 0;  // ARGB, demanded by the value's number format
  bool hasColour = false;
  std::int32_t align = 0;  // what the value kind asks for: 0 left, 1 centre, 2 right
  bool isNumber = false;   // never wrapped; "#" signs when too wide
  bool isText = false;     // may overflow into empty neighbours
  std::optional<double> general;  // the number of a text in the General format: shown shorter when too wide
};

// The text-related part of a cell's style.
struct CellTextStyle {
  std::string family;  // empty: the font cache's default family
  double size = 11;    // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  std::uint32_t colour = 0;  // ARGB
  bool hasColour = false;
  std::int32_t hAlign = 0;  // 0 left, 1 centre, 2 right
  std::int32_t vAlign = 2;  // 0 top, 1 middle, 2 bottom
  bool wrap = false;
  bool shrink = false;        // a level text too wide for its box is drawn smaller until it fits
  std::int32_t indent = 0;    // levels of 9 pixels at zoom 1, 0..250
  std::int32_t rotation = 0;  // degrees -90..90, or 255 for one character per line
};

struct CellTextRequest {
  core::HeldText text;  // what the CellText held
  std::string family;
  double size = 11;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  std::int32_t hAlign = 0;
  std::int32_t vAlign = 2;
  bool wrap = false;
  bool shrink = false;
  std::int32_t indent = 0;
  std::int32_t rotation = 0;
  juce::Rectangle<float> rect;  // the cell's box
  float zoom = 1;
  bool isNumber = false;
  std::optional<double> general;
  float overflowLeft = 0;   // room borrowed from empty neighbours, pixels
  float overflowRight = 0;
  std::uint32_t colour = 0;  // ARGB, the final text colour
};

// Where a character of a line starts and its advance, pixels.
struct CharacterSpan {
  float x = 0;
  float width = 0;
};

struct TextLine {
  juce::String text;  // of a layout limited to a window: the piece whose glyphs can show
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  float baseline = 0;
  // Only in a layout limited to a window, blank characters left out; x from the line's start rounded to a
  // whole pixel, as the grid painter draws them.
  std::vector<PlacedGlyph> glyphs;
  // Only in a layout limited to a window: each character of `text` as JUCE places it in the whole line,
  // x from the line's start (not rounded).
  std::vector<CharacterSpan> spans;
};

struct CellTextLayout {
  std::vector<TextLine> lines;     // top to bottom; none: nothing to draw
  juce::Rectangle<float> inkBounds;  // union of the line boxes; the whole block when rotated or stacked
  juce::Rectangle<float> clip;       // the box widened by the overflow extents
  float rotation = 0;                // degrees, counter-clockwise on screen, about (centreX, centreY)
  float centreX = 0;
  float centreY = 0;
  bool stacked = false;
  bool hashed = false;
  juce::Font font;
  std::uint32_t colour = 0;
  bool underline = false;
  bool strikethrough = false;
};

// The request for a cell: colour from the value's format, else the style's, else defaultColour.
CellTextRequest cellFontRequest(CellText text, const CellTextStyle& style, juce::Rectangle<float> rect,
                                float zoom, std::uint32_t defaultColour);

CellTextLayout layoutCellText(layout::FontCache& fonts, const CellTextRequest& request);
// The same layout limited to what can show through `window` (in the request's coordinates; the clip
// limits it further): lines and glyphs wholly outside are left out, and those kept carry their glyphs.
// The text is read where it lies: time follows its length (a left-aligned level line is walked only
// until it passes the window), memory only the lines and characters that show, so a cell of megabytes
// draws its few glyphs in whatever alignment.
// The numbers kept (clip, ink bounds, centre, positions and widths of the lines) are those of the
// whole layout, but that a left-aligned line running past the window is measured only a little beyond it.
CellTextLayout layoutVisibleCellText(layout::FontCache& fonts, const CellTextRequest& request,
                                     juce::Rectangle<float> window);

// Where a line's underline and strike-through go, for every renderer: 0.4 of the descent below the
// baseline and 0.3 of the ascent above it, a sixteenth of the font height thick and at least 1 pixel.
juce::Rectangle<float> underlineRect(const CellTextLayout& layout, const TextLine& line);
juce::Rectangle<float> strikeRect(const CellTextLayout& layout, const TextLine& line);

}  // namespace brivane::render
