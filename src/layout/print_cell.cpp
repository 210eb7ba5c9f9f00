/*
 * Builds the printable form of a cell: its text comes from a supplied display function or, failing
 * that, from the cell's own display, and its appearance is a shared record. Cells with the same
 * look, colour and alignment point to one record, which the context finds through a hash index.
 */
#include "layout/print_cell.h"

#include <exception>

#include "model/a1.h"
#include "model/sheet.h"

namespace brivane::layout {
namespace {

std::int32_t alignCode(std::string_view text) {
  // Any other alignment, including none, counts as 0.
  if (text == "center") return 1;
  if (text == "right") return 2;
  return 0;
}

}  // namespace

CellDisplayFunction engineCellDisplay(const formula::Engine* engine) {
  // Without an engine the function is empty, and printCellDisplay() goes straight to the cell's
  // own display. Otherwise only the pointer is captured, so the engine must outlive the function.
  if (engine == nullptr) return {};
  return [engine](const model::Sheet& shown, std::int32_t row, std::int32_t col) {
    return std::optional<formula::CellDisplay>(engine->cellDisplay(shown, row, col));
  };
}

formula::CellDisplay printCellDisplay(const CellDisplayFunction& display, const model::Sheet& sheet,
                                      std::int32_t row, std::int32_t col) {
  if (display) {
    try {
      if (std::optional<formula::CellDisplay> shown = display(sheet, row, col)) return std::move(*shown);
    } catch (const std::exception&) {
      // The cell's own display is printed instead.
    }
  }
  return formula::displayOf(sheet, row, col);
}

std::size_t PrintCellContext::LookKeyHash::operator()(const LookKey& key) const noexcept {
  std::size_t h = std::hash<const void*>{}(key.look);
  h ^= std::hash<std::int64_t>{}(key.color) + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
  return h ^ (static_cast<std::size_t>(key.align) << 1);
}

PrintCellContext::PrintCellContext(const model::Sheet& sheet, CellDisplayFunction display)
    : sheet_(sheet), display_(std::move(display)) {}

PrintCell PrintCellContext::makePrintCell(std::int32_t row, std::int32_t col, std::uint64_t position,
                                          std::int32_t colSpan, std::int32_t rowSpan) {
  formula::CellDisplay display = printCellDisplay(display_, sheet_, row, col);
  const model::CellLook& look = sheet_.lookAt(row, col);
  // The look is keyed by its address, not its contents, and -1 stands for a cell without a display
  // colour.
  const LookKey key{&look, display.color ? static_cast<std::int64_t>(*display.color) : -1, alignCode(display.align)};
  auto found = index_.find(key);
  if (found == index_.end()) {
    looks_->push_back(PrintLook{look, display.color, key.align});
    // The index and the returned cells hold this address, so records must stay where they are as
    // more are added.
    found = index_.emplace(key, &looks_->back()).first;
  }
  return PrintCell{core::columnLetters(col) + std::to_string(row),
                   row,
                   col,
                   position,
                   std::move(display.text),
                   found->second,
                   display.isNumber,
                   display.isText,
                   colSpan,
                   rowSpan};
}

}  // namespace brivane::layout
