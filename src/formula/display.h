// The one shown value of a cell: the text every output shows for it (screen, print, CSV, the engine's
// display), the colour its number format chose, the alignment its kind of value asks for, and what the
// "#" decision and text spilling need to know.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/held_text.h"
#include "model/cell.h"
#include "model/cell_look.h"

namespace brivane::model {
class Sheet;
}

namespace brivane::formula {

struct ShownValue {
  core::HeldText text;  // a text value lent from its cell
  std::optional<std::uint32_t> colour;  // 0xRRGGBB, chosen by the number format
  std::int32_t align = 0;               // asked for by the kind of value: 0 left, 1 centre, 2 right
  bool isNumber = false;                // a number: never wrapped, "#" signs when too wide
  bool isText = false;                  // a text value: may spill into empty neighbours
  std::optional<double> general;        // the number, when it is shown in the General format
};

// The text alone, as a view of the cell's own text or of `scratch`; `colour`, when given, receives the
// number format's colour. A boolean cell shows the locale's word for its truth; number and date cells
// holding a number go through the look's number format; otherwise a text shows itself, a boolean value
// the locale's word and a number its General form. No value shows nothing.
std::string_view shownText(const model::Cell& cell, const model::CellLook& look, std::string& scratch,
                           std::optional<std::uint32_t>* colour = nullptr);
// The number a cell shows in the General format, when it shows one: a cell too narrow for its whole
// text may show it shorter.
std::optional<double> generalNumber(const model::Cell& cell, const model::CellLook& look);
// The whole shown value; no cell shows nothing. A text value is lent: the cell must outlive the shown
// value, which then costs no copy of a long text.
ShownValue shownValue(const model::Cell* cell, const model::CellLook& look);

// "left", "center" or "right" for the value's kind, or the look's own horizontal alignment name.
std::string alignName(std::int32_t valueAlign, model::HorizontalAlign horizontal);

}  // namespace brivane::formula
