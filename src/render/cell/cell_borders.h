// Cell borders: their styles, widths and dash patterns, reading them from styles, and drawing a
// grid's borders with the rule that decides which of two touching sides wins. Pixels with y down;
// colours are ARGB.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "core/json.h"

namespace brivane::render {

// Style codes 0..13: none, hair, thin (and any unknown name), medium, thick, double, dashed, dotted,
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

std::int32_t borderStyleCode(std::string_view name);
std::int32_t borderWidth(std::int32_t code);   // pixels at zoom 1
std::int32_t borderWeight(std::int32_t code);  // the heavier side wins between neighbours
std::vector<std::int32_t> dashPattern(std::int32_t code);  // drawn, skipped, ...; empty for solid

BorderSide borderSideFromJson(const core::Json& side);
CellBorders cellBordersFromStyle(const core::Json& style);

using BordersAt = std::function<CellBorders(std::size_t row, std::size_t column)>;

// The borders of a grid whose column and row boundaries are the given whole-pixel edges.
void paintBorders(juce::Graphics& g, const std::vector<std::int32_t>& xEdges, const std::vector<std::int32_t>& yEdges,
                  const BordersAt& bordersAt, float zoom);
void drawBorderSegment(juce::Graphics& g, bool horizontal, std::int32_t from, std::int32_t to, std::int32_t at,
                       const BorderSide& side, float zoom);
void fillDashedRun(juce::Graphics& g, bool horizontal, std::int32_t start, std::int32_t length, std::int32_t across,
                   std::int32_t thickness, const std::vector<std::int32_t>& dashes, std::int32_t scale);

}  // namespace brivane::render
