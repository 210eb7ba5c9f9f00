/*
 * Evaluates places of the plan's order depth first, with an explicit stack instead of recursion.
 * Each attempt opens with startAttempt, and its watched reads go through beforeRead, which lets
 * them pass, collects the cells to do first or marks a loop. After a refusal queueWanted stacks
 * those cells above the reader, and finishTop retires a cell once it is settled. The per-place
 * states appear only at the first watched read, so the other steps must also work while state_ is
 * empty.
 */
#include "formula/recalc_progress.h"

#include <algorithm>

#include "model/sheet.h"

namespace brivane::formula {

const std::uint32_t* RecalcProgress::placeOf(const model::Sheet& sheet, std::int32_t row, std::int32_t col) {
  if (places_.empty() && !plan_.order.empty()) {
    places_.reserve(plan_.order.size());
    for (std::size_t i = 0; i < plan_.order.size(); ++i) places_[plan_.order[i]] = static_cast<std::uint32_t>(i);
  }
  const auto id = graph_.findId(sheet.id, row, col);
  // Null covers both a cell the graph has no id for and one outside this plan; callers treat
  // either as nothing to wait for.
  return id ? places_.find(*id) : nullptr;
}

bool RecalcProgress::laterInOrder(const model::Sheet& sheet, std::int32_t row, std::int32_t col) {
  const std::uint32_t* at = placeOf(sheet, row, col);
  return at != nullptr && *at >= current_;
}

void RecalcProgress::ensureState() {
  if (!state_.empty()) return;
  state_.assign(plan_.order.size(), kPending);
  std::fill(state_.begin(), state_.begin() + static_cast<std::ptrdiff_t>(current_), kDone);
  for (std::size_t i = 0; i < stack_.size(); ++i) state_[stack_[i].place] = kActive + static_cast<std::uint32_t>(i);
}

void RecalcProgress::startAttempt() {
  abandoned_ = false;
  closedLoop_ = false;
  if (!state_.empty()) {
    wanted_.clear();
    state_[top()] = kActive + static_cast<std::uint32_t>(stack_.size() - 1);
  }
}

void RecalcProgress::queueWanted() {
  // The first wanted is evaluated first; repeats are skipped as done when they come up.
  for (auto it = wanted_.rbegin(); it != wanted_.rend(); ++it) stack_.push_back(Entry{*it, false});
  wanted_.clear();
}

void RecalcProgress::finishTop() {
  if (!state_.empty()) state_[top()] = kDone;
  stack_.pop_back();
}

void RecalcProgress::note(std::uint32_t place, std::uint32_t& loopFrom) {
  const std::uint32_t state = state_[place];
  if (state == kDone) return;
  if (state >= kActive) {
    // The lowest stack index wins, so a range touching several active cells marks the longest
    // loop.
    loopFrom = std::min(loopFrom, state - kActive);
  } else {
    wanted_.push_back(place);
  }
}

std::optional<ErrorCode> RecalcProgress::beforeRead(const model::Sheet& sheet, const core::Range& rect) {
  // Once refused, or once it closed a loop, the attempt's result is thrown away: its later reads need no
  // answer that means anything.
  if (abandoned_ || closedLoop_) return ErrorCode::Circular;
  ensureState();
  constexpr std::uint32_t kNoLoop = ~std::uint32_t{0};
  std::uint32_t loopFrom = kNoLoop;
  if (rect.r1 == rect.r2 && rect.c1 == rect.c2) {
    if (const std::uint32_t* at = placeOf(sheet, rect.r1, rect.c1)) note(*at, loopFrom);
  } else {
    sheet.peekEachCellIn(rect, [&](std::int32_t row, std::int32_t col, const model::Cell& cell) {
      if (!cell.formula) return;
      if (const std::uint32_t* at = placeOf(sheet, row, col)) note(*at, loopFrom);
    });
  }
  if (loopFrom != kNoLoop) {
    for (std::size_t i = loopFrom; i < stack_.size(); ++i) {
      // Entries still waiting fail this test and stay unmarked. With places 7, 9, 12 stacked and 9
      // not started, 12 reading 7 gives loopFrom 0 and marks 7 and 12 only.
      if (state_[stack_[i].place] == kActive + i) stack_[i].circular = true;
    }
    wanted_.clear();
    closedLoop_ = true;
    return ErrorCode::Circular;
  }
  if (wanted_.empty()) return std::nullopt;
  abandoned_ = true;
  return ErrorCode::Circular;
}

}  // namespace brivane::formula
