// The first stage of the conditional-format import: a `cfRule` element read into a record in the
// file's own names, with its differential style resolved and its formulas translated.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "io/xlsx/read/theme.h"
#include "io/xlsx/warning_list.h"
#include "io/xml/node.h"

namespace brivane::io {

// The record of one rule of a block whose sqref is `range` (already trimmed and upper-cased); no value
// for a type the model has no counterpart for, which is warned about. Its formulas are translated (and
// their unknown functions warned about) before the type is looked at.
std::optional<core::Json> readXlsxCfRule(const XmlNode& rule, std::string_view range,
                                         const std::vector<core::Json>& differentialStyles, const ThemeColors& theme,
                                         XlsxWarningList& warnings);

// {"type", "val"}: the type ("min" when absent or empty) and the translated value, or null.
core::Json readXlsxCfvo(const XmlNode& cfvo, XlsxWarningList& warnings);

}  // namespace brivane::io
