// What this program's own XLSX import would refuse of a package the export writes. Such a file is
// valid, and other programs open it whole, so it is written; a warning names each part this program
// could not open again, and where the workbook can be kept instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/xlsx/warning_list.h"

namespace brivane::io {

struct XlsxReopenFigures {
  struct Sheet {
    std::string name;
    std::uint64_t cells = 0;      // `c` elements written
    std::uint64_t partBytes = 0;  // the worksheet part, inflated
  };
  std::vector<Sheet> sheets;
  std::uint64_t sharedTextBytes = 0;     // what the cells copy from the shared strings, all sheets
  std::uint64_t sharedStringsBytes = 0;  // the shared strings part, inflated
  std::uint64_t packageBytes = 0;        // every part, inflated
};

// The cell limit and the copied-text budget of the import, and the zip caps it opens packages with
// (per part and in all; not the ratio to the archive's size, which only data that deflates a
// thousandfold reaches).
void warnWhatCannotBeReopened(const XlsxReopenFigures& figures, XlsxWarningList* warnings);

}  // namespace brivane::io
