// Names that readers of the file form take for something else, so that neither a defined name nor a
// table may be called so: a cell reference in the A1 form or the R1C1 form (R and C alone included) and
// a logical value.
#pragma once

#include <string_view>

namespace brivane::io {

// "A1", "xfd1048576", "R", "c", "R1C1", "RC3", "r2", "TRUE", "false".
bool readsAsReferenceOrLogical(std::string_view name);

// Whether a defined name can stand in the file: a letter, "_" or "\" first, then letters, digits,
// "_", ".", "\" and "?"; and not a reference or a value a reader would take it for ("A1", "R1C1",
// "R", "C", "TRUE", "FALSE"). A table's name follows the same rules.
bool isXlsxDefinedName(std::string_view name);

}  // namespace brivane::io
