// What the plain aggregates (sum, count, average, largest, smallest) need to know of a rectangle's
// cells, gathered row by row in the order the functions themselves walk a range, so that a function can
// finish its answer from the summary exactly as it would from the cells. Built once per rectangle and
// recalculation, and grown from a shorter rectangle of the same columns by the rows it lacks.
#pragma once

#include <optional>
#include <string_view>

#include "formula/value.h"

namespace brivane::formula {

struct RangeSummary {
  // Up to the first error: the numbers added in order, how many, and the extremes.
  double sum = 0;
  double count = 0;
  double largest = 0;
  double smallest = 0;
  bool any = false;
  std::optional<ErrorCode> error;
  // Every number, errors or not.
  double numbers = 0;

  void take(double x) {
    numbers += 1;
    if (error) return;
    sum += x;
    count += 1;
    if (!any || x > largest) largest = x;
    if (!any || x < smallest) smallest = x;
    any = true;
  }
  void take(ErrorCode code) {
    if (!error) error = code;
  }
  // Blanks, texts and booleans inside a range count for none of these.
  void take(const Value&) {}
  void take(std::string_view) {}
  void take(bool) {}
};

// A function's answer from the summary of its one range argument.
using RangeFinish = Value (*)(const RangeSummary& summary);

}  // namespace brivane::formula
