// Coordinates are computed in double and become floats only where they reach a drawing surface or a
// layout. Sizes come from user files: a 1e308-point font or a 1e308-pixel row gives positions far beyond
// any page, and a double beyond the float range must never reach a float conversion.
#pragma once

#include <algorithm>

namespace brivane::render {

inline constexpr double kDrawingLimit = 1.0e7;

// Limited to +-kDrawingLimit; NaN stays NaN.
inline float toDrawingFloat(double value) {
  return static_cast<float>(std::clamp(value, -kDrawingLimit, kDrawingLimit));
}

}  // namespace brivane::render
