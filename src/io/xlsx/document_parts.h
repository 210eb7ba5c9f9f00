// What a workbook read from .xlsx keeps of the package's parts beside the workbook, among its extra
// members, for the writer to give back: the document's properties (title, subject, author...; a save
// sets only the time and author of the change) and the extended properties a user types (company,
// manager, hyperlink base), as texts by element name; and the parts that stand alone (custom document
// properties, custom XML data) with their own relationships parts and what those reach, byte for byte.
#pragma once

#include <span>
#include <string_view>

#include "model/kept_part_source.h"

namespace brivane::io {

// {"title": "...", "creator": "...", ...}: the core properties but the time and author of the last
// change (a save sets them) and the creation time (the workbook's own).
inline constexpr std::string_view kCorePropertiesMember = "coreProperties";
// {"Company": "...", "Manager": "...", "HyperlinkBase": "..."}.
inline constexpr std::string_view kExtendedPropertiesMember = "extendedProperties";
// {"relationships": [{"source": "package" or "workbook", "type", "target"}], "parts": [{"name",
// "contentType", "data"}]}: each relationship's target is the name of a part kept, a package path;
// the data is the part's bytes in base64 (or, read from a package, model::keptPartReference).
using model::kKeptPartsMember;

// A core property: the prefix its element is written with ("dc", "cp") and its local name.
struct CoreProperty {
  std::string_view prefix;
  std::string_view name;
};
std::span<const CoreProperty> keptCoreProperties();
std::span<const std::string_view> keptExtendedProperties();

// Whether a relationship from the package or the workbook part reaches a part kept this way: its type
// is that of custom XML data or of custom document properties (in either form of the file format).
bool keptRelationshipType(std::string_view type);

// Whether a part may be written back under its own name: not where the writer puts its own parts (the
// xl/ folder, the content types, the package relationships, the core and extended properties).
bool keptPartPlaceable(std::string_view path);

}  // namespace brivane::io
