// What a template builder fills: a small book of sheets held as text keys and JSON values (cells, style
// table, merges, sizes, frozen panes, rules, validations) plus the book's charts. A sheet writes itself
// as the sheet object of the workbook JSON document; the builders never touch the workbook model.
//
// Every writing member checks its addresses, ranges, column letters and style names and throws
// std::invalid_argument with a Spanish prefix followed by the offending text as given. A multi-cell
// operation that fails keeps what it has already written.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/json.h"
#include "templates/kit_types.h"
#include "templates/style_ref.h"

namespace brivane::templates {

// The day a template is built for.
struct TemplateDate {
  std::int32_t year = 1970;
  std::int32_t month = 1;
  std::int32_t day = 1;
};

struct TemplateCell {
  std::string address;     // canonical: upper-case letters and the row, no "$"
  std::string type = "s";  // "s" text and every empty styled cell, "n" numbers and formulas, "b", "d"
  core::Json value;
  core::Json formula;  // "=..." in the Spanish form, or null
  std::int32_t style = 0;
};

class TemplateSheet {
 public:
  TemplateSheet(std::string id, std::string name);

  std::string id;
  std::string name;
  std::vector<TemplateCell> cells;  // in the order of their first write
  std::unordered_map<std::string, std::size_t> cellIndex;
  std::vector<core::Json> styles;  // complete styles; 0 is the default cell style
  std::unordered_map<std::string, std::int32_t> styleIndex;   // canonical text -> index
  std::unordered_map<std::string, std::int32_t> presetCache;  // preset name -> index
  core::Json colWidths = core::Json::object();
  std::map<std::int32_t, double> rowHeights;
  std::vector<std::string> merges;  // canonical "B2:C3" texts, each once, in insertion order
  std::int32_t freezeRows = 0;
  std::int32_t freezeCols = 0;
  core::Json conditionalFormats = core::Json::array();
  core::Json dataValidations = core::Json::array();
  core::Json comments = core::Json::object();
  core::Json tabColor;
  std::string activeCell = "A1";
  core::Json pageSetup;  // null: the defaults
  std::vector<std::int32_t> hiddenRows;  // ascending

  // The sheet object of the workbook JSON document.
  core::Json toJson() const;

  // The cell at an address in any letter case, with or without "$"; null when none or not an address.
  TemplateCell* findCell(std::string_view address);
  // The cell at a canonical address, appended with the defaults when new.
  TemplateCell& ensureCell(const std::string& canonicalAddress);
  std::int32_t resolveStyle(const StyleRef& style);

  // The style table: styles are laid over the default cell style and kept once by their canonical text.
  std::int32_t addStyle(const core::Json& style);
  std::int32_t styleId(std::string_view presetName);

  // Cells.
  TemplateSheet& setCell(std::string_view address, std::string type, core::Json value, core::Json formula,
                         const StyleRef& style = {});
  TemplateSheet& setText(std::string_view address, std::string text, const StyleRef& style = {});
  TemplateSheet& setNumber(std::string_view address, double number, const StyleRef& style = {});
  TemplateSheet& setDate(std::string_view address, double serial, const StyleRef& style = {});
  TemplateSheet& setFormula(std::string_view address, std::string formula, const StyleRef& style = {});
  TemplateSheet& addNote(std::string_view address, std::string text);
  TemplateSheet& setValue(std::string_view address, const CellSpec& spec, const StyleRef& style = {});
  // The label at the address, the value in the next column.
  TemplateSheet& setLabeledValue(std::string_view address, std::string label, const CellSpec& spec,
                                 const StyleRef& valueStyle = {}, const StyleRef& labelStyle = {});
  TemplateSheet& setRow(std::int32_t row, const std::vector<CellSpec>& specs, const RowOptions& options = {});

  // Ranges and sizes. Ranges are bounded cell ranges; whole rows and columns are refused.
  TemplateSheet& setStyle(std::string_view address, const StyleRef& style);
  TemplateSheet& styleRange(std::string_view range, const StyleRef& style);
  TemplateSheet& mergeRange(std::string_view range, const StyleRef& style = {});
  TemplateSheet& mergeRow(std::int32_t row, std::string_view firstColumn, std::string_view lastColumn,
                          const StyleRef& style = {});
  TemplateSheet& setRowHeight(std::int32_t row, double height);
  TemplateSheet& setColumnWidths(const std::vector<ColumnWidth>& widths);
  TemplateSheet& setFreeze(std::int32_t rows, std::int32_t columns);

  // Blocks shared by the templates.
  TemplateSheet& addTitle(std::string text, std::string_view lastColumn, const TitleRow& placement);
  TemplateSheet& addSubtitle(std::string text, std::string_view lastColumn, const TitleRow& placement);
  TableResult addTable(std::int32_t headerRow, const std::vector<TableColumn>& columns,
                       const std::vector<std::vector<CellSpec>>& rows, const TableOptions& options);
  // Subtotal, VAT at 19 % and total on three rows; returns the row after them.
  std::int32_t addTotalsWithVat(std::int32_t firstRow, std::string_view valueColumn, std::string_view sumRange,
                                std::string_view labelColumn);
  void addCustomerBlock(double issueDate, const DocumentHeader& header);
  void addSignatureBlock(std::int32_t row, const std::vector<std::string>& columns);

  // Drop-down lists and conditional formats.
  TemplateSheet& addListValidation(const std::vector<std::string>& ranges, const std::vector<std::string>& items,
                                   const InputPrompt& prompt);
  TemplateSheet& addConditionalFormat(core::Json rule);
  // tone 0 green (also any unknown tone), 1 red, 2 yellow.
  TemplateSheet& addCellIsRule(const std::vector<std::string>& ranges, core::Json value, std::int32_t tone);
  TemplateSheet& addLessThanRule(const std::vector<std::string>& ranges, double threshold);
};

class TemplateBook {
 public:
  explicit TemplateBook(TemplateDate date) : date(date) {}

  TemplateDate date;
  std::deque<TemplateSheet> sheets;  // a deque, so references to earlier sheets stay valid
  std::vector<core::Json> charts;    // each already carrying its "id"

  // A sheet with the id "s" and the new number of sheets.
  TemplateSheet& addSheet(std::string name);
  // The chart with "id" "c<N>" first, then its own members; an "id" of its own replaces that value.
  TemplateBook& addChart(core::Json chart);
};

// Every sheet that holds cells gets the page setup {"fitToWidth": true}: one wider than an A4 page (its
// columns from the first to the last that hold a cell, stretched over the frames of its charts) prints one
// page wide, and one that fits prints at 100 % (fitting never enlarges). The peers that open its XLSX do
// the same, though their fonts may widen the columns: LibreOffice's fallback for Aptos makes a 650-pixel
// sheet pass the page.
void fitSheetsToPageWidth(TemplateBook& book);

}  // namespace brivane::templates
