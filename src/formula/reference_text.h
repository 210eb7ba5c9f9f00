// Reading the text of one reference token, shared by the parser and the formula translator: the sheet
// prefix and the "$", column letters, "$", row digits of each part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brivane::formula::detail {

struct ReferencePart {
  bool hasCol = false;
  bool hasRow = false;
  bool colAbsolute = false;
  bool rowAbsolute = false;
  std::int64_t col = 0;
  std::int64_t row = 0;
};

// One part: an optional "$", 1-3 letters, an optional "$", digits, nothing else; letters or digits
// required, and a "$" after letters needs digits. A "$" with no letters after it marks the row ("$3"
// is an absolute row). Nothing when the part does not read or lies past the last row or column.
std::optional<ReferencePart> readReferencePart(std::string_view text);

// Bytes of the sheet prefix ("Hoja1!", "'Mi hoja'!"), "!" included; 0 when there is none.
std::size_t sheetPrefixLength(std::string_view reference);

// The sheet name of a prefix with its quotes undone; nothing for an empty prefix.
std::optional<std::string> sheetNameOfPrefix(std::string_view prefix);

}  // namespace brivane::formula::detail
