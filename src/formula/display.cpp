// The one shown value of a cell, and the engine's display built on it.
#include "formula/display.h"

#include <cmath>

#include "formula/engine.h"
#include "model/numfmt/format_value.h"
#include "model/sheet.h"

namespace brivane::formula {
namespace {

namespace numfmt = model::numfmt;

// A boolean cell's truth whatever value it ended up holding.
bool truthOf(const model::CellValue& value) {
  // Tested by the kind of value held: a number is true unless it is 0 or NaN, and a text is true
  // unless it is empty, so the text "FALSE" counts as true.
  if (const bool* flag = std::get_if<bool>(&value)) return *flag;
  if (const double* number = std::get_if<double>(&value)) return *number != 0 && !std::isnan(*number);
  if (const std::string* text = std::get_if<std::string>(&value)) return !text->empty();
  return false;
}

}  // namespace

std::string_view shownText(const model::Cell& cell, const model::CellLook& look, std::string& scratch,
                           std::optional<std::uint32_t>* colour) {
  const model::CellValue& value = cell.value;
  const numfmt::FormatLocale& locale = numfmt::defaultLocale();
  if (std::holds_alternative<std::monostate>(value)) return {};
  // The cell's type is asked before its value's kind, so a boolean cell holding the number 0 shows
  // the word for false, not "0".
  if (cell.type == model::CellType::Boolean) return numfmt::booleanText(truthOf(value), locale);
  // This view points into the cell and leaves `scratch` alone; shownValue tells the cases apart by
  // that address.
  if (const std::string* text = std::get_if<std::string>(&value)) return *text;
  if (const bool* flag = std::get_if<bool>(&value)) return numfmt::booleanText(*flag, locale);
  // Empty, text and boolean values have returned by now, so the variant must hold a double and
  // this get cannot throw.
  const double number = std::get<double>(value);
  if (cell.type == model::CellType::Number || cell.type == model::CellType::Date) {
    numfmt::FormatResult formatted = numfmt::formatNumber(number, look.numFmt, locale);
    // Only this branch writes the colour; on the others the caller's variable keeps what it had.
    if (colour != nullptr) *colour = formatted.color;
    return scratch = std::move(formatted.text);
  }
  // A number in a cell of another type, such as Text, ignores the look's number format.
  return scratch = numfmt::formatNumber(number, "General", locale).text;
}

std::optional<double> generalNumber(const model::Cell& cell, const model::CellLook& look) {
  const double* number = std::get_if<double>(&cell.value);
  const bool numeric = cell.type == model::CellType::Number || cell.type == model::CellType::Date;
  if (number == nullptr || !numeric || !numfmt::isGeneral(look.numFmt)) return std::nullopt;
  return *number;
}

ShownValue shownValue(const model::Cell* cell, const model::CellLook& look) {
  ShownValue shown;
  if (cell == nullptr || std::holds_alternative<std::monostate>(cell->value)) return shown;
  std::string scratch;
  const std::string_view text = shownText(*cell, look, scratch, &shown.colour);
  // Comparing addresses shows who owns the characters. Text built in `scratch` is moved out, which
  // may leave `text` dangling, so it is not read again on that path.
  if (text.data() == scratch.data()) {
    shown.text = std::move(scratch);
  } else if (const std::string* own = std::get_if<std::string>(&cell->value); own != nullptr && text.data() == own->data()) {
    shown.text = core::HeldText::lent(text);
  } else {
    shown.text = std::string(text);  // a locale's word
  }
  switch (cell->type) {
    case model::CellType::Number:
    case model::CellType::Date:
      // Alignment follows the cell's type but isNumber follows the value: a Number cell holding a
      // text is aligned right with isNumber false.
      shown.align = 2;
      shown.isNumber = std::holds_alternative<double>(cell->value);
      shown.general = generalNumber(*cell, look);
      break;
    case model::CellType::Boolean:
    case model::CellType::Error:
      shown.align = 1;
      break;
    default:
      break;
  }
  // Asked of the value, not the type, so an error cell that stores its error as a string is
  // centred and also counts as text.
  shown.isText = std::holds_alternative<std::string>(cell->value);
  return shown;
}

std::string alignName(std::int32_t valueAlign, model::HorizontalAlign horizontal) {
  // An explicit alignment in the look wins; the value's own counts only under General.
  if (horizontal != model::HorizontalAlign::General) return std::string(model::horizontalAlignName(horizontal));
  return valueAlign == 1 ? "center" : valueAlign == 2 ? "right" : "left";
}

CellDisplay displayOf(const model::Sheet& sheet, std::int32_t row, std::int32_t col) {
  model::Cell scratch;
  const model::Cell* cell = sheet.peekCell(row, col, scratch);
  CellDisplay display;
  if (cell == nullptr || std::holds_alternative<std::monostate>(cell->value)) return display;
  // A negative style index falls back to look 0.
  const model::CellLook& look =
      sheet.styles.look(cell->styleIndex < 0 ? 0 : static_cast<std::size_t>(cell->styleIndex));
  ShownValue shown = shownValue(cell, look);
  // A cell read into the scratch here lends nothing beyond this call; a stored long text stays put.
  display.text = cell == &scratch && shown.text.isLent() ? core::HeldText(shown.text.str()) : std::move(shown.text);
  display.color = shown.colour;
  display.align = alignName(shown.align, look.horizontal);
  display.isNumber = shown.isNumber;
  display.isText = shown.isText;
  return display;
}

// Uses none of the engine's state: it shows the value the sheet holds now and starts no
// recalculation.
CellDisplay Engine::cellDisplay(const model::Sheet& sheet, std::int32_t row, std::int32_t col) const {
  return displayOf(sheet, row, col);
}

}  // namespace brivane::formula
