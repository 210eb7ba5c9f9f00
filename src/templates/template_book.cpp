#include "templates/template_book.h"

#include <algorithm>
#include <utility>

#include "layout/chart/chart_frame.h"
#include "layout/page_setup.h"
#include "model/a1.h"
#include "model/json_merge.h"
#include "model/style_table.h"
#include "templates/template_addresses.h"

namespace brivane::templates {

using core::Json;

TemplateSheet::TemplateSheet(std::string id, std::string name) : id(std::move(id)), name(std::move(name)) {
  Json defaultStyle = model::defaultCellStyle();
  styleIndex.emplace(core::canonicalJson(defaultStyle), 0);
  styles.push_back(std::move(defaultStyle));
}

Json TemplateSheet::toJson() const {
  Json heights = Json::object();
  for (const auto& [row, height] : rowHeights) heights.objectMembers().emplace_back(std::to_string(row), height);

  Json merged = Json::array();
  for (const std::string& range : merges) merged.pushBack(range);
  Json hidden = Json::array();
  for (const std::int32_t row : hiddenRows) hidden.pushBack(row);

  Json cellsJson = Json::object();
  std::vector<Json::Member>& cellMembers = cellsJson.objectMembers();
  cellMembers.reserve(cells.size());
  for (const TemplateCell& cell : cells) {
    cellMembers.emplace_back(cell.address,
                             Json{{"t", cell.type}, {"v", cell.value}, {"f", cell.formula}, {"s", cell.style}});
  }

  return Json{{"id", id},
              {"name", name},
              {"tabColor", tabColor},
              {"state", "visible"},
              {"activeCell", activeCell},
              {"selections", Json::fromStrings({activeCell})},
              {"freeze", Json{{"rows", freezeRows}, {"cols", freezeCols}}},
              {"zoom", 1},
              {"gridlines", true},
              {"defaults", Json{{"colWidth", 64}, {"rowHeight", 20}}},
              {"colWidths", colWidths},
              {"rowHeights", std::move(heights)},
              {"hiddenCols", Json::array()},
              {"hiddenRows", std::move(hidden)},
              {"merged", std::move(merged)},
              {"cells", std::move(cellsJson)},
              {"styles", Json(styles)},
              {"conditionalFormatting", conditionalFormats},
              {"dataValidations", dataValidations},
              {"pageSetup", pageSetup},
              {"tables", Json::array()},
              {"autofilters", Json::array()},
              {"definedNames", Json::object()},
              {"comments", comments}};
}

TemplateCell* TemplateSheet::findCell(std::string_view address) {
  const std::string canonical = normalizeAddress(address);
  if (canonical.empty()) return nullptr;
  const auto found = cellIndex.find(canonical);
  return found == cellIndex.end() ? nullptr : &cells[found->second];
}

TemplateCell& TemplateSheet::ensureCell(const std::string& canonicalAddress) {
  const auto [slot, added] = cellIndex.try_emplace(canonicalAddress, cells.size());
  if (added) cells.push_back(TemplateCell{canonicalAddress, "s", {}, {}, 0});
  return cells[slot->second];
}

std::int32_t TemplateSheet::resolveStyle(const StyleRef& style) {
  switch (style.kind) {
    case 1:
      return style.index;
    case 2:
      return styleId(style.preset);
    case 3:
      return addStyle(style.style);
    default:
      return 0;
  }
}

TemplateSheet& TemplateBook::addSheet(std::string name) {
  return sheets.emplace_back("s" + std::to_string(sheets.size() + 1), std::move(name));
}

void fitWideSheetsToPageWidth(TemplateBook& book) {
  const double printable = layout::printableSizePt(layout::readPageSetup(Json::object(), Json())).width;
  constexpr double kPointsPerPixel = 0.75;
  constexpr double kTolerance = 0.5;  // as the print model's column bands allow
  for (TemplateSheet& sheet : book.sheets) {
    std::int32_t first = 0;
    std::int32_t last = 0;
    for (const TemplateCell& cell : sheet.cells) {
      const std::int32_t column = parseCellAddress(cell.address).col;
      first = first == 0 ? column : std::min(first, column);
      last = std::max(last, column);
    }
    const auto widthOf = [&](std::int32_t column) {
      const Json& width = std::as_const(sheet.colWidths)[core::columnLetters(column)];
      return width.kind() == Json::Kind::Number && width.asNumber(0) > 0 ? width.asNumber(0) : 64.0;
    };
    double left = 0;  // sheet pixels before the first printed column
    for (std::int32_t column = 1; column < first; ++column) left += widthOf(column);
    double right = left;
    for (std::int32_t column = std::max(first, 1); column <= last; ++column) right += widthOf(column);
    for (const Json& chart : book.charts) {
      if (chart["sheetId"].kind() != Json::Kind::String || chart["sheetId"].stringValue() != sheet.id) continue;
      const layout::chart::ChartFrameRect frame = layout::chart::chartFrameOnSheet(chart);
      left = std::min(left, frame.x);
      right = std::max(right, frame.x + frame.width);
    }
    if ((right - left) * kPointsPerPixel > printable + kTolerance) sheet.pageSetup = Json{{"fitToWidth", true}};
  }
}

TemplateBook& TemplateBook::addChart(Json chart) {
  Json object{{"id", "c" + std::to_string(charts.size() + 1)}};
  for (auto& [key, value] : chart.objectMembers()) object.set(key, std::move(value));
  charts.push_back(std::move(object));
  return *this;
}

}  // namespace brivane::templates
