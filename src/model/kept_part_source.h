// Where the parts a workbook keeps from its file without reading them (custom XML, custom document
// properties, printer settings) are found: the file it was read from. The workbook's kept members name
// such a part without its bytes; a writer that gives it back asks this source for them as it writes, so
// that no command holds them, and one that does not give it back never reads them. Made by the reader
// that kept the parts (it knows their file's form); nothing else fills one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace brivane::model {

class KeptPartSource {
 public:
  virtual ~KeptPartSource() = default;

  // Whether the source holds the part named so (as the workbook's kept member names it).
  virtual bool holds(std::string_view part) const = 0;
  // Hands the part's bytes to `consume` piece by piece as they are read, and tells whether they came
  // whole and as they were when the part was kept (its size and checksum); false too for a part it does
  // not hold. A false result after pieces were handed on means those pieces are not the part.
  virtual bool pour(std::string_view part, const std::function<void(std::string_view)>& consume) const = 0;
};

// Where kept parts live, which only the reader that kept them fills (io/xlsx/document_parts.h and
// io/xlsx/kept_sheet_settings.h lay the members out): the "data" of each element of "parts" in the
// workbook's extra member "keptParts", and each member of "printerSettings" in a sheet's extra member
// "xlsxSettings".
inline constexpr std::string_view kKeptPartsMember = "keptParts";
inline constexpr std::string_view kSheetSettingsMember = "xlsxSettings";
inline constexpr std::string_view kSettingsPrinters = "printerSettings";

// How a kept member names a part its source holds, where a workbook document holds the part's bytes
// in base64: {"keptPart": name}. Such a value is a reference only where kept parts live; anywhere else
// the same object is what a file held, and is written as it was.
// Only a workbook with a source has references; a writer of documents writes the bytes in their place.
inline constexpr std::string_view kKeptPartMember = "keptPart";
core::Json keptPartReference(std::string_view part);
// The part the value names so, or null when it is no such reference; asked only where kept parts live.
const std::string* keptPartReferenced(const core::Json& value);

// A save first reads each kept part it gives back through once: one the source does not give as it
// came (damaged in the file as given) is left out of the save with this warning, "Parte <part>
// ilegible en el archivo de origen: descartada", and a record of the part left out.
std::string keptPartUnreadableWarning(std::string_view part);

// Why a save that gives back a kept part failed when its source no longer gave the part as it was
// once it was writing it (the file changed during the save):
// "la parte <part> del archivo de origen ha cambiado o está dañada".
std::string keptPartLostReason(std::string_view part);

}  // namespace brivane::model
