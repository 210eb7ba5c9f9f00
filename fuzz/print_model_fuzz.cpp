// Page setup and the print model on arbitrary Json: {"options", "pageSetup", "cells": [[row, col]...],
// "merged", "hiddenRows", "hiddenCols", "colWidths", "rowHeights"}. Reading a setup never fails and
// reads its own Json back unchanged; a title-row span is ordered and at most 10 rows; the model lists at
// most one page per pair of bands, and every page's items point at printed cells inside their clip.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "core/json.h"
#include "fuzz_require.h"
#include "layout/page_setup.h"
#include "layout/print_model.h"
#include "model/sheet.h"

using brivane::fuzz::require;
namespace core = brivane::core;
namespace layout = brivane::layout;

namespace {

std::int32_t bounded(const core::Json& value, std::int32_t limit) {
  const double x = value.asNumber(1);
  if (!(x >= 1)) return 1;
  return x > limit ? limit : static_cast<std::int32_t>(x);
}

// Small enough to lay out many times a second; larger areas exercise the page setup only.
bool smallPrint(const layout::PageSetup& setup) {
  if (!setup.printArea) return true;
  const auto area = core::tryParseRange(*setup.printArea);
  if (!area) return true;
  return (area->r2 - area->r1 + 1.0) * (area->c2 - area->c1 + 1.0) <= 20'000;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parsed = core::Json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed.ok()) return 0;
  const core::Json& input = parsed.value();

  const layout::PageSetup setup = layout::readPageSetup(input["options"], input["pageSetup"]);
  const core::Json written = layout::pageSetupToJson(setup);
  require(layout::pageSetupToJson(layout::readPageSetup(core::Json(), written)).dump(-1) == written.dump(-1),
          "a written page setup reads back differently");
  require(setup.scalePercent >= 10 && setup.scalePercent <= 400, "scale outside 10..400");
  if (const auto span = layout::parseTitleRows(setup.titleRows)) {
    require(span->first >= 1 && span->first <= span->last && span->last - span->first <= 9, "bad row span");
  }
  if (!smallPrint(setup)) return 0;

  brivane::model::Sheet sheet("s1", "Hoja1");
  sheet.pageSetup = input["pageSetup"];
  for (const core::Json& cell : input["cells"].elements()) {
    if (sheet.cellCount() >= 2'000) break;
    sheet.setCell(bounded(cell.at(0), 1'048'576), bounded(cell.at(1), 16'384), brivane::model::Cell::number(1));
  }
  for (const core::Json& range : input["merged"].elements()) sheet.merged.push_back(range.stringValue());
  for (const core::Json& row : input["hiddenRows"].elements()) sheet.hiddenRows.insert(bounded(row, 1'048'576));
  for (const core::Json& col : input["hiddenCols"].elements()) sheet.hiddenCols.insert(bounded(col, 16'384));
  for (const auto& [letters, width] : input["colWidths"].members()) sheet.colWidths[letters] = width.asNumber(64);
  for (const auto& [row, height] : input["rowHeights"].members()) sheet.rowHeights[row] = height.asNumber(20);
  if (const auto used = sheet.usedRange(); used && !setup.printArea) {
    if ((used->r2 - used->r1 + 1.0) * (used->c2 - used->c1 + 1.0) > 20'000) return 0;
  }

  const layout::PrintModel model = layout::buildPrintModel(sheet, nullptr, input["options"]);
  require(model.pageCount <= model.rowBandCount * model.columnBandCount, "more pages than bands x bands");
  require(model.scale >= 0.1 && model.scale <= 4, "scale outside 0.1..4");
  if (!model.hasArea) {
    require(model.pages().empty(), "pages without an area");
    return 0;
  }
  if (model.pageCount > 2'000) return 0;
  const auto pages = model.pages();
  require(static_cast<std::int32_t>(pages.size()) == model.pageCount, "page list and count differ");
  for (std::size_t i = 0; i < pages.size() && i < 50; ++i) {
    const layout::PageContent content = model.pageContent(pages[i]);
    for (const layout::PageItem& item : content.items) {
      require(item.cell != nullptr && item.cell->look != nullptr, "an item without its cell");
      require(!(item.clipX < 0), "an item clipped left of its band");
    }
  }
  return 0;
}
