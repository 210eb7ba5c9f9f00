// Names that readers of the file form take for something else, so that neither a defined name nor a
// table may be called so: a cell reference in the A1 form or the R1C1 form (R and C alone included) and
// a logical value.
#pragma once

#include <string_view>

namespace brivane::io {

// "A1", "xfd1048576", "R", "c", "R1C1", "RC3", "r2", "TRUE", "false".
bool readsAsReferenceOrLogical(std::string_view name);

}  // namespace brivane::io
