// Cell decorations: the colour texts of styles and conditional formats.
#include "render/cell_decorations.h"

#include "core/ascii.h"

namespace brivane::render {

// The size test runs first, so front() is not called on an empty text.
std::optional<std::uint32_t> parseHexColour(std::string_view text) {
  if ((text.size() != 7 && text.size() != 4) || text.front() != '#') return std::nullopt;
  std::uint32_t rgb = 0;
  for (const char c : text.substr(1)) {
    const int digit = core::asciiHexValue(c);
    if (digit < 0) return std::nullopt;
    const auto value = static_cast<std::uint32_t>(digit);
    // A short form's digit fills both halves of its byte: "#1af" gives 0x11aaff.
    rgb = text.size() == 7 ? (rgb << 4) | value : (rgb << 8) | (value << 4) | value;
  }
  // Neither form carries alpha, so the colour is made opaque.
  return 0xff000000u | rgb;
}

}  // namespace brivane::render
