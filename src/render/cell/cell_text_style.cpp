// The text of a cell and its style for the painters, conditional formats included.
#include "render/cell/cell_text_style.h"

#include "edit/cf_evaluate.h"
#include "edit/cf_visual.h"
#include "model/sheet.h"
#include "render/cell/cell_decorations.h"

namespace brivane::render {
namespace {

// Doubles as the mask that makes a colour opaque and as the value of opaque black that
// cellTextStyle compares with.
constexpr std::uint32_t kOpaque = 0xff000000u;

std::int32_t horizontalCode(model::HorizontalAlign horizontal, std::int32_t valueAlign) {
  switch (horizontal) {
    case model::HorizontalAlign::General: return valueAlign;
    case model::HorizontalAlign::Center:
    case model::HorizontalAlign::CenterContinuous: return 1;
    case model::HorizontalAlign::Right: return 2;
    // Left shares this case with the names that have no code of their own.
    default: return 0;
  }
}

std::int32_t verticalCode(model::VerticalAlign vertical) {
  switch (vertical) {
    case model::VerticalAlign::Top: return 0;
    case model::VerticalAlign::Middle: return 1;
    default: return 2;
  }
}

}  // namespace

CellText cellTextOf(formula::ShownValue shown) {
  CellText text;
  text.text = std::move(shown.text);
  if (shown.colour) {
    // A black from the number format stays a colour: 0 becomes 0xff000000 with hasColour set,
    // while cellTextStyle drops a black font.
    text.colour = kOpaque | *shown.colour;
    text.hasColour = true;
  }
  text.align = shown.align;
  text.isNumber = shown.isNumber;
  text.isText = shown.isText;
  text.general = shown.general;
  return text;
}

CellTextStyle cellTextStyle(const model::CellLook& look, std::int32_t valueAlign, const edit::CfResult* cf) {
  CellTextStyle style;
  const model::FontLook& font = look.font;
  style.family = font.family;
  style.size = font.size;
  style.bold = font.bold;
  style.italic = font.italic;
  style.underline = font.underline;
  style.strike = font.strike;
  // The 0 for a missing font colour only fills the variable; hasColour decides whether it counts.
  std::uint32_t colour = kOpaque | font.colour.value_or(0);
  bool hasColour = font.colour.has_value();
  if (cf != nullptr) {
    if (cf->format.fontColor) {
      const std::optional<std::uint32_t> override = parseHexColour(*cf->format.fontColor);
      // A text that does not parse also discards the look's own colour, so a red font then falls
      // back as if it had none.
      colour = override.value_or(0);
      hasColour = override.has_value();
    }
    // These flags have three states: unset keeps the look's value, while a set false turns off a
    // bold font. Strike-through comes from the look alone.
    if (cf->format.bold) style.bold = *cf->format.bold;
    if (cf->format.italic) style.italic = *cf->format.italic;
    if (cf->format.underline) style.underline = *cf->format.underline;
  }
  // Tested after the override, so a conditional black over a red font also ends with hasColour
  // false. Only exact black is dropped: 0x000001 becomes 0xff000001 and is kept.
  if (hasColour && colour != kOpaque) {
    style.colour = colour;
    style.hasColour = true;
  }
  style.hAlign = horizontalCode(look.horizontal, valueAlign);
  style.vAlign = verticalCode(look.vertical);
  style.wrap = look.wrap;
  style.shrink = look.shrink;
  style.indent = look.indent;
  style.rotation = look.rotation;
  return style;
}

ConditionalFormatsAt noConditionalFormats() {
  return [](std::int32_t, std::int32_t) { return std::optional<edit::CfResult>(); };
}

ConditionalFormatsAt conditionalFormatsOf(const model::Sheet& sheet, const model::Workbook* workbook,
                                          const std::function<core::LocalTime()>& clock,
                                          std::unique_ptr<edit::CfCache>& cache) {
  const core::Json& rules = sheet.conditionalFormatting;
  // Decided once, here: rules added to an empty list later are not seen by a function already
  // returned.
  if (rules.kind() != core::Json::Kind::Array || rules.empty()) return noConditionalFormats();
  // Captures the caller's unique_ptr itself, so both calls below use whatever cache it holds when
  // a cell is looked up.
  return [&sheet, workbook, &clock, &cache](std::int32_t r, std::int32_t c) -> std::optional<edit::CfResult> {
    if (!edit::hasConditionalFormatAt(sheet, r, c, cache)) return std::nullopt;
    return edit::evaluateConditionalFormats(sheet, workbook, r, c, cache, clock);
  };
}

}  // namespace brivane::render
