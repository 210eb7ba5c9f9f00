// A printed cell: where it sits, the text it shows and the look it prints with: the typed look of its
// style and what the cell's display adds to it (the number format's colour, the value's alignment).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/held_text.h"
#include "formula/engine.h"
#include "model/cell_look.h"

namespace brivane::model {
class Sheet;
}

namespace brivane::layout {

// A style's typed look with what a cell's display adds; many cells share one.
struct PrintLook {
  model::CellLook look;
  std::optional<std::uint32_t> textColour;  // 0xRRGGBB chosen by the number format
  std::int32_t valueAlign = 0;              // the display's alignment: 0 left, 1 centre, 2 right
};

// The looks of one sheet's printed cells, each kept once; addresses stay fixed while it lives.
using PrintLooks = std::deque<PrintLook>;

// A sheet prints up to 2.56 million cells, most of them sharing a handful of looks, so a cell points
// at its look instead of holding a copy: `look` is never null and stays valid as long as the looks that
// made the cell (the print model's, or the context's).
struct PrintCell {
  std::string address;  // "B3"
  std::int32_t row = 0;
  std::int32_t col = 0;
  std::uint64_t position = 0;  // of the column among the printed columns
  core::HeldText text;          // a long text lent from the sheet's cell
  const PrintLook* look = nullptr;
  bool isNumber = false;  // "#" signs when too wide
  bool isText = false;    // may run into empty neighbours
  std::int32_t colSpan = 1;
  std::int32_t rowSpan = 1;
  // Of a merged cell crossing the edges of the printed rows and columns: the pixels of its columns left of
  // them and of its rows above them, and of those right of and below them, which lie off the page.
  double leadWidth = 0;
  double leadHeight = 0;
  double trailWidth = 0;
  double trailHeight = 0;
  // Of a merged cell: whether the range's own first and last rows and columns print in its group of rows
  // (not hidden, not beyond the edges); only those carry its sides, as on screen.
  bool topShown = true;
  bool bottomShown = true;
  bool leftShown = true;
  bool rightShown = true;
};

// The engine's display of a cell; empty, or throwing, means the cell's own display is printed instead.
using CellDisplayFunction =
    std::function<std::optional<formula::CellDisplay>(const model::Sheet&, std::int32_t, std::int32_t)>;

// The engine's display of each cell; without an engine, the empty function.
CellDisplayFunction engineCellDisplay(const formula::Engine* engine);

// The function's display, or the engine's own (formula::displayOf) when there is no function, it throws
// or it gives nothing.
formula::CellDisplay printCellDisplay(const CellDisplayFunction& display, const model::Sheet& sheet,
                                      std::int32_t row, std::int32_t col);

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
    const model::CellLook* look;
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
