#include "layout/print_cell.h"

#include <cmath>
#include <exception>

#include "core/number_text.h"
#include "model/a1.h"
#include "model/numfmt/format_code.h"
#include "model/sheet.h"

namespace brivane::layout {
namespace {

using core::Json;

constexpr std::string_view kDefaultFamily = "Aptos";

std::int32_t alignCode(std::string_view text) {
  if (text == "center") return 1;
  if (text == "right") return 2;
  return 0;
}

std::string withoutQuotesAndSemicolons(std::string text) {
  std::erase_if(text, [](char c) { return c == '"' || c == '\'' || c == ';'; });
  return text;
}

}  // namespace

std::string jsonScalarText(const Json& value) {
  switch (value.kind()) {
    case Json::Kind::Bool:
      return value.asBool(false) ? "true" : "false";
    case Json::Kind::Number:
      return core::numberToString(value.asNumber(0.0));
    case Json::Kind::String:
      return value.stringValue();
    default:
      return value.dump(-1);
  }
}

BorderLook borderStyleCode(std::string_view style) {
  if (style == "medium") return {2, 0};
  if (style == "thick") return {3, 0};
  if (style == "dashed" || style == "dashDot" || style == "slantDashDot") return {1, 1};
  if (style == "mediumDashed" || style == "mediumDashDot") return {2, 1};
  if (style == "dotted" || style == "dashDotDot") return {1, 2};
  if (style == "mediumDashDotDot") return {2, 2};
  if (style == "double") return {3, 3};
  return {1, 0};  // "hair", "thin" and every unknown name
}

std::optional<PrintBorder> borderSide(const Json& border, std::string_view side) {
  const Json& line = border[side];
  if (line.kind() != Json::Kind::Object || !line["style"].truthy()) return std::nullopt;
  const Json& style = line["style"];
  const BorderLook look = borderStyleCode(style.kind() == Json::Kind::String ? style.stringValue() : "");
  const Json& color = line["color"];
  return PrintBorder{look.width, look.pattern, color.truthy() ? jsonScalarText(color) : "#000"};
}

PrintStyle resolvePrintStyle(const Json& style, const formula::CellDisplay& display) {
  const Json& font = style["font"];
  const Json& fill = style["fill"];
  const Json& border = style["border"];
  const Json& align = style["align"];
  PrintStyle out;

  const Json& name = font["name"];
  if (name.truthy() && !(name.kind() == Json::Kind::String && name.stringValue() == kDefaultFamily)) {
    out.fontName = withoutQuotesAndSemicolons(jsonScalarText(name));
  }
  const Json& size = font["size"];
  if (size.kind() == Json::Kind::Number && size.truthy() && size.asNumber(11.0) != 11.0) {
    out.fontSize = size.asNumber(11.0);
  }
  out.bold = font["bold"].truthy();
  out.italic = font["italic"].truthy();
  out.underline = font["underline"].truthy();
  out.strike = font["strike"].truthy();

  if (display.color) {
    out.fontColor = core::colorToHex(*display.color);
  } else if (const Json& color = font["color"]; color.truthy()) {
    std::string text = jsonScalarText(color);
    if (text != "#000000") out.fontColor = std::move(text);
  }
  const Json& fillType = fill["type"];
  if (fillType.kind() == Json::Kind::String && fillType.stringValue() == "solid" && fill["color"].truthy()) {
    out.fillColor = jsonScalarText(fill["color"]);
  }

  out.borderTop = borderSide(border, "top");
  out.borderRight = borderSide(border, "right");
  out.borderBottom = borderSide(border, "bottom");
  out.borderLeft = borderSide(border, "left");

  const Json& h = align["h"];
  if (!h.truthy() || (h.kind() == Json::Kind::String && h.stringValue() == "general")) {
    out.hAlign = alignCode(display.align);
  } else {
    out.hAlign = alignCode(jsonScalarText(h));
  }
  const Json& v = align["v"];
  const std::string_view vText = v.kind() == Json::Kind::String ? std::string_view(v.stringValue()) : "";
  out.vAlign = vText == "top" ? 0 : (vText == "middle" || vText == "center") ? 1 : 2;
  out.wrap = align["wrap"].truthy();
  return out;
}

formula::CellDisplay rawCellDisplay(const model::Sheet& sheet, std::int32_t row, std::int32_t col) {
  formula::CellDisplay display;
  const model::Cell* cell = sheet.findCell(row, col);
  if (cell == nullptr) return display;
  if (const auto* flag = std::get_if<bool>(&cell->value)) {
    display.text = *flag ? "true" : "false";
  } else if (const auto* number = std::get_if<double>(&cell->value)) {
    display.text = core::numberToString(*number);
  } else if (const auto* text = std::get_if<std::string>(&cell->value)) {
    display.text = *text;
  }
  if (cell->type == model::CellType::Number || cell->type == model::CellType::Date) display.align = "right";
  return display;
}

formula::CellDisplay printCellDisplay(const CellDisplayFunction& display, const model::Sheet& sheet,
                                      std::int32_t row, std::int32_t col) {
  if (display) {
    try {
      if (std::optional<formula::CellDisplay> shown = display(sheet, row, col)) return std::move(*shown);
    } catch (const std::exception&) {
      // The stored value is printed instead.
    }
  }
  return rawCellDisplay(sheet, row, col);
}

std::size_t PrintCellContext::LookKeyHash::operator()(const LookKey& key) const noexcept {
  std::size_t h = std::hash<const void*>{}(key.style);
  h ^= std::hash<std::int64_t>{}(key.color) + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
  return h ^ (static_cast<std::size_t>(key.align) << 1);
}

PrintCellContext::PrintCellContext(const model::Sheet& sheet, CellDisplayFunction display)
    : sheet_(sheet), display_(std::move(display)) {}

PrintCell PrintCellContext::makePrintCell(std::int32_t row, std::int32_t col, std::uint64_t position,
                                          std::int32_t colSpan, std::int32_t rowSpan) {
  formula::CellDisplay display = printCellDisplay(display_, sheet_, row, col);
  const Json& style = sheet_.styleAt(row, col);
  const LookKey key{&style, display.color ? static_cast<std::int64_t>(*display.color) : -1,
                    alignCode(display.align)};
  auto found = index_.find(key);
  if (found == index_.end()) {
    looks_->push_back(PrintLook{style, resolvePrintStyle(style, display)});
    found = index_.emplace(key, &looks_->back()).first;
  }
  const PrintLook& look = *found->second;
  return PrintCell{core::columnLetters(col) + std::to_string(row),
                   row,
                   col,
                   position,
                   std::move(display.text),
                   &look.style,
                   &look.printStyle,
                   colSpan,
                   rowSpan};
}

}  // namespace brivane::layout
