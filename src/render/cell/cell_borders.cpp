// Cell borders: reading them from styles and drawing a pane's borders, the heavier of two touching sides
// winning.
#include "render/cell/cell_borders.h"

#include <algorithm>
#include <cmath>

#include "render/cell/cell_decorations.h"

namespace brivane::render {
namespace {

struct BorderKind {
  std::string_view name;
  std::int32_t width;
  std::int32_t weight;
};

// By code; code 2 ("thin") also stands for every name missing from the table.
constexpr BorderKind kKinds[] = {
    {"none", 0, 0},           {"hair", 1, 10},         {"thin", 1, 15},          {"medium", 2, 25},
    {"thick", 3, 35},         {"double", 3, 36},       {"dashed", 1, 12},        {"dotted", 1, 11},
    {"mediumDashed", 2, 22},  {"dashDot", 1, 14},      {"mediumDashDot", 2, 24}, {"dashDotDot", 1, 13},
    {"mediumDashDotDot", 2, 23}, {"slantDashDot", 2, 24},
};
constexpr std::int32_t kDouble = 5;

bool validCode(std::int32_t code) { return code >= 0 && code < static_cast<std::int32_t>(std::size(kKinds)); }

}  // namespace

std::int32_t borderStyleCode(std::string_view name) {
  if (name.empty()) return 0;
  for (std::size_t code = 0; code < std::size(kKinds); ++code) {
    if (kKinds[code].name == name) return static_cast<std::int32_t>(code);
  }
  return 2;
}

std::int32_t borderWidth(std::int32_t code) { return validCode(code) ? kKinds[code].width : 0; }

std::int32_t borderWeight(std::int32_t code) { return validCode(code) ? kKinds[code].weight : 0; }

std::vector<std::int32_t> dashPattern(std::int32_t code) {
  switch (code) {
    case 6:
    case 8:
      return {3, 2};
    case 7:
      return {1, 1};
    case 9:
    case 10:
    case 13:
      return {3, 1, 1, 1};
    case 11:
    case 12:
      return {3, 1, 1, 1, 1, 1};
    default:
      return {};
  }
}

BorderSide borderSideFromJson(const core::Json& side) {
  if (side.kind() != core::Json::Kind::Object) return {};
  const core::Json& style = side["style"];
  std::int32_t code = 0;
  switch (style.kind()) {
    case core::Json::Kind::String:
      code = borderStyleCode(style.stringValue());
      break;
    case core::Json::Kind::Bool:
    case core::Json::Kind::Number:
      code = style.truthy() ? 2 : 0;
      break;
    case core::Json::Kind::Array:
    case core::Json::Kind::Object:
      code = 2;
      break;
    case core::Json::Kind::Null:
      break;
  }
  if (code == 0) return {};
  BorderSide result;
  result.style = code;
  const core::Json& colour = side["color"];
  if (colour.kind() == core::Json::Kind::String) {
    if (const auto parsed = parseHexColour(colour.stringValue())) result.colour = *parsed;
  }
  return result;
}

CellBorders cellBordersFromStyle(const core::Json& style) {
  const core::Json& border = style["border"];
  if (border.kind() != core::Json::Kind::Object) return {};
  return CellBorders{borderSideFromJson(border["top"]), borderSideFromJson(border["right"]),
                     borderSideFromJson(border["bottom"]), borderSideFromJson(border["left"])};
}

void paintBorders(juce::Graphics& g, const std::vector<std::int32_t>& xEdges, const std::vector<std::int32_t>& yEdges,
                  const BordersAt& bordersAt, float zoom) {
  if (xEdges.size() < 2 || yEdges.size() < 2 || !bordersAt) return;
  const std::size_t columns = xEdges.size() - 1;
  const std::size_t rows = yEdges.size() - 1;
  std::vector<CellBorders> grid;
  grid.reserve(rows * columns);
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t j = 0; j < columns; ++j) grid.push_back(bordersAt(i, j));
  }
  const auto at = [&](std::size_t i, std::size_t j) -> const CellBorders& { return grid[i * columns + j]; };
  // Ties go to the upper (or left) cell: the lower one wins only when strictly heavier.
  const auto heavier = [](const BorderSide& later, const BorderSide& earlier) {
    return borderWeight(later.style) > borderWeight(earlier.style) ? later : earlier;
  };
  for (std::size_t i = 0; i <= rows; ++i) {
    for (std::size_t j = 0; j < columns; ++j) {
      const BorderSide side = i == 0      ? at(0, j).top
                              : i == rows ? at(rows - 1, j).bottom
                                          : heavier(at(i, j).top, at(i - 1, j).bottom);
      drawBorderSegment(g, true, xEdges[j], xEdges[j + 1], yEdges[i], side, zoom);
    }
  }
  for (std::size_t i = 0; i <= columns; ++i) {
    for (std::size_t j = 0; j < rows; ++j) {
      const BorderSide side = i == 0         ? at(j, 0).left
                              : i == columns ? at(j, columns - 1).right
                                             : heavier(at(j, i).left, at(j, i - 1).right);
      drawBorderSegment(g, false, yEdges[j], yEdges[j + 1], xEdges[i], side, zoom);
    }
  }
}

void drawBorderSegment(juce::Graphics& g, bool horizontal, std::int32_t from, std::int32_t to, std::int32_t at,
                       const BorderSide& side, float zoom) {
  if (side.style == 0 || to < from) return;
  const std::int32_t width = borderWidth(side.style);
  if (width == 0) return;
  const double scale = zoom > 0 ? zoom : 1;
  const auto t = static_cast<std::int32_t>(std::max(1.0, std::round(width * std::min(scale, 1e6))));
  g.setColour(juce::Colour(side.colour));
  const std::int32_t half = (t + 1) / 2;
  const std::int32_t start = from - half;
  const std::int32_t length = to - from + t;
  const std::int32_t across = at - half;
  const std::vector<std::int32_t> dashes = dashPattern(side.style);
  if (side.style == kDouble) {
    const std::int32_t f = std::max(1, t / 3);
    fillDashedRun(g, horizontal, start, length, across, f, dashes, 1);
    fillDashedRun(g, horizontal, start, length, across + t - f, f, dashes, 1);
  } else {
    fillDashedRun(g, horizontal, start, length, across, t, dashes, t);
  }
}

void fillDashedRun(juce::Graphics& g, bool horizontal, std::int32_t start, std::int32_t length, std::int32_t across,
                   std::int32_t thickness, const std::vector<std::int32_t>& dashes, std::int32_t scale) {
  if (length <= 0 || thickness <= 0) return;
  const auto fill = [&](std::int32_t from, std::int32_t size) {
    if (horizontal) {
      g.fillRect(from, across, size, thickness);
    } else {
      g.fillRect(across, from, thickness, size);
    }
  };
  if (dashes.empty()) {
    fill(start, length);
    return;
  }
  std::int64_t position = start;
  const std::int64_t end = static_cast<std::int64_t>(start) + length;
  for (std::size_t k = 0; position < end; ++k) {
    const std::int64_t piece = std::max<std::int64_t>(1, static_cast<std::int64_t>(scale) * dashes[k % dashes.size()]);
    if (k % 2 == 0) {
      fill(static_cast<std::int32_t>(position), static_cast<std::int32_t>(std::min(piece, end - position)));
    }
    position += piece;
  }
}

}  // namespace brivane::render
