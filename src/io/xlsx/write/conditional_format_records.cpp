/*
 * Translates one conditional format rule from the model's JSON into a JSON record in the file's
 * vocabulary of types, operators and formulas. cfRuleToXlsxRecord drives the work: it settles the
 * ranges, derives the anchor cell, fills the record by the kind of rule and, for the kinds that
 * take one, adds a style. The other functions supply operator names, operands and test formulas,
 * and keep no state. Formulas are built in the local form, with Spanish function names and
 * semicolons. A rule that cannot be expressed yields no record.
 */
#include "io/xlsx/write/conditional_format_records.h"

#include <algorithm>
#include <cmath>

#include "core/ascii.h"
#include "core/number_text.h"
#include "formula/evaluator.h"
#include "io/xlsx/warning_list.h"
#include "io/xlsx/write/text.h"
#include "model/date_serial.h"

namespace brivane::io {
namespace {

// A rule the file cannot hold, of the sheet whose list gathers it.
const LeftOut kRuleLeftOut{LeftOut::Kind::ConditionalFormats, {}, {}};

using core::Json;

// Strips every leading sign, so "==A1" gives "A1". The result points into the caller's text and
// must not outlive it.
std::string_view stripLeadingEqualsView(std::string_view text) {
  while (!text.empty() && text.front() == '=') text.remove_prefix(1);
  return text;
}

// The text a value is searched as: strings themselves, numbers in their shortest form.
std::string jsonPlainText(const Json& value) {
  switch (value.kind()) {
    case Json::Kind::String: return value.stringValue();
    case Json::Kind::Number: return core::numberToString(value.asNumber(0));
    case Json::Kind::Bool: return value.asBool(false) ? "true" : "false";
    default: return {};
  }
}

// Takes the record with its range already set and adds the type, the operator, the searched text
// and an equivalent test formula. An operator matching no branch is treated as "contains". For
// "begins" with the text ab and the anchor B2 the formula is IZQUIERDA(B2;LARGO("ab"))="ab". The
// anchor is a relative reference, so the test shifts with each cell of the range.
Json textRuleRecord(Json record, std::string_view op, const Json* value, const std::string& anchor) {
  const std::string text = value != nullptr ? jsonPlainText(*value) : std::string();
  const std::string quoted = quoteFormulaText(text);
  std::string_view type = "containsText";
  std::string_view fileOp = "containsText";
  std::string formula;
  if (op == "notContains") {
    // This is the one case where the file's type and operator differ, so they are set apart.
    type = "notContainsText";
    fileOp = "notContains";
    formula = "ESERROR(HALLAR(" + quoted + ";" + anchor + "))";
  } else if (op == "begins" || op == "beginsWith") {
    type = fileOp = "beginsWith";
    formula = "IZQUIERDA(" + anchor + ";LARGO(" + quoted + "))=" + quoted;
  } else if (op == "ends" || op == "endsWith") {
    type = fileOp = "endsWith";
    formula = "DERECHA(" + anchor + ";LARGO(" + quoted + "))=" + quoted;
  } else {
    // HALLAR gives an error when the text is not found, so the absence of an error means a match.
    formula = "NO(ESERROR(HALLAR(" + quoted + ";" + anchor + ")))";
  }
  record.set("type", Json(type));
  record.set("operator", Json(fileOp));
  record.set("text", Json(text));
  record.set("formulas", Json(std::vector<Json>{Json(formula)}));
  return record;
}

// The accepted operator texts of a date rule, which are also written unchanged as the record's
// timePeriod.
constexpr std::string_view kPeriods[] = {"today",    "yesterday", "tomorrow",  "last7Days", "thisWeek",
                                         "lastWeek", "nextWeek",  "thisMonth", "lastMonth", "nextMonth"};

// An absent bound becomes a null member rather than a number, so it cannot be taken for a bound of
// 0.
Json optionalLocalNumber(const std::optional<double>& x) { return x ? Json(localNumberText(*x)) : Json(); }

}  // namespace

// Any text not listed gives "equal". The caller compares the result with "between" and
// "notBetween" to decide on a second operand, so those two spellings must stay in step.
std::string_view xlsxCellIsOperator(std::string_view op) {
  if (op == "gt") return "greaterThan";
  if (op == "lt") return "lessThan";
  if (op == "gte") return "greaterThanOrEqual";
  if (op == "lte") return "lessThanOrEqual";
  if (op == "neq") return "notEqual";
  if (op == "between") return "between";
  if (op == "notBetween") return "notBetween";
  return "equal";
}

// An empty result means the family has no counterpart here, and the caller then leaves the rule
// out.
std::string_view xlsxIconSetName(std::string_view family) {
  if (family == "arrows") return "5Arrows";
  if (family == "traffic") return "3TrafficLights1";
  if (family == "flags") return "3Flags";
  if (family == "ratings") return "5Rating";
  return {};
}

// ENTERO drops the time of day, so a cell holding today at 18:00 still counts as today. The month
// tests use the cell itself, since the time does not alter its month or year.
std::string timePeriodFormula(std::string_view period, std::string_view anchor) {
  const std::string a(anchor);
  const std::string d = "ENTERO(" + a + ")";
  if (period == "yesterday") return d + "=HOY()-1";
  if (period == "tomorrow") return d + "=HOY()+1";
  // Covers today and the six days before it; the second condition shuts out future dates.
  if (period == "last7Days") return "Y(HOY()-" + d + "<=6;" + d + "<=HOY())";
  // DIASEM counts from Sunday as 1, so weeks run from Sunday to Saturday. On a Wednesday (4) this
  // takes dates from 3 days back to 3 days ahead.
  if (period == "thisWeek") return "Y(HOY()-" + d + "<=DIASEM(HOY())-1;" + d + "-HOY()<=7-DIASEM(HOY()))";
  // On a Wednesday this takes dates 4 to 10 days back, the Sunday to Saturday just before this
  // week; the next branch mirrors it with 4 to 10 days ahead.
  if (period == "lastWeek") return "Y(HOY()-" + d + ">=DIASEM(HOY());HOY()-" + d + "<DIASEM(HOY())+7)";
  if (period == "nextWeek") return "Y(" + d + "-HOY()>7-DIASEM(HOY());" + d + "-HOY()<15-DIASEM(HOY()))";
  if (period == "thisMonth") return "Y(MES(" + a + ")=MES(HOY());AÑO(" + a + ")=AÑO(HOY()))";
  // FECHA.MES carries the year and shortens the day where needed: from January it reaches December
  // of the year before, and from 31 March the last day of February. Subtracting 1 from the month
  // number would fail in January.
  if (period == "lastMonth") {
    return "Y(MES(" + a + ")=MES(FECHA.MES(HOY();-1));AÑO(" + a + ")=AÑO(FECHA.MES(HOY();-1)))";
  }
  if (period == "nextMonth") {
    return "Y(MES(" + a + ")=MES(FECHA.MES(HOY();1));AÑO(" + a + ")=AÑO(FECHA.MES(HOY();1)))";
  }
  return d + "=HOY()";
}

// Yields an operand as formula text without a leading equals sign. Strings are tried as a formula,
// a number, a date, a logical word and last a quoted text, and the first reading that fits wins.
// Null, arrays and objects give an empty quoted text, as does a lone "=".
std::string cfValueFormula(const Json& value, const ExportClock& clock) {
  switch (value.kind()) {
    case Json::Kind::Number: return localNumberText(value.asNumber(0));
    case Json::Kind::Bool: return value.asBool(false) ? "VERDADERO" : "FALSO";
    case Json::Kind::String: break;
    default: return "\"\"";
  }
  // The trimmed copy serves only to recognise the kind of value; the fallback quotes the original
  // with its blanks.
  const std::string text = trimSpaces(value.stringValue());
  if (!text.empty() && text.front() == '=') {
    const std::string rest = trimSpaces(stripLeadingEqualsView(text));
    return rest.empty() ? std::string("\"\"") : rest;
  }
  if (const auto number = formula::parseLocaleNumber(text)) return localNumberText(*number);
  if (const auto serial = core::parseDateTimeText(text, "es-ES", clock)) return localNumberText(*serial);
  if (core::equalsIgnoringAsciiCase(text, "true") || core::equalsIgnoringAsciiCase(text, "verdadero")) return "VERDADERO";
  if (core::equalsIgnoringAsciiCase(text, "false") || core::equalsIgnoringAsciiCase(text, "falso")) return "FALSO";
  // A text compared with is compared as it stands: " " trimmed to "" would match every empty cell.
  return quoteFormulaText(value.stringValue());
}

// Members that are unset or empty are left out, so the result may be an empty object, which the
// caller tests for.
Json dxfStyleFromCfFormat(const edit::CfFormat& format) {
  Json style = Json::object();
  Json font = Json::object();
  // Tests whether the option is present, not its value: an explicit false is recorded, which
  // differs from saying nothing about bold.
  if (format.bold) font.set("bold", Json(*format.bold));
  if (format.italic) font.set("italic", Json(*format.italic));
  if (format.underline) font.set("underline", Json(*format.underline));
  if (format.fontColor && !format.fontColor->empty()) font.set("color", Json(*format.fontColor));
  if (!font.empty()) style.set("font", std::move(font));
  if (format.fill && !format.fill->empty()) style.set("fill", Json{{"type", Json("solid")}, {"color", Json(*format.fill)}});
  // A border object passes through as it is, while a plain string is read as a colour and becomes
  // a thin line on all four sides.
  if (format.border.kind() == Json::Kind::Object) {
    style.set("border", format.border);
  } else if (format.border.kind() == Json::Kind::String && !format.border.stringValue().empty()) {
    const Json side{{"style", Json("thin")}, {"color", format.border}};
    style.set("border", Json{{"top", side}, {"bottom", side}, {"left", side}, {"right", side}});
  }
  return style;
}

// Returns nothing for a value that is not an object, without a warning; the other refusals below
// leave one. When `ranges` is given it replaces the rule's own ranges entirely, even if it holds
// no strings.
std::optional<Json> cfRuleToXlsxRecord(const Json& value, XlsxWarningList* warnings, const ExportClock& clock,
                                       const std::vector<Json>* ranges) {
  if (value.kind() != Json::Kind::Object) return std::nullopt;
  edit::CfRule rule = edit::conditionalRuleFromJson(value);
  if (ranges != nullptr) {
    rule.ranges.clear();
    for (const Json& range : *ranges) {
      if (range.kind() == Json::Kind::String) rule.ranges.push_back(range.stringValue());
    }
  }
  const std::optional<Sqref> sqref = sqrefFromRanges(rule.ranges);
  if (!sqref) {
    leaveOutOnce(warnings, kRuleLeftOut, "Regla de formato condicional sin rango válido: no se exporta");
    return std::nullopt;
  }
  // The top left cell of the first range, with the row raised to at least 1: B3:D9 gives B3. Text
  // and date formulas are written relative to it.
  const std::string anchor = core::columnLetters(sqref->first.c1) + std::to_string(std::max(sqref->first.r1, 1));
  Json record = Json::object();
  record.set("range", Json(sqref->text));
  // Returns null past the end, so a rule with too few values is never read out of bounds. The
  // pointer is into `rule` and lives as long as it does.
  auto valueAt = [&](std::size_t i) -> const Json* { return i < rule.values.size() ? &rule.values[i] : nullptr; };
  // Used for a missing operand, so that the formula list still has one entry, or two for the
  // between operators.
  const Json emptyText{std::string()};

  switch (rule.kind) {
    case edit::CfKind::CellIs: {
      const std::string_view op = xlsxCellIsOperator(rule.operatorText);
      record.set("type", Json("cellIs"));
      record.set("operator", Json(op));
      std::vector<Json> formulas{Json(cfValueFormula(valueAt(0) ? *valueAt(0) : emptyText, clock))};
      if (op == "between" || op == "notBetween") formulas.emplace_back(cfValueFormula(valueAt(1) ? *valueAt(1) : emptyText, clock));
      record.set("formulas", Json(std::move(formulas)));
      break;
    }
    // The record is moved in and handed back, so the range set above survives.
    case edit::CfKind::Text: record = textRuleRecord(std::move(record), rule.operatorText, valueAt(0), anchor); break;
    case edit::CfKind::Date: {
      // An unknown period falls back to "today", and the same name goes to both the timePeriod
      // member and the formula, which keeps them in agreement.
      const auto* known = std::find(std::begin(kPeriods), std::end(kPeriods), std::string_view(rule.operatorText));
      const std::string_view period = known != std::end(kPeriods) ? *known : std::string_view("today");
      record.set("type", Json("timePeriod"));
      record.set("timePeriod", Json(period));
      record.set("formulas", Json(std::vector<Json>{Json(timePeriodFormula(period, anchor))}));
      break;
    }
    case edit::CfKind::Duplicates: record.set("type", Json("duplicateValues")); break;
    case edit::CfKind::Unique: record.set("type", Json("uniqueValues")); break;
    case edit::CfKind::Top10: {
      // Drops the fraction and keeps the rank within 0 to 1000: 12.9 gives 12 and 5000 gives 1000.
      const double rank = std::clamp(std::trunc(numberOrDefault(rule.rank, 10)), 0.0, 1000.0);
      record.set("type", Json("top10"));
      record.set("rank", Json(rank));
      // Flags are recorded only when they depart from the default; here absent means false, while
      // for averages an absent `above` means true.
      if (rule.percent) record.set("percent", Json(true));
      if (rule.bottom) record.set("bottom", Json(true));
      break;
    }
    case edit::CfKind::AboveAverage:
      record.set("type", Json("aboveAverage"));
      if (!rule.above) record.set("above", Json(false));
      if (rule.equal) record.set("equalAverage", Json(true));
      break;
    case edit::CfKind::Formula: {
      // Blanks first, so that " = " counts as empty as well.
      const std::string formula = trimSpaces(stripLeadingEqualsView(trimSpaces(rule.formula)));
      if (formula.empty()) {
        leaveOutOnce(warnings, kRuleLeftOut, "Regla de formato condicional con fórmula vacía: no se exporta");
        return std::nullopt;
      }
      record.set("type", Json("expression"));
      record.set("formulas", Json(std::vector<Json>{Json(formula)}));
      break;
    }
    case edit::CfKind::DataBar: {
      const edit::CfBarSettings bar = rule.bar.value_or(edit::CfBarSettings{});
      record.set("type", Json("dataBar"));
      // Each end is independent: a minimum of 5 with no maximum gives the type "num" with its
      // value, and the type "max" with a null one.
      record.set("dataBar", Json{{"color", Json(bar.color)},
                                 {"minType", Json(bar.min ? "num" : "min")},
                                 {"minVal", optionalLocalNumber(bar.min)},
                                 {"maxType", Json(bar.max ? "num" : "max")},
                                 {"maxVal", optionalLocalNumber(bar.max)}});
      // Leaves before the style and stopIfTrue steps after the switch, as color scales and icon
      // sets do, so these records carry neither.
      return record;
    }
    case edit::CfKind::ColorScale: {
      // The default applies only when the rule has no color list; a list that is present but has
      // fewer than two colors is refused.
      const std::vector<std::string> colors =
          rule.scaleColors.value_or(std::vector<std::string>{"#F8696B", "#FFEB84", "#63BE7B"});
      if (colors.size() < 2) {
        leaveOutOnce(warnings, kRuleLeftOut, "Escala de color con menos de dos colores: no se exporta");
        return std::nullopt;
      }
      std::vector<Json> points{Json{{"type", Json("min")}, {"color", Json(colors[0])}}};
      if (colors.size() >= 3) {
        // Read from the source JSON instead of the parsed rule. The middle point sits at 50 either
        // way; this only decides whether that is a percentile or a percentage.
        const bool percentile = memberOrNull(memberOrNull(value, "scale"), "midType").asString("") == "percentile";
        points.push_back(
            Json{{"type", Json(percentile ? "percentile" : "percent")}, {"val", Json(50)}, {"color", Json(colors[1])}});
        points.push_back(Json{{"type", Json("max")}, {"color", Json(colors[2])}});
      } else {
        // With two colors the second belongs to the maximum and no middle point is written.
        points.push_back(Json{{"type", Json("max")}, {"color", Json(colors[1])}});
      }
      record.set("type", Json("colorScale"));
      record.set("colorScale", Json{{"points", Json(std::move(points))}});
      return record;
    }
    case edit::CfKind::IconSet: {
      const std::string family = rule.iconSet.value_or("arrows");
      const std::string_view set = xlsxIconSetName(family);
      if (set.empty()) {
        leaveOutOnce(warnings, kRuleLeftOut, "Conjunto de iconos \"" + family + "\" no soportado: no se exporta");
        return std::nullopt;
      }
      Json icons{{"set", Json(set)}};
      if (rule.iconsReversed) icons.set("reverse", Json(true));
      record.set("type", Json("iconSet"));
      record.set("iconSet", std::move(icons));
      return record;
    }
    case edit::CfKind::Unknown:
      leaveOutOnce(warnings, kRuleLeftOut, "Regla de formato condicional de tipo \"" + rule.type + "\" no soportada: no se exporta");
      return std::nullopt;
  }

  // Reached only by the kinds that break out of the switch. A format can be non-empty and still
  // give an empty style, for example when its only member is an empty fill, so the style is tested
  // again.
  if (!rule.format.isEmpty()) {
    Json style = dxfStyleFromCfFormat(rule.format);
    if (!style.empty()) record.set("style", std::move(style));
  }
  if (rule.stopIfTrue) record.set("stopIfTrue", Json(true));
  return record;
}

}  // namespace brivane::io
