// The reference functions other than INDIRECT: positions and sizes of references, OFFSET's moved
// rectangle, TRANSPOSE, ADDRESS text, HYPERLINK's plain value and FORMULATEXT.
#include "formula/functions/reference.h"

#include <cmath>
#include <string>

#include "formula/context.h"
#include "formula/functions/args.h"
#include "formula/translate.h"

namespace brivane::formula {

// Answers questions about where a reference lies, and builds moved references, transposed arrays
// and address text. A Range carries its source position beside its cells: ROW, COLUMN, OFFSET and
// FORMULATEXT work from the position, ROWS, COLUMNS and TRANSPOSE from the shape. Cells and
// formulas elsewhere in the workbook are reached through the context. Bad input mostly leaves
// through fail with an error code. The sheet name is handed out as a view, not a copy, so the
// Range must outlive its use.
std::string_view sourceSheetName(const Range& range) {
  const std::optional<std::string>& sheet = range.sourceSheet();
  return sheet ? std::string_view(*sheet) : std::string_view();
}

// ---- ROW, COLUMN, ROWS, COLUMNS ----

Value rowOrColumn(std::span<const Value> args, FunctionContext& context, bool row) {
  const Value& reference = argAt(args, 0);
  if (reference.isMissing()) {
    // Without an argument the answer is the position of the cell being calculated; a calculation
    // that belongs to no cell gives #VALUE!.
    const std::optional<core::CellRef> cell = context.currentCell();
    if (!cell) fail(ErrorCode::Value);
    return static_cast<double>(row ? cell->row : cell->col);
  }
  // The top-left cell of any reference; a computed array stands at (1, 1).
  if (reference.isRange()) return static_cast<double>(row ? reference.range().sourceRow() : reference.range().sourceCol());
  if (reference.isError()) fail(reference.errorCode());
  fail(ErrorCode::Value);
}

Value handleRow(std::span<const Value> args, FunctionContext& context) { return rowOrColumn(args, context, true); }

Value handleColumn(std::span<const Value> args, FunctionContext& context) {
  return rowOrColumn(args, context, false);
}

namespace {

Value extent(const Value& array, bool rows) {
  if (array.isRange()) return static_cast<double>(rows ? array.range().rows() : array.range().cols());
  if (array.isError()) fail(array.errorCode());
  // A single value counts as a 1 by 1 array, so both ROWS and COLUMNS give 1 for it.
  return 1.0;
}

}  // namespace

Value handleRows(std::span<const Value> args, FunctionContext&) { return extent(argAt(args, 0), true); }

Value handleColumns(std::span<const Value> args, FunctionContext&) { return extent(argAt(args, 0), false); }

// ---- TRANSPOSE ----

Value handleTranspose(std::span<const Value> args, FunctionContext&) {
  const Value& array = argAt(args, 0);
  // A single value is its own transpose; an error value is also returned as it is, not raised
  // through fail.
  if (!array.isRange()) return array;
  const Range& source = array.range();
  const std::uint64_t rows = source.rows();
  const std::uint64_t cols = source.cols();
  const std::vector<Value>& cells = source.cells();
  std::vector<Value> out;
  out.reserve(cells.size());
  for (std::uint64_t i = 0; i < cols; ++i) {
    // Cells are stored row by row, so source row j, column i sits at j * cols + i. A source of 2
    // rows and 3 columns is read at indexes 0, 3, 1, 4, 2, 5, which fills 3 rows of 2.
    for (std::uint64_t j = 0; j < rows; ++j) out.push_back(cells[j * cols + i]);
  }
  return makeRange(cols, rows, std::move(out));
}

// ---- OFFSET ----

Value handleOffset(std::span<const Value> args, FunctionContext& context) {
  const Value& reference = argAt(args, 0);
  if (!reference.isRange()) fail(ErrorCode::Value);
  const Range& range = reference.range();
  const double rowOffset = truncatedNumber(argAt(args, 1));
  const double colOffset = truncatedNumber(argAt(args, 2));
  const auto sizeOr = [&](std::size_t i, std::uint64_t fallback) {
    const Value& arg = argAt(args, i);
    // An omitted or blank size keeps the reference's own, but a written 0 does not: it stays 0 and
    // ends as #REF! below.
    return arg.isMissing() || arg.isBlank() ? static_cast<double>(fallback) : truncatedNumber(arg);
  };
  const double height = sizeOr(3, range.rows());
  const double width = sizeOr(4, range.cols());

  // Every bound is checked on doubles, in this order, before anything becomes an integer.
  if (!(height > 0) || !(width > 0)) fail(ErrorCode::Ref);
  // From B3 (row 3, column 2), offsets 2 and 1 give row 5, column 3. The negated comparisons here
  // also turn NaN away, which a plain "less than 1" test would let through.
  const double firstRow = range.sourceRow() + rowOffset;
  const double firstCol = range.sourceCol() + colOffset;
  if (!(firstRow >= 1) || !(firstCol >= 1)) fail(ErrorCode::Ref);
  // Both ends are inclusive, hence the minus 1: first row 5 with height 3 ends at row 7.
  const double lastRow = firstRow + height - 1;
  const double lastCol = firstCol + width - 1;
  if (!(lastRow <= core::kMaxRows) || !(lastCol <= core::kMaxColumns)) fail(ErrorCode::Ref);

  const std::string_view sheet = sourceSheetName(range);
  // The checks above keep these values between 1 and the sheet limits; converting a double that
  // does not fit the integer type would be undefined behavior.
  const auto r1 = static_cast<std::int32_t>(firstRow);
  const auto c1 = static_cast<std::int32_t>(firstCol);
  const auto r2 = static_cast<std::int32_t>(lastRow);
  const auto c2 = static_cast<std::int32_t>(lastCol);
  // A one-cell result is requested as a cell, not as a 1 by 1 range.
  if (r1 == r2 && c1 == c2) return context.cellValue(sheet, r1, c1);
  return context.rangeValues(sheet, RangeRequest{r1, c1, r2, c2, false, false});
}

// ---- ADDRESS ----

Value handleAddress(std::span<const Value> args, FunctionContext&) {
  const double row = truncatedNumber(argAt(args, 0));
  const double col = truncatedNumber(argAt(args, 1));
  const double type = truncatedNumber(argOr(args, 2, 1.0));
  const bool a1 = toBool(argOr(args, 3, true));
  if (!(row >= 1 && row <= core::kMaxRows) || !(col >= 1 && col <= core::kMaxColumns) || !(type >= 1 && type <= 4)) {
    fail(ErrorCode::Value);
  }
  const auto r = static_cast<std::int32_t>(row);
  const auto c = static_cast<std::int32_t>(col);
  const auto t = static_cast<int>(type);
  // Type 1 fixes both parts, 2 only the row, 3 only the column and 4 neither: row 3, column 2 with
  // type 2 gives B$3.
  const bool rowAbsolute = t == 1 || t == 2;
  const bool colAbsolute = t == 1 || t == 3;

  std::string address;
  if (a1) {
    if (colAbsolute) address += '$';
    address += core::columnLetters(c);
    if (rowAbsolute) address += '$';
    address += std::to_string(r);
  } else {
    // A relative part puts the given number itself in brackets, not a distance from some cell: row
    // 3, column 2 with type 2 gives R3C[2].
    address += rowAbsolute ? "R" + std::to_string(r) : "R[" + std::to_string(r) + "]";
    address += colAbsolute ? "C" + std::to_string(c) : "C[" + std::to_string(c) + "]";
  }

  const Value& sheetArg = argAt(args, 4);
  if (sheetArg.isMissing() || sheetArg.isBlank()) return Value(address);
  // A sheet argument that converts to empty text still adds the "!", unlike an omitted or blank
  // one; it skips the quoting.
  const std::string sheet = toText(sheetArg);
  return Value((sheet.empty() ? std::string() : quoteSheetName(sheet)) + "!" + address);
}

// ---- HYPERLINK, FORMULATEXT ----

Value handleHyperlink(std::span<const Value> args, FunctionContext&) {
  std::string link = toText(argAt(args, 0));
  const Value& friendly = argAt(args, 1);
  if (friendly.isMissing()) return Value(link);
  ScalarResult scalar = toScalar(friendly);
  if (scalar.isError()) fail(scalar.error());
  // A blank friendly value shows as empty text; it does not fall back to the link, which only an
  // omitted argument does.
  if (scalar.value().isBlank()) return Value(std::string_view());
  return std::move(scalar).value();
}

Value handleFormulaText(std::span<const Value> args, FunctionContext& context) {
  const Value& reference = argAt(args, 0);
  if (reference.isError()) fail(reference.errorCode());
  // A computed array has no source sheet and so no formula to show. This check also has to precede
  // the dereference of the sheet below.
  if (!reference.isRange() || !reference.range().sourceSheet()) fail(ErrorCode::NA);
  const Range& range = reference.range();
  // Only the top-left cell of a larger reference is looked up.
  const std::optional<std::string> text = context.formulaText(*range.sourceSheet(), range.sourceRow(), range.sourceCol());
  if (!text || text->empty()) fail(ErrorCode::NA);
  return Value(*text);
}

}  // namespace brivane::formula
