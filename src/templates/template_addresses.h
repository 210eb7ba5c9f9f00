// The A1 texts the kit and the builders work with: canonical cell addresses, column letters and the
// row placeholders of formula templates. The throwing forms raise std::invalid_argument with
// "Dirección inválida: " or "Columna inválida: " followed by the text as given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/a1.h"

namespace brivane::templates {

// Upper-case letters and the row ("b7", " $B$7 " -> "B7"); empty when the text is no cell reference.
std::string normalizeAddress(std::string_view text);
std::string parseAddress(std::string_view text);
core::CellRef parseCellAddress(std::string_view text);
// Letters and row; a column outside the sheet gives no letters.
std::string cellAddress(std::int32_t row, std::int32_t column);
// 1-based; any letter case.
std::int32_t columnIndex(std::string_view letters);

// "{r1}" becomes firstRow, then "{r2}" lastRow, then "{r}" row.
std::string expandRowPlaceholders(std::string_view formula, std::int32_t row, std::int32_t firstRow,
                                  std::int32_t lastRow);
// Every occurrence from left to right; inserted text is not searched again.
std::string replaceAll(std::string text, std::string_view from, const std::string& to);

// The letters exactly as passed followed by the row ("A", 22 -> "A22").
std::string addressAt(std::string_view letters, std::int32_t row);
// ("F", 11, 16) -> "F11:F16".
std::string columnRange(std::string_view letters, std::int32_t firstRow, std::int32_t lastRow);

}  // namespace brivane::templates
