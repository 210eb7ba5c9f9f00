// SUBTOTAL: eleven aggregates over its arguments that can leave out hidden rows (codes 101-111) and
// always leave out cells that are themselves subtotals, so totals nested in a list are not counted twice.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/ascii.h"
#include "formula/context.h"
#include "formula/functions/args.h"
#include "formula/functions/conditional_aggregates.h"
#include "formula/functions/math.h"
#include "formula/parser.h"

namespace brivane::formula {

namespace {

using core::asciiUpper;

bool isFormulaSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Whether the tree calls SUBTOTAL anywhere; the parser has already mapped SUBTOTALES to it.
bool formulaCallsSubtotal(const Node& root) {
  std::vector<const Node*> pending{&root};
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    if (node->kind() == NodeKind::Call && node->text() == "SUBTOTAL") return true;
    for (const Node& child : node->children()) pending.push_back(&child);
  }
  return false;
}

// For formula text that does not parse: SUBTOTAL or SUBTOTALES followed, after white space, by "(".
bool textCallsSubtotal(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), asciiUpper);
  const auto openingFollows = [&](std::size_t from) {
    while (from < upper.size() && isFormulaSpace(upper[from])) ++from;
    return from < upper.size() && upper[from] == '(';
  };
  for (std::size_t p = upper.find("SUBTOTAL"); p != std::string::npos; p = upper.find("SUBTOTAL", p + 1)) {
    if (upper.compare(p + 8, 2, "ES") == 0 && openingFollows(p + 10)) return true;
    if (openingFollows(p + 8)) return true;
  }
  return false;
}

bool containsSubtotalLetters(std::string_view text) {
  constexpr std::string_view kName = "SUBTOTAL";
  const auto found = std::search(text.begin(), text.end(), kName.begin(), kName.end(),
                                 [](char a, char b) { return asciiUpper(a) == b; });
  return found != text.end();
}

// Whether a cell's formula is itself a subtotal, to be left out of the total.
bool isNestedTotal(const std::optional<std::string>& formula) {
  if (!formula) return false;
  std::string_view text = *formula;
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  if (text.size() < 8 || !containsSubtotalLetters(text)) return false;
  const ParseResult parsed = parseFormula(text, FormulaLocale::Spanish);
  if (const Node* tree = std::get_if<Node>(&parsed)) return formulaCallsSubtotal(*tree);
  return textCallsSubtotal(text);
}

double twoPassVariance(const std::vector<double>& numbers, bool sample) {
  double sum = 0;
  for (const double x : numbers) sum += x;
  const double n = static_cast<double>(numbers.size());
  const double mean = sum / n;
  double squares = 0;
  for (const double x : numbers) squares += (x - mean) * (x - mean);
  return squares / (sample ? n - 1 : n);
}

// The items in gathering order, folded as they come; only the variance codes keep the numbers.
class Totals {
 public:
  explicit Totals(int code) : code_(code), keepNumbers_(code == 7 || code == 8 || code == 10 || code == 11) {}

  void add(const Value& value, bool fromRange) {
    switch (value.kind()) {
      case ValueKind::Blank:
      case ValueKind::Missing: return;
      case ValueKind::Number: ++nonEmpty_; addNumber(value.number()); return;
      case ValueKind::Boolean:
        ++nonEmpty_;
        if (!fromRange) addNumber(value.boolean() ? 1 : 0);
        return;
      case ValueKind::Text:
        ++nonEmpty_;
        if (!fromRange) {
          if (const auto number = parseNumberText(value.text())) addNumber(*number);
        }
        return;
      default: ++nonEmpty_; return;
    }
  }

