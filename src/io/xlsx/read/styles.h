// The styles part of an XLSX package as the model needs it: one complete cell style per cell format
// (the position is a cell's `s`), whether that format shows dates, and one partial style per
// differential format (the position is a conditional-format rule's dxfId). Unreadable parts give the
// defaults, never an error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/json.h"
#include "io/xlsx/read/theme.h"
#include "io/xml/node.h"

namespace brivane::io {

// A cell format holds the positions of its pieces (number format code, font, fill, border) among the
// distinct pieces of the part, each kept once, and of its alignment among the distinct alignments; its
// complete style is built when a sheet asks for it. A part may list millions of formats, mostly alike, of
// which the cells use few: each costs a few bytes, and a style is built only for the formats in use.
class XlsxStyleSheet {
 public:
  // The default cell style alone, not a date, and no differential styles.
  XlsxStyleSheet();

  // Never 0.
  std::size_t cellFormatCount() const { return formats_.size(); }
  // The complete style of a cell format, built on each call; the default style for a position
  // outside the list.
  core::Json cellStyle(std::size_t format) const;
  // Whether the format's complete style is the default cell style, as a style table keys it. Worked out
  // once per format and kept (the style sheet is read by one import, on one thread).
  bool isDefaultStyle(std::size_t format) const;
  // Whether the format's number format shows a date or a time; false outside the list.
  bool isDate(std::size_t format) const;
  // Whether it shows a calendar date, not only a time of day or an elapsed time; false outside the list.
  bool isCalendarDate(std::size_t format) const;

  std::vector<core::Json> differentialStyles;

  // The part's first font, the workbook's default (complete, as a cell font); null without fonts.
  const core::Json* workbookFont() const { return workbookFont_ != kDefault ? &pieces_[workbookFont_] : nullptr; }
  // The part's font at that position in its list (complete, as a cell font); null outside the list.
  const core::Json* font(std::size_t index) const {
    return index < fonts_.size() ? &pieces_[fonts_[index]] : nullptr;
  }

 private:
  friend class XlsxStylesReader;
  static constexpr std::uint32_t kDefault = UINT32_MAX;  // the default style's own piece
  struct Format {
    std::uint32_t numFmt = kDefault;
    std::uint32_t font = kDefault;
    std::uint32_t fill = kDefault;
    std::uint32_t border = kDefault;
    std::uint32_t align = kDefault;  // among the alignments
    std::int32_t builtinNumFmt = -1;  // the built-in id the style keeps beside its code, or -1
    bool date = false;
    bool calendar = false;
    bool unlocked = false;  // its protection's flags where they differ from the defaults
    bool hidden = false;
  };
  struct Alignment {
    std::uint32_t horizontal;  // pieces of the two texts
    std::uint32_t vertical;
    std::int32_t indent;
    std::int32_t rotate;
    bool wrap;
    bool shrink;
    friend bool operator==(const Alignment&, const Alignment&) = default;
  };
  // The position of a piece equal to the value, the value stored first when none is.
  std::uint32_t piece(core::Json value);
  // The position of the value stored as a new piece.
  std::uint32_t addPiece(core::Json value);

  std::vector<Format> formats_;
  std::vector<Alignment> alignments_;
  std::vector<core::Json> pieces_;
  std::uint32_t workbookFont_ = kDefault;
  std::vector<std::uint32_t> fonts_;  // the part's fonts in order, as pieces
  std::unordered_map<std::string, std::uint32_t> pieceIndex_;  // by canonical text, for piece()
  mutable std::vector<std::int8_t> defaultStyle_;  // per format: -1 not known yet, 0 no, 1 yes
};

// The default style sheet.
XlsxStyleSheet defaultXlsxStyleSheet();

// The style sheet of a styles part; `theme` null means the built-in theme colours. The part is read
// element by element, not as a tree. No value when it is not well formed or nests deeper than 512; a
// root other than `styleSheet` gives the default style sheet.
std::optional<XlsxStyleSheet> readXlsxStylesPart(std::string_view text, const ThemeColors* theme);
// The same with the default style sheet for a part that does not parse.
XlsxStyleSheet readXlsxStyles(std::string_view text, const ThemeColors* theme);

// The pieces of the reader. A cell font is complete (the default font with what the file sets laid
// over it); a differential font holds only what the file sets, and a differential fill prefers the
// background colour.
core::Json readXlsxFont(const XmlNode& font, bool differential, const ThemeColors& theme);
core::Json readXlsxFill(const XmlNode& fill, bool differential, const ThemeColors& theme);
core::Json readXlsxBorder(const XmlNode& border, const ThemeColors& theme);
// A cell fill's `gradientFill`: a solid fill of the colour it has half way, with the gradient itself
// (its shape and its stops) kept for the writers; the none fill when no stop reads.
core::Json readXlsxGradientFill(const XmlNode& gradient, const ThemeColors& theme);

// The flag of an element such as `b` or `strike`: true without `val`, false for "0", "false" and
// "off" in any case and with blanks around, true for anything else.
bool xmlFlagElement(const XmlNode& element);

// "top", "bottom", "left", "right" and "diagonal", all null.
core::Json emptyBorderJson();

}  // namespace brivane::io
