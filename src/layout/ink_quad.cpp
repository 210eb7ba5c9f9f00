#include "layout/ink_quad.h"

#include <algorithm>

namespace brivane::layout {
namespace {

struct Extent {
  double low;
  double high;
};

template <class Project>
Extent extentOf(const InkQuad& quad, Project&& project) {
  Extent e{project(quad.x[0], quad.y[0]), project(quad.x[0], quad.y[0])};
  for (std::size_t i = 1; i < 4; ++i) {
    const double v = project(quad.x[i], quad.y[i]);
    e.low = std::min(e.low, v);
    e.high = std::max(e.high, v);
  }
  return e;
}

// Apart along an axis when one extent ends where the other starts, or before.
bool apart(Extent a, Extent b) { return !(a.low < b.high && b.low < a.high); }

}  // namespace

InkRect boundsOf(const InkQuad& quad) {
  const Extent across = extentOf(quad, [](double x, double) { return x; });
  const Extent down = extentOf(quad, [](double, double y) { return y; });
  return {across.low, down.low, across.high, down.high};
}

bool inkMeets(const InkQuad& quad, const InkRect& rect) {
  if (!(rect.left < rect.right) || !(rect.top < rect.bottom)) return false;
  const InkRect bounds = boundsOf(quad);
  if (apart({bounds.left, bounds.right}, {rect.left, rect.right}) ||
      apart({bounds.top, bounds.bottom}, {rect.top, rect.bottom})) {
    return false;
  }
  // Two convex shapes share area unless a line along one of their sides parts them: the rectangle's
  // sides were the two axes above, the shape's own two directions are left.
  const InkQuad box{{rect.left, rect.right, rect.right, rect.left}, {rect.top, rect.top, rect.bottom, rect.bottom}};
  for (std::size_t side = 0; side < 2; ++side) {
    const double nx = -(quad.y[side + 1] - quad.y[side]);
    const double ny = quad.x[side + 1] - quad.x[side];
    if (nx == 0 && ny == 0) continue;
    const auto along = [&](double x, double y) { return x * nx + y * ny; };
    if (apart(extentOf(quad, along), extentOf(box, along))) return false;
  }
  return true;
}

}  // namespace brivane::layout
