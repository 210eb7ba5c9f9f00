/*
 * Turns a page's band of body rows into one or two runs over the model's row lists, then answers
 * questions about a page row by finding its run and adding the distance from the run's start. Rows
 * are not copied: lookups read the model's lists each time. The constructor fixes the runs, and
 * the lookups depend on their being non-empty and in page order.
 */
#include "layout/page_row_order.h"

#include <algorithm>

#include "layout/print_model.h"

namespace brivane::layout {

PageRowOrder::PageRowOrder(const PrintModel& model, const PrintPage& page) : model_(model) {
  // A band reaching past the body rows is cut short; one wholly beyond them gives first equal to
  // end, and so no body run.
  const std::uint64_t end = std::min<std::uint64_t>(page.rowBand.first + page.rowBand.count, model.bodyRows.size());
  const std::uint64_t first = std::min<std::uint64_t>(page.rowBand.first, end);
  const std::uint64_t titles = page.titleHeight > 0 ? model.shownTitleRows() : 0;
  const auto add = [&](RowSource source, std::uint64_t from, std::uint64_t count, double y) {
    // Empty runs are left out so that pageRow rises strictly from run to run, as runOf() needs.
    if (count == 0) return;
    runs_.push_back(PageRowRun{source, from, count, size_, y});
    size_ += static_cast<std::size_t>(count);
  };
  // In the list that puts the title rows in at titlePlace, the band's rows keep their positions up to
  // there: the page's rows are one run from the band's first.
  const bool inPlace = page.titleHeight > 0 && model.titlesInPlace(page.rowBand);
  if (inPlace) {
    // The merged list also holds the title rows, so a band of 10 rows with 2 titles makes one run
    // of 12.
    add(RowSource::InPlace, first, end - first + model.inPlaceTitles, 0.0);
  } else {
    add(RowSource::Title, 0, titles, 0.0);
    add(RowSource::Body, first, end - first, page.titleHeight);
  }
}

// An index at or past the page's end gives the last run, which top(size()) relies on.
std::size_t PageRowOrder::runOf(std::size_t i) const {
  std::size_t k = 0;
  while (k + 1 < runs_.size() && runs_[k + 1].pageRow <= i) ++k;
  return k;
}

const PrintRow& PageRowOrder::row(std::size_t i) const {
  const PageRowRun& run = runs_[runOf(i)];
  return rowsOf(run.source)[run.first + (i - run.pageRow)];
}

bool PageRowOrder::title(std::size_t i) const {
  const PageRowRun& run = runs_[runOf(i)];
  return isTitle(run.source, run.first + (i - run.pageRow));
}

double PageRowOrder::top(std::size_t i) const {
  if (runs_.empty()) return 0;
  const PageRowRun& run = runs_[runOf(i)];
  const std::vector<double>& tops = topsOf(run.source);
  // The tops list has one entry more than its rows, so the position just after the run is readable
  // and gives the bottom edge; larger indices are held to it.
  const std::uint64_t at = std::min<std::uint64_t>(run.first + (i - run.pageRow), run.first + run.count);
  return run.y + (tops[at] - tops[run.first]);
}

PageRowOrder::RowList PageRowOrder::listOf(RowSource source) const {
  switch (source) {
    case RowSource::Title: return {&model_.titleRows, &model_.titleTops, model_.titleGroup.get()};
    case RowSource::InPlace: return {&model_.inPlaceRows, &model_.inPlaceTops, model_.inPlaceGroup.get()};
    case RowSource::Body: break;
  }
  return {&model_.bodyRows, &model_.bodyTops, model_.bodyGroup.get()};
}

bool PageRowOrder::isTitle(RowSource source, std::uint64_t position) const {
  switch (source) {
    case RowSource::Title: return true;
    case RowSource::InPlace:
      return model_.titlePlace && position >= *model_.titlePlace && position < *model_.titlePlace + model_.inPlaceTitles;
    case RowSource::Body: break;
  }
  return false;
}

}  // namespace brivane::layout
