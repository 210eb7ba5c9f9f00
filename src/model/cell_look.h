// The typed look of a cell style: what every output draws or writes (screen, print, the XLSX style
// part), read once from the style's Json by one set of rules, so that a cell looks the same everywhere.
// Colours are 32-bit ARGB.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace brivane::model {

using Argb = std::uint32_t;

// The border styles of the file formats, in the order of their codes (0 none .. 13 slantDashDot).
enum class BorderStyle : std::uint8_t {
  None,
  Hair,
  Thin,
  Medium,
  Thick,
  Double,
  Dashed,
  Dotted,
  MediumDashed,
  DashDot,
  MediumDashDot,
  DashDotDot,
  MediumDashDotDot,
  SlantDashDot,
};

// Exact, case-sensitive names; the empty text and "none" are no border, any other name a thin line.
BorderStyle borderStyleFromName(std::string_view name);
// "thin", "mediumDashed", ...; "none" for no border.
std::string_view borderStyleName(BorderStyle style);

struct BorderLine {
  BorderStyle style = BorderStyle::None;
  std::optional<Argb> colour;  // absent: automatic (black)
  friend bool operator==(const BorderLine&, const BorderLine&) = default;
};

// The file formats' horizontal alignments; General leaves it to the kind of value.
enum class HorizontalAlign : std::uint8_t {
  General,
  Left,
  Center,
  Right,
  Fill,
  Justify,
  CenterContinuous,
  Distributed,
};
enum class VerticalAlign : std::uint8_t { Top, Middle, Bottom, Justify, Distributed };

// "general", "left", "center", "right", "fill", "justify", "centerContinuous", "distributed".
std::string_view horizontalAlignName(HorizontalAlign horizontal);

// The file formats' underlines; screens and print draw every one as a single line.
enum class UnderlineStyle : std::uint8_t { Single, Double, SingleAccounting, DoubleAccounting };

// "single", "double", "singleAccounting", "doubleAccounting".
std::string_view underlineStyleName(UnderlineStyle style);

// Text raised or lowered within its line; screens and print draw every one on the line.
enum class FontScript : std::uint8_t { Baseline, Superscript, Subscript };

// "baseline", "superscript", "subscript": the file formats' names.
std::string_view fontScriptName(FontScript script);

struct FontLook {
  std::string family = "Aptos";  // empty: the renderer's default family
  double size = 11;              // points, finite and above 0
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  std::optional<Argb> colour;  // absent: automatic (black)
  UnderlineStyle underlineStyle = UnderlineStyle::Single;  // when underline is set
  FontScript script = FontScript::Baseline;
};

// A fill of a pattern other than solid ("gray125", "lightGrid", ...), kept as the file formats write
// it; screens and print draw its cell in the look's fill colour.
struct FillPattern {
  std::string name;
  std::optional<Argb> foreground;
  std::optional<Argb> background;
};

// A gradient fill as the file formats write it: linear at `degree`, or a path from the rectangle
// `left`..`bottom` (fractions of the cell); screens and print draw its cell in the look's fill colour.
struct GradientStop {
  double position = 0;  // 0..1
  Argb colour = 0xFF000000u;
};
struct FillGradient {
  bool path = false;
  double degree = 0;
  double left = 0;
  double right = 0;
  double top = 0;
  double bottom = 0;
  std::vector<GradientStop> stops;  // at least one
};

struct CellLook {
  std::string numFmt = "General";
  // The id of the built-in number format a file named, beside the code it was read as (the style
  // member "numFmtId"): a file form that has such ids writes the id again while the code is the one
  // the id stands for, so that each reader shows it in its own locale's form (a short date, a currency).
  std::optional<std::int32_t> builtinNumFmt;
  FontLook font;
  std::optional<Argb> fill;  // a solid fill's colour, or the colour a pattern fill is drawn in; absent: no fill
  std::optional<FillPattern> pattern;  // only with a fill
  std::optional<FillGradient> gradient;  // only with a fill, which is then its gradientColour
  BorderLine top;
  BorderLine right;
  BorderLine bottom;
  BorderLine left;
  BorderLine diagonal;
  // The lines the diagonal draws: from the bottom-left corner up, from the top-left corner down.
  bool diagonalUp = false;
  bool diagonalDown = false;
  HorizontalAlign horizontal = HorizontalAlign::General;
  VerticalAlign vertical = VerticalAlign::Bottom;
  bool wrap = false;
  bool shrink = false;
  std::int32_t indent = 0;    // levels, 0..250
  std::int32_t rotation = 0;  // degrees -90..90 (positive turns counter-clockwise), or 255 stacked
  // What the sheet's protection does to the cell once it is on: a locked cell cannot be changed, a
  // hidden one does not show its formula.
  bool locked = true;
  bool hidden = false;
};

// The one reading of a colour text, for every output (the file writer keeps what it reads, and screen and
// print draw the same colour): surrounding spaces, TABs, LFs, CRs and VTs and leading "#" signs dropped,
// then three hex digits (each doubled), six (opaque) or eight (alpha first); anything else is no colour.
std::optional<Argb> parseColour(std::string_view text);

// The one colour a gradient is drawn in where only one can be: the colour it has half way, on the
// straight line between the stops around the middle (halves rounded up).
Argb gradientColour(const FillGradient& gradient);

// The look of a style object. Flags follow Json::truthy; colours parseColour; a value of the wrong kind
// or out of range gives the default.
CellLook readCellLook(const core::Json& style);

}  // namespace brivane::model
