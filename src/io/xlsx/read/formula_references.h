// Cells whose formulas hold references the formula language does not evaluate (table columns,
// intersections, ranges of sheets, other workbooks): without a value from their file they keep their
// formulas and end in errors (with one, the engine keeps that value and says so), and for other
// workbooks they keep the file's value without the formula; the import says how many cells hold each
// kind.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "io/xlsx/warning_list.h"

namespace brivane::io {

class UnsupportedReferenceCount {
 public:
  // One cell whose formula holds these kinds (formula::unsupportedReferences).
  void countCell(unsigned kinds);
  void add(const UnsupportedReferenceCount& other);
  // One warning per kind met, in the order first met, naming the number of cells; the formulas that
  // refer to other workbooks, which are not kept, are also listed as left out.
  void addWarnings(XlsxWarningList& warnings) const;

 private:
  std::array<std::int64_t, 4> cells_{};
  std::vector<std::size_t> order_;  // kinds by their bit's position, first met first
};

}  // namespace brivane::io
