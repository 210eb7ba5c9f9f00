// Legend rows: greedy filling in entry order, each row centred, the last row nearest the bottom edge.
#include "layout/chart/chart_legend.h"

#include <cstddef>

namespace brivane::layout::chart {
namespace {

constexpr double kSwatch = 8;
constexpr double kSwatchToText = 5;
constexpr double kEntryGap = 14;
constexpr double kRowPitch = 14;
constexpr double kSideMargin = 8;
constexpr double kBottomMargin = 8;
constexpr double kMinRowX = 4;

// NaN fails the comparison and so becomes 0 as well.
double nonNegative(double x) { return x >= 0 ? x : 0; }

struct Row {
  std::size_t first = 0;  // index of the row's first entry
  double width = 0;
};

}  // namespace

LegendLayout layoutLegend(std::span<const double> textWidths, double width, double height) {
  LegendLayout layout;
  if (textWidths.empty()) return layout;

  const double available = nonNegative(width - kSideMargin);
  std::vector<Row> rows;
  for (std::size_t i = 0; i < textWidths.size(); ++i) {
    const double entry = nonNegative(textWidths[i]) + kSwatch + kSwatchToText;
    // The gap counts only between entries: with 100 available, a row of 53 and an entry of 40 need
    // 40 + 53 + 14 = 107, so the entry opens a new row.
    if (rows.empty() || entry + (rows.back().width + kEntryGap) > available) {
      rows.push_back(Row{i, entry});
    } else {
      rows.back().width += kEntryGap + entry;
    }
  }

  layout.rows = static_cast<std::int32_t>(rows.size());
  layout.items.reserve(textWidths.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // At height 300 with two rows, row 0 has its baseline at 300 - 8 - 14 = 278 and row 1 at 292.
    const double baseline = height - kBottomMargin - static_cast<double>(rows.size() - 1 - r) * kRowPitch;
    // A row stores only its first entry, so it ends where the next row begins.
    const std::size_t end = r + 1 < rows.size() ? rows[r + 1].first : textWidths.size();
    const double centred = (width - rows[r].width) * 0.5;
    // A row wider than the chart would start at a negative x; it is held at 4 and overflows to the
    // right.
    double x = centred >= kMinRowX ? centred : kMinRowX;
    for (std::size_t i = rows[r].first; i < end; ++i) {
      layout.items.push_back(LegendItem{x, baseline - 7, kSwatch, kSwatch, x + kSwatch + kSwatchToText, baseline,
                                        static_cast<std::int32_t>(r)});
      // The advance must add up the same parts as the filling pass, or the row no longer matches
      // the width it was centred by.
      x += nonNegative(textWidths[i]) + kSwatch + kSwatchToText + kEntryGap;
    }
  }
  return layout;
}

}  // namespace brivane::layout::chart
