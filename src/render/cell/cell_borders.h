// Cell borders for every renderer: the one table of widths and dash patterns by border style, the one
// rule that decides which of two touching sides is drawn, and the screen's drawing of a stretch of border.
// Pixels with y down; colours are ARGB.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "model/cell_look.h"

namespace brivane::render {

// Style codes 0..13, those of model::BorderStyle: none, hair, thin, medium, thick, double, dashed, dotted,
// mediumDashed, dashDot, mediumDashDot, dashDotDot, mediumDashDotDot, slantDashDot.
struct BorderSide {
  std::int32_t style = 0;
  std::uint32_t colour = 0xff000000;
  friend bool operator==(const BorderSide&, const BorderSide&) = default;
};

struct CellBorders {
  BorderSide top;
  BorderSide right;
  BorderSide bottom;
  BorderSide left;
  bool empty() const { return top.style == 0 && right.style == 0 && bottom.style == 0 && left.style == 0; }
};

inline constexpr std::int32_t kDoubleBorder = 5;

std::int32_t borderWidth(std::int32_t code);   // pixels at zoom 1: thickness of the line, or of both lines of a double
std::int32_t borderWeight(std::int32_t code);  // the heavier side wins between neighbours
// Drawn, skipped, ... in units of the line's thickness; empty for solid.
std::vector<std::int32_t> dashPattern(std::int32_t code);

// A side of no style (or a look's automatic colour) is drawn black.
BorderSide borderSideOf(const model::BorderLine& line);
CellBorders cellBordersOf(const model::CellLook& look);

// The one rule for the side two cells share: the later cell's side (the lower, or the right one) is drawn
// only when it is strictly heavier; ties go to the upper (or left) cell.
inline bool laterSideWins(const BorderSide& earlier, const BorderSide& later) {
  return borderWeight(later.style) > borderWeight(earlier.style);
}

// The sides of one cell of a grid: row i and column j, from the top left.
struct SidedGridCell {
  std::size_t row = 0;
  std::size_t column = 0;
  CellBorders sides;
};

// One cell's stretch of a grid line and the side drawn there. Horizontal lines are numbered 0..rows from
// the top, vertical ones 0..columns from the left; `cell` is the column (or row) the stretch runs along.
// `fromEarlier` tells whose side won: the cell above (or left of) the line, else the one below (or right).
struct BorderSegment {
  bool horizontal = true;
  std::size_t line = 0;
  std::size_t cell = 0;
  BorderSide side;
  bool fromEarlier = false;
};

// Every stretch of a line of a rows x columns grid where a side is drawn, with the side that won it,
// horizontal lines first, each line cell by cell. `sided` holds the grid cells that have sides, each once
// and in any order; the others have none. The work follows those cells, not the grid.
void forEachBorderSegment(std::size_t rows, std::size_t columns, std::vector<SidedGridCell> sided,
                          const std::function<void(const BorderSegment&)>& visit);

// One stretch [from, to] of a grid line at `at`, centred on the line and scaled by the zoom; whole pixels.
void drawBorderSegment(juce::Graphics& g, bool horizontal, std::int32_t from, std::int32_t to, std::int32_t at,
                       const BorderSide& side, float zoom);
void fillDashedRun(juce::Graphics& g, bool horizontal, std::int32_t start, std::int32_t length, std::int32_t across,
                   std::int32_t thickness, const std::vector<std::int32_t>& dashes, std::int32_t scale);

}  // namespace brivane::render
