// The evaluation of a cell's conditional formats: rules in priority order, each format part taken
// from the first matching rule that sets it, at most one bar, colour and icon, stop-if-true.
#include "edit/cf_evaluate.h"

#include "core/ascii.h"
#include "edit/cf_match.h"
#include "formula/evaluator.h"
#include "formula/parser.h"
#include "formula/context.h"
#include "formula/registry.h"
#include "model/date_serial.h"
#include "model/workbook.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace brivane::edit {

namespace {

using core::equalsIgnoringAsciiCase;
using core::trimAsciiSpace;
using formula::Value;

// A literal operand: an es-ES number, a date, a boolean in English or Spanish, or the text itself.
Value readLiteral(std::string_view text, const std::function<core::LocalTime()>& clock) {
  if (auto number = formula::parseLocaleNumber(text)) return Value(*number);
  if (auto serial = core::parseDateTimeText(text, "es-ES", clock)) return Value(*serial);
  if (equalsIgnoringAsciiCase(text, "true") || equalsIgnoringAsciiCase(text, "verdadero")) return Value(true);
  if (equalsIgnoringAsciiCase(text, "false") || equalsIgnoringAsciiCase(text, "falso")) return Value(false);
  return Value(text);
}

// Each part goes to the result only when no earlier (higher-priority) matching rule set it.
void takeUnsetParts(CfFormat& into, const CfFormat& from) {
  if (!into.fill && from.fill) into.fill = from.fill;
  if (!into.fontColor && from.fontColor) into.fontColor = from.fontColor;
  if (!into.bold && from.bold) into.bold = from.bold;
  if (!into.italic && from.italic) into.italic = from.italic;
  if (!into.underline && from.underline) into.underline = from.underline;
  if (into.border.kind() == core::Json::Kind::Null && from.border.kind() != core::Json::Kind::Null) {
    into.border = from.border;
  }
}

// Whether every part the rule sets is already taken from an earlier rule.
bool addsNothing(const CfFormat& into, const CfFormat& from) {
  return (into.fill || !from.fill) && (into.fontColor || !from.fontColor) && (into.bold || !from.bold) &&
         (into.italic || !from.italic) && (into.underline || !from.underline) &&
         (into.border.kind() != core::Json::Kind::Null || from.border.kind() == core::Json::Kind::Null);
}

bool matches(const CfContext& ctx, const CfRule& rule, const model::Cell* cell) {
  switch (rule.kind) {
    case CfKind::CellIs:
      return matchCellIs(ctx, rule, cell);
    case CfKind::Text:
      return matchText(ctx, rule, cell);
    case CfKind::Date:
      return matchTimePeriod(ctx, rule, cell);
    case CfKind::Duplicates:
      return matchDuplicateOrUnique(ctx, rule, cell, false);
    case CfKind::Unique:
      return matchDuplicateOrUnique(ctx, rule, cell, true);
    case CfKind::Top10:
      return matchTop10(ctx, rule, cell);
    case CfKind::AboveAverage:
      return matchAboveAverage(ctx, rule, cell);
    case CfKind::Formula:
      return isTruthy(evaluateFormulaRule(ctx, rule, -1, rule.formula));
    default:
      return false;
  }
}

// The formula (the rule's own for index -1, else an operand's) as parsed once for the rule; null when it
// does not parse.
const formula::Node* parsedFormula(CfCache& cache, const CfRule& rule, std::int32_t valueIndex,
                                   std::string_view text) {
  const std::uint64_t key = CfCache::formulaKey(rule.position, valueIndex);
  auto it = cache.formulas.find(key);
  if (it == cache.formulas.end()) {
    std::string source(text);
    if (!source.empty() && source.front() == '=') source.erase(source.begin());
    formula::ParseResult result = formula::parseFormula(source, formula::FormulaLocale::Spanish);
    std::shared_ptr<const formula::Node> parsed;
    if (auto* node = std::get_if<formula::Node>(&result)) parsed = std::make_shared<const formula::Node>(std::move(*node));
    it = cache.formulas.emplace(key, std::move(parsed)).first;
  }
  return it->second.get();
}

// Whether the formula gives the same value wherever it is evaluated: it reads no cell and no name (a name
// may hold a relative reference), and calls nothing that reads the cell's position, finds cells from a
// text or draws a random number. The clock is the run's, the same for every cell.
bool readsNoCell(const formula::Node& tree) {
  // An explicit stack: a chain of operations is as long as its formula.
  std::vector<const formula::Node*> pending{&tree};
  while (!pending.empty()) {
    const formula::Node& node = *pending.back();
    pending.pop_back();
    switch (node.kind()) {
      case formula::NodeKind::CellReference:
      case formula::NodeKind::RangeReference:
      case formula::NodeKind::Name:
        return false;
      case formula::NodeKind::Call: {
        const std::string_view name = node.text();
        static constexpr std::string_view kPlaced[] = {"ROW", "COLUMN", "CELL", "INDIRECT", "OFFSET"};
        if (std::find(std::begin(kPlaced), std::end(kPlaced), name) != std::end(kPlaced)) return false;
        if (formula::FunctionRegistry::isVolatileName(name) && name != "TODAY" && name != "NOW") return false;
        break;
      }
      default:
        break;
    }
    for (const formula::Node& child : node.children()) pending.push_back(&child);
  }
  return true;
}

}  // namespace

