#include "io/xlsx/read/worksheet.h"

#include <algorithm>
#include <array>
#include <variant>

#include "formula/xlsx_formula.h"
#include "io/xlsx/package/part_scanner.h"
#include "io/xlsx/read/dropped_sheet_content.h"
#include "io/xlsx/read/sheet_rules.h"
#include "io/xlsx/text_helpers.h"
#include "model/a1.h"

namespace brivane::io {
namespace {

// The worksheet's elements that some reader looks at besides the cells.
constexpr std::array<std::string_view, 13> kKeptElements = {
    "sheetPr",         "sheetViews",  "sheetFormatPr", "cols",      "mergeCells", "conditionalFormatting",
    "dataValidations", "autoFilter",  "printOptions",  "pageMargins", "pageSetup", "headerFooter",
    "tableParts"};

// One cell element's own elements; a `c` holding more makes the part unreadable.
constexpr std::uint64_t kMaxCellElements = 500'000;

bool isKeptElement(std::string_view name) {
  return std::find(kKeptElements.begin(), kKeptElements.end(), name) != kKeptElements.end();
}

std::string upperTrimmed(std::string_view text) { return toUpperAscii(trimXmlSpace(text)); }

// The bytes of the cell's text and formula that copy a shared string or a shared formula's master:
// they cost next to nothing in the part, however long they are.
std::uint64_t copiedTextOf(const XmlNode& c, const model::Cell& cell) {
  std::uint64_t bytes = 0;
  const std::string* type = c.findAttribute("t");
  if (type != nullptr && *type == "s") {
    if (const auto* text = std::get_if<std::string>(&cell.value)) bytes += text->size();
  }
  if (cell.formula) {
    const XmlNode* f = c.firstChild("f");
    const std::string* kind = f != nullptr ? f->findAttribute("t") : nullptr;
    if (kind != nullptr && *kind == "shared") bytes += cell.formula->size();
  }
  return bytes;
}

// The `sheetData` element at the scanner, row by row and cell by cell. False when the part failed.
bool readSheetData(PartScanner& part, WorksheetCellReader& cells) {
  XmlPullScanner& scanner = part.scanner();
  if (scanner.selfClosing) return true;
  bool inRow = false;
  XmlNode row;
  XmlNode element;
  for (;;) {
    switch (part.next()) {
      case XmlPullEvent::Error:
      case XmlPullEvent::EndOfDocument:
        return false;
      case XmlPullEvent::EndElement:
        if (scanner.depth == 1) return true;
        if (scanner.depth == 2) inRow = false;
        break;
      case XmlPullEvent::StartElement:
        if (scanner.depth == 2 && scanner.localName == "row") {
          part.currentElement(row);
          cells.startRow(row);
          inRow = !scanner.selfClosing;
        } else if (scanner.depth == 3 && inRow && scanner.localName == "c") {
          if (!cells.countCell()) {
            if (!part.skipElement()) return false;
            break;
          }
          std::uint64_t budget = kMaxCellElements;
          if (!part.readElement(element, budget)) return false;
          cells.addCell(element);
        } else if (!part.skipElement()) {
          return false;
        }
        break;
      case XmlPullEvent::Text:
        break;
    }
  }
}

}  // namespace

void WorksheetCellReader::startRow(const XmlNode& row) {
  const std::string* r = row.findAttribute("r");
  rowNumber_ = r != nullptr ? parseLooseInt(*r) : lastRow_ + 1;
  rowValid_ = rowNumber_ >= 1 && rowNumber_ <= core::kMaxRows;
  column_ = 0;
  if (!rowValid_) return;
  lastRow_ = rowNumber_;
  if (row.boolAttribute("customHeight")) {
    if (const std::optional<double> height = parseStrictDouble(row.attribute("ht"))) {
      sheet_->rowHeights[std::to_string(rowNumber_)] = toPixels(*height / 0.75);
    }
  }
  if (row.boolAttribute("hidden")) sheet_->hiddenRows.insert(rowNumber_);
}

void WorksheetCellReader::addCell(const XmlNode& c) {
  ++column_;
  std::int64_t row = rowNumber_;
  std::int64_t col = column_;
  bool referenced = false;
  if (const std::string* r = c.findAttribute("r")) {
    auto ref = core::parseCellRef(*r);
    if (ref.ok()) {
      row = ref.value().row;
      col = ref.value().col;
      column_ = col;
      referenced = true;
    }
  }
  if ((!referenced && !rowValid_) || col > core::kMaxColumns) return;
  const auto r32 = static_cast<std::int32_t>(row);
  const auto c32 = static_cast<std::int32_t>(col);
  std::optional<model::Cell> cell =
      readXlsxCell(c, r32, c32, *context_, mapper_, sharedFormulas_, formulaWarnings_, *warnings_);
  if (!cell) return;
  copiedText_ += copiedTextOf(c, *cell);
  if (overTextBudget()) return;
  if (cell->formula) unsupportedReferences_.countCell(formula::unsupportedReferences(*cell->formula));
  sheet_->setCell(r32, c32, std::move(*cell));
}

void readSheetView(const XmlNode& root, model::Sheet& sheet) {
  const XmlNode* views = root.firstChild("sheetViews");
  const XmlNode* view = views != nullptr ? views->firstChild("sheetView") : nullptr;
  if (view == nullptr) return;
  const std::string* grid = view->findAttribute("showGridLines");
  if (grid != nullptr && (*grid == "0" || *grid == "false")) sheet.gridlines = false;
  if (const std::string* zoom = view->findAttribute("zoomScale")) {
    const std::int32_t percent = parseLooseInt(*zoom);
    if (percent >= 10 && percent <= 400) sheet.zoom = percent / 100.0;
  }
  std::string activePane = "topLeft";
  if (const XmlNode* pane = view->firstChild("pane")) {
    const std::string state = pane->attribute("state");
    if (state == "frozen" || state == "frozenSplit") {
      sheet.freeze.rows = std::max(0, parseLooseInt(pane->attribute("ySplit")));
      sheet.freeze.cols = std::max(0, parseLooseInt(pane->attribute("xSplit")));
    }
    const std::string named = pane->attribute("activePane");
    if (!named.empty()) activePane = named;
  }
  const std::vector<const XmlNode*> selections = view->children("selection");
  if (selections.empty()) return;
  const XmlNode* chosen = selections.back();
  for (const XmlNode* selection : selections) {
    const std::string* pane = selection->findAttribute("pane");
    if ((pane != nullptr ? std::string_view(*pane) : std::string_view("topLeft")) == activePane) {
      chosen = selection;
      break;
    }
  }
  const std::string active = upperTrimmed(chosen->attribute("activeCell"));
  if (!active.empty()) sheet.activeCell = active;
  const std::string sqref = toUpperAscii(chosen->attribute("sqref"));
  std::vector<std::string> pieces;
  std::size_t i = 0;
  while (i < sqref.size()) {
    while (i < sqref.size() && isXmlSpace(sqref[i])) ++i;
    const std::size_t start = i;
    while (i < sqref.size() && !isXmlSpace(sqref[i])) ++i;
    if (i > start) pieces.push_back(sqref.substr(start, i - start));
  }
  if (!pieces.empty()) {
    sheet.selections = std::move(pieces);
  } else if (!active.empty()) {
    sheet.selections = {active};
  }
}

void readColumns(const XmlNode& root, model::Sheet& sheet) {
  const XmlNode* cols = root.firstChild("cols");
  if (cols == nullptr) return;
  for (const XmlNode* col : cols->children("col")) {
    const std::int32_t min = parseLooseInt(col->attribute("min"));
    const std::int32_t max = parseLooseInt(col->attribute("max"));
    if (min <= 0) continue;
    const std::int32_t last = std::min(max, core::kMaxColumns);
    if (last < min || last - min >= 256) continue;
    const std::optional<double> width = parseStrictDouble(col->attribute("width"));
    const bool hidden = col->boolAttribute("hidden");
    for (std::int32_t k = min; k <= last; ++k) {
      if (width) sheet.colWidths[core::columnLetters(k)] = columnWidthPixels(*width);
      if (hidden) sheet.hiddenCols.insert(k);
    }
  }
}

void readWorksheetSettings(const XmlNode& root, model::Sheet& sheet, const XlsxReadContext& context,
                           XlsxWarningList& warnings) {
  if (const XmlNode* sheetPr = root.firstChild("sheetPr")) {
    if (const XmlNode* tab = sheetPr->firstChild("tabColor")) {
      if (auto color = readXlsxColor(*tab, context.theme)) sheet.tabColor = std::move(*color);
    }
  }
  readSheetView(root, sheet);
  if (const XmlNode* format = root.firstChild("sheetFormatPr")) {
    if (const auto width = parseStrictDouble(format->attribute("defaultColWidth"))) {
      sheet.defaultColWidth = columnWidthPixels(*width);
    }
    if (const auto height = parseStrictDouble(format->attribute("defaultRowHeight"))) {
      sheet.defaultRowHeight = toPixels(*height / 0.75);
    }
  }
  readColumns(root, sheet);
  if (const XmlNode* merges = root.firstChild("mergeCells")) {
    for (const XmlNode* merge : merges->children("mergeCell")) {
      std::string ref = upperTrimmed(merge->attribute("ref"));
      if (!ref.empty()) sheet.merged.push_back(std::move(ref));
    }
  }
  std::vector<std::string> ruleWarnings;
  SheetRules rules = readXlsxSheetRules(root, context.styles.differentialStyles, context.theme, ruleWarnings);
  for (std::string& text : ruleWarnings) warnings.add(std::move(text));
  sheet.conditionalFormatting = std::move(rules.conditionalFormats);
  sheet.dataValidations = std::move(rules.validations);
  sheet.autofilter = std::move(rules.autoFilter);
}

WorksheetRead readWorksheet(std::string_view bytes, model::Sheet& sheet, const XlsxReadContext& context,
                            XlsxWarningList& warnings) {
  WorksheetRead result;
  PartScanner part(bytes);
  XmlPullScanner& scanner = part.scanner();
  auto root = std::make_unique<XmlNode>();
  XlsxWarningList sheetWarnings;
  WorksheetCellReader cells(sheet, context, sheetWarnings);
  std::uint64_t budget = kMaxWorksheetElements;
  bool sheetDataSeen = false;
  DroppedSheetContent dropped;
  for (bool done = false; !done;) {
    switch (part.next()) {
      case XmlPullEvent::Error:
        return result;
      case XmlPullEvent::EndOfDocument:
        done = true;
        break;
      case XmlPullEvent::StartElement:
        if (scanner.depth == 0) {
          *root = makeElementNode(scanner, false);
        } else if (scanner.localName == "sheetData" && !sheetDataSeen) {
          sheetDataSeen = true;
          if (!readSheetData(part, cells)) return result;
        } else if (scanner.depth == 1 && DroppedSheetContent::scans(scanner.localName)) {
          if (!dropped.scan(part)) return result;
        } else if (isKeptElement(scanner.localName)) {
          if (budget == 0) return result;
          --budget;
          XmlNode child;
          if (!part.readElement(child, budget)) return result;
          root->childNodes.push_back(std::move(child));
        } else if (!part.skipElement()) {
          return result;
        }
        break;
      default:
        break;
    }
  }
  // The budget is checked first: once it is spent, later cells are only counted.
  if (cells.overTextBudget()) {
    result.failure = copiedTextLimitMessage(sheet.name);
    return result;
  }
  if (cells.overLimit()) {
    result.failure = cellLimitMessage(sheet.name, context.maxCells);
    return result;
  }
  readWorksheetSettings(*root, sheet, context, sheetWarnings);
  dropped.addWarnings(*root, sheetWarnings);
  result.unsupportedReferences = cells.unsupportedReferences();
  std::vector<std::string> texts = sheetWarnings.take();
  warnings.addAll(texts);
  result.root = std::move(root);
  result.copiedText = cells.copiedText();
  return result;
}

}  // namespace brivane::io
