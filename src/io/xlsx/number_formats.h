// Number-format codes at the XLSX border. Packages write them in the invariant English form (point
// for decimals, comma for thousands, "y" for years, English colour names, bare ids for built-in
// formats); the model keeps the Spanish form (comma for decimals, point for thousands, "a" for años).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivane::io {

// One custom format of a styles part.
struct NumFmtEntry {
  std::int32_t id = 0;
  std::string formatCode;
};

// A cell format's number format in the model and in the package.
struct NumFmtCodes {
  std::string modelCode;
  std::string xlsxCode;
  // The built-in id it was read from, when the model code alone would not be written back as that id
  // (the short dates 14 and 22, the dates by id, currency and accounting): the model keeps it beside
  // the code (the style member "numFmtId"), so that the file keeps showing each reader's own form.
  std::optional<std::int32_t> builtinId;
};

// The package code of a built-in format id, when the id has one.
std::optional<std::string_view> builtinNumFmtCode(std::int32_t id);
// The id of the built-in format whose code is exactly this one (byte for byte).
std::optional<std::int32_t> builtinNumFmtId(std::string_view code);
// Ids 27 to 36 and 50 to 58: dates by id, with no code of their own.
bool isDateNumFmtId(std::int32_t id);

// Package code to model code, and back. Empty codes and "general" in any case give "General".
std::string fromXlsxFormatCode(std::string_view code);
std::string toXlsxFormatCode(std::string_view code);

// The number format a cell format's id stands for: the last custom entry with that id, else the
// built-in meaning, else General.
NumFmtCodes numFmtForId(std::int32_t id, const std::vector<NumFmtEntry>& custom);
// The built-in meaning of an id, when it has one: a code of the table, a date by id, or one of the
// currency (5 to 8) and accounting (41 to 44) formats, which files name by id alone and readers show
// in their own locale's form (the codes here are those of the English form).
std::optional<NumFmtCodes> builtinNumFmt(std::int32_t id);
// Whether a format read from the built-in id `id` still has the model code it was read with, so that
// a writer writes the id again.
bool keepsBuiltinNumFmt(std::int32_t id, std::string_view modelCode);

// True when the package code shows a date or a time.
bool looksLikeDateFormat(std::string_view code);
// looksLikeDateFormat once the zeros of fractional seconds (ss.000) and a last section that is only
// the text section "@" are taken out: the date flag of a cell format.
bool isDateFormatCode(std::string_view code);
// True when the package code shows a calendar date (a day, month or year), not only a time of day or
// an elapsed time: what moves between the 1900 and the 1904 date systems.
bool showsCalendarDate(std::string_view code);

}  // namespace brivane::io
