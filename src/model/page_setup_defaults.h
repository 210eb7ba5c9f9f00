// The pieces of a sheet's print settings that readers and writers below the print layout need: the
// default page-setup Json, the three margin presets and the title-row span. The print layout builds
// on them and re-exports them under its own namespace.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace brivane::model {

// Centimetres.
struct Margins {
  double top;
  double right;
  double bottom;
  double left;
};

// Rows 1-based, first <= last, at most 10 rows.
struct RowSpan {
  std::int32_t first;
  std::int32_t last;
};

// "orientation" "portrait", "paperSize" "A4", "scale" 100, "fitToWidth" false, "margins" "normal",
// "printArea" null, "titleRows" null, "gridlines" false, "headerFooter" {"header" "none", "footer" "none"}.
core::Json defaultPageSetupJson();

// 1 "narrow", 2 "wide", any other code "normal".
std::string marginPresetName(int code);
Margins marginPresetValues(int code);

// Two row numbers joined by ":", each with an optional "$": ordered, first raised to 1 and the span cut
// to 10 rows. A lone number, a cell range or trailing text gives none.
std::optional<RowSpan> parseRowSpan(std::string_view text);

}  // namespace brivane::model
