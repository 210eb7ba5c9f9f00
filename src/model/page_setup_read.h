// A sheet's "pageSetup" Json read into one normalised record, and the readings of its members, for
// every writer that needs the settings printing uses (the print layout and the XLSX export). Pure
// functions; any unreadable value falls back to its default, nothing here fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "model/a1.h"
#include "model/page_setup_defaults.h"

namespace brivane::model {

class Sheet;
class Workbook;

struct PageSetup {
  std::uint32_t orientation = 0;  // 0 portrait, 1 landscape
  std::uint32_t paperCode = 0;    // a row of the paper table; unknown codes print as A4
  std::int32_t scalePercent = 100;
  bool fitToWidth = false;
  core::Json margins = core::Json("normal");  // as given; read through parseMargins
  std::optional<std::string> printArea;
  std::optional<std::string> titleRows;
  bool gridlines = false;
  std::int32_t headerCode = 0;  // 0 none, 1 page number, 2 sheet name
  std::int32_t footerCode = 0;
  // Manual page breaks: the last row or column of a page, ascending, each once.
  std::vector<std::int32_t> rowBreaks;
  std::vector<std::int32_t> colBreaks;
};

struct PaperSize {
  std::int32_t code;
  std::string_view id;  // the key used in Json and XLSX
  double widthMm;
  double heightMm;
  std::string_view label;
};

// Each key is taken from `options` when it is an object holding the key, else from `sheetSetup`; a
// present but unsuitable value keeps the default rather than asking the sheet.
PageSetup readPageSetup(const core::Json& options, const core::Json& sheetSetup);
// The sheet alone decides.
PageSetup pageSetupOf(const Sheet& sheet);

// The rows or columns after which a page ends, from an array of numbers: whole numbers within the
// sheet (`limit` rows or columns), ascending, each once; anything else is left out.
std::vector<std::int32_t> readPageBreaks(const core::Json& value, std::int32_t limit);

// The row with `code`, else A4.
const PaperSize& paperSizeByCode(int code);

Margins parseMargins(const core::Json& margins);

// NaN and 0 give 100; otherwise rounded half up and held to 10..400.
int clampScalePercent(double x);
// The number a Json stands for, as a script's Number() would read it; `value` null means absent (NaN).
double jsonToNumber(const core::Json* value);
// The text a Json stands for, as a script's String() would give it.
std::string jsonToText(const core::Json& value);

// "page" 1, "sheet" 2, anything else 0.
int headerFooterCode(const core::Json& value);
// The header or footer text of a built-in code, with its codes unexpanded.
std::string defaultHeaderFooterText(int code);

std::optional<RowSpan> parseTitleRows(const std::optional<std::string>& text);

// A sheet's print area as that sheet reads it: a range written bare or naming the sheet itself
// ("Datos!B2:C5", "'Mis datos'!$B$2:$C$5"; the name finds its sheet as the workbook's look-up finds it,
// namesSheet). No range for an area that names another sheet (said apart, as the user is told which) or
// that reads as no range.
struct PrintAreaRead {
  std::optional<core::Range> range;
  bool namesOtherSheet = false;
};
PrintAreaRead readPrintArea(std::string_view text, const Sheet& sheet, const Workbook* workbook);
// The warning of an area that gives no range: which area of which sheet, why, and then `outcome`.
std::string unusedPrintAreaWarning(std::string_view text, std::string_view sheetName, const PrintAreaRead& read,
                                   std::string_view outcome);

}  // namespace brivane::model
