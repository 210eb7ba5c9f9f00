// One table of a worksheet as a table part.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "io/xlsx/write/sheet_parts.h"
#include "model/a1.h"
#include "model/sheet.h"

namespace brivane::io {

struct TablePart {
  enum class Outcome { Written, InvalidRange, Overlaps };
  Outcome outcome = Outcome::InvalidRange;
  std::string xml;
  core::Range range;                     // ordered
  std::vector<std::string> headerNames;  // the column names, when the table has a header row
  std::string renamedTo;                 // the name written, when the table's own was taken already
};

// The part of a table numbered `number`; not written when its range does not parse, is too short for
// its header and total rows, or overlaps one of `written`. A written table takes its name in the workbook.
TablePart writeTablePart(const model::Sheet& sheet, const core::Json& table, std::int32_t number,
                         XlsxPartCounters& counters, const std::vector<core::Range>& written);

}  // namespace brivane::io
