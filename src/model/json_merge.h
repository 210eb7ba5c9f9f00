// Deep merge and canonical text of JSON values: styles are merged over the default style and keyed by their
// canonical text, so that equal styles are stored once whatever their member order.
#pragma once

#include <string>

#include "core/json.h"

namespace brivane::core {

// Objects merge key by key at every depth; any other patch value replaces the base value whole.
// A base that is not an object counts as an empty object; a patch that is not an object changes nothing.
Json mergeJson(const Json& base, const Json& patch);

// Compact text with object members ordered by their keys' UTF-16 units.
std::string canonicalJson(const Json& value);

}  // namespace brivane::core
