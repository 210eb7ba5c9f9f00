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
#include "model/page_setup_read.h"

namespace brivane::model {
class Sheet;
}

namespace brivane::layout {

using model::PageSetup;
using model::PaperSize;
using model::Margins;
using model::RowSpan;

// A width and height in the unit the function names.
struct PageExtent {
  double width;
  double height;
};

inline constexpr double kPointsPerMm = 72.0 / 25.4;
inline constexpr double kPointsPerCm = 72.0 / 2.54;

using model::readPageSetup;
PageSetup pageSetupForPrint(const core::Json& options, const model::Sheet& sheet);
using model::pageSetupOf;

core::Json pageSetupToJson(const PageSetup& setup);
using model::defaultPageSetupJson;

using model::paperSizeByCode;
// Oriented: landscape swaps the paper's sides.
PageExtent paperSizeMm(const PageSetup& setup);
// Paper less margins, in points; not clamped, so margins wider than the paper give a negative size.
PageExtent printableSizePt(const PageSetup& setup);

using model::parseMargins;
using model::marginPresetName;
using model::marginPresetValues;

using model::clampScalePercent;
using model::jsonToNumber;
using model::jsonToText;

using model::defaultHeaderFooterText;
using model::headerFooterCode;
core::Json optionalTextToJson(const std::optional<std::string>& text);

using model::parseRowSpan;
using model::parseTitleRows;

}  // namespace brivane::layout
