// Cell display: a stored value through its cell's number format, with the format's colour and the
// alignment of its kind or of the cell's style.
#include "core/json.h"
#include "core/number_text.h"
#include "formula/engine.h"
#include "model/numfmt/format_value.h"

namespace brivane::formula {

std::string cellValueText(const model::CellValue* value) {
  if (value == nullptr) return "null";
  if (const auto* number = std::get_if<double>(value)) return core::numberToString(*number);
  if (const auto* text = std::get_if<std::string>(value)) return *text;
  if (const auto* flag = std::get_if<bool>(value)) return *flag ? "true" : "false";
  return "null";
}

CellDisplay Engine::cellDisplay(const model::Sheet& sheet, std::int32_t row, std::int32_t col) const {
  CellDisplay display;
  model::Cell scratch;
  const model::Cell* cell = sheet.peekCell(row, col, scratch);
  if (cell == nullptr || std::holds_alternative<std::monostate>(cell->value)) return display;

  const core::Json& style = sheet.styleAt(row, col);
  const core::Json* numFmt = style.find("numFmt");
  const std::string_view code =
      numFmt != nullptr && numFmt->kind() == core::Json::Kind::String ? std::string_view(numFmt->stringValue())
                                                                      : std::string_view("General");
  std::optional<std::string> alignOverride;
  if (const core::Json* align = style.find("align"); align != nullptr && align->kind() == core::Json::Kind::Object) {
    if (const core::Json* h = align->find("h"); h != nullptr && h->kind() == core::Json::Kind::String &&
                                                !h->stringValue().empty() && h->stringValue() != "general") {
      alignOverride = h->stringValue();
    }
  }

  const model::CellValue& value = cell->value;
  switch (cell->type) {
    case model::CellType::Number:
    case model::CellType::Date:
      if (const auto* number = std::get_if<double>(&value)) {
        model::numfmt::FormatResult formatted =
            model::numfmt::formatNumber(*number, code, model::numfmt::defaultLocale());
        display.text = std::move(formatted.text);
        display.color = formatted.color;
      } else {
        display.text = cellValueText(&value);
      }
      display.align = "right";
      break;
    case model::CellType::Boolean: {
      bool shown = false;
      if (const auto* flag = std::get_if<bool>(&value)) shown = *flag;
      if (const auto* number = std::get_if<double>(&value)) shown = *number != 0 && *number == *number;
      if (const auto* text = std::get_if<std::string>(&value)) shown = !text->empty();
      display.text = shown ? "VERDADERO" : "FALSO";
      display.align = "center";
      break;
    }
    case model::CellType::Error:
      display.text = cellValueText(&value);
      display.align = "center";
      break;
    default:
      display.text = cellValueText(&value);
      display.align = "left";
      break;
  }
  if (alignOverride) display.align = std::move(*alignOverride);
  return display;
}

}  // namespace brivane::formula
