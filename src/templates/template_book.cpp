/*
 * Holds the storage side of a template sheet and turns it into the sheet object of the workbook
 * JSON. Cells live in a vector in writing order, and cellIndex maps each canonical address to its
 * position; ensureCell keeps the two in step. Styles are resolved to indexes while cells are being
 * written, so toJson only copies what is already settled. Page setup is applied by a separate pass
 * over the book's sheets.
 */
#include "templates/template_book.h"

#include "model/json_merge.h"
#include "model/style_table.h"
#include "templates/template_addresses.h"

namespace brivane::templates {

using core::Json;

// Registers the default style at index 0 before any other can be added. New cells and StyleRefs
// without a style use 0 without looking it up.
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
  // Members are appended directly, which relies on cellIndex allowing each address only once.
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

// The pointer is into the cells vector, so adding a new cell can invalidate it.
TemplateCell* TemplateSheet::findCell(std::string_view address) {
  const std::string canonical = normalizeAddress(address);
  if (canonical.empty()) return nullptr;
  const auto found = cellIndex.find(canonical);
  return found == cellIndex.end() ? nullptr : &cells[found->second];
}

TemplateCell& TemplateSheet::ensureCell(const std::string& canonicalAddress) {
  // cells.size() is the position the new cell will take, so the push_back has to follow at once.
  // For a known address try_emplace changes nothing and the stored position is used.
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

void fitSheetsToPageWidth(TemplateBook& book) {
  for (TemplateSheet& sheet : book.sheets) {
    // Replaces the whole page setup, and sheets that are still empty are skipped, so this has to
    // run after the cells are written.
    if (!sheet.cells.empty()) sheet.pageSetup = Json{{"fitToWidth", true}};
  }
}

TemplateBook& TemplateBook::addChart(Json chart) {
  Json object{{"id", "c" + std::to_string(charts.size() + 1)}};
  for (auto& [key, value] : chart.objectMembers()) object.set(key, std::move(value));
  charts.push_back(std::move(object));
  return *this;
}

}  // namespace brivane::templates
