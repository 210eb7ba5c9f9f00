// Where a chart stands on its sheet: the frame its image fills, in sheet pixels. Printing uses it to
// place the chart on pages and to stretch the default print area over it.
#pragma once

#include "core/json.h"

namespace brivane::layout::chart {

struct ChartFrameRect {
  double x = 0;  // "pos" x and y, 0 when not numbers
  double y = 0;
  double width = 0;
  double height = 0;
};

// The frame size of "pos" w and h: whole pixels, at least 120 x 80, and the minimum for a side that is
// not finite or reaches 2^31.
ChartFrameRect chartFrameOnSheet(const core::Json& chart);

}  // namespace brivane::layout::chart
