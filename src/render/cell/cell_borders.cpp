// Cell borders: the table of styles, the sides of a look, the rule between touching sides and the
// screen's drawing of a stretch of border.
#include "render/cell/cell_borders.h"

#include <algorithm>
#include <cmath>
#include <compare>

namespace brivane::render {
namespace {

// Turns border styles into widths, weights and dash patterns, settles which side is drawn where
// two cells touch, and paints the result. A look becomes a CellBorders, forEachBorderSegment
// resolves a grid of these into one winning side per stretch, and its visitor receives them in
// drawing order. drawBorderSegment then scales a stretch to whole pixels and leaves the rectangles
// to fillDashedRun. Nothing is kept between calls; the one table behind widths and weights is
// constant.
struct BorderKind {
  std::int32_t width;
  // Ranks kinds for laterSideWins. A wider kind outweighs a thinner one, and at equal width the
  // pattern decides: thin 15 beats dashed 12, double 36 beats thick 35. Codes 10 and 13 tie at 24.
  std::int32_t weight;
};

// By code (model::BorderStyle).
constexpr BorderKind kKinds[] = {
    {0, 0},  {1, 10}, {1, 15}, {2, 25}, {3, 35}, {3, 36}, {1, 12},
    {1, 11}, {2, 22}, {1, 14}, {2, 24}, {1, 13}, {2, 23}, {2, 24},
};

// Guards the table index: a code outside it gets width 0 and weight 0, like no border.
bool validCode(std::int32_t code) { return code >= 0 && code < static_cast<std::int32_t>(std::size(kKinds)); }

}  // namespace

std::int32_t borderWidth(std::int32_t code) { return validCode(code) ? kKinds[code].width : 0; }

std::int32_t borderWeight(std::int32_t code) { return validCode(code) ? kKinds[code].weight : 0; }

// Patterns need an even number of entries: fillDashedRun tells drawn from skipped by parity, which
// an odd length would swap at each repeat.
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

void forEachBorderSegment(std::size_t rows, std::size_t columns, std::vector<SidedGridCell> sided,
                          const std::function<void(const BorderSegment&)>& visit) {
  const auto byPlace = [](const SidedGridCell& a, const SidedGridCell& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  };
  // Dropping cells beyond the grid keeps c.row + 1 <= rows and c.column + 1 <= columns below.
  std::erase_if(sided, [&](const SidedGridCell& c) { return c.row >= rows || c.column >= columns || c.sides.empty(); });
  std::ranges::sort(sided, byPlace);
  // Static because the caller keeps pointers into the returned reference.
  static const CellBorders kNone;
  const auto at = [&](std::size_t i, std::size_t j) -> const CellBorders& {
    const SidedGridCell key{i, j, {}};
    const auto found = std::lower_bound(sided.begin(), sided.end(), key, byPlace);
    return found != sided.end() && found->row == i && found->column == j ? found->sides : kNone;
  };

  // The stretches along the sides the cells have, horizontal lines first, then by line and cell.
  struct Stretch {
    bool horizontal;
    std::size_t line;
    std::size_t cell;
    // Written out because a defaulted comparison would put false, the vertical lines, first.
    auto operator<=>(const Stretch& other) const {
      if (horizontal != other.horizontal) return horizontal ? std::strong_ordering::less : std::strong_ordering::greater;
      if (line != other.line) return line <=> other.line;
      return cell <=> other.cell;
    }
    bool operator==(const Stretch&) const = default;
  };
  std::vector<Stretch> stretches;
  for (const SidedGridCell& c : sided) {
    if (c.sides.top.style != 0) stretches.push_back({true, c.row, c.column});
    if (c.sides.bottom.style != 0) stretches.push_back({true, c.row + 1, c.column});
    if (c.sides.left.style != 0) stretches.push_back({false, c.column, c.row});
    if (c.sides.right.style != 0) stretches.push_back({false, c.column + 1, c.row});
  }
  std::ranges::sort(stretches);
  // Neighbours can both name one line: the bottom of (2,1) and the top of (3,1) both give {true,
  // 3, 1}. unique drops only adjacent repeats, hence the sort before it.
  stretches.erase(std::unique(stretches.begin(), stretches.end()), stretches.end());

  for (const Stretch& s : stretches) {
    const std::size_t count = s.horizontal ? rows : columns;
    const BorderSide* earlier = nullptr;
    const BorderSide* later = nullptr;
    if (s.horizontal) {
      if (s.line > 0) earlier = &at(s.line - 1, s.cell).bottom;
      if (s.line < count) later = &at(s.line, s.cell).top;
    } else {
      if (s.line > 0) earlier = &at(s.cell, s.line - 1).right;
      if (s.line < count) later = &at(s.cell, s.line).left;
    }
    // One pointer is null at the grid's edge but never both, since a stretch comes from a cell
    // inside the grid.
    const bool fromEarlier = later == nullptr || (earlier != nullptr && !laterSideWins(*earlier, *later));
    const BorderSide& side = fromEarlier ? *earlier : *later;
    // The winner can still have no style: an unknown code weighs 0 and loses the tie to an empty
    // earlier side.
    if (side.style != 0) visit(BorderSegment{s.horizontal, s.line, s.cell, side, fromEarlier});
  }
}

void drawBorderSegment(juce::Graphics& g, bool horizontal, std::int32_t from, std::int32_t to, std::int32_t at,
                       const BorderSide& side, float zoom) {
  if (side.style == 0 || to < from) return;
  const std::int32_t width = borderWidth(side.style);
  if (width == 0) return;
  const double scale = zoom > 0 ? zoom : 1;
  // At least one pixel at small zooms; the cap on the scale keeps the cast within 32 bits.
  const auto t = static_cast<std::int32_t>(std::max(1.0, std::round(width * std::min(scale, 1e6))));
  g.setColour(juce::Colour(side.colour));
  const std::int32_t half = (t + 1) / 2;
  const std::int32_t start = from - half;
  // Longer by the thickness so that crossing lines fill their corner. With t = 3, from 0 to 20
  // starts at -2 and covers 23 pixels, up to 20.
  const std::int32_t length = to - from + t;
  const std::int32_t across = at - half;
  const std::vector<std::int32_t> dashes = dashPattern(side.style);
  if (side.style == kDoubleBorder) {
    // Two strips, each a third of the thickness: t = 3 leaves a one-pixel gap, t = 1 puts both on
    // the same pixel.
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
  // Solid; returning here also keeps the modulo below from dividing by zero.
  if (dashes.empty()) {
    fill(start, length);
    return;
  }
  // 64 bits, so that start + length cannot overflow.
  std::int64_t position = start;
  const std::int64_t end = static_cast<std::int64_t>(start) + length;
  for (std::size_t k = 0; position < end; ++k) {
    // At least 1, or the loop might not advance. Start 0, length 7, dashes {3, 2} and scale 1 fill
    // 0..2, skip 3..4 and fill 5..6, the last dash cut at the end.
    const std::int64_t piece = std::max<std::int64_t>(1, static_cast<std::int64_t>(scale) * dashes[k % dashes.size()]);
    if (k % 2 == 0) {
      fill(static_cast<std::int32_t>(position), static_cast<std::int32_t>(std::min(piece, end - position)));
    }
    position += piece;
  }
}

}  // namespace brivane::render
