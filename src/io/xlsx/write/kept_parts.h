// The parts a workbook kept from its file that stand alone (custom document properties, custom XML
// data, with their own relationships parts), written back byte for byte under the names their package
// gave them, with the relationships that reach them from the package and from the workbook part and
// their content types; a part the workbook's source holds is copied from there as the package is written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/xlsx/package/zip_writer.h"
#include "io/xlsx/warning_list.h"
#include "model/workbook.h"

namespace brivane::io {

// A relationship to write: its Type and its Target, relative to the part that holds it.
struct XlsxRelationship {
  std::string type;
  std::string target;
};

struct XlsxKeptParts {
  std::vector<XlsxPart> parts;
  std::vector<std::pair<std::string, std::string>> contentTypeOverrides;  // part name (with "/"), type
  std::vector<XlsxRelationship> packageRelationships;
  std::vector<XlsxRelationship> workbookRelationships;  // from xl/workbook.xml
};

// A part's name as a message shows it: whole, or its first 200 bytes (whole characters) and "…".
std::string shownPartName(std::string_view name);

// A kept part's content, to be written under `name`: copied from the workbook's source when `data` names
// a part there (model::keptPartReference), else the bytes of `data` in base64 (a workbook document's
// form), decoded as the part is written. A part the source holds is read through once first: one it
// does not give as it came (damaged in the file) is none, as is data that is no base64, each left out
// with a warning and its record in `warnings`.
std::optional<XlsxPart> keptPartContent(std::string name, const core::Json& data, const model::KeptPartSource* source,
                                        XlsxWarningList* warnings);

// What the workbook's keptParts member holds that can be written: a part whose name is taken or too
// long for the package, whose data or content type does not read, or that its source no longer gives
// as it came, is left out with a warning, and so is a relationship to a part not written or of a type
// no kept part has (keptRelationshipType); one warning names each part.
XlsxKeptParts writeKeptParts(const model::Workbook& workbook, XlsxWarningList* warnings);

}  // namespace brivane::io
