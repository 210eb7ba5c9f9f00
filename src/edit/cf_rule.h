// Conditional-format rules as read from a sheet's "conditionalFormatting" array: the rule
// records and the one tolerant reader that every consumer (evaluation, XLSX writer) goes through.
#pragma once

#include "core/json.h"
#include "model/a1.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brivane::edit {

// What a rule tests or draws, from its "type" text; Unknown never matches and draws nothing.
enum class CfKind : std::int32_t {
  CellIs = 0,
  Text = 1,
  Date = 2,
  Duplicates = 3,
  Unique = 4,
  Top10 = 5,
  AboveAverage = 6,
  Formula = 7,
  DataBar = 8,
  ColorScale = 9,
  IconSet = 10,
  Unknown = 11,
};

// The format overrides a matching rule applies; unset parts leave the cell's own style.
struct CfFormat {
  std::optional<std::string> fill;
  std::optional<std::string> fontColor;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<bool> underline;
  core::Json border;  // null when not set

  bool isEmpty() const;
};

inline constexpr const char* kDefaultBarColor = "#638EC6";
inline constexpr const char* kDefaultNegativeBarColor = "#FF0000";

struct CfBarSettings {
  std::string color = kDefaultBarColor;
  bool gradient = true;
  std::optional<double> min;
  std::optional<double> max;
  std::string negColor = kDefaultNegativeBarColor;
};

// The document fields of a rule, checked and defaulted.
struct CfRuleBody {
  std::vector<std::string> ranges;
  std::string type;
  CfKind kind = CfKind::Unknown;
  std::string operatorText;
  std::vector<core::Json> values;
  std::string formula;
  CfFormat format;
  std::optional<CfBarSettings> bar;
  std::optional<std::vector<std::string>> scaleColors;
  std::optional<std::string> iconSet;
  bool iconsReversed = false;
  core::Json rank;
  bool percent = false;
  bool bottom = false;
  bool above = true;
  bool equal = false;
  bool stopIfTrue = false;
};

// A rule together with what the cache fills in when it loads the sheet's list.
struct CfRule : CfRuleBody {
  std::uint64_t position = 0;  // index in the sheet's array, counting every element
  double priority = 0;
  std::vector<core::Range> areas;  // the entries of `ranges` that parse, in order
};

// The kind for a "type" text; the match is exact and case-sensitive.
CfKind cfKindFromType(std::string_view type);

// Never fails: a non-object gives the default rule, members of another kind keep their defaults.
CfRule conditionalRuleFromJson(const core::Json& value);

// The numeric reading of "rank" and "priority": a missing, null, false, zero or NaN reading
// gives the fallback; true is 1, texts read as ECMAScript numbers, arrays and objects as NaN.
double numberOr(const core::Json* value, double fallback);

}  // namespace brivane::edit
