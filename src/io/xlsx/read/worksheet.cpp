#include "io/xlsx/read/worksheet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "core/ascii.h"
#include "formula/xlsx_formula.h"
#include "io/common/import_helpers.h"
#include "io/xlsx/kept_settings.h"
#include "io/xlsx/kept_sheet_settings.h"
#include "io/xlsx/package/part_scanner.h"
#include "io/xlsx/read/alternate_content.h"
#include "io/xlsx/read/content_account.h"
#include "io/xlsx/read/dropped_sheet_content.h"
#include "io/xlsx/read/kept_elements.h"
#include "io/xlsx/read/sheet_settings.h"
#include "io/xlsx/read/sheet_rules.h"
#include "io/xlsx/text_helpers.h"
#include "model/a1.h"
#include "model/json_merge.h"

namespace brivane::io {
namespace {

// The worksheet's elements that some reader looks at besides the cells, the settings kept as the file
// held them among them (kept_sheet_settings.h).
constexpr std::array<std::string_view, 6> kReadElements = {
    "cols", "sheetProtection", "conditionalFormatting", "dataValidations", "autoFilter", "tableParts"};

// One cell element's own elements; a `c` holding more makes the part unreadable.
constexpr std::uint64_t kMaxCellElements = 500'000;

// The position a cell reference names, as core::parseCellRef reads it; the usual form (upper-case
// letters, then digits) is read here without building a result.
std::optional<model::CellKey> cellPosition(std::string_view text) {
  std::size_t i = 0;
  std::int32_t col = 0;
  while (i < text.size() && i < 3 && text[i] >= 'A' && text[i] <= 'Z') col = col * 26 + (text[i++] - 'A' + 1);
  const std::size_t letters = i;
  std::int32_t row = 0;
  while (i < text.size() && i < letters + 7 && core::isAsciiDigit(text[i])) row = row * 10 + (text[i++] - '0');
  if (letters > 0 && i > letters && i == text.size() && row >= 1 && row <= core::kMaxRows && col <= core::kMaxColumns) {
    return model::CellKey{row, col};
  }
  auto ref = core::parseCellRef(text);
  if (!ref.ok()) return std::nullopt;
  return model::CellKey{ref.value().row, ref.value().col};
}

// The worksheet's elements whose reader takes only the first: a second one is content not read.
constexpr std::array<std::string_view, 6> kReadOnce = {"sheetData", "mergeCells", "dataValidations",
                                                       "cols",      "autoFilter", "tableParts"};

bool isKeptElement(std::string_view name) {
  return std::find(kReadElements.begin(), kReadElements.end(), name) != kReadElements.end() ||
         std::find(std::begin(kKeptSheetElements), std::end(kKeptSheetElements), name) != std::end(kKeptSheetElements);
}

std::string upperTrimmed(std::string_view text) { return toUpperAscii(trimXmlSpace(text)); }

// The bytes of the cell's text and formula that copy a shared string or a shared formula's master:
// they cost next to nothing in the part, however long they are.
std::uint64_t copiedTextOf(const XlsxCellParts& c, const model::Cell& cell) {
  std::uint64_t bytes = 0;
  if (c.type != nullptr && *c.type == "s") {
    if (const auto* text = std::get_if<std::string>(&cell.value)) bytes += text->size();
  }
  if (cell.formula && c.formulaType != nullptr && *c.formulaType == "shared") bytes += cell.formula->size();
  return bytes;
}

// The `sheetData` element at the scanner, row by row and cell by cell. False when the part failed.
bool readSheetData(PartScanner& part, WorksheetCellReader& cells) {
  XmlPullScanner& scanner = part.scanner();
  if (scanner.selfClosing) return true;
  bool inRow = false;
  XmlNode row;
  for (;;) {
    switch (part.next()) {
      case XmlPullEvent::Error:
      case XmlPullEvent::EndOfDocument:
        return false;
      case XmlPullEvent::EndElement:
        if (scanner.depth == 1) return true;
        if (scanner.depth == 2) inRow = false;
        break;
      case XmlPullEvent::StartElement: {
        // Compared as views: a row of cells asks this once a cell, and a view knows its length.
        const std::string_view name = scanner.localName;
        if (scanner.depth == 2 && name == "row") {
          part.currentElement(row);
          cells.startRow(row);
          inRow = !scanner.selfClosing;
        } else if (scanner.depth == 3 && inRow && name == "c") {
          if (!cells.countCell()) {
            if (!part.skipElement()) return false;
            break;
          }
          if (!cells.readCell(part)) return false;
        } else if (!part.skipElement()) {
          return false;
        }
        break;
      }
      case XmlPullEvent::Text:
        break;
    }
  }
}

// The `mergeCells` element at the scanner: each `mergeCell`'s range goes straight into the sheet as
// readWorksheetSettings would add it, so that a sheet of millions of merges holds their texts, not a
// tree of them. False when the part failed.
bool readMergeCells(PartScanner& part, model::Sheet& sheet) {
  XmlNode merge;
  return part.forEachChild([&] {
    if (part.scanner().localName == "mergeCell") {
      part.currentElement(merge);
      std::string ref = upperTrimmed(merge.attribute("ref"));
      if (!ref.empty()) sheet.merged.push_back(std::move(ref));
    }
    return part.skipElement();
  });
}

// The bounds of date validations are days of the workbook's system, written as serials.
void moveDateValidationsFrom1904(core::Json& validations) {
  for (core::Json& validation : validations.arrayElements()) {
    core::Json* rule = validation.find("rule");
    if (rule == nullptr || (*rule)["type"].asString("") != "date") continue;
    for (const std::string_view bound : {"v1", "v2"}) {
      core::Json* value = rule->find(bound);
      if (value != nullptr && value->kind() == core::Json::Kind::Number) {
        *value = core::Json(value->asNumber(0) + kDate1904Offset);
      }
    }
  }
}

// Whether the sheet's rows are hidden unless the part lists them; its format comes before its rows.
bool hidesUnlistedRows(const XmlNode& root) {
  const XmlNode* format = root.firstChild("sheetFormatPr");
  return format != nullptr && format->boolAttribute("zeroHeight");
}

// The most rows hiding unlisted ones may add to a sheet; a sheet listing a few rows far apart would
// otherwise hide a million one by one.
constexpr std::int64_t kMaxUnlistedRows = 100'000;

}  // namespace

void hideUnlistedRows(std::vector<std::int32_t> listed, model::Sheet& sheet, XlsxWarningList& warnings) {
  std::sort(listed.begin(), listed.end());
  listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
  const std::int32_t last = listed.empty() ? 0 : listed.back();
  const std::int64_t unlisted = std::int64_t{last} - static_cast<std::int64_t>(listed.size());
  std::int32_t shownFrom = last + 1;
  if (unlisted <= kMaxUnlistedRows) {
    auto next = listed.begin();
    for (std::int32_t row = 1; row < last; ++row) {
      if (*next == row) {
        ++next;
      } else {
        sheet.hiddenRows.insert(sheet.hiddenRows.end(), row);
      }
    }
  } else {
    shownFrom = 1;
  }
  if (shownFrom <= core::kMaxRows) {
    warnings.add("La hoja \"" + sheet.name + "\" oculta por defecto las filas que no describe: las de la fila " +
                 std::to_string(shownFrom) + " en adelante se muestran");
  }
}

void WorksheetCellReader::startRow(const XmlNode& row) {
  const std::string* r = row.findAttribute("r");
  // A row without a number stands after the row before it: after one past the grid (or with no
  // number a row can have), past the grid too, never in the place after the last row that had one.
  if (r != nullptr) rowPlaceKnown_ = true;
  rowNumber_ = r != nullptr ? parseLooseInt(*r) : lastRow_ + 1;
  rowValid_ = rowPlaceKnown_ && rowNumber_ >= 1 && rowNumber_ <= core::kMaxRows;
  column_ = 0;
  if (!rowValid_) {
    rowPlaceKnown_ = false;
    return;
  }
  lastRow_ = rowNumber_;
  if (listingRows_) listedRows_.push_back(rowNumber_);
  if (row.boolAttribute("customHeight")) {
    if (const std::optional<double> height = parseStrictDouble(row.attribute("ht"))) {
      // A height of no pixels hides the row; stored as 0 it would stand for the default.
      if (const double pixels = toPixels(*height / 0.75); pixels > 0) {
        sheet_->rowHeights[std::to_string(rowNumber_)] = pixels;
      } else {
        sheet_->hiddenRows.insert(rowNumber_);
      }
    }
  }
  if (row.boolAttribute("hidden")) sheet_->hiddenRows.insert(rowNumber_);
  if (const std::string* level = row.findAttribute("outlineLevel"); level != nullptr && parseLooseInt(*level) > 0) {
    rowOutlines_ = true;
  }
}

void WorksheetCellReader::addCell(const XmlNode& c) {
  std::string formula;
  std::string value;
  XlsxCellParts parts;
  parts.style = c.findAttribute("s");
  parts.type = c.findAttribute("t");
  if (const XmlNode* f = c.firstChild("f")) {
    formula = f->text();
    parts.formula = &formula;
    parts.formulaType = f->findAttribute("t");
    parts.sharedIndex = f->findAttribute("si");
    parts.formulaRef = f->findAttribute("ref");
  }
  if (const XmlNode* v = c.firstChild("v")) {
    value = v->text();
    parts.value = &value;
  }
  parts.inlineString = c.firstChild("is");
  addCell(c.findAttribute("r"), parts);
}

bool WorksheetCellReader::readText(PartScanner& part, std::string& text, std::uint64_t& budget) {
  XmlPullScanner& scanner = part.scanner();
  text.clear();
  if (scanner.selfClosing) return true;
  const std::uint64_t depth = scanner.depth;
  for (;;) {
    switch (part.next()) {
      case XmlPullEvent::Text:
        if (text.empty()) {
          text.swap(scanner.text);  // the scanner refills whichever string it holds
        } else {
          text += scanner.text;
        }
        break;
      case XmlPullEvent::StartElement:
        if (budget == 0) return false;
        --budget;
        break;
      case XmlPullEvent::EndElement:
        if (scanner.depth == depth) return true;
        break;
      default:
        return false;
    }
  }
}

bool WorksheetCellReader::readCell(PartScanner& part) {
  XmlPullScanner& scanner = part.scanner();
  // The attributes of `c` are taken before its children's replace them.
  const auto keep = [&](const std::vector<XmlAttribute>& attributes, std::string_view name, std::string& into) {
    const std::string* found = findXmlAttribute(attributes, name);
    if (found != nullptr) into.assign(*found);
    return found != nullptr ? &into : nullptr;
  };
  const std::string* r = nullptr;
  XlsxCellParts parts;
  for (const XmlAttribute& attribute : scanner.attributes) {
    // One pass for the three, each the first of its local name as a lookup finds it.
    if (attribute.localName.size() != 1 || isNamespaceDeclaration(attribute)) continue;
    const char name = attribute.localName[0];
    if (name == 'r' && r == nullptr) {
      r = &reference_.assign(attribute.value);
    } else if (name == 's' && parts.style == nullptr) {
      parts.style = &style_.assign(attribute.value);
    } else if (name == 't' && parts.type == nullptr) {
      parts.type = &type_.assign(attribute.value);
    }
  }
  // Like a tree read: a cell of more elements than kMaxCellElements makes the part unreadable, and the
  // first `v`, `f` and `is` count, the rest of the children are passed over.
  std::uint64_t budget = kMaxCellElements;
  if (!scanner.selfClosing) {
    const std::uint64_t depth = scanner.depth;
    for (bool done = false; !done;) {
      switch (part.next()) {
        case XmlPullEvent::StartElement: {
          if (budget == 0) return false;
          --budget;
          const std::string_view name = scanner.localName;
          if (scanner.depth == depth + 1 && name == "v" && parts.value == nullptr) {
            if (!readText(part, value_, budget)) return false;
            parts.value = &value_;
          } else if (scanner.depth == depth + 1 && name == "f" && parts.formula == nullptr) {
            parts.formulaType = keep(scanner.attributes, "t", formulaType_);
            parts.sharedIndex = keep(scanner.attributes, "si", sharedIndex_);
            parts.formulaRef = keep(scanner.attributes, "ref", formulaRef_);
            if (!readText(part, formula_, budget)) return false;
            parts.formula = &formula_;
          } else if (scanner.depth == depth + 1 && name == "is" && parts.inlineString == nullptr) {
            if (!part.readElement(inlineString_, budget)) return false;
            parts.inlineString = &inlineString_;
          }
          break;
        }
        case XmlPullEvent::EndElement:
          if (scanner.depth == depth) done = true;
          break;
        case XmlPullEvent::Text:
          break;
        default:
          return false;
      }
    }
  }
  addCell(r, parts);
  return true;
}

void WorksheetCellReader::addCell(const std::string* r, const XlsxCellParts& parts) {
  ++column_;
  std::int64_t row = rowNumber_;
  std::int64_t col = column_;
  // A cell goes where its own address says, else where its row and its place in the row put it. An
  // address past the grid, or one that is no address, puts it nowhere: it is left out, rather than
  // take a place another cell of the file may hold.
  bool onGrid = rowValid_ && col <= core::kMaxColumns;
  if (r != nullptr) {
    const std::optional<model::CellKey> key = cellPosition(trimXmlSpace(*r));
    onGrid = key.has_value();
    if (key) {
      row = key->row;
      col = key->col;
      column_ = col;
    }
  }
  if (!onGrid) {
    if (parts.value != nullptr || parts.formula != nullptr || parts.inlineString != nullptr) ++offGridCells_;
    return;
  }
  const auto r32 = static_cast<std::int32_t>(row);
  const auto c32 = static_cast<std::int32_t>(col);
  std::optional<model::Cell> cell =
      readXlsxCell(parts, r32, c32, *context_, mapper_, sharedFormulas_, formulaWarnings_, *warnings_, valueNotes_);
  if (!cell) return;
  copiedText_ += copiedTextOf(parts, *cell);
  if (overTextBudget()) return;
  if (cell->formula) {
    const unsigned kinds = formula::unsupportedReferences(*cell->formula);
    // A cell that holds its file's value keeps it (the engine names such cells when the workbook opens);
    // the others will give errors.
    const bool valued = !std::holds_alternative<std::monostate>(cell->value);
    unsupportedReferences_.countCell(valued ? kinds & formula::kOtherWorkbook : kinds);
    // The links to other workbooks are not kept, so such a formula could only give errors here and
    // makes readers of the saved file refuse it: the cell keeps the value the file computed.
    if ((kinds & formula::kOtherWorkbook) != 0) {
      cell->formula.reset();
      if (cell->type == model::CellType::Empty && cell->styleIndex == 0) return;
    }
  }
  // A later cell at the same place replaces an array's anchor as it replaces the cell.
  const bool array = cell->formula && parts.formulaType != nullptr && *parts.formulaType == "array";
  if (array) {
    arrayRanges_.insert_or_assign(model::CellKey{r32, c32}, arrayFormulaRange(parts.formulaRef, r32, c32));
  } else if (!arrayRanges_.empty()) {
    arrayRanges_.erase(model::CellKey{r32, c32});
  }
  sheet_->setCell(r32, c32, std::move(*cell));
}

void WorksheetCellReader::addOffGridWarning() {
  if (offGridCells_ == 0) return;
  const bool one = offGridCells_ == 1;
  warnings_->leaveOut(LeftOut::inSheet(LeftOut::Kind::OffGridCells, sheet_->name),
                      "Hoja \"" + sheet_->name + "\": " + formatGroupedInteger(offGridCells_) +
                          (one ? " celda cuya dirección queda" : " celdas cuyas direcciones quedan") +
                          " fuera de la hoja (más allá de la columna XFD o de la fila 1.048.576) o no " +
                          (one ? "es válida: descartada" : "son válidas: descartadas"));
}

core::Json WorksheetCellReader::arrayFormulas() const {
  core::Json out = core::Json::object();
  auto& members = out.objectMembers();
  members.reserve(arrayRanges_.size());
  for (const auto& [key, range] : arrayRanges_) {
    members.emplace_back(core::columnLetters(key.col) + std::to_string(key.row), core::Json(range));
  }
  return out;
}

void readSheetView(const XmlNode& root, model::Sheet& sheet) {
  const XmlNode* views = root.firstChild("sheetViews");
  const XmlNode* view = views != nullptr ? views->firstChild("sheetView") : nullptr;
  if (view == nullptr) return;
  const std::string* grid = view->findAttribute("showGridLines");
  if (grid != nullptr && (*grid == "0" || *grid == "false")) sheet.gridlines = false;
  if (view->boolAttribute("rightToLeft")) sheet.extra.set(kRightToLeftMember, true);
  const std::string* zeros = view->findAttribute("showZeros");
  if (zeros != nullptr && (*zeros == "0" || *zeros == "false")) sheet.extra.set(kShowZerosMember, false);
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
  // Each column takes the width of the last element that covers it with one, and is hidden when any
  // element covering it hides it. The elements may overlap: the work is bounded by the elements and
  // the sheet's columns, never by their product.
  struct Span {
    std::int32_t first;
    std::int32_t last;
    std::optional<double> width;
  };
  std::vector<Span> widths;
  std::vector<std::int32_t> hiddenDelta(static_cast<std::size_t>(core::kMaxColumns) + 2, 0);
  bool anyHidden = false;
  for (const XmlNode* col : cols->children("col")) {
    const std::int32_t min = parseLooseInt(col->attribute("min"));
    const std::int32_t last = std::min(parseLooseInt(col->attribute("max")), core::kMaxColumns);
    if (min <= 0 || last < min) continue;
    const std::optional<double> width = parseStrictDouble(col->attribute("width"));
    // A width of 0 hides the columns, as the programs that write it mean it.
    const bool noWidth = width && !(*width > 0);
    if (width && !noWidth) widths.push_back({min, last, columnWidthPixels(*width)});
    if (noWidth || col->boolAttribute("hidden")) {
      ++hiddenDelta[static_cast<std::size_t>(min)];
      --hiddenDelta[static_cast<std::size_t>(last) + 1];
      anyHidden = true;
    }
  }
  // Walking the elements from the last, each column is given a width once: `next` skips the columns
  // already given one.
  if (widths.empty() && !anyHidden) return;
  std::vector<double> width(static_cast<std::size_t>(core::kMaxColumns) + 1, std::nan(""));
  std::vector<std::int32_t> next(static_cast<std::size_t>(core::kMaxColumns) + 2);
  for (std::size_t k = 0; k < next.size(); ++k) next[k] = static_cast<std::int32_t>(k);
  const auto unset = [&](std::int32_t k) {
    while (next[static_cast<std::size_t>(k)] != k) {
      next[static_cast<std::size_t>(k)] = next[static_cast<std::size_t>(next[static_cast<std::size_t>(k)])];
      k = next[static_cast<std::size_t>(k)];
    }
    return k;
  };
  for (auto span = widths.rbegin(); span != widths.rend(); ++span) {
    for (std::int32_t k = unset(span->first); k <= span->last; k = unset(k)) {
      width[static_cast<std::size_t>(k)] = *span->width;
      next[static_cast<std::size_t>(k)] = k + 1;
    }
  }
  std::int32_t covering = 0;
  for (std::int32_t k = 1; k <= core::kMaxColumns; ++k) {
    if (!std::isnan(width[static_cast<std::size_t>(k)])) {
      sheet.colWidths.insert_or_assign(sheet.colWidths.end(), core::columnLetters(k), width[static_cast<std::size_t>(k)]);
    }
    covering += hiddenDelta[static_cast<std::size_t>(k)];
    if (anyHidden && covering > 0) sheet.hiddenCols.insert(sheet.hiddenCols.end(), k);
  }
}

std::vector<std::string> sheetSettingsLeftOut(const XmlNode& root, const XlsxStyleSheet& styles, bool rowOutlines) {
  std::vector<std::string> leftOut;
  if (rowOutlines) leftOut.emplace_back("grupos de filas (esquema)");
  const XmlNode* cols = root.firstChild("cols");
  if (cols == nullptr) return leftOut;
  bool columnOutlines = false;
  bool columnStyles = false;
  std::unordered_map<std::int32_t, bool> styled;  // by xf: whether it looks other than the sheet's default
  const std::string sheetDefault = core::canonicalJson(styles.cellStyle(0));
  for (const XmlNode* col : cols->children("col")) {
    if (parseLooseInt(col->attribute("outlineLevel")) > 0) columnOutlines = true;
    const std::int32_t xf = parseLooseInt(col->attribute("style"));
    if (xf > 0 && !columnStyles) {
      const auto [known, added] = styled.try_emplace(xf, false);
      if (added) {
        known->second = core::canonicalJson(styles.cellStyle(static_cast<std::size_t>(xf))) != sheetDefault;
      }
      columnStyles = known->second;
    }
  }
  if (columnOutlines) leftOut.emplace_back("grupos de columnas (esquema)");
  if (columnStyles) leftOut.emplace_back("formato de columnas enteras (cada celda conserva el suyo)");
  return leftOut;
}

void readWorksheetSettings(const XmlNode& root, model::Sheet& sheet, const XlsxReadContext& context,
                           XlsxWarningList& warnings, XlsxSheetRulesReader* scannedRules, const XmlNode* extensions) {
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
  if (const XmlNode* protection = root.firstChild("sheetProtection")) {
    core::Json read = readProtection(*protection, ProtectionScope::Sheet);
    if (!read.empty()) sheet.extra.set(kProtectionMember, std::move(read));
  }
  if (const XmlNode* merges = root.firstChild("mergeCells")) {
    for (const XmlNode* merge : merges->children("mergeCell")) {
      std::string ref = upperTrimmed(merge->attribute("ref"));
      if (!ref.empty()) sheet.merged.push_back(std::move(ref));
    }
  }
  XlsxSheetRulesReader treeRules(context.styles.differentialStyles, context.theme);
  if (scannedRules == nullptr) treeRules.readElementsOf(root);
  SheetRules rules = (scannedRules != nullptr ? *scannedRules : treeRules).finish(root, warnings);
  if (rules.conditionalFormatsLeftOut > 0) {
    warnings.leaveOut(LeftOut::inSheet(LeftOut::Kind::ConditionalFormats, sheet.name),
                      rulesLeftOutWarning(sheet.name, false, rules.conditionalFormatsLeftOut));
  }
  if (rules.validationsLeftOut > 0) {
    warnings.leaveOut(LeftOut::inSheet(LeftOut::Kind::Validations, sheet.name),
                      rulesLeftOutWarning(sheet.name, true, rules.validationsLeftOut));
  }
  sheet.conditionalFormatting = std::move(rules.conditionalFormats);
  if (context.date1904) moveDateValidationsFrom1904(rules.validations);
  sheet.dataValidations = std::move(rules.validations);
  sheet.autofilter = std::move(rules.autoFilter);
  if (extensions != nullptr) {
    keepSheetSettings(root, *extensions, context.styles, sheet);
    return;
  }
  XmlNode settings;
  if (const XmlNode* list = root.firstChild("extLst")) {
    for (const XmlNode* ext : list->children("ext")) {
      if (worksheetExtensionRole(ext->attribute("uri")).role == ContentRole::Role::Setting) {
        settings.childNodes.push_back(*ext);
      }
    }
  }
  keepSheetSettings(root, settings, context.styles, sheet);
}

WorksheetRead readWorksheet(std::string_view bytes, model::Sheet& sheet, const XlsxReadContext& context,
                            XlsxWarningList& warnings) {
  PartScanner part(bytes);
  return readWorksheet(part, sheet, context, warnings);
}

WorksheetRead readWorksheet(PartScanner& part, model::Sheet& sheet, const XlsxReadContext& context,
                            XlsxWarningList& warnings) {
  WorksheetRead result;
  XmlPullScanner& scanner = part.scanner();
  auto root = std::make_unique<XmlNode>();
  XlsxWarningList sheetWarnings;
  WorksheetCellReader cells(sheet, context, sheetWarnings);
  // The declarations around the element at hand: the worksheet's, alternate content's, extLst's.
  XmlNamespaceScope scope;
  KeptElementReader kept(*root, scope);
  DroppedSheetContent dropped;
  XmlNode extensions;  // the extension entries kept as settings
  KeptElementReader keptExtensions(extensions, scope);
  dropped.keepSettingsWith([&](PartScanner& at) { return keptExtensions.read(at); });
  XlsxSheetRulesReader rules(context.styles.differentialStyles, context.theme);
  std::unordered_set<std::string_view> readOnce;  // the elements read once, when they were
  std::vector<std::string> unread;                // of alternate content with no branch to take
  // One element standing as a child of the worksheet (`nesting` alternates deep), at its start event:
  // read by its reader, or passed over and noted. False when the part failed.
  std::function<bool(int)> readChild = [&](int nesting) -> bool {
    const std::string_view name = scanner.localName;
    if (name == "AlternateContent") {
      if (nesting >= kMaxAlternateNesting) {
        dropped.noteUnread(name);
        return part.skipElement();
      }
      const bool ok = readAlternateContent(part, scope, [&] { return readChild(nesting + 1); }, unread);
      for (const std::string& element : unread) dropped.noteUnread(element);
      unread.clear();
      return ok;
    }
    if (DroppedSheetContent::scans(name)) {
      scope.push(scanner.attributes);
      const bool ok = dropped.scan(part);
      scope.pop();
      return ok;
    }
    // Rules go straight into their lists, element by element, as merges do.
    if (name == "conditionalFormatting") return rules.readConditionalFormatting(part);
    const auto once = std::find(kReadOnce.begin(), kReadOnce.end(), name);
    // A second one is taken by no reader, nor are cells within alternate content.
    if (once != kReadOnce.end() && ((*once == "sheetData" && nesting > 0) || !readOnce.insert(*once).second)) {
      dropped.noteUnread(name);
      return part.skipElement();
    }
    if (name == "sheetData") {
      if (hidesUnlistedRows(*root)) cells.listRows();
      return readSheetData(part, cells);
    }
    if (name == "dataValidations") return rules.readDataValidations(part);
    if (name == "mergeCells") return readMergeCells(part, sheet);
    if (isKeptElement(name)) return kept.read(part);
    dropped.note(name);
    return part.skipElement();
  };
  for (bool done = false; !done;) {
    switch (part.next()) {
      case XmlPullEvent::Error:
        return result;
      case XmlPullEvent::EndOfDocument:
        done = true;
        break;
      case XmlPullEvent::StartElement:
        if (scanner.depth == 0) {
          // Its attributes (a file may declare namespaces by the thousand) move out of the scanner,
          // which fills its list anew at the next tag.
          root->localName = scanner.localName;
          root->qualifiedName = scanner.qualifiedName;
          root->attributes = std::move(scanner.attributes);
          scanner.attributes.clear();
          scope.push(root->attributes);
          scope.resolve(*root);
        } else if (!readChild(0)) {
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
  kept.finish();
  keptExtensions.finish();
  for (const KeptElementReader* reader : {&kept, &keptExtensions}) {
    if (!reader->leftOut()) continue;
    sheetWarnings.leaveOut(LeftOut::inSheet(LeftOut::Kind::SheetElements, sheet.name),
                           keptElementsLeftOutWarning(sheet.name, reader->leftOutIn()));
  }
  sheet.arrayFormulas = cells.arrayFormulas();
  cells.addOffGridWarning();
  cells.valueNotes().addWarnings(sheet.name, sheetWarnings);
  if (hidesUnlistedRows(*root)) hideUnlistedRows(cells.listedRows(), sheet, sheetWarnings);
  readWorksheetSettings(*root, sheet, context, sheetWarnings, &rules, &extensions);
  if (sheet.extra[kRightToLeftMember].truthy()) {
    sheetWarnings.add("La hoja \"" + sheet.name + "\" va de derecha a izquierda: el ajuste se conserva al guardar, "
                      "pero este programa la dibuja y la imprime de izquierda a derecha");
  }
  if (const std::vector<std::string> leftOut = sheetSettingsLeftOut(*root, context.styles, cells.rowOutlines());
      !leftOut.empty()) {
    std::string text = "Hoja \"" + sheet.name + "\": ajustes de la hoja no conservados: ";
    for (std::size_t i = 0; i < leftOut.size(); ++i) text += (i > 0 ? "; " : "") + leftOut[i];
    sheetWarnings.add(std::move(text));
  }
  dropped.addWarnings(rules.extensionIds(), sheetWarnings);
  result.unsupportedReferences = cells.unsupportedReferences();
  warnings.addAll(sheetWarnings, sheet.name);
  result.root = std::move(root);
  result.copiedText = cells.copiedText();
  return result;
}

}  // namespace brivane::io