  Value result() const {
    const double n = static_cast<double>(count_);
    switch (code_) {
      case 1: return count_ == 0 ? Value(ErrorCode::DivZero) : finishedNumber(roundTo15Digits(sum_ / n));
      case 2: return n;
      case 3: return static_cast<double>(nonEmpty_);
      case 4: return count_ == 0 ? 0.0 : max_;
      case 5: return count_ == 0 ? 0.0 : min_;
      case 6: return count_ == 0 ? 0.0 : finishedNumber(roundTo15Digits(product_));
      case 7:
        if (count_ < 2) return ErrorCode::DivZero;
        return finishedNumber(roundTo15Digits(std::sqrt(twoPassVariance(numbers_, true))));
      case 8:
        if (count_ == 0) return ErrorCode::DivZero;
        return finishedNumber(roundTo15Digits(std::sqrt(twoPassVariance(numbers_, false))));
      case 9: return finishedNumber(roundTo15Digits(sum_));
      case 10:
        if (count_ < 2) return ErrorCode::DivZero;
        return finishedNumber(roundTo15Digits(twoPassVariance(numbers_, true)));
      default:
        if (count_ == 0) return ErrorCode::DivZero;
        return finishedNumber(roundTo15Digits(twoPassVariance(numbers_, false)));
    }
  }

 private:
  void addNumber(double x) {
    max_ = count_ == 0 ? x : std::max(max_, x);
    min_ = count_ == 0 ? x : std::min(min_, x);
    ++count_;
    sum_ += x;
    product_ *= x;
    if (keepNumbers_) numbers_.push_back(x);
  }

  int code_;
  bool keepNumbers_;
  std::uint64_t nonEmpty_ = 0;
  std::uint64_t count_ = 0;
  double sum_ = 0;
  double product_ = 1;
  double max_ = 0;
  double min_ = 0;
  std::vector<double> numbers_;
};

// Row or column of a range's cell on its sheet, or nothing past the coordinates a sheet can have.
std::optional<std::int32_t> offsetPosition(std::int32_t start, std::uint64_t offset) {
  const std::int64_t position = static_cast<std::int64_t>(start) + static_cast<std::int64_t>(offset);
  if (offset > std::numeric_limits<std::uint32_t>::max() || position > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(position);
}

// The cells of one range argument that count: hidden rows and nested totals left out where the range
// comes from a sheet. Answers the first error of the cells that count.
std::optional<ErrorCode> gatherRange(const Range& range, bool skipHidden, FunctionContext& context, Totals& totals) {
  const std::optional<std::string>& sheet = range.sourceSheet();
  const bool sourced = sheet.has_value() && !sheet->empty();
  // Blanks add nothing, so only the held cells are visited, in row-major order.
  const std::span<const Value> held = range.held();
  for (std::size_t k = 0; k < held.size(); ++k) {
    const Value& cell = held[k];
    if (cell.isBlank()) continue;
    const std::uint64_t i = range.heldOffset(k) / range.cols();
    const std::uint64_t j = range.heldOffset(k) % range.cols();
    const std::optional<std::int32_t> row = sourced ? offsetPosition(range.sourceRow(), i) : std::nullopt;
    if (skipHidden && row && context.isRowHidden(*sheet, *row)) continue;
    if (row) {
      const std::optional<std::int32_t> col = offsetPosition(range.sourceCol(), j);
      if (col && isNestedTotal(context.formulaText(*sheet, *row, *col))) continue;
    }
    if (cell.isError()) return cell.errorCode();
    totals.add(cell, true);
  }
  return std::nullopt;
}

}  // namespace

Value handleSubtotal(std::span<const Value> args, FunctionContext& context) {
  if (args.size() < 2) return ErrorCode::Value;
  double code = truncatedNumber(args[0]);
  const bool skipHidden = code >= 101;
  if (skipHidden) code -= 100;
  if (!(code >= 1 && code <= 11)) return ErrorCode::Value;
  Totals totals(static_cast<int>(code));
  for (const Value& arg : args.subspan(1)) {
    if (arg.isError()) return arg;
    if (arg.isRange()) {
      if (const auto error = gatherRange(arg.range(), skipHidden, context, totals)) return *error;
    } else {
      totals.add(arg, false);
    }
  }
  return totals.result();
}

}  // namespace brivane::formula
