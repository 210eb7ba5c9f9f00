// A sheet's print settings as the worksheet's printOptions, pageMargins, pageSetup, headerFooter and
// page break elements.
#pragma once

#include <string>

#include "io/xlsx/write/sheet_settings.h"
#include "model/sheet.h"

namespace brivane::io {

// The print settings elements; "" when the sheet has no page setup and its file held none of them.
// Those its file held are written as they were, but where the model's page setup changed since.
std::string writeXlsxPageSetup(const model::Sheet& sheet, const KeptIds& ids = {});
// The pageSetUpPr element of the sheet's properties: the file's, with the model's fit to page when that
// changed; "" when there is none to write.
std::string writeXlsxPageSetupProperties(const model::Sheet& sheet);

}  // namespace brivane::io
