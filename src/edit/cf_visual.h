// The outcome of conditional formatting for one cell, and the visual rules that draw from the
// numbers of their ranges: colour scales, data bars and icon sets, with their colour arithmetic.
#pragma once

#include "core/json.h"
#include "edit/cf_cache.h"
#include "edit/cf_rule.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brivane::edit {

struct CfDataBar {
  double value = 0;  // length as a fraction, 0 to 1
  std::string color;
  bool gradient = true;
  bool negative = false;  // below 0 in a range with negatives: drawn leftwards from the centre
  bool centered = false;  // the range holds negatives: bars start at the centre, half width full
  std::string negColor;
};

struct CfIcon {
  std::string set;
  std::int32_t index = 0;  // 0 for the highest values unless the rule is reversed
  std::int32_t count = 0;
};

struct CfResult {
  CfFormat format;
  std::optional<CfDataBar> dataBar;
  std::optional<std::string> scaleColor;
  std::optional<CfIcon> icon;

  bool isEmpty() const;
};

struct Rgb {
  std::int32_t r = 0;
  std::int32_t g = 0;
  std::int32_t b = 0;
};

inline constexpr const char* kScaleLowColor = "#F8696B";
inline constexpr const char* kScaleMidColor = "#FFEB84";
inline constexpr const char* kScaleHighColor = "#63BE7B";

// Each evaluator needs a stored Number or Date cell and at least one number in the rule's ranges.
std::optional<std::string> evaluateColorScale(const CfContext& ctx, const CfRule& rule, const model::Cell* cell);
std::optional<CfDataBar> evaluateDataBar(const CfContext& ctx, const CfRule& rule, const model::Cell* cell);
std::optional<CfIcon> evaluateIconSet(const CfContext& ctx, const CfRule& rule, const model::Cell* cell);

// "#RRGGBB" (the "#" optional, "#RGB" short form, eight digits read without their alpha);
// unreadable text is black.
Rgb parseHexColor(std::string_view text);
// Channels rounded half up and limited to 0..255 (NaN gives 0), as "#RRGGBB" in upper case.
std::string formatHexColor(double r, double g, double b);
// The colour at `t` (not limited) on the straight line from `from` to `to`.
std::string interpolateColor(std::string_view from, std::string_view to, double t);

}  // namespace brivane::edit
