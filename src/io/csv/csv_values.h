// Typing of delimited-text fields: day-first dates, times, the Spanish boolean words, numbers written
// with a decimal comma and "." between thousands (unless the file's delimiter is the comma), percentages,
// negatives in brackets, amounts of money and fractions as this program's CSV writer writes them, then
// the typing shared by all importers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "io/common/import_helpers.h"

namespace brivane::io {

// None for a blank field; a text trimmed. Dates, times, percentages, bracketed negatives, amounts and
// fractions carry the look their text asks for.
std::optional<ImportedValue> inferCsvValue(std::string_view field, char delimiter);
// The same for a field already trimmed and not blank, without the text cell: none when it stays text.
std::optional<ImportedValue> typedCsvValue(std::string_view trimmed, char delimiter);

// "15/01/2024", "1-2-2024 7:05", "15.01.2024T10:30:00,25": day first, month first when that is the only
// valid reading, years from 1900; a fraction of a second is part of the value.
std::optional<DateText> parseCsvDate(std::string_view text);

// "13:45", "7:05:30", "13:45:00,5" (a fraction after a comma or a point), "36:15:00": hours, minutes of
// two digits and optionally seconds of two. Hours from 24 on are a duration, which takes the look "[h]:mm".
std::optional<ImportedValue> parseCsvTime(std::string_view text);

// "1.234,5" -> "1234.5", "-12,5" -> "-12.5", "1,5E-07" -> "1.5E-07"; none for any other shape.
std::optional<std::string> normalizeEuropeanNumber(std::string_view text);

}  // namespace brivane::io
