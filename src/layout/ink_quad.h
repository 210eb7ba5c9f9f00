// Where a drawn letter puts ink: its outline's extent as a four-cornered shape (a rectangle, turned with a
// turned text), and whether that shape reaches into a rectangle of paper. The page finder and the print
// surface decide with this one test whether a letter shows on a page and through a clip.
#pragma once

#include <array>

namespace brivane::layout {

struct InkQuad {
  // Corners in order around the shape, pixels; a rectangle whose sides may be turned.
  std::array<double, 4> x{};
  std::array<double, 4> y{};
};

// An upright rectangle [left, right) by [top, bottom).
struct InkRect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

// The smallest upright rectangle that holds the shape.
InkRect boundsOf(const InkQuad& quad);

// Whether the shape and the rectangle share some area: touching along an edge or at a corner, or an
// empty rectangle, is no ink.
bool inkMeets(const InkQuad& quad, const InkRect& rect);

}  // namespace brivane::layout
