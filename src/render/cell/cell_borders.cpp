// Cell borders: the table of styles, the sides of a look, the rule between touching sides and the
// screen's drawing of a stretch of border.
#include "render/cell/cell_borders.h"

#include <algorithm>
#include <cmath>

namespace brivane::render {
namespace {

struct BorderKind {
  std::int32_t width;
  std::int32_t weight;
};

// By code (model::BorderStyle).
constexpr BorderKind kKinds[] = {
    {0, 0},  {1, 10}, {1, 15}, {2, 25}, {3, 35}, {3, 36}, {1, 12},
    {1, 11}, {2, 22}, {1, 14}, {2, 24}, {1, 13}, {2, 23}, {2, 24},
};

bool validCode(std::int32_t code) { return code >= 0 && code < static_cast<std::int32_t>(std::size(kKinds)); }

}  // namespace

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

BorderSide borderSideOf(const model::BorderLine& line) {
  if (line.style == model::BorderStyle::None) return {};
  return BorderSide{static_cast<std::int32_t>(line.style), line.colour.value_or(0xff000000u) | 0xff000000u};
}

CellBorders cellBordersOf(const model::CellLook& look) {
  return CellBorders{borderSideOf(look.top), borderSideOf(look.right), borderSideOf(look.bottom),
                     borderSideOf(look.left)};
}

void forEachBorderSegment(std::size_t rows, std::size_t columns, const BordersAt& bordersAt,
                          const std::function<void(const BorderSegment&)>& visit) {
  if (rows == 0 || columns == 0 || !bordersAt) return;
  std::vector<CellBorders> grid;
  grid.reserve(rows * columns);
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t j = 0; j < columns; ++j) grid.push_back(bordersAt(i, j));
  }
  const auto at = [&](std::size_t i, std::size_t j) -> const CellBorders& { return grid[i * columns + j]; };
  const auto segment = [&](bool horizontal, std::size_t line, std::size_t cell, const BorderSide* earlier,
                           const BorderSide* later) {
    const bool fromEarlier = later == nullptr || (earlier != nullptr && !laterSideWins(*earlier, *later));
    visit(BorderSegment{horizontal, line, cell, fromEarlier ? *earlier : *later, fromEarlier});
  };
  for (std::size_t i = 0; i <= rows; ++i) {
    for (std::size_t j = 0; j < columns; ++j) {
      segment(true, i, j, i > 0 ? &at(i - 1, j).bottom : nullptr, i < rows ? &at(i, j).top : nullptr);
    }
  }
  for (std::size_t i = 0; i <= columns; ++i) {
    for (std::size_t j = 0; j < rows; ++j) {
      segment(false, i, j, i > 0 ? &at(j, i - 1).right : nullptr, i < columns ? &at(j, i).left : nullptr);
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
  if (side.style == kDoubleBorder) {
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
