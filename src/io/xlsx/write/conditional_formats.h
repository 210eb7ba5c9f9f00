// Conditional formats on their way into a worksheet, second stage: a list of records becomes the
// worksheet's conditionalFormatting elements, with priorities 1, 2, 3 in list order and each format
// registered as a differential format.
#pragma once

#include <string>

#include "core/json.h"
#include "formula/reference_renames.h"

namespace brivane::io {

class XlsxStyles;

// The conditionalFormatting elements of a list of records; "" when nothing is written. Formulas name
// renamed sheets and tables by their new names.
std::string conditionalFormattingXml(const core::Json& records, XlsxStyles& styles,
                                     formula::ScopedRenames renames = {});

}  // namespace brivane::io
