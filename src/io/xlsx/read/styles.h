// The styles part of an XLSX package as the model needs it: one complete cell style per cell format
// (the position is a cell's `s`), whether that format shows dates, and one partial style per
// differential format (the position is a conditional-format rule's dxfId). Unreadable parts give the
// defaults, never an error.
#pragma once

#include <string_view>
#include <vector>

#include "core/json.h"
#include "io/xlsx/read/theme.h"
#include "io/xml/node.h"

namespace brivane::io {

struct XlsxStyleSheet {
  std::vector<core::Json> cellStyles;      // never empty
  std::vector<bool> dateStyles;            // same length as cellStyles
  std::vector<core::Json> differentialStyles;
};

// The default cell style alone, not a date, and no differential styles.
XlsxStyleSheet defaultXlsxStyleSheet();

// The style sheet of a styles part; `theme` null means the built-in theme colours.
XlsxStyleSheet readXlsxStyles(std::string_view text, const ThemeColors* theme);
// The same of a parsed styles part.
XlsxStyleSheet readXlsxStyles(const XmlNode& root, const ThemeColors* theme);

// The pieces of the reader. A cell font is complete (the default font with what the file sets laid
// over it); a differential font holds only what the file sets, and a differential fill prefers the
// background colour.
core::Json readXlsxFont(const XmlNode& font, bool differential, const ThemeColors& theme);
core::Json readXlsxFill(const XmlNode& fill, bool differential, const ThemeColors& theme);
core::Json readXlsxBorder(const XmlNode& border, const ThemeColors& theme);

// The flag of an element such as `b` or `strike`: true without `val`, false for "0", "false" and
// "off" in any case and with blanks around, true for anything else.
bool xmlFlagElement(const XmlNode& element);

// "top", "bottom", "left", "right" and "diagonal", all null.
core::Json emptyBorderJson();

}  // namespace brivane::io
