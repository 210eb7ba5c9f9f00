// Base64 (RFC 4648, the standard alphabet, padded): how binary data such as a printer's settings rides
// inside a JSON text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brivane::core {

std::string base64Encode(std::string_view bytes);
// The bytes of a padded base64 text; none for a text that is not one (a wrong length, a byte outside
// the alphabet, padding anywhere but at the end). Blanks are not allowed.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace brivane::core
