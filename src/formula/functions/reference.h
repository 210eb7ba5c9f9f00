// The reference functions (OFFSET, ROW, COLUMN, ROWS, COLUMNS, TRANSPOSE, ADDRESS, INDIRECT, HYPERLINK,
// FORMULATEXT) and the reading of INDIRECT's reference text. References arrive as Ranges that keep their
// source sheet and position; OFFSET and INDIRECT read cells only through the context they are given, so
// a caller that keeps references gets references back.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/a1.h"
#include "formula/value.h"

namespace brivane::formula {

class FunctionContext;

// A sheet-qualified rectangle read from INDIRECT's text; an empty sheet is the current sheet.
struct IndirectReference {
  std::string sheet;
  core::Range range;
};

// ROW (row true) and COLUMN.
Value rowOrColumn(std::span<const Value> args, FunctionContext& context, bool row);
// The Range's source sheet, or the empty text (the current sheet) when it has none.
std::string_view sourceSheetName(const Range& range);
// Bytes (1-3) of the Unicode space that starts the text, or 0.
std::size_t unicodeSpaceLength(std::string_view text);
// The text without Unicode spaces at either end; a view into the same bytes.
std::string_view trimUnicodeSpaces(std::string_view text);
// An A1 reference with an optional sheet ("'My sheet'!A1:B2", "Hoja2!C3", "$A:$A"), or nothing.
std::optional<IndirectReference> parseIndirectReference(std::string_view text);
// The absolute single-cell R1C1 form on the current sheet ("R2C3"); anything else is #REF!.
Value indirectR1C1(std::string_view text, FunctionContext& context);

Value handleOffset(std::span<const Value> args, FunctionContext& context);
Value handleRow(std::span<const Value> args, FunctionContext& context);
Value handleColumn(std::span<const Value> args, FunctionContext& context);
Value handleRows(std::span<const Value> args, FunctionContext& context);
Value handleColumns(std::span<const Value> args, FunctionContext& context);
Value handleTranspose(std::span<const Value> args, FunctionContext& context);
Value handleAddress(std::span<const Value> args, FunctionContext& context);
Value handleIndirect(std::span<const Value> args, FunctionContext& context);
Value handleHyperlink(std::span<const Value> args, FunctionContext& context);
Value handleFormulaText(std::span<const Value> args, FunctionContext& context);

}  // namespace brivane::formula
