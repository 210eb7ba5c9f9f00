// Which pages of a print model have something on them, as the peers decide it: a cell with a value, a
// fill or a border, a chart's frame, or a cell that a conditional format fills. A merged cell is on the
// pages where it draws: all those its box crosses when it is filled, those along its edges for its sides
// (its own, or those the cells along them hold), and those where its text's letters lie as the painter
// lays them out there; the rest of its box is empty paper, and the cells it covers print nothing of their
// own. Title rows, headings, grid lines, headers and footers do not count, so a page holding only those is
// not printed. The work follows the stored cells, merges, charts and rules, not the area: a sheet used
// from A1 to XFD1048576 by two cells has two pages.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/local_time.h"
#include "layout/chart/chart_frame.h"
#include "layout/default_area.h"
#include "layout/print_model.h"

namespace brivane::model {
class Workbook;
}

namespace brivane::layout {

// What may be spent on pages that only a conditional format could fill: one for every cell looked at and
// the sheet's rule count for every cell evaluated (about a second of work). Once spent, such pages count
// as printed unseen.
inline constexpr std::int64_t kConditionalCheckBudget = 2'000'000;

struct PrintContentSources {
  std::vector<chart::ChartFrameRect> charts;   // the sheet's, in sheet pixels
  const model::Workbook* workbook = nullptr;   // for conditional formats' formula rules and a print area's sheet
  std::function<core::LocalTime()> clock;      // for their date rules; empty: the machine's
  const std::vector<TextRun>* textRuns = nullptr;  // texts over their neighbours, by row
  MergedTextInk mergedInk;  // where merged texts' letters lie in their boxes; empty: all over them
};

struct PrintedPages {
  std::int64_t count = 0;
  std::vector<PageSlot> slots;  // in print order; empty when count passes kMaxListedPages
};

// Over the model's bands, rows and columns (built, without pages yet).
PrintedPages findPrintedPages(const PrintModel& model, const model::Sheet& sheet, const PrintContentSources& sources);

}  // namespace brivane::layout
