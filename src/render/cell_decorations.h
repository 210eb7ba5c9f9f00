// Cell decorations: the colour texts of styles and conditional formats.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace brivane::render {

// "#rrggbb" or "#rgb" (each digit doubled), either case, as an opaque ARGB colour; anything else is no colour.
std::optional<std::uint32_t> parseHexColour(std::string_view text);

}  // namespace brivane::render
