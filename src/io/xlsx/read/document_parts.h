// The package's parts beside the workbook that a workbook keeps (document_parts.h of the XLSX room):
// the core and extended properties, found through the package's relationships, and the parts that
// stand alone (custom document properties, custom XML data), found through the package's and the
// workbook part's relationships and kept whole with their own relationships. A group of such parts
// that cannot be written back under its names (one stored among the workbook's own parts, one without a
// content type, one that cannot be read) is content left out, with its record.
#pragma once

#include <string_view>

#include "io/xlsx/package/zip_reader.h"
#include "io/xlsx/read/read_ledger.h"
#include "io/xlsx/warning_list.h"
#include "io/xml/node.h"
#include "model/workbook.h"

namespace brivane::io {

// `packageRels` and `workbookRels` are the trees of the package's and the workbook part's
// relationships, when they could be read. The parts read and kept, and the groups left out, go to the
// ledger.
void readDocumentParts(ZipPackage& package, const XmlNode* packageRels, std::string_view workbookPath,
                       const XmlNode* workbookRels, model::Workbook& workbook, XlsxWarningList& warnings,
                       ReadLedger& ledger);

}  // namespace brivane::io
