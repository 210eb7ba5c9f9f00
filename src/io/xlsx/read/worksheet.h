// A worksheet part into a model sheet. The part is read by the pull scanner: rows and cells one by
// one, the other elements a reader needs (view, columns, merges, sheet rules, print settings, table
// references) kept as small trees, everything else passed over. The sheet is filled as the part is
// read, and the caller adopts it only when the part ended well formed.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/xlsx/read/cells.h"
#include "io/xlsx/read/formula_references.h"
#include "io/xlsx/warning_list.h"
#include "io/xml/node.h"
#include "model/sheet.h"

namespace brivane::io {

class PartScanner;
class XlsxSheetRulesReader;

struct WorksheetRead {
  // The worksheet element with the elements kept outside its cells; null when the part is not well
  // formed or nests deeper than 512 (the sheet is then dropped). Copies among them keep only their first
  // and last places, and what passes their limit is left out (kept_elements.h).
  std::unique_ptr<XmlNode> root;
  // Present when the sheet has more cells than the limit, or its cells spend what is left of the
  // copied-text budget: the import fails with it.
  std::optional<std::string> failure;
  // The bytes its cells copied from shared strings and shared formulas.
  std::uint64_t copiedText = 0;
  // Its cells whose formulas the formula language cannot evaluate, by kind.
  UnsupportedReferenceCount unsupportedReferences;
};

// Warnings are added only when the part was read through.
WorksheetRead readWorksheet(std::string_view bytes, model::Sheet& sheet, const XlsxReadContext& context,
                            XlsxWarningList& warnings);
// The same over a scanner set up on the part.
WorksheetRead readWorksheet(PartScanner& part, model::Sheet& sheet, const XlsxReadContext& context,
                            XlsxWarningList& warnings);

// A sheet that hides the rows it does not list (sheetFormatPr zeroHeight): those up to the last listed
// row join the hidden rows; the rows after it cannot be held and are named in a warning.
void hideUnlistedRows(std::vector<std::int32_t> listed, model::Sheet& sheet, XlsxWarningList& warnings);

// The steps that follow the cells, on the kept elements: tab colour, view, default sizes, columns,
// merges and sheet rules, in that order, then the settings kept as the file held them
// (sheet_settings.h). The rules are those `scannedRules` read from the part, or without it the tree's;
// the extension entries kept as settings are the children of `extensions`, or without it those of the
// tree's extension list.
void readWorksheetSettings(const XmlNode& root, model::Sheet& sheet, const XlsxReadContext& context,
                           XlsxWarningList& warnings, XlsxSheetRulesReader* scannedRules = nullptr,
                           const XmlNode* extensions = nullptr);
void readSheetView(const XmlNode& root, model::Sheet& sheet);
void readColumns(const XmlNode& root, model::Sheet& sheet);
// What the sheet sets that the model cannot hold, as the sheet's warning names it: row and column
// outline groups (`rowOutlines` from the rows read), and whole columns formatted otherwise than the
// part's default format.
std::vector<std::string> sheetSettingsLeftOut(const XmlNode& root, const XlsxStyleSheet& styles, bool rowOutlines);

// The row and column bookkeeping of a sheet's cells, shared by every way of walking them.
class WorksheetCellReader {
 public:
  WorksheetCellReader(model::Sheet& sheet, const XlsxReadContext& context, XlsxWarningList& warnings)
      : sheet_(&sheet), context_(&context), warnings_(&warnings), mapper_(sheet, context.styles) {}
  // A `row` start tag: its number, height and hidden flag.
  void startRow(const XmlNode& row);
  // Counts a `c` of the current row; false when it passes the cell limit or the copied-text budget is
  // spent (it is then not read).
  bool countCell() { return ++cellCount_ <= context_->maxCells && !overTextBudget(); }
  // A counted `c` of the current row.
  void addCell(const XmlNode& c);
  // The same for a counted `c` at the scanner's start event, read from the scanner up to its end, so that
  // no tree is built for it. False when the part failed first or the element held more elements than a
  // cell may.
  bool readCell(PartScanner& part);
  bool overLimit() const { return cellCount_ > context_->maxCells; }
  bool overTextBudget() const { return copiedText_ > context_->copiedTextBudget; }
  std::uint64_t copiedText() const { return copiedText_; }
  const UnsupportedReferenceCount& unsupportedReferences() const { return unsupportedReferences_; }
  // The values its cells could not take as the part wrote them.
  const CellValueNotes& valueNotes() const { return valueNotes_; }
  // The array formulas read, as the sheet keeps them (anchor address to range), in cell order.
  core::Json arrayFormulas() const;
  // Keeps the numbers of the rows the part lists, for a sheet whose other rows are hidden.
  void listRows() { listingRows_ = true; }
  // The rows listed while listRows was on, in the order met.
  const std::vector<std::int32_t>& listedRows() const { return listedRows_; }
  // Whether a row of the part belongs to an outline group.
  bool rowOutlines() const { return rowOutlines_; }
  // Names the cells with a value or formula that were left out for an address past the grid (or one
  // that is no address), in one warning with the sheet's record; nothing when there were none.
  void addOffGridWarning();

 private:
  // The cell whose `c` has this `r` (null when it has none) made from its parts.
  void addCell(const std::string* r, const XlsxCellParts& parts);
  // The text of the element at the scanner's start event and of all within it, up to its end.
  bool readText(PartScanner& part, std::string& text, std::uint64_t& budget);

  model::Sheet* sheet_;
  const XlsxReadContext* context_;
  XlsxWarningList* warnings_;
  XlsxStyleMapper mapper_;
  SharedFormulaMap sharedFormulas_;
  std::vector<std::string> formulaWarnings_;
  UnsupportedReferenceCount unsupportedReferences_;
  CellValueNotes valueNotes_;
  std::int32_t lastRow_ = 0;
  std::int32_t rowNumber_ = 0;
  bool rowValid_ = false;
  bool rowPlaceKnown_ = true;  // false after a row past the grid, until a row gives its number
  std::int64_t column_ = 0;
  std::int64_t cellCount_ = 0;
  std::int64_t offGridCells_ = 0;
  // What readCell keeps of one `c` while its children are scanned, reused from cell to cell.
  std::string reference_;
  std::string style_;
  std::string type_;
  std::string value_;
  std::string formula_;
  std::string formulaType_;
  std::string sharedIndex_;
  std::string formulaRef_;
  XmlNode inlineString_;
  std::map<model::CellKey, std::string> arrayRanges_;
  bool listingRows_ = false;
  bool rowOutlines_ = false;
  std::vector<std::int32_t> listedRows_;
  std::uint64_t copiedText_ = 0;
};

}  // namespace brivane::io
