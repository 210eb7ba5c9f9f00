/*
 * Holds the tables of document properties that are kept and decides which other package parts may
 * be kept. The two accessors hand out views of static tables, and the two predicates work on text
 * alone, so no call depends on another. A part has to pass both the reserved-name test and the
 * path-shape test to be placeable.
 */
#include "io/xlsx/document_parts.h"

#include <initializer_list>
#include <string>

#include "core/ascii.h"
#include "io/xlsx/relationship_types.h"

namespace brivane::io {
namespace {

constexpr CoreProperty kCoreProperties[] = {
    {"dc", "title"},       {"dc", "subject"},     {"dc", "creator"},         {"cp", "keywords"},
    {"dc", "description"}, {"cp", "revision"},    {"cp", "category"},        {"cp", "contentStatus"},
    {"dc", "language"},    {"dc", "identifier"},  {"cp", "version"},         {"cp", "lastPrinted"},
};

constexpr std::string_view kExtendedProperties[] = {"Manager", "Company", "HyperlinkBase"};

}  // namespace

std::span<const CoreProperty> keptCoreProperties() { return kCoreProperties; }
std::span<const std::string_view> keptExtendedProperties() { return kExtendedProperties; }

bool keptRelationshipType(std::string_view type) {
  const std::string_view name = relationshipTypeName(type);
  return name == "customXml" || name == "custom-properties";
}

bool keptPartPlaceable(std::string_view path) {
  // Lowered first so that names differing just in case collide, as "XL/a.bin" does with the xl/
  // folder.
  const std::string key = core::asciiLowered(path);
  if (key.starts_with("xl/")) return false;
  for (const std::string_view own : {"[content_types].xml", "_rels/.rels", "docprops/core.xml", "docprops/app.xml"}) {
    if (key == own) return false;
  }
  // A package path: segments that are neither empty nor dots, no backslash, no control character.
  std::size_t start = 0;
  // Runs one step past the end so that the last segment is checked too; "a/" and an empty path
  // both fail on an empty segment.
  for (std::size_t i = 0; i <= key.size(); ++i) {
    if (i < key.size() && key[i] != '/') {
      // Without the cast, bytes above 0x7F would count as negative where char is signed, and be
      // refused as control characters.
      if (key[i] == '\\' || static_cast<unsigned char>(key[i]) < 0x20) return false;
      continue;
    }
    const std::string_view segment = std::string_view(key).substr(start, i - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = i + 1;
  }
  return true;
}

}  // namespace brivane::io
