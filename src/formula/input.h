// What typed input means: a formula, a text forced with an apostrophe, a boolean, a percentage, a number
// written the Spanish way, a date or time, or plain text, with the number format it implies; the format
// a formula's outer date or time function implies; and giving a cell such a format without overriding
// one the user chose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formula/context.h"
#include "formula/node.h"
#include "model/cell.h"

namespace brivane::model {
class Sheet;
}

namespace brivane::formula {

// The kinds of InputInterpretation.
inline constexpr std::int32_t kInputEmpty = 0;  // clear the cell
inline constexpr std::int32_t kInputFormula = 1;
inline constexpr std::int32_t kInputLiteral = 2;

struct InputInterpretation {
  std::int32_t kind = kInputEmpty;
  std::string formula;                             // kInputFormula: the whole input, "=" included
  model::CellType type = model::CellType::Empty;  // kInputLiteral
  model::CellValue value;                          // kInputLiteral
  std::optional<std::string> numberFormat;         // kInputLiteral
};

InputInterpretation interpretCellValue(const model::CellValue* input, const ClockFunction& clock);
// The clock gives the year of a date typed without one.
InputInterpretation interpretInput(std::string_view text, const ClockFunction& clock);

// The format of the leftmost operand of a chain of "+" and "-" when it calls a date or time function.
std::optional<std::string> inferNumberFormat(const Node& tree);

// Sets the format unless the cell's style already names one other than "General"; the new style index.
std::optional<std::size_t> applyNumberFormat(model::Sheet& sheet, std::int32_t row, std::int32_t col,
                                             std::string_view format);

// "h:mm" or "h:mm:ss" from the position to the end of the text.
bool isTimeText(std::string_view text, std::size_t from);

}  // namespace brivane::formula
