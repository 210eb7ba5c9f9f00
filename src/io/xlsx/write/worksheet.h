// One worksheet part of an XLSX export: the sheet's view, column widths, rows and typed cells (texts
// into the shared strings, formats from the style registry), merges, and the texts other writers
// prepared for it, in the element order the file form requires.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "io/common/file_formats.h"
#include "io/xlsx/write/sheet_parts.h"
#include "io/xlsx/write/shared_strings.h"
#include "io/xlsx/write/sheet_settings.h"
#include "io/xlsx/write/styles.h"
#include "io/xlsx/warning_list.h"
#include "model/sheet.h"

namespace brivane::formula {
struct ReferenceRenames;
}

namespace brivane::io {

// Pixels to the file's character widths, to two decimals and not below 0: 64 gives 8.43.
double columnWidthChars(double px);

// The value of the first ref="..." in an element text, or "".
std::string refAttributeValue(std::string_view text);

// The error values the file form knows; any other error text cannot be written as one.
bool isXlsxErrorText(std::string_view text);

class XlsxSheetWriter {
 public:
  XlsxSheetWriter(const model::Sheet& sheet, bool tabSelected, XlsxStyles& styles, XlsxSharedStrings& strings,
                  XlsxWarningList* warnings, const XlsxExportOptions& options, const XlsxSheetParts& parts);

  // The worksheet part; called once, in one of its two forms.
  std::string writeSheet();
  // The same text handed to `consume` in pieces of about 64 KiB as it is written, so that a large
  // part is never held whole.
  void writeSheet(const std::function<void(std::string_view)>& consume);
  // Formulas are written with references to renamed sheets and tables following them; set before
  // writeSheet.
  void setRenames(const formula::ReferenceRenames* renames) { renames_ = renames; }
  // The tabs the file's views selected stand (the workbook's active sheet is still the file's active
  // tab); otherwise the sheet's view selects its tab when it is the active sheet, and only then. Set
  // before writeSheet.
  void setReadTabSelectionStands(bool stands) { readTabSelectionStands_ = stands; }
  // The exported autofilter's range, "" when there is none; set by writeSheet.
  const std::string& autofilterRef() const { return autofilterRef_; }
  // Cells whose text was cut to the file form's 32,767 UTF-16 units; set by writeSheet.
  std::uint64_t cutTexts() const { return cutTexts_; }
  // Cells whose text held characters the file form cannot (NUL, U+FFFE, U+FFFF), left out of it.
  std::uint64_t strippedTexts() const { return strippedTexts_; }
  // The `c` elements written, and the bytes of the shared strings they point at (each cell's own
  // copy, as the import counts them); set by writeSheet.
  std::uint64_t cellsWritten() const { return cellsWritten_; }
  std::uint64_t sharedTextBytes() const { return sharedTextBytes_; }

  std::string dimensionRef() const;
  // The cell-format index of a cell, asked of the registry once per style and date flag.
  std::int32_t cellXfIndex(const model::Cell& cell);

 private:
  void write();
  void writeSheetProperties(const KeptSheetSettings& kept);
  void writeSheetViews(const KeptSheetSettings& kept);
  void writeSheetFormat(const KeptSheetSettings& kept);
  void writeCols();
  void writeSheetData();
  void writeCell(const model::Cell& cell, std::int32_t row, std::int32_t col);
  void writeMergeCells();
  // Hands what was written to the consumer, when there is one and enough has gathered (or `all`).
  void handOn(bool all);

  const model::Sheet& sheet_;
  bool tabSelected_;
  bool readTabSelectionStands_ = false;
  XlsxStyles& styles_;
  XlsxSharedStrings& strings_;
  XlsxWarningList* warnings_;
  const XlsxExportOptions& options_;
  const XlsxSheetParts& parts_;
  const formula::ReferenceRenames* renames_ = nullptr;
  std::vector<std::int32_t> formatCache_;  // per style index and date flag; -1 until asked
  std::string autofilterRef_;
  std::uint64_t cutTexts_ = 0;
  std::uint64_t strippedTexts_ = 0;
  std::uint64_t cellsWritten_ = 0;
  std::uint64_t sharedTextBytes_ = 0;
  std::string out_;
  const std::function<void(std::string_view)>* consume_ = nullptr;
  // The sheet's array formulas whose range starts at their anchor: anchor to range in A1 form.
  std::unordered_map<model::CellKey, std::string, model::CellKeyHash> arrayRanges_;
};

// The array formulas of a sheet that can be written as such: those whose anchor is a cell address and
// whose range reads as one starting at that cell.
std::unordered_map<model::CellKey, std::string, model::CellKeyHash> writableArrayFormulas(const model::Sheet& sheet);

}  // namespace brivane::io
