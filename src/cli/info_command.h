// The info command's pieces: the figures of one sheet and the defined names of a workbook or sheet.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "model/sheet.h"

namespace brivane::cli {

struct SheetSummary {
  std::string id;
  std::string name;
  std::string state;
  std::string used;  // empty without cells
  std::int32_t lastRow = 0;
  std::int32_t lastColumn = 0;
  std::uint64_t cells = 0;
  std::uint64_t formulas = 0;
  std::uint64_t errors = 0;
  std::uint64_t merged = 0;
  std::uint64_t comments = 0;
};

struct NameEntry {
  std::string name;
  std::string ref;
  std::string scope;  // the sheet's name; empty for a workbook-level name
};

struct TableEntry {
  std::string name;
  std::string sheet;
  std::string range;
  std::string style;
};

SheetSummary summarizeSheet(const model::Sheet& sheet);
// One entry per member of a JSON object, in stored order; other kinds add nothing.
void collectDefinedNames(const core::Json& names, std::string_view scope, std::vector<NameEntry>& out);

}  // namespace brivane::cli
