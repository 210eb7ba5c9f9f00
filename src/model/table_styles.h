// The twelve built-in table styles and the style patches that give a table its look: a table brought into
// a sheet is drawn through ordinary cell styles, so its header, bands, total row and outline become
// patches that the caller merges over the covered cells.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "model/a1.h"

namespace brivane::model {

struct TableStyle {
  std::string name;
  std::string headerFill;
  std::string headerFontColor;
  std::string bandFill;
  std::string borderColor;
};

struct TableOptions {
  bool headerRow = true;
  bool bandedRows = true;
  bool totalRow = false;
};

// Ranges and the partial style to merge over each of their cells.
struct TableStylePatch {
  std::vector<core::Range> ranges;
  core::Json style;
};

// Light 2..7, then medium 2..7.
const std::vector<TableStyle>& builtinTableStyles();
// The style of that exact name, else "TableStyleMedium2". The result carries its name, so a caller can
// tell whether the name was found.
const TableStyle& findTableStyle(std::string_view name);
bool isValidTableName(std::string_view name);

// Patches in the order they are merged: header, bands, total row, then the four sides of the outline.
// The last argument is accepted for the importer's call; the patches do not depend on it.
std::vector<TableStylePatch> applyTableStyle(const core::Range& range, const TableStyle& style,
                                             const TableOptions& options, bool = false);

}  // namespace brivane::model
