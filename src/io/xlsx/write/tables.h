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
#include "model/workbook.h"

namespace brivane::io {

struct TablePart {
  enum class Outcome { Written, InvalidRange, Overlaps };
  Outcome outcome = Outcome::InvalidRange;
  std::string xml;
  core::Range range;                     // ordered
  std::vector<std::string> headerNames;  // the column names, when the table has a header row
  XlsxTableNamer::Named name;            // the name written, and why it is not the table's own
};

// Whether a table is written, and its range (ordered) when it is: not when its range does not parse, is
// too short for its header and total rows, or overlaps one of `written`.
TablePart::Outcome tableOutcome(const core::Json& table, const std::vector<core::Range>& written, core::Range& range);

// Names every table the export writes, in the order of the sheets and of their lists, with the defined
// names of the workbook taken, so that the renames are known before any formula is written.
void nameXlsxTables(const model::Workbook& workbook, XlsxPartCounters& counters);

// The part of the table at `index` of the sheet's list, numbered `number`, when tableOutcome writes it
// (`written`: the ranges of the sheet's tables written before it). Its name is the one nameXlsxTables
// gave it, or one given now.
TablePart writeTablePart(const model::Sheet& sheet, const core::Json& table, std::size_t index, std::int32_t number,
                         XlsxPartCounters& counters, const std::vector<core::Range>& written);

}  // namespace brivane::io
