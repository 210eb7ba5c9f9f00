// The legend of a chart: entries of a colour swatch and a text, filled into centred rows stacked
// upwards from the chart's bottom edge.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace brivane::layout::chart {

struct LegendItem {
  double swatchX = 0;
  double swatchY = 0;
  double swatchWidth = 0;
  double swatchHeight = 0;
  double textX = 0;         // where the entry's text starts
  double textBaseline = 0;  // the text's baseline
  std::int32_t row = 0;     // 0 is the top row
};

struct LegendLayout {
  std::vector<LegendItem> items;  // in entry order
  std::int32_t rows = 0;
};

// `textWidths` holds the width of each entry's text (a negative or NaN width counts as 0); the chart is
// width × height. A row always takes at least one entry, even one wider than the chart.
LegendLayout layoutLegend(std::span<const double> textWidths, double width, double height);

}  // namespace brivane::layout::chart
