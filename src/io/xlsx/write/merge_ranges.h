// The merged ranges a worksheet can carry: readers repair a sheet whose merges repeat or overlap,
// so each text is parsed and only ranges that merge something and overlap nothing written before
// are kept.
#pragma once

#include <string>
#include <vector>

#include "model/a1.h"

namespace brivane::io {

struct MergeSelection {
  std::vector<core::Range> ranges;  // in model order
  bool overlapDropped = false;      // a range was left out because it overlaps a kept one
};

// Unparsable texts, one-cell ranges and repeats of a kept range are left out silently.
MergeSelection selectMergeRanges(const std::vector<std::string>& texts);

}  // namespace brivane::io
