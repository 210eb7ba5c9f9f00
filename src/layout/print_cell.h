// A printed cell: where it sits, the text it shows and its look on paper, resolved from the cell's style
// Json and the engine's display into a print style in which every default is left out. Nothing here
// fails on style content: unknown values fall back to the printed defaults.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/json.h"
#include "formula/engine.h"

namespace brivane::model {
class Sheet;
}

namespace brivane::layout {

struct PrintBorder {
  std::int32_t width = 1;    // 1 thin, 2 medium, 3 thick
  std::int32_t pattern = 0;  // 0 solid, 1 dashed, 2 dotted, 3 double
  std::string color;
};

// An absent optional is the printed default.
struct PrintStyle {
  std::optional<std::string> fontName;  // absent: the default family
  std::optional<double> fontSize;       // points; absent: 11
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  std::optional<std::string> fontColor;  // absent: black
  std::optional<std::string> fillColor;  // absent: no fill
  std::optional<PrintBorder> borderTop;
  std::optional<PrintBorder> borderRight;
  std::optional<PrintBorder> borderBottom;
  std::optional<PrintBorder> borderLeft;
  std::int32_t hAlign = 0;  // 0 left, 1 center, 2 right
  std::int32_t vAlign = 2;  // 0 top, 1 middle, 2 bottom
  bool wrap = false;
};

// A cell's style Json as found and the print style resolved from it with the cell's display.
struct PrintLook {
  core::Json style;
  PrintStyle printStyle;
};

// The looks of one sheet's printed cells, each kept once; addresses stay fixed while it lives.
using PrintLooks = std::deque<PrintLook>;

// A sheet prints up to 2.56 million cells, most of them sharing a handful of looks, so a cell points
// at its look instead of holding a copy: `style` and `printStyle` are never null and stay valid as long
// as the looks that made the cell (the print model's, or the context's).
struct PrintCell {
  std::string address;  // "B3"
  std::int32_t row = 0;
  std::int32_t col = 0;
  std::uint64_t position = 0;  // of the column among the printed columns
  std::string text;
  const core::Json* style = nullptr;
  const PrintStyle* printStyle = nullptr;
  std::int32_t colSpan = 1;
  std::int32_t rowSpan = 1;
};

struct BorderLook {
  std::int32_t width;
  std::int32_t pattern;
};

// The engine's display of a cell; empty, or throwing, means the raw value is printed instead.
using CellDisplayFunction =
    std::function<std::optional<formula::CellDisplay>(const model::Sheet&, std::int32_t, std::int32_t)>;

formula::CellDisplay printCellDisplay(const CellDisplayFunction& display, const model::Sheet& sheet,
                                      std::int32_t row, std::int32_t col);
// The stored value as text, right-aligned for numbers and dates; never coloured.
formula::CellDisplay rawCellDisplay(const model::Sheet& sheet, std::int32_t row, std::int32_t col);
PrintStyle resolvePrintStyle(const core::Json& style, const formula::CellDisplay& display);
std::optional<PrintBorder> borderSide(const core::Json& border, std::string_view side);
// The border style names of the file formats, exact; anything else is a thin solid line.
BorderLook borderStyleCode(std::string_view style);
// A scalar as text; null, arrays and objects as their compact Json.
std::string jsonScalarText(const core::Json& value);

// Makes the printed cells of one sheet, sharing looks between cells with the same style and display
// colour and alignment.
class PrintCellContext {
 public:
  PrintCellContext(const model::Sheet& sheet, CellDisplayFunction display);

  PrintCell makePrintCell(std::int32_t row, std::int32_t col, std::uint64_t position, std::int32_t colSpan,
                          std::int32_t rowSpan);

  const model::Sheet& sheet() const { return sheet_; }
  // What the cells made so far point at; the print model keeps it.
  const std::shared_ptr<PrintLooks>& looks() const { return looks_; }

 private:
  struct LookKey {
    const core::Json* style;
    std::int64_t color;  // -1 without a display colour
    std::int32_t align;
    friend bool operator==(const LookKey&, const LookKey&) = default;
  };
  struct LookKeyHash {
    std::size_t operator()(const LookKey& key) const noexcept;
  };
  const model::Sheet& sheet_;
  CellDisplayFunction display_;
  std::shared_ptr<PrintLooks> looks_ = std::make_shared<PrintLooks>();
  std::unordered_map<LookKey, const PrintLook*, LookKeyHash> index_;
};

}  // namespace brivane::layout
