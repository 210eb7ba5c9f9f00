// The SpreadsheetML paper codes of the page setup's papers, for reading and writing alike.
#pragma once

#include <optional>
#include <string_view>

namespace brivane::io {

// The page setup's paper id ("A4", "letter", "A3"...) of a file's paper code; none for a code of a
// paper the page setup does not have. Codes of the same size under another name (letter small, A4
// small, 11x17, note) read as that size.
std::optional<std::string_view> paperIdFromXlsx(int code);
// The file's code of a paper id; A4's (9) for an id it does not know.
int xlsxPaperCode(std::string_view id);

}  // namespace brivane::io