bool sameOnEveryEmptyCell(const CfRule& rule, CfCache& cache) {
  const auto free = [&](std::int32_t valueIndex, std::string_view text) {
    const formula::Node* parsed = parsedFormula(cache, rule, valueIndex, text);
    return parsed == nullptr || readsNoCell(*parsed);  // one that does not parse matches nowhere
  };
  if (rule.kind == CfKind::Formula && !free(-1, rule.formula)) return false;
  if (rule.kind != CfKind::CellIs) return true;
  for (std::size_t i = 0; i < rule.values.size(); ++i) {
    const core::Json& value = rule.values[i];
    if (value.kind() != core::Json::Kind::String) continue;
    const std::string_view trimmed = trimAsciiSpace(value.stringValue());
    if (!trimmed.empty() && trimmed.front() == '=' && !free(static_cast<std::int32_t>(i), trimmed)) return false;
  }
  return true;
}

std::optional<CfResult> evaluateConditionalFormats(const model::Sheet& sheet, const model::Workbook* workbook,
                                                   std::int32_t row, std::int32_t col,
                                                   std::unique_ptr<CfCache>& slot,
                                                   const std::function<core::LocalTime()>& clock) {
  CfCache& cache = CfCache::get(slot);
  const std::vector<CfRule>& rules = cache.rulesFor(sheet);
  if (rules.empty()) return std::nullopt;
  model::Cell scratch;
  const model::Cell* cell = sheet.peekCell(row, col, scratch);
  std::optional<formula::WorkbookContext> formulaContext;
  const CfContext ctx{sheet, workbook, row, col, cache, clock, &formulaContext};
  CfResult result;
  cache.areas.rulesAt(row, col, cache.covering);
  for (const std::uint32_t place : cache.covering) {
    const CfRule& rule = rules[place];
    switch (rule.kind) {
      case CfKind::DataBar:
        if (!result.dataBar) result.dataBar = evaluateDataBar(ctx, rule, cell);
        continue;
      case CfKind::ColorScale:
        if (!result.scaleColor) result.scaleColor = evaluateColorScale(ctx, rule, cell);
        continue;
      case CfKind::IconSet:
        if (!result.icon) result.icon = evaluateIconSet(ctx, rule, cell);
        continue;
      case CfKind::Unknown:
        continue;
      default:
        break;
    }
    // A match would change nothing: many rules over one range need not all be tested on each cell.
    if (!rule.stopIfTrue && addsNothing(result.format, rule.format)) continue;
    if (!matches(ctx, rule, cell)) continue;
    takeUnsetParts(result.format, rule.format);
    if (rule.stopIfTrue) break;
  }
  if (result.isEmpty()) return std::nullopt;
  return result;
}

bool hasConditionalFormatAt(const model::Sheet& sheet, std::int32_t row, std::int32_t col,
                            std::unique_ptr<CfCache>& slot) {
  CfCache& cache = CfCache::get(slot);
  cache.rulesFor(sheet);
  return cache.areas.anyAt(row, col);
}

