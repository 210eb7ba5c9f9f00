// The recalc command's pieces: the report of formula cells that end in an error, and the sheet-qualified
// address it names them with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brivane::cli {

struct ErrorCell {
  std::string sheet;
  std::string cell;     // "B7"
  std::string value;    // the error text
  std::string formula;  // as stored
};

// Sheet!A1, the name in apostrophes (its own ones copied as they are) unless it can stand bare.
std::string qualifiedCellRef(std::string_view sheetName, std::string_view cell);

}  // namespace brivane::cli
