// What a stored cell's Value is made of: nothing (blank), an error code, a double, a text or a bool.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "formula/value.h"
#include "model/cell.h"

namespace brivane::formula {

// Hands fn the content: Value() for a blank, an Error cell's code (#VALUE! when its text is no error
// literal), otherwise the value's own kind (dates are numbers).
template <class Fn>
decltype(auto) withCellContent(const model::Cell* cell, Fn&& fn) {
  if (cell == nullptr) return fn(Value());
  const model::CellValue& value = cell->value;
  if (std::holds_alternative<std::monostate>(value)) return fn(Value());
  if (cell->type == model::CellType::Error) {
    if (const auto* text = std::get_if<std::string>(&value)) {
      if (const auto code = parseErrorCode(*text)) return fn(*code);
    }
    return fn(ErrorCode::Value);
  }
  if (const auto* number = std::get_if<double>(&value)) return fn(*number);
  if (const auto* text = std::get_if<std::string>(&value)) return fn(std::string_view(*text));
  return fn(std::get<bool>(value));
}

}  // namespace brivane::formula
