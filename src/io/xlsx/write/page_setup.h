// A sheet's print settings as the worksheet's printOptions, pageMargins, pageSetup and headerFooter
// elements.
#pragma once

#include <string>

#include "model/sheet.h"

namespace brivane::io {

// The page margins, page setup, print options and header/footer elements; "" without a page setup.
std::string writeXlsxPageSetup(const model::Sheet& sheet);

}  // namespace brivane::io
