// A sheet's print settings: the free-form "pageSetup" Json (with the options of one print request) read
// into one normalised record, written back, and the small questions printing and the XLSX reader and
// writer ask of it (paper table, margin presets, printable size, title-row spans). Pure functions; any
// unreadable value falls back to its default, nothing here fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "model/page_setup_defaults.h"

namespace brivane::model {
class Sheet;
}

namespace brivane::layout {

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
};

struct PaperSize {
  std::int32_t code;
  std::string_view id;  // the key used in Json and XLSX
  double widthMm;
  double heightMm;
  std::string_view label;
};

using model::Margins;
using model::RowSpan;

// A width and height in the unit the function names.
struct PageExtent {
  double width;
  double height;
};

inline constexpr double kPointsPerMm = 72.0 / 25.4;
inline constexpr double kPointsPerCm = 72.0 / 2.54;

// Each key is taken from `options` when it is an object holding the key, else from `sheetSetup`; a
// present but unsuitable value keeps the default rather than asking the sheet.
PageSetup readPageSetup(const core::Json& options, const core::Json& sheetSetup);
PageSetup pageSetupForPrint(const core::Json& options, const model::Sheet& sheet);
// The sheet alone decides.
PageSetup pageSetupOf(const model::Sheet& sheet);

core::Json pageSetupToJson(const PageSetup& setup);
using model::defaultPageSetupJson;

// The row with `code`, else A4.
const PaperSize& paperSizeByCode(int code);
// Oriented: landscape swaps the paper's sides.
PageExtent paperSizeMm(const PageSetup& setup);
// Paper less margins, in points; not clamped, so margins wider than the paper give a negative size.
PageExtent printableSizePt(const PageSetup& setup);

Margins parseMargins(const core::Json& margins);
using model::marginPresetName;
using model::marginPresetValues;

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
core::Json optionalTextToJson(const std::optional<std::string>& text);

using model::parseRowSpan;
std::optional<RowSpan> parseTitleRows(const std::optional<std::string>& text);

}  // namespace brivane::layout
