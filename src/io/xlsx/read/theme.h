// Colours of an XLSX package as the model holds them ("#" and six upper-case hex digits): the twelve
// colours of the theme part, and the resolution of every SpreadsheetML colour element (explicit RGB,
// legacy palette index or theme index, each with an optional tint).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "io/xml/node.h"

namespace brivane::io {

// By theme index: 0 lt1, 1 dk1, 2 lt2, 3 dk2, 4 to 9 accent1 to accent6, 10 hlink, 11 folHlink.
using ThemeColors = std::array<std::string, 12>;

// The colours of the theme our XLSX writer produces; one shared constant.
const ThemeColors& defaultThemeColors();

// The colours of a theme part's colour scheme, each slot without a readable colour keeping the
// built-in one; no value when the text does not parse or has no colour scheme.
std::optional<ThemeColors> readXlsxTheme(std::string_view text);
// The same of a parsed theme part.
std::optional<ThemeColors> readXlsxTheme(const XmlNode& root);

// The colour a `color`, `fgColor`, `bgColor`, `tabColor` or data-bar and colour-scale element
// stands for, tint applied; no value when it names none.
std::optional<std::string> readXlsxColor(const XmlNode& element, const ThemeColors& theme);

// "#RRGGBB" of three channels 0..255.
std::string formatHexRgb(int r, int g, int b);

// The colour lightened (tint above 0) or darkened (below 0) through HSL by the SpreadsheetML rule;
// a text that is not six hex digits after an optional "#" comes back unchanged.
std::string applyTint(std::string_view rgb, double tint);

}  // namespace brivane::io
