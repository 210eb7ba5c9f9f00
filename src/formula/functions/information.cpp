// The information functions: the IS tests, TYPE, N, NA, ERROR.TYPE, CELL, ISFORMULA, SHEET and SHEETS.
// All but ISFORMULA, SHEET and SHEETS look through a one-cell range at its cell.
#include "formula/functions/information.h"

#include <cmath>
#include <optional>

#include "core/unicode.h"
#include "core/utf.h"
#include "formula/context.h"
#include "formula/functions/args.h"
#include "model/a1.h"

namespace brivane::formula {

namespace {

// A 1x1 range stands for its cell; every other value, larger ranges included, for itself.
const Value& firstReduced(std::span<const Value> args) {
  // The result is a reference and not a copy, so callers may use it only while the arguments live.
  const Value& value = argAt(args, 0);
  if (value.isRange() && value.range().rows() == 1 && value.range().cols() == 1) return value.range().cells()[0];
  return value;
}

// The remainder of the truncated number by 2, with the sign of the number; errors and booleans refused.
double remainderByTwo(std::span<const Value> args) {
  const Value& value = firstReduced(args);
  if (value.isError()) throw ErrorSignal{value.errorCode()};
  if (value.isBoolean()) throw ErrorSignal{ErrorCode::Value};
  return std::fmod(truncatedNumber(value), 2.0);
}

// A range names a place only when it was read from cells; a computed array has no position.
bool hasSource(const Range& range) { return range.sourceSheet().has_value(); }

// A name that matches no sheet gives #N/A as a returned value, not as a thrown signal.
Value sheetNumber(const FunctionContext& context, std::string_view name) {
  const std::optional<std::uint64_t> number = sheetNumberByName(context, name);
  if (!number) return ErrorCode::NA;
  return static_cast<double>(*number);
}

// Without a current sheet name or a sheet list the answer is 1, as if there were a single sheet.
Value currentSheetNumber(const FunctionContext& context) {
  const std::string name = context.currentSheetName();
  if (name.empty() || context.sheetNames().empty()) return 1.0;
  return sheetNumber(context, name);
}

// Lowers whole code points, not bytes, so that accented capitals fold too: DIRECCIÓN has to match
// the key dirección in handleCell.
std::string lowerKey(std::string_view text) { return core::utf32ToUtf8(core::toLowerU32(core::utf8ToUtf32(text))); }

}  // namespace

// In these tests an error is the thing being asked about, so it is answered with a boolean and not
// passed on.
Value handleIsError(std::span<const Value> args, FunctionContext&) { return firstReduced(args).isError(); }

Value handleIsErr(std::span<const Value> args, FunctionContext&) {
  const Value& value = firstReduced(args);
  return value.isError() && value.errorCode() != ErrorCode::NA;
}

Value handleIsNa(std::span<const Value> args, FunctionContext&) {
  const Value& value = firstReduced(args);
  return value.isError() && value.errorCode() == ErrorCode::NA;
}

Value handleIsBlank(std::span<const Value> args, FunctionContext&) {
  const Value& value = firstReduced(args);
  return value.isBlank() || value.isMissing();
}

// A range larger than one cell stays a range in firstReduced, so this and the similar kind tests
// answer FALSE even if all its cells would pass.
Value handleIsNumber(std::span<const Value> args, FunctionContext&) { return firstReduced(args).isNumber(); }

Value handleIsText(std::span<const Value> args, FunctionContext&) { return firstReduced(args).isText(); }

Value handleIsLogical(std::span<const Value> args, FunctionContext&) { return firstReduced(args).isBoolean(); }

Value handleIsEven(std::span<const Value> args, FunctionContext&) { return remainderByTwo(args) == 0; }

// The remainder keeps the number's sign: -3 leaves -1, which a comparison with 1 alone would miss.
Value handleIsOdd(std::span<const Value> args, FunctionContext&) { return std::fabs(remainderByTwo(args)) == 1; }

// 64 is left for ranges that are not 1x1, because a one-cell range has already become its cell and
// reports that cell's type.
Value handleType(std::span<const Value> args, FunctionContext&) {
  switch (firstReduced(args).kind()) {
    case ValueKind::Text: return 2.0;
    case ValueKind::Boolean: return 4.0;
    case ValueKind::Error: return 16.0;
    case ValueKind::Range: return 64.0;
    default: return 1.0;  // number, blank, missing
  }
}

// Texts, blanks and larger ranges all end at 0; an error is returned unchanged.
Value handleN(std::span<const Value> args, FunctionContext&) {
  const Value& value = firstReduced(args);
  if (value.isNumber() || value.isError()) return value;
  if (value.isBoolean()) return value.boolean() ? 1.0 : 0.0;
  return 0.0;
}

Value handleNa(std::span<const Value>, FunctionContext&) { return ErrorCode::NA; }

Value handleErrorType(std::span<const Value> args, FunctionContext&) {
  const Value& value = firstReduced(args);
  const int number = value.isError() ? errorTypeNumber(value.errorCode()) : 0;
  if (number == 0) return ErrorCode::NA;  // not an error, or the circular one, which has no number
  return static_cast<double>(number);
}

// First settles a position and contents from the second argument, then lets the key choose what to
// report. A range gives its top-left cell, and a computed one has contents but no position. A
// plain value supplies its own contents but takes the position of the current cell.
Value handleCell(std::span<const Value> args, FunctionContext& context) {
  const std::string key = lowerKey(toText(argAt(args, 0)));
  const Value& reference = argAt(args, 1);
  std::optional<core::CellRef> position;
  Value contents;
  bool readCurrentCell = false;
  if (reference.isRange()) {
    const Range& range = reference.range();
    if (hasSource(range)) position = core::CellRef{range.sourceRow(), range.sourceCol()};
    if (range.size() != 0) contents = range.at(0, 0);
  } else if (reference.isBlank() || reference.isMissing()) {
    position = context.currentCell();
    // Comes before the key is examined, so without a current cell even an unknown key gives
    // #VALUE! here.
    if (!position) return ErrorCode::Value;
    // The read is put off until the contents key asks for it, so that asking for the row or
    // address does not evaluate the cell.
    readCurrentCell = true;
  } else {
    // This position may be empty, which is why each position key below checks it again.
    position = context.currentCell();
    contents = reference;
  }

  if (key == "row" || key == "fila") {
    if (!position) return ErrorCode::Value;
    return static_cast<double>(position->row);
  }
  if (key == "col" || key == "columna") {
    if (!position) return ErrorCode::Value;
    return static_cast<double>(position->col);
  }
  if (key == "address" || key == "direccion" || key == "dirección") {
    if (!position) return ErrorCode::Value;
    // Row 3 and column 2 give $B$3.
    return Value("$" + core::columnLettersUnbounded(position->col) + "$" + std::to_string(position->row));
  }
  if (key == "contents" || key == "contenido") {
    // position certainly holds a value here, because the flag is set only after the check above.
    if (readCurrentCell) contents = context.cellValue("", position->row, position->col);
    if (contents.isBlank() || contents.isMissing()) return 0.0;
    return contents;
  }
  // An unknown key answers with empty text, not an error.
  return Value(std::string_view());
}

// Uses the argument unreduced, since firstReduced would swap a one-cell range for its value and
// lose the position. For a larger range only the top-left cell is asked: B2:C5 answers for B2.
Value handleIsFormula(std::span<const Value> args, FunctionContext& context) {
  const Value& value = argAt(args, 0);
  if (value.isError()) return value;
  if (!value.isRange() || !hasSource(value.range())) return ErrorCode::Value;
  const Range& range = value.range();
  const std::optional<std::string> formula = context.formulaText(*range.sourceSheet(), range.sourceRow(), range.sourceCol());
  // An empty formula text counts as no formula.
  return formula.has_value() && !formula->empty();
}

// Text is taken as a sheet name, while a range answers with the sheet it was read from. A computed
// array has no sheet and falls back to the current one.
Value handleSheet(std::span<const Value> args, FunctionContext& context) {
  const Value& value = argAt(args, 0);
  switch (value.kind()) {
    case ValueKind::Missing: return currentSheetNumber(context);
    case ValueKind::Text: return sheetNumber(context, value.text());
    case ValueKind::Error: return value;
    case ValueKind::Range: {
      const std::optional<std::string>& sheet = value.range().sourceSheet();
      if (sheet && !sheet->empty()) return sheetNumber(context, *sheet);
      return currentSheetNumber(context);
    }
    default: return ErrorCode::Value;  // blank, number, boolean
  }
}

Value handleSheets(std::span<const Value> args, FunctionContext& context) {
  const Value& value = argAt(args, 0);
  switch (value.kind()) {
    case ValueKind::Missing: {
      const std::size_t count = context.sheetNames().size();
      // An empty sheet list counts as one sheet, in line with currentSheetNumber.
      return count == 0 ? 1.0 : static_cast<double>(count);
    }
    case ValueKind::Error: return value;
    // A Range carries at most one source sheet, so the count is 1 whatever its size.
    case ValueKind::Range: return 1.0;
    default: return ErrorCode::Value;
  }
}

}  // namespace brivane::formula
