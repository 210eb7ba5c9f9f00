// The eval command's pieces: a formula typed into the scratch cell of the active sheet, or one cell of
// a workbook, printed as shown or as stored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "edit/session.h"

namespace brivane::cli {

// The scratch cell: the last cell of the active sheet, XFD1048576.
inline constexpr std::int32_t kScratchRow = 1'048'576;
inline constexpr std::int32_t kScratchCol = 16'384;

// 0, or 1 for a formula that does not parse. The scratch cell ends as it was before.
int evalFormula(edit::Session& session, std::string_view text, bool english, bool raw);
// 0, 1 for a sheet that does not exist, 2 for text that is not one cell.
int evalCell(edit::Session& session, std::string_view text, bool raw);
std::string formatCellValue(edit::Session& session, const model::Sheet& sheet, std::int32_t row, std::int32_t col,
                            bool raw);

}  // namespace brivane::cli
