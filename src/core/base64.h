// Bytes as base64 text (RFC 4648, with padding) and back: how a workbook document carries the bytes of
// a part it keeps whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brivane::core {

std::string base64Encode(std::string_view bytes);
// The bytes, or none when the text is not base64 (white space is not allowed).
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace brivane::core
