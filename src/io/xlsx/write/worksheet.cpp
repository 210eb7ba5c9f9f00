/*
 * Turns one sheet of the model into worksheet XML, either as one string or in pieces handed to a
 * callback as the cells are written. Both ways run the same sequence, which appends to a shared
 * buffer; what must be known beforehand, such as the filter range and the array formulas, is
 * worked out before the first element. Settings read from the sheet's file are written back as
 * they were while the model still holds the value that was read, and are replaced by the model's
 * value once it differs. Cells, table headers and row settings are three ordered sources merged in
 * a single walk, so the order in which cells arrive matters.
 */
#include "io/xlsx/write/worksheet.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

#include "core/number_text.h"
#include "io/common/text_keys.h"
#include "io/xlsx/kept_settings.h"
#include "io/xlsx/kept_sheet_settings.h"
#include "io/xlsx/text_helpers.h"
#include "io/xlsx/write/merge_ranges.h"
#include "io/xlsx/write/sheet_rules.h"
#include "io/xlsx/write/sheet_settings.h"
#include "io/xlsx/write/style_elements.h"
#include "io/xlsx/write/text.h"
#include "io/xml/node.h"

namespace brivane::io {
namespace {

constexpr std::int32_t kMaxRows = core::kMaxRows;
constexpr std::int32_t kMaxColumns = core::kMaxColumns;
// The largest sizes the file form allows; larger ones make readers repair the sheet.
constexpr double kMaxColumnChars = 255;
// The narrowest width written for a column that shows: a width of 0 hides it.
constexpr double kMinColumnChars = 0.01;
constexpr double kMaxRowPoints = 409.5;
// A streamed part is handed on in pieces of about this size.
constexpr std::size_t kPieceBytes = 65'536;

// Takes the column before the row, the reverse of absoluteCellRef.
void appendCellRef(std::string& out, std::int32_t col, std::int32_t row) {
  out += columnLetters(col);
  out += std::to_string(row);
}

// The row number of a row-height key: leading spaces and tabs skipped, then its decimal digits.
std::int64_t rowOfKey(std::string_view key) {
  // Reading stops at the first character that is no digit, so " 12x" gives 12 and a key without
  // digits gives 0.
  std::size_t i = 0;
  while (i < key.size() && (key[i] == ' ' || key[i] == '\t')) ++i;
  std::int64_t row = 0;
  for (; i < key.size() && key[i] >= '0' && key[i] <= '9'; ++i) {
    row = row * 10 + (key[i] - '0');
    // Checked after each digit, so the 64-bit value cannot overflow however long the key is. The
    // caller drops -1 and 0 alike as being below row 1.
    if (row > 2'147'483'647) return -1;
  }
  return row;
}

// The column of a width key: one to three letters A-Z (any case) naming a column of the sheet.
std::int32_t columnOfKey(std::string_view key) {
  // 0 stands for no column, since columns count from 1.
  if (key.empty() || key.size() > 3) return 0;
  std::int32_t col = 0;
  for (char c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') return 0;
    // Letters count as digits from 1 to 26 with no zero: "AB" is 1 * 26 + 2 = 28. Three letters
    // reach 18278 at "ZZZ", so the result still has to be checked against the sheet's limit.
    col = col * 26 + (c - 'A' + 1);
  }
  return col <= kMaxColumns ? col : 0;
}

}  // namespace

// Pixels to character widths, rounded to hundredths: 64 px gives 64 / 7 - 0.71 = 8.4328...,
// written as 8.43. Below about 5 px the formula turns negative and the result is 0, as it is for a
// value that is not finite.
double columnWidthChars(double px) {
  if (!std::isfinite(px)) return 0;
  const double width = core::roundHalfAway((px / 7 - 0.71) * 100) / 100;
  return width < 0 ? 0 : width;
}

std::string refAttributeValue(std::string_view text) {
  if (text.size() <= 4) return {};
  const std::size_t at = text.find("ref=\"");
  if (at == std::string_view::npos) return {};
  // Skips the five characters of the attribute's name, equals sign and opening quote, so the text
  // up to the next quote is the value.
  const std::size_t start = at + 5;
  const std::size_t end = text.find('"', start);
  if (end == std::string_view::npos) return {};
  return std::string(text.substr(start, end - start));
}

// The comparison is exact: another case, or a blank around the text, makes it no error value.
bool isXlsxErrorText(std::string_view text) {
  for (std::string_view known : {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"}) {
    if (text == known) return true;
  }
  return false;
}

XlsxSheetWriter::XlsxSheetWriter(const model::Sheet& sheet, bool tabSelected, XlsxStyles& styles,
                                 XlsxSharedStrings& strings, XlsxWarningList* warnings,
                                 const XlsxExportOptions& options, const XlsxSheetParts& parts)
    : sheet_(sheet),
      tabSelected_(tabSelected),
      styles_(styles),
      strings_(strings),
      warnings_(warnings),
      options_(options),
      parts_(parts) {}

// With no consumer set, handOn does nothing, so the whole sheet gathers in the buffer and is moved
// out to the caller.
std::string XlsxSheetWriter::writeSheet() {
  write();
  return std::move(out_);
}

// The pointer refers to the caller's function and is valid only during this call, so it is reset
// at the end. The final handOn(true) delivers what is left, which is usually less than a full
// piece.
void XlsxSheetWriter::writeSheet(const std::function<void(std::string_view)>& consume) {
  consume_ = &consume;
  write();
  handOn(true);
  consume_ = nullptr;
}

// The consumer gets a view of the buffer that is cleared right afterwards, so it must use or copy
// the text before it returns. Unless `all` is set, text below the piece size waits for more.
void XlsxSheetWriter::handOn(bool all) {
  if (consume_ == nullptr || out_.empty() || (!all && out_.size() < kPieceBytes)) return;
  (*consume_)(out_);
  out_.clear();
}

void XlsxSheetWriter::write() {
  SheetRulesXml rules = writeXlsxSheetRules(sheet_, styles_, warnings_, options_.clock, renames_);
  autofilterRef_ = refAttributeValue(rules.autofilter);
  if (!autofilterRef_.empty()) {
    if (const auto filter = core::tryParseRange(autofilterRef_)) {
      // The corners are put in order first, since the overlap test below relies on r1 <= r2 and c1
      // <= c2.
      const core::Range a = filter->normalized();
      for (const std::string& text : parts_.tableRanges) {
        const auto table = core::tryParseRange(text);
        if (!table) continue;
        const core::Range b = table->normalized();
        // Two ranges overlap when each starts no later than the other ends, in rows and in
        // columns. A1:C10 and C10:E20 share only C10 and still count.
        if (a.r1 <= b.r2 && b.r1 <= a.r2 && a.c1 <= b.c2 && b.c1 <= a.c2) {
          appendWarningOnce(warnings_, "El autofiltro de la hoja se superpone a una tabla; se exporta solo el de la tabla");
          // Both are cleared together, so the stored reference does not name a filter that is
          // absent from the XML.
          rules.autofilter.clear();
          autofilterRef_.clear();
          break;
        }
      }
    }
  }

  // Has to be ready before writeSheetData, which writes the cells.
  arrayRanges_ = writableArrayFormulas(sheet_);
  out_.clear();
  // When streaming, the extra room takes the cell that carries the buffer past the piece size.
  // Otherwise the size is an estimate of 24 bytes per cell; it affects reallocations, not the
  // result.
  out_.reserve(consume_ != nullptr ? kPieceBytes + 4'096 : 256 + sheet_.cellCount() * 24);
  out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
          "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
  // The settings the file the sheet was read from held go back in their places (sheet_settings.h).
  const KeptSheetSettings kept(sheet_);
  const KeptIds ids{&parts_.keptRelationshipIds, &styles_};
  // From here on the calls follow the sequence the SpreadsheetML schema fixes for the children of
  // `worksheet`. A new element has to go in at its place in that sequence, not at the end.
  writeSheetProperties(kept);
  out_ += "<dimension ref=\"" + dimensionRef() + "\"/>";
  writeSheetViews(kept);
  writeSheetFormat(kept);
  writeCols();
  writeSheetData();
  out_ += kept.xml("sheetCalcPr", ids);
  out_ += protectionElement(sheet_.extra, ProtectionScope::Sheet, "de la hoja \"" + sheet_.name + "\"", warnings_);
  out_ += rules.autofilter;
  out_ += kept.xml("sortState", ids);
  out_ += kept.xml("customSheetViews", ids);
  writeMergeCells();
  out_ += kept.xml("phoneticPr", ids);
  out_ += rules.conditionalFormatting;
  out_ += rules.dataValidations;
  // A sheet without page settings of its own gets these default margins.
  if (!parts_.pageSetupXml.empty()) {
    out_ += parts_.pageSetupXml;
  } else {
    out_ += R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)";
  }
  out_ += kept.xml("cellWatches", ids);
  out_ += kept.xml("ignoredErrors", ids);
  out_ += parts_.legacyDrawing;
  out_ += parts_.tableParts;
  out_ += kept.extensionList();
  out_ += "</worksheet>";
}

void XlsxSheetWriter::writeSheetProperties(const KeptSheetSettings& kept) {
  const core::Json* properties = kept.element("sheetPr");
  std::string inner;
  const core::Json* keptTab = KeptSheetSettings::child(properties, "tabColor");
  // The kept element is written back whole while the colour is the one that was read, since it can
  // hold more than an rgb value, such as a theme colour. A sheet with no colour is compared as a
  // null value, so a colour removed since the import does not come back.
  if (keptTab != nullptr && kept.unchanged(kReadTabColor, sheet_.tabColor ? core::Json(*sheet_.tabColor) : core::Json())) {
    inner += keptElementXml(*keptTab, {});
  } else if (sheet_.tabColor && !sheet_.tabColor->empty()) {
    inner += "<tabColor rgb=\"" + xlsxColor(*sheet_.tabColor) + "\"/>";
  }
  // Tab colour, outline settings, then the part's own properties: the schema fixes this order of
  // children too.
  if (const core::Json* outline = KeptSheetSettings::child(properties, "outlinePr")) inner += keptElementXml(*outline, {});
  inner += parts_.sheetPr;
  // With a kept element, its attributes are written even if no child is left. Without one, an
  // element with no children would say nothing and is omitted.
  if (properties != nullptr) {
    out_ += keptElementXml(*properties, {}, &inner);
  } else if (!inner.empty()) {
    out_ += "<sheetPr>" + inner + "</sheetPr>";
  }
}

void XlsxSheetWriter::writeSheetFormat(const KeptSheetSettings& kept) {
  const std::string width = xmlNumber(std::min(columnWidthChars(sheet_.defaultColWidth), kMaxColumnChars));
  // A pixel is 0.75 points at 96 pixels per inch, so a height of 20 px becomes 15 points.
  const double points = sheet_.defaultRowHeight * 0.75;
  // A height that is zero, negative or not finite falls back to 15 points, and larger ones are
  // capped.
  const std::string height = xmlNumber(std::isfinite(points) && points > 0 ? std::min(points, kMaxRowPoints) : 15);
  const core::Json* format = kept.element("sheetFormatPr");
  if (format == nullptr) {
    out_ += "<sheetFormatPr defaultColWidth=\"" + width + "\" defaultRowHeight=\"" + height + "\"/>";
    return;
  }
  // The kept height stands only if the file's element had the attribute and the model has not
  // changed since. In the list below, each entry pairs a condition with the attributes it
  // replaces, and an entry without values, like the one for zeroHeight, takes the attribute out.
  const bool heightKept = (*format)["attributes"].find("defaultRowHeight") != nullptr &&
                          kept.unchanged(kReadRowHeight, core::Json(sheet_.defaultRowHeight));
  // The rows a zero height hid are written hidden one by one, as the import read them.
  out_ += keptElementXml(
      withModelAttributes(*format, {{!kept.unchanged(kReadColWidth, core::Json(sheet_.defaultColWidth)),
                                     {"defaultColWidth"},
                                     {{"defaultColWidth", width}}},
                                    {!heightKept, {"defaultRowHeight"}, {{"defaultRowHeight", height}}},
                                    {true, {"zeroHeight"}, {}}}),
      {});
}

// Maps the top-left cell of each array formula to its range. Entries whose address or range cannot
// be read are skipped.
std::unordered_map<model::CellKey, std::string, model::CellKeyHash> writableArrayFormulas(const model::Sheet& sheet) {
  std::unordered_map<model::CellKey, std::string, model::CellKeyHash> ranges;
  if (sheet.arrayFormulas.kind() != core::Json::Kind::Object) return ranges;
  for (const auto& [address, value] : sheet.arrayFormulas.members()) {
    const std::optional<core::CellRef> anchor = core::tryParseCellRef(address);
    const std::optional<core::Range> range =
        value.kind() == core::Json::Kind::String ? core::tryParseRange(value.stringValue()) : std::nullopt;
    if (!anchor || !range) continue;
    const core::Range r = range->normalized();
    // The key must be the range's top-left cell: "B2" with "B2:C4" is taken, "B2" with "A1:C4" is
    // not.
    if (r.r1 != anchor->row || r.c1 != anchor->col) continue;
    if (auto text = core::rangeToA1(r, true); text.ok()) {
      // If two keys parse to the same cell, the later member's range replaces the earlier one.
      ranges.insert_or_assign(model::CellKey{anchor->row, anchor->col}, std::move(text).value());
    }
  }
  return ranges;
}

std::string XlsxSheetWriter::dimensionRef() const {
  std::optional<core::Range> used = sheet_.usedRange();
  // Table header cells are written even where the model has no cell, so the used range is widened
  // to take them in.
  for (const XlsxHeaderCell& cell : parts_.headerCells) {
    const core::Range at{cell.row, cell.col, cell.row, cell.col};
    used = used ? core::unionRange(used->normalized(), at) : at;
  }
  // A sheet with nothing to write still needs a valid reference.
  if (!used) return "A1";
  const core::Range r = used->normalized();
  std::string ref;
  appendCellRef(ref, r.c1, r.r1);
  if (r.r2 > r.r1 || r.c2 > r.c1) {
    ref += ':';
    appendCellRef(ref, r.c2, r.r2);
  }
  return ref;
}

void XlsxSheetWriter::writeSheetViews(const KeptSheetSettings& kept) {
  using Attributes = std::vector<std::pair<std::string, std::string>>;
  // Each setting has its own list because, in a kept view, each is replaced independently of the
  // others. An empty list means the default, for which no attribute is needed.
  Attributes gridlines;
  Attributes zeros;
  Attributes rightToLeft;
  Attributes zoom;
  if (!sheet_.gridlines) gridlines.emplace_back("showGridLines", "0");
  const core::Json* zerosMember = sheet_.extra.find(kShowZerosMember);
  // A missing member means that zeros are shown.
  const bool showZeros = zerosMember == nullptr || zerosMember->truthy();
  if (!showZeros) zeros.emplace_back("showZeros", "0");
  const bool rtl = sheet_.extra[kRightToLeftMember].truthy();
  if (rtl) rightToLeft.emplace_back("rightToLeft", "1");
  // A zoom of 100% is the default and gets no attribute; zero, negative and infinite values are
  // ignored.
  if (sheet_.zoom > 0 && std::fabs(sheet_.zoom - 1) > 1e-9 && std::isfinite(sheet_.zoom)) {
    const double scaled = std::round(sheet_.zoom * 100);
    // Limited before the conversion to an integer, so a huge zoom cannot overflow it. 1.25 gives
    // 125, 0.05 gives 10 and 8 gives 400.
    const std::int64_t percent = scaled < 10 ? 10 : scaled > 400 ? 400 : static_cast<std::int64_t>(scaled);
    zoom.emplace_back("zoomScale", std::to_string(percent));
  }

  // One row and one column are always left unfrozen, because the pane's top-left cell lies just
  // past the split and has to be on the sheet.
  const std::int32_t rows = std::clamp(sheet_.freeze.rows, 0, kMaxRows - 1);
  const std::int32_t cols = std::clamp(sheet_.freeze.cols, 0, kMaxColumns - 1);
  std::string children;
  std::string_view pane;
  if (rows > 0 || cols > 0) {
    // The active pane is the one that scrolls. One frozen row and no column gives "bottomLeft"
    // with ySplit 1 and top-left cell A2.
    pane = rows > 0 && cols > 0 ? "bottomRight" : rows > 0 ? "bottomLeft" : "topRight";
    children += "<pane";
    if (cols > 0) children += " xSplit=\"" + std::to_string(cols) + '"';
    if (rows > 0) children += " ySplit=\"" + std::to_string(rows) + '"';
    children += " topLeftCell=\"";
    appendCellRef(children, cols + 1, rows + 1);
    children += "\" activePane=\"";
    children += pane;
    children += "\" state=\"frozen\"/>";
  }

  // A text that is no cell or range would make readers repair the sheet: such texts are dropped.
  std::string activeCell = "A1";
  if (const auto cell = core::tryParseCellRef(sheet_.activeCell); cell && cell->row <= kMaxRows && cell->col <= kMaxColumns) {
    activeCell.clear();
    appendCellRef(activeCell, cell->col, cell->row);
  }
  // Without a usable selection, the active cell itself serves as the selected range.
  const std::optional<Sqref> selection = sqrefFromRanges(sheet_.selections);
  children += "<selection";
  if (!pane.empty()) {
    children += " pane=\"";
    children += pane;
    children += '"';
  }
  children += " activeCell=\"" + activeCell + "\" sqref=\"" + (selection ? selection->text : activeCell) + "\"/>";

  const core::Json* views = kept.element("sheetViews");
  const core::Json* first = KeptSheetSettings::child(views, "sheetView");
  if (first == nullptr) {
    out_ += "<sheetViews><sheetView";
    for (const Attributes* group : {&gridlines, &zeros, &rightToLeft}) {
      for (const auto& [name, value] : *group) out_ += ' ' + name + "=\"" + value + '"';
    }
    if (tabSelected_) out_ += " tabSelected=\"1\"";
    for (const auto& [name, value] : zoom) out_ += ' ' + name + "=\"" + value + '"';
    out_ += " workbookViewId=\"0\">" + children + "</sheetView></sheetViews>";
    return;
  }
  // The file's first view, with the model's values where they changed; its other views as they were.
  // Which tabs are selected stays as the file had it while its active tab is the active sheet.
  const bool sameCells = kept.unchanged(kReadFreeze, core::Json(std::vector<core::Json>{sheet_.freeze.rows, sheet_.freeze.cols})) &&
                         kept.unchanged(kReadActiveCell, core::Json(sheet_.activeCell)) &&
                         kept.unchanged(kReadSelections, core::Json::fromStrings(sheet_.selections));
  // The condition in each entry says whether the model's value takes the place of the kept one. A
  // zoom set back to 100% has an empty list, so the old zoomScale disappears instead of surviving
  // the change.
  const core::Json view = withModelAttributes(
      *first, {{!kept.unchanged(kReadGridlines, core::Json(sheet_.gridlines)), {"showGridLines"}, gridlines},
               {!kept.unchanged(kReadShowZeros, core::Json(showZeros)), {"showZeros"}, zeros},
               {!kept.unchanged(kReadRightToLeft, core::Json(rtl)), {"rightToLeft"}, rightToLeft},
               {!kept.unchanged(kReadZoom, core::Json(sheet_.zoom)), {"zoomScale"}, zoom},
               {!readTabSelectionStands_, {"tabSelected"}, tabSelected_ ? Attributes{{"tabSelected", "1"}} : Attributes{}},
               {(*first)["attributes"].find("workbookViewId") == nullptr, {"workbookViewId"}, {{"workbookViewId", "0"}}}});
  out_ += "<sheetViews>";
  for (const core::Json& child : (*views)["children"].elements()) {
    // Compared by address, since `first` points into this same list. That picks out the one view
    // that was updated, even if another has equal content.
    if (&child == first) {
      // Unless freeze, active cell and selections are all unchanged, the view's kept children give
      // way to the pane and selection built above.
      out_ += keptElementXml(view, {}, sameCells ? nullptr : &children);
    } else if (child.kind() == core::Json::Kind::Object) {
      out_ += keptElementXml(child, {});
    }
  }
  out_ += "</sheetViews>";
}

void XlsxSheetWriter::writeCols() {
  struct Column {
    bool hasWidth = false;
    double width = 0;
    bool hidden = false;
  };
  // Sorted by column number, which the joining of neighbours below depends on.
  std::map<std::int32_t, Column> columns;
  for (const auto& [key, px] : sheet_.colWidths) {
    // A key that names no column gives 0 and is skipped, as is a width that is not finite.
    const std::int32_t col = columnOfKey(key);
    // A stored 0 stands for the default width; a width of 0 in the file would hide the column.
    if (col == 0 || px == 0 || !std::isfinite(px)) continue;
    Column& column = columns[col];
    column.hasWidth = true;
    column.width = std::min(columnWidthChars(px), kMaxColumnChars);
    // A few pixels round down to 0 characters: 3 px gives 0 and is raised to 0.01, so a narrow
    // column does not turn into a hidden one.
    if (px > 0) column.width = std::max(column.width, kMinColumnChars);
  }
  for (std::int32_t col : sheet_.hiddenCols) {
    // May create an entry without a width; such a column is written with the default width and no
    // customWidth.
    if (col >= 1 && col <= kMaxColumns) columns[col].hidden = true;
  }
  if (columns.empty()) return;
  const std::string defaultWidth = xmlNumber(std::min(columnWidthChars(sheet_.defaultColWidth), kMaxColumnChars));
  // Neighbouring columns alike are one element, as spreadsheet programs write them: a sheet whose
  // unused columns are all hidden has two or three.
  const auto alike = [](const Column& a, const Column& b) {
    // Widths count only when the columns have their own, and are compared as already rounded and
    // limited, so pixel sizes that give the same written width can be joined.
    return a.hasWidth == b.hasWidth && a.hidden == b.hidden && (!a.hasWidth || a.width == b.width);
  };
  out_ += "<cols>";
  // Each turn writes one run and resumes after its last column. If columns 2, 3, 4 and 6 are
  // alike, the result is one element for 2 to 4 and another for 6, because the gap at 5 ends the
  // run.
  for (auto run = columns.begin(); run != columns.end();) {
    auto last = run;
    for (auto next = std::next(last); next != columns.end() && next->first == last->first + 1 && alike(next->second, run->second);
         ++next) {
      last = next;
    }
    const Column& column = run->second;
    out_ += "<col min=\"" + std::to_string(run->first) + "\" max=\"" + std::to_string(last->first) + "\" width=\"" +
            (column.hasWidth ? xmlNumber(column.width) : defaultWidth) + '"';
    if (column.hasWidth) out_ += " customWidth=\"1\"";
    if (column.hidden) out_ += " hidden=\"1\"";
    out_ += "/>";
    run = std::next(last);
  }
  out_ += "</cols>";
}

void XlsxSheetWriter::writeSheetData() {
  // Rows that carry a height or are hidden, whether or not they hold cells.
  struct RowInfo {
    std::string_view key;  // the height's key; the first in text order wins
    double height = -1;    // points; negative when the row has no height
    bool hidden = false;
  };
  std::map<std::int32_t, RowInfo> rows;
  for (const auto& [key, px] : sheet_.rowHeights) {
    const std::int64_t row = rowOfKey(key);
    const double points = px * 0.75;
    // A stored 0 stands for the default height; a height of 0 in the file would hide the row.
    if (row < 1 || row > kMaxRows || !std::isfinite(points) || points <= 0) continue;
    RowInfo& info = rows[static_cast<std::int32_t>(row)];
    // Keys such as "5" and " 5" name the same row. Comparing the key texts makes the result
    // independent of the order in which the heights are visited.
    if (info.height >= 0 && info.key <= std::string_view(key)) continue;
    info.key = key;
    info.height = std::min(points, kMaxRowPoints);
  }
  // A row that is hidden but has no height keeps -1, so no height attribute is written for it.
  for (std::int32_t row : sheet_.hiddenRows) {
    if (row >= 1 && row <= kMaxRows) rows[row].hidden = true;
  }

  auto openRow = [&](std::int32_t row, const RowInfo* info, bool empty) {
    out_ += "<row r=\"" + std::to_string(row) + '"';
    if (info != nullptr && info->height >= 0) out_ += " ht=\"" + xmlNumber(info->height) + "\" customHeight=\"1\"";
    if (info != nullptr && info->hidden) out_ += " hidden=\"1\"";
    out_ += empty ? "/>" : ">";
  };

  out_ += "<sheetData>";
  // Walks the row settings in step with the cells. An entry is used up either by the row that
  // holds its cells or by an empty row element.
  auto pending = rows.begin();
  // 0 means that no row is open, since rows count from 1.
  std::int32_t openRowNumber = 0;
  // Cells must arrive by row and then by column, because a change of row closes the open one for
  // good. With cells in rows 2 and 5 and row 3 hidden, reaching row 5 closes row 2, writes row 3
  // as an empty element and then opens row 5.
  auto visit = [&](std::int32_t row, std::int32_t col, const model::Cell& cell) {
    if (row != openRowNumber) {
      if (openRowNumber != 0) out_ += "</row>";
      for (; pending != rows.end() && pending->first < row; ++pending) openRow(pending->first, &pending->second, true);
      const RowInfo* info = nullptr;
      if (pending != rows.end() && pending->first == row) info = &(pending++)->second;
      openRow(row, info, false);
      openRowNumber = row;
    }
    writeCell(cell, row, col);
    // Offered after each cell, which keeps the buffer near the piece size on large sheets. A piece
    // can therefore end in the middle of a row.
    handOn(false);
  };
  // Table header cells hold their column names as texts, keeping the cell's style; the ones the
  // model lacks are merged into the row order.
  const std::vector<XlsxHeaderCell>& headers = parts_.headerCells;
  // The header cells must be sorted by row and column, since only the next one is compared with
  // each cell.
  auto header = headers.begin();
  auto visitHeader = [&](const XlsxHeaderCell& cell, std::int32_t style) {
    visit(cell.row, cell.col, model::Cell::text(cell.text, style));
  };
  // Peeked, not pinned: a cell is read once, and pinning would give every compact cell of a large sheet
  // its full size for the rest of the run.
  sheet_.peekEachCell([&](std::int32_t row, std::int32_t col, const model::Cell& cell) {
    // Cells outside the sheet's limits are dropped before they can affect the merge or open a row.
    if (row < 1 || row > kMaxRows || col < 1 || col > kMaxColumns) return;
    for (; header != headers.end() && std::pair(header->row, header->col) < std::pair(row, col); ++header) {
      visitHeader(*header, 0);
    }
    // The header text replaces what the model holds in this cell, so the cell itself is not
    // visited as well.
    if (header != headers.end() && header->row == row && header->col == col) {
      visitHeader(*header++, cell.styleIndex);
      return;
    }
    visit(row, col, cell);
  });
  // Headers after the last cell are still to come, and they can open rows of their own. The open
  // row can be closed only after them.
  for (; header != headers.end(); ++header) visitHeader(*header, 0);
  if (openRowNumber != 0) out_ += "</row>";
  // Rows with a height or hidden state below the last cell.
  for (; pending != rows.end(); ++pending) openRow(pending->first, &pending->second, true);
  out_ += "</sheetData>";
}

std::int32_t XlsxSheetWriter::cellXfIndex(const model::Cell& cell) {
  // An index outside the style table reads the table's first style, so it shares that entry.
  std::size_t style = cell.styleIndex < 0 || static_cast<std::size_t>(cell.styleIndex) >= sheet_.styles.size()
                          ? 0
                          : static_cast<std::size_t>(cell.styleIndex);
  const bool isDate = cell.type == model::CellType::Date;
  // Two slots per style, the even one for ordinary cells and the odd one for dates: style 3 uses
  // slot 6, or 7 for a date.
  const std::size_t slot = style * 2 + (isDate ? 1 : 0);
  // -1 marks a slot not looked up yet. The `slot + 1` covers an empty style table, where slot 0 or
  // 1 is still needed.
  if (formatCache_.size() <= slot) formatCache_.resize(std::max(slot + 1, sheet_.styles.size() * 2), -1);
  std::int32_t& cached = formatCache_[slot];
  // The style table is asked once for each style and kind, and later cells reuse the index found.
  if (cached < 0) cached = styles_.cellXf(sheet_.styles.look(style), isDate);
  return cached;
}

void XlsxSheetWriter::writeMergeCells() {
  if (sheet_.merged.empty()) return;
  const MergeSelection selection = selectMergeRanges(sheet_.merged);
  // One warning stands for however many overlapping ranges were dropped.
  if (selection.overlapDropped) {
    leaveOutOnce(warnings_, LeftOut{LeftOut::Kind::MergedRanges, {}, {}},
                 "Un rango combinado se superpone a otro y no se exporta");
  }
  // The selection can be empty although the sheet lists merges; then the element is omitted
  // instead of being written with a count of 0.
  if (selection.ranges.empty()) return;
  out_ += "<mergeCells count=\"" + std::to_string(selection.ranges.size()) + "\">";
  for (const core::Range& range : selection.ranges) {
    out_ += "<mergeCell ref=\"";
    appendCellRef(out_, range.c1, range.r1);
    out_ += ':';
    appendCellRef(out_, range.c2, range.r2);
    out_ += "\"/>";
  }
  out_ += "</mergeCells>";
}

}  // namespace brivane::io
