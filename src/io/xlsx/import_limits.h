// The limits of the XLSX import that the export has to know too: a package this program writes that
// its own import would refuse in part is written with a warning that says so.
#pragma once

#include <cstdint>

#include "io/common/file_formats.h"

namespace brivane::io {

inline constexpr std::int64_t kDefaultXlsxMaxCells = kMaxSheetCells;
// The most text the cells of one workbook may take from its shared strings and shared formulas. A
// shared item is written once and may be pointed at by millions of cells, each of which holds a copy:
// without a budget a small package asks for gigabytes.
inline constexpr std::uint64_t kMaxCopiedTextBytes = std::uint64_t{256} << 20;

}  // namespace brivane::io
