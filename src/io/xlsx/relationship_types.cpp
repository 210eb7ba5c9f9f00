/*
 * Works on the text of a Type alone: relationshipTypeName takes its last segment and maps it
 * through kStrictTwins, and transitionalRelationshipType puts that result behind the transitional
 * prefix.
 */
#include "io/xlsx/relationship_types.h"

#include <utility>

namespace brivane::io {
namespace {

constexpr std::string_view kStrictRelationshipTypes = "http://purl.oclc.org/ooxml/officeDocument/relationships/";

// The strict names that differ from their transitional twins'.
constexpr std::pair<std::string_view, std::string_view> kStrictTwins[] = {
    {"extendedProperties", "extended-properties"},
    {"customProperties", "custom-properties"},
};

}  // namespace

std::string_view relationshipTypeName(std::string_view type) {
  const std::size_t slash = type.rfind('/');
  // A type without a slash is its own name; one that ends in a slash gives an empty name.
  const std::string_view name = slash == std::string_view::npos ? type : type.substr(slash + 1);
  for (const auto& [strict, twin] : kStrictTwins) {
    if (name == strict) return twin;
  }
  return name;
}

std::string transitionalRelationshipType(std::string_view type) {
  if (!type.starts_with(kStrictRelationshipTypes)) return std::string(type);
  // A strict type ending in "customProperties" comes out as the transitional prefix plus
  // "custom-properties".
  return std::string(kTransitionalRelationshipTypes) + std::string(relationshipTypeName(type));
}

}  // namespace brivane::io
