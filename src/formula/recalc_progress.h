// Where one recalculation stands, and the cells it evaluates ahead of their place in the order.
//
// The order follows the references written in formulas. A reference made at evaluation time (INDIRECT,
// OFFSET, a conditional sum's stretched value range) may read a formula cell the order puts later.
// Such a read is refused: the reading formula's attempt is abandoned, the cells the read wanted are
// evaluated first, and the formula is then evaluated again from the start. A cell evaluated ahead of its
// place has every read watched, written ones included, since the order vouches for none of them.
//
// The cells waiting on one another form a chain, kept on a stack of this class's own (a long chain of
// such reads costs no call stack): an entry is active once its attempt has started, and the active
// entries are exactly the chain from the order's current cell to the top. A read of an active cell
// closes a loop, and every active cell from it to the top is circular. Entries not yet started wait
// below the cell that asked for them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "formula/context.h"
#include "formula/dependency_graph.h"

namespace brivane::formula {

class RecalcProgress final : public ReadWatch {
 public:
  RecalcProgress(const DependencyGraph& graph, const DependencyGraph::IdPlan& plan) : graph_(graph), plan_(plan) {}

  // The place of the order being brought up to date: at and after it, formula cells are still to change.
  void setCurrent(std::size_t place) { current_ = place; }
  // Whether the formula cell there is still to change in this recalculation, by its place in the order.
  bool laterInOrder(const model::Sheet& sheet, std::int32_t row, std::int32_t col);
  // Whether the cell at that place was brought up to date ahead of it.
  bool done(std::size_t place) const { return !state_.empty() && state_[place] == kDone; }

  // The stack starts with the order's current cell alone.
  void begin() {
    stack_.clear();
    stack_.push_back(Entry{static_cast<std::uint32_t>(current_), false});
  }
  bool empty() const { return stack_.empty(); }
  std::size_t top() const { return stack_.back().place; }
  // The top cell is evaluated ahead of its place.
  bool topAhead() const { return stack_.size() > 1; }
  bool topCircular() const { return stack_.back().circular; }
  // An attempt at evaluating the top cell starts; abandoned() tells afterwards whether a read refused it.
  void startAttempt();
  bool abandoned() const { return abandoned_; }
  // The cells the abandoned attempt wanted go on the stack, above the cell that wanted them.
  void queueWanted();
  // The top cell is up to date (or circular) and leaves the stack.
  void finishTop();

  std::optional<ErrorCode> beforeRead(const model::Sheet& sheet, const core::Range& rect) override;

 private:
  // A place is still to do, done, or on the stack: kActive + its index once its attempt has started.
  static constexpr std::uint32_t kPending = 0;
  static constexpr std::uint32_t kDone = 1;
  static constexpr std::uint32_t kActive = 2;

  struct Entry {
    std::uint32_t place;
    bool circular;
  };

  const std::uint32_t* placeOf(const model::Sheet& sheet, std::int32_t row, std::int32_t col);
  // The state starts on the first watched read: before it, nothing ran ahead of the order.
  void ensureState();
  void note(std::uint32_t place, std::uint32_t& loopFrom);

  const DependencyGraph& graph_;
  const DependencyGraph::IdPlan& plan_;
  std::size_t current_ = 0;
  detail::IdMap<std::uint32_t> places_;  // filled on first use
  std::vector<std::uint32_t> state_;     // beside the order; empty until needed
  std::vector<Entry> stack_;
  std::vector<std::uint32_t> wanted_;
  bool abandoned_ = false;
  bool closedLoop_ = false;
};

}  // namespace brivane::formula
