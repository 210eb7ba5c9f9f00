// Relationship types in the two forms of the file format: the transitional one this program writes,
// and the strict one, whose types mostly end as their transitional twins do.
#pragma once

#include <string>
#include <string_view>

namespace brivane::io {

inline constexpr std::string_view kTransitionalRelationshipTypes =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The last segment of a Type, as the transitional form writes it: the strict "extendedProperties"
// and "customProperties" are "extended-properties" and "custom-properties".
std::string_view relationshipTypeName(std::string_view type);

// The Type to write for one read in either form: a strict one of the office document relationships
// becomes its transitional twin; any other is kept.
std::string transitionalRelationshipType(std::string_view type);

}  // namespace brivane::io
