// Colour scales, data bars and icon sets: each places the cell's number among the numbers of the
// rule's ranges (taken once per rule from the cache) and turns that place into its decoration.
#include "edit/cf_visual.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "core/ascii.h"

namespace brivane::edit {

namespace {

// The cell's number and the rule's statistics, when the cell holds a number and the ranges do.
struct Placement {
  // The statistics are referred to, not copied, so a Placement is meant for use within one
  // evaluation.
  double v;
  const CfRangeStats& stats;
};

// Reads the cell first, so a cell without a number never asks the cache for the rule's statistics.
std::optional<Placement> place(const CfContext& ctx, const CfRule& rule, const model::Cell* cell) {
  const std::optional<double> v = cellNumber(cell);
  if (!v) return std::nullopt;
  const CfRangeStats& stats = ctx.cache.rangeValues(ctx.sheet, rule);
  if (stats.values.empty()) return std::nullopt;
  return Placement{*v, stats};
}

// The fraction of the way from min to max; 0.5 when all numbers are equal.
double fractionOf(double v, const CfRangeStats& stats) {
  // In a range from 10 to 20, 15 gives 0.5 and 20 gives 1. The test on the span also avoids a
  // division by zero.
  const double span = stats.max - stats.min;
  return span > 0 ? (v - stats.min) / span : 0.5;
}

struct IconSetInfo {
  std::string_view name;
  std::int32_t count;
};

// The count selects the thresholds in evaluateIconSet: 3 uses thirds and anything else uses
// fifths, so a set of another size needs its own branch there.
constexpr std::array<IconSetInfo, 4> kIconSets{{
    {"arrows", 5},
    {"ratings", 5},
    {"traffic", 3},
    {"flags", 3},
}};

using core::isAsciiSpace;

// Limits a fraction to 0..1; NaN (infinite numbers in the range) counts as 0 so that painters never
// receive it.
double unitFraction(double f) { return std::isnan(f) ? 0.0 : std::clamp(f, 0.0, 1.0); }

// NaN is handled first because clamp would let it through, and formatHexColor converts the result
// to an unsigned integer.
double roundChannel(double x) {
  if (std::isnan(x)) return 0;
  return std::clamp(std::floor(x + 0.5), 0.0, 255.0);
}

}  // namespace

bool CfResult::isEmpty() const { return format.isEmpty() && !dataBar && !scaleColor && !icon; }

// Two colours form one straight blend. With three, the middle colour sits at 0.5 and each half is
// stretched to 0..1; colours after the third are ignored.
std::optional<std::string> evaluateColorScale(const CfContext& ctx, const CfRule& rule, const model::Cell* cell) {
  const auto at = place(ctx, rule, cell);
  if (!at) return std::nullopt;
  static const std::vector<std::string> kDefaults{kScaleLowColor, kScaleMidColor, kScaleHighColor};
  const std::vector<std::string>& colors = rule.scaleColors ? *rule.scaleColors : kDefaults;
  if (colors.size() < 2) return std::nullopt;
  const double t = unitFraction(fractionOf(at->v, at->stats));
  if (colors.size() == 2) return interpolateColor(colors[0], colors[1], t);
  if (t <= 0.5) return interpolateColor(colors[0], colors[1], t * 2);
  // A fraction of 0.75 becomes 0.5 here, halfway between the second and third colours. At exactly
  // 0.5 the branch above yields the second colour, so the halves join without a jump.
  return interpolateColor(colors[1], colors[2], (t - 0.5) * 2);
}

std::optional<CfDataBar> evaluateDataBar(const CfContext& ctx, const CfRule& rule, const model::Cell* cell) {
  const auto at = place(ctx, rule, cell);
  if (!at) return std::nullopt;
  static const CfBarSettings kDefaultBar;
  const CfBarSettings& settings = rule.bar ? *rule.bar : kDefaultBar;
  // Limits set in the rule replace those of the ranges, so the cell's number can lie outside
  // lo..hi; unitFraction cuts off the excess.
  const double lo = settings.min.value_or(at->stats.min);
  const double hi = settings.max.value_or(at->stats.max);
  const double v = at->v;
  double f;
  if (lo < 0) {
    // Both directions share one scale, so lengths stay comparable: from -50 to 100, k is 100 and
    // -25 gets a bar of 0.25 towards the negative side.
    const double k = std::max(std::fabs(hi), std::fabs(lo));
    f = k > 0 ? std::fabs(v) / k : 0;
  } else if (hi - lo > 0) {
    f = (v - lo) / (hi - lo);
  } else {
    // No usable span, because the limits are equal or reversed: the bar is full from hi upwards
    // and empty below it.
    f = v >= hi ? 1 : 0;
  }
  CfDataBar bar;
  bar.value = unitFraction(f);
  bar.color = settings.color.empty() ? kDefaultBarColor : settings.color;
  bar.gradient = settings.gradient;
  // Depends on the lower limit as well as the sign: with a set minimum of 0, -5 is not drawn as
  // negative but gets length 0.
  bar.negative = lo < 0 && v < 0;
  bar.centered = lo < 0;
  bar.negColor = settings.negColor.empty() ? kDefaultNegativeBarColor : settings.negColor;
  return bar;
}

std::optional<CfIcon> evaluateIconSet(const CfContext& ctx, const CfRule& rule, const model::Cell* cell) {
  const auto at = place(ctx, rule, cell);
  if (!at) return std::nullopt;
  const std::string_view set = rule.iconSet && !rule.iconSet->empty() ? std::string_view(*rule.iconSet) : "arrows";
  const auto info = std::find_if(kIconSets.begin(), kIconSets.end(),
                                 [set](const IconSetInfo& candidate) { return candidate.name == set; });
  if (info == kIconSets.end()) return std::nullopt;
  // Not limited to 0..1, as the thresholds below accept any value; NaN fails every comparison and
  // gets the last icon. Equal numbers give 0.5, the middle icon of either set.
  const double f = fractionOf(at->v, at->stats);
  std::int32_t index;
  if (info->count == 3) {
    index = f >= 2.0 / 3.0 ? 0 : f >= 1.0 / 3.0 ? 1 : 2;
  } else {
    index = f >= 0.8 ? 0 : f >= 0.6 ? 1 : f >= 0.4 ? 2 : f >= 0.2 ? 3 : 4;
  }
  // Mirrors the index: in a set of five, 0 becomes 4 and 2 stays 2.
  if (rule.iconsReversed) index = info->count - index - 1;
  return CfIcon{std::string(set), index, info->count};
}

Rgb parseHexColor(std::string_view text) {
  std::string digits(text);
  if (const auto hash = digits.find('#'); hash != std::string::npos) digits.erase(hash, 1);
  // Doubles each digit: "1AF" becomes "11AAFF", that is 17, 170, 255.
  if (digits.size() == 3) digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
  std::size_t i = 0;
  while (i < digits.size() && isAsciiSpace(digits[i])) ++i;
  std::uint32_t bits = 0;
  for (; i < digits.size(); ++i) {
    const int d = core::asciiHexValue(digits[i]);
    // Stops at the first character that is not a hex digit and keeps what was read so far.
    if (d < 0) break;
    // Earlier digits move up and only the low 24 bits are used below, so "FF336699" gives 51, 102,
    // 153 and a leading alpha drops out.
    bits = (bits << 4) | static_cast<std::uint32_t>(d);
  }
  return Rgb{static_cast<std::int32_t>((bits >> 16) & 0xFF), static_cast<std::int32_t>((bits >> 8) & 0xFF),
             static_cast<std::int32_t>(bits & 0xFF)};
}

std::string formatHexColor(double r, double g, double b) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "#";
  for (double channel : {r, g, b}) {
    const auto x = static_cast<unsigned>(roundChannel(channel));
    // The limit of 255 keeps both halves of the byte within the 16 digits.
    out += kHex[x >> 4];
    out += kHex[x & 0xF];
  }
  return out;
}

std::string interpolateColor(std::string_view from, std::string_view to, double t) {
  const Rgb a = parseHexColor(from);
  const Rgb b = parseHexColor(to);
  auto mix = [t](std::int32_t x, std::int32_t y) {
    // Computed in doubles so that falling channels work and rounding happens once, in
    // formatHexColor: 248 to 255 at 0.5 is 251.5, written as 252.
    return (static_cast<double>(y) - static_cast<double>(x)) * t + static_cast<double>(x);
  };
  return formatHexColor(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
}

}  // namespace brivane::edit
