// What a chart painter needs to know of a chart besides its data: the kind of chart, the size it is
// painted in and its title.
#pragma once

#include <cstdint>
#include <string>

namespace brivane::layout::chart {

enum class ChartType : std::int32_t {
  Column = 0,
  Bar = 1,
  Line = 2,
  Pie = 3,
  Doughnut = 4,
  Area = 5,
  Scatter = 6,
};

struct ChartSpec {
  ChartType type = ChartType::Column;
  double width = 480;   // pixels
  double height = 300;  // pixels
  std::string title;
};

}  // namespace brivane::layout::chart
