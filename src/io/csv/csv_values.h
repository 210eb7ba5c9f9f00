// Typing of delimited-text fields: day-first dates, the Spanish boolean words, numbers written with a
// decimal comma and "." between thousands (unless the file's delimiter is the comma), then the typing
// shared by all importers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "model/cell.h"

namespace brivane::io {

// None for a blank field. Dates carry the imported date (2) or date-time (3) style.
std::optional<model::Cell> inferCsvValue(std::string_view field, char delimiter);

// "15/01/2024", "1-2-2024 7:05", "15.01.2024T10:30:00": day first, month first when that is the only
// valid reading, years from 1900. The flag tells whether a time was written.
std::optional<std::pair<double, bool>> parseCsvDate(std::string_view text);

// "1.234,5" -> "1234.5", "-12,5" -> "-12.5", "1,5E-07" -> "1.5E-07"; none for any other shape.
std::optional<std::string> normalizeEuropeanNumber(std::string_view text);

}  // namespace brivane::io
