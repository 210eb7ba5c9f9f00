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

// How a kept member names a part its source holds, where a workbook document holds the part's bytes
// in base64: {"keptPart": name}. Only a workbook with a source has such values; a writer of documents
// writes the bytes in their place.
inline constexpr std::string_view kKeptPartMember = "keptPart";
core::Json keptPartReference(std::string_view part);
// The part the value names so, or null when it is no such reference.
const std::string* keptPartReferenced(const core::Json& value);

// Why a save that gives back a kept part failed when its source no longer gave the part as it was:
// "la parte <part> del archivo de origen ha cambiado o está dañada".
std::string keptPartLostReason(std::string_view part);

}  // namespace brivane::model
