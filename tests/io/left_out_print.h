// How the tests print a record of content an import left out, so that a failed comparison shows what
// was listed.
#pragma once

#include <ostream>

#include "io/common/file_formats.h"

namespace brivane::io {

inline void PrintTo(const LeftOut& item, std::ostream* out) {
  *out << "{kind " << static_cast<int>(item.kind) << ", sheet '" << item.sheetName << "', part '" << item.partPath
       << "'}";
}

}  // namespace brivane::io