bool matchCellIs(const CfContext& ctx, const CfRule& rule, const model::Cell* cell) {
  if (cell != nullptr && cell->type == model::CellType::Error) return false;
  const Value value = formula::cellToValue(cell);
  const Value a = ruleOperand(ctx, rule, 0);
  const std::string_view op = rule.operatorText;
  if (op == "between" || op == "notBetween") {
    Value lo = a;
    Value hi = ruleOperand(ctx, rule, 1);
    if (lo.isNumber() && hi.isNumber() && lo.number() > hi.number()) std::swap(lo, hi);
    const bool inside = formula::compareValues(value, lo) >= 0 && formula::compareValues(value, hi) <= 0;
    return op == "between" ? inside : !inside;
  }
  const int m = formula::compareValues(value, a);
  if (op == "gt") return m > 0;
  if (op == "gte") return m >= 0;
  if (op == "lt") return m < 0;
  if (op == "lte") return m <= 0;
  if (op == "neq") return m != 0;
  return m == 0;
}

Value ruleOperand(const CfContext& ctx, const CfRule& rule, std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= rule.values.size()) return Value();
  const core::Json& given = rule.values[static_cast<std::size_t>(index)];
  switch (given.kind()) {
    case core::Json::Kind::Number:
      return Value(given.asNumber(0));
    case core::Json::Kind::Bool:
      return Value(given.asBool(false));
    case core::Json::Kind::String:
      break;
    default:
      return Value();
  }
  const std::string_view trimmed = trimAsciiSpace(given.stringValue());
  if (!trimmed.empty() && trimmed.front() == '=') {
    // Shifted per cell, so only the parse is kept, not the value.
    std::optional<Value> value = evaluateFormulaRule(ctx, rule, index, trimmed);
    return value ? std::move(*value) : Value();
  }
  const CfCache::OperandKey key{rule.position, index};
  if (auto it = ctx.cache.operands.find(key); it != ctx.cache.operands.end()) return it->second;
  return ctx.cache.operands.emplace(key, readLiteral(trimmed, ctx.clock)).first->second;
}

std::optional<Value> evaluateFormulaRule(const CfContext& ctx, const CfRule& rule, std::int32_t valueIndex,
                                         std::string_view text) {
  const std::int32_t anchorRow = rule.areas.empty() ? ctx.row : rule.areas.front().r1;
  const std::int32_t anchorCol = rule.areas.empty() ? ctx.col : rule.areas.front().c1;
  const std::int32_t dRow = ctx.row - anchorRow;
  const std::int32_t dCol = ctx.col - anchorCol;
  const formula::Node* parsed = parsedFormula(ctx.cache, rule, valueIndex, text);
  if (parsed == nullptr || ctx.workbook == nullptr) return std::nullopt;
  const formula::Node& tree = *parsed;
  // Relative references move with the cell, as the formula written for it would read; those moved off
  // the sheet read as #REF!.
  const auto evaluateIn = [&](formula::WorkbookContext& context) -> std::optional<Value> {
    const formula::FunctionContext::ShiftScope shift(context, formula::ReferenceShift{dRow, dCol});
    Value value = formula::evaluateToScalar(tree, context);
    if (value.isError()) return std::nullopt;
    return value;
  };
  // The context only reads; it takes the workbook and sheet as the engine's evaluation does.
  auto* workbook = const_cast<model::Workbook*>(ctx.workbook);
  auto* sheet = const_cast<model::Sheet*>(&ctx.sheet);
  if (ctx.formulaContext == nullptr) {
    formula::WorkbookContext context(*workbook, sheet, ctx.row, ctx.col);
    if (ctx.clock) context.setClock(ctx.clock);
    return evaluateIn(context);
  }
  std::optional<formula::WorkbookContext>& shared = *ctx.formulaContext;
  if (!shared) {
    shared.emplace(*workbook, sheet, ctx.row, ctx.col);
    if (ctx.clock) shared->setClock(ctx.clock);
  }
  return evaluateIn(*shared);
}

bool isTruthy(const std::optional<Value>& value) {
  if (!value) return false;
  switch (value->kind()) {
    case formula::ValueKind::Boolean:
      return value->boolean();
    case formula::ValueKind::Number:
      return value->number() != 0;
    case formula::ValueKind::Text: {
      const std::string_view text = trimAsciiSpace(value->text());
      return equalsIgnoringAsciiCase(text, "TRUE") || equalsIgnoringAsciiCase(text, "VERDADERO");
    }
    default:
      return false;
  }
}

}  // namespace brivane::edit
