// The sheet objects of the workbook JSON document: the checks a sheet element passes before a document
// is read, and the conversion between a sheet object (with its "cells" map of A1 address to cell
// object) and a model sheet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "io/native/workbook_json_notes.h"
#include "model/a1.h"
#include "model/cell_store.h"
#include "model/sheet.h"

namespace brivane::io {

// The checks of one element of "sheets"; `position` is its 0-based place, which the messages name.
core::Result<void> validateSheetJson(const core::Json& sheet, std::size_t position);

// Never fails: every member falls back to the default sheet's value, values out of range are brought
// into it, and a cell whose style index names no style of the sheet gets the default style; what was
// not kept as written goes to `notes` when given. The argument is taken by value so that a document
// being read can hand over its subtrees (and release its cell objects as they are read).
model::Sheet sheetFromJson(core::Json sheet, DocumentNotes* notes = nullptr);
// The same for a sheet object whose cells were read elsewhere (its own "cells" member then holds none):
// they are moved into the sheet where its own cells would have been read.
model::Sheet sheetFromJson(core::Json sheet, model::CellStore&& cells, DocumentNotes* notes = nullptr);

core::Json sheetToJson(const model::Sheet& sheet);
// The same object with an empty "cells" object and empty "conditionalFormatting" and "dataValidations"
// arrays in their places, and without the extra members (which follow the known ones), for writers
// that emit those themselves (a sheet may hold a hundred thousand rules, and kept parts: they are
// written from the sheet, not copied first).
core::Json sheetToJsonWithoutCells(const model::Sheet& sheet);
// The "cells" object: address to cell object, by row and then column.
core::Json cellsToJson(const model::Sheet& sheet);

// The string elements of an array, in order; nothing for any other value.
std::vector<std::string> stringList(const core::Json& value);
// Width or height maps: only members holding finite numbers are read.
model::AxisSizes sizeMapFromJson(const core::Json& value);
core::Json sizeMapToJson(const model::AxisSizes& map);
core::Json indexSetToJson(const std::set<std::int32_t>& set);
// The range of a filter object's legacy {"r1","c1","r2","c2"} "range" member, or none.
std::optional<core::Range> filterRangeFromJson(const core::Json& filter);

}  // namespace brivane::io
