// The evaluator: node kinds, operation chains walked without recursion, operators with their operand
// coercions, function calls with reference-taking arguments, and the per-thread nesting limit.
#include "formula/evaluator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/ascii.h"
#include "core/number_text.h"
#include "core/unicode.h"
#include "core/utf.h"
#include "formula/builtin_function.h"
#include "formula/context.h"
#include "formula/number_scan.h"
#include "formula/position_arguments.h"
#include "formula/registry.h"
#include "model/a1.h"

namespace brivane::formula {

namespace {

thread_local int tDepth = 0;
thread_local std::uint64_t tNestingLimitHits = 0;

// Holds one level of the thread's nesting count for as long as it lives.
class DepthLevel {
 public:
  DepthLevel() { ++tDepth; }
  ~DepthLevel() { --tDepth; }
  DepthLevel(const DepthLevel&) = delete;
  DepthLevel& operator=(const DepthLevel&) = delete;
};

bool depthExhausted() {
  if (tDepth < kMaxEvaluationDepth) return false;
  ++tNestingLimitHits;
  return true;
}

using detail::digitRun;
using detail::exponentToEnd;

// End of the text; or "," and digits, then the end or an exponent; or an exponent. An exponent is "E" or
// "e", an optional sign and digits reaching the end.
bool validTail(std::string_view s, std::size_t i) {
  if (i == s.size()) return true;
  if (s[i] == ',') {
    const std::size_t fraction = digitRun(s, i + 1);
    if (fraction == 0) return false;
    i += 1 + fraction;
    if (i == s.size()) return true;
  }
  return exponentToEnd(s, i);
}

bool isAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

using core::asciiLower;
using core::isAsciiDigit;

int compareTexts(std::string_view a, std::string_view b) {
  if (isAscii(a) && isAscii(b)) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
      const char x = asciiLower(a[i]);
      const char y = asciiLower(b[i]);
      if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
  }
  const int c = core::toLowerWide(core::utf8ToUtf16(a)).compare(core::toLowerWide(core::utf8ToUtf16(b)));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// A blank or missing side takes the kind of the other side: 0, "" or FALSE.
Value substituteBlank(const Value& other) {
  if (other.isBlank() || other.isMissing() || other.isNumber()) return 0.0;
  if (other.isText()) return std::string_view();
  return false;
}

int comparisonRank(const Value& v) {
  if (v.isNumber()) return 0;
  if (v.isText()) return 1;
  return 2;
}

double comparisonNumber(const Value& v) {
  if (v.isNumber()) return v.number();
  if (v.isBoolean()) return v.boolean() ? 1.0 : 0.0;
  return 0.0;
}

Value numberOrNumError(double x) {
  if (!std::isfinite(x)) return ErrorCode::Num;
  return x;
}

Value positiveZero(double x) { return x == 0 ? Value(0.0) : Value(x); }

// Argument Values of one call: inline for the usual handful, on the heap beyond.
class ArgumentList {
 public:
  explicit ArgumentList(std::size_t count) {
    if (count > kInline) heap_.reserve(count);
  }
  void push(Value&& value) {
    if (heap_.capacity() == 0) {
      inline_[size_++] = std::move(value);
    } else {
      heap_.push_back(std::move(value));
    }
  }
  std::span<const Value> view() const {
    if (heap_.capacity() == 0) return std::span<const Value>(inline_.data(), size_);
    return heap_;
  }

 private:
  static constexpr std::size_t kInline = 6;
  std::array<Value, kInline> inline_;
  std::size_t size_ = 0;
  std::vector<Value> heap_;
};

RangeRequest cellRequest(std::int32_t row, std::int32_t col) { return RangeRequest{row, col, row, col, false, false}; }

// A written cell or range reference where it lies for the cell being evaluated: a shared tree's relative
// coordinates move by that cell's shift.
RangeRequest cellRequest(const Node& cell, const FunctionContext& context) {
  const ShiftedCell at = shiftedCell(cell, context.referenceShift());
  return cellRequest(at.row, at.col);
}

RangeRequest rangeRequest(const Node& range, const FunctionContext& context) {
  const core::Range at = shiftedRange(range, context.referenceShift());
  return RangeRequest{at.r1, at.c1, at.r2, at.c2, range.wholeColumn(), range.wholeRow()};
}

std::string_view sheetOf(std::optional<std::string_view> sheet) { return sheet.value_or(std::string_view()); }

// Answers every single-cell read inside OFFSET or INDIRECT with a 1x1 Range that keeps its source, so
// that the reference-taking function around the call still sees a reference.
class ReferenceKeepingContext final : public FunctionContext {
 public:
  explicit ReferenceKeepingContext(FunctionContext& inner) : inner_(inner) {}

  std::optional<core::CellRef> currentCell() const override { return inner_.currentCell(); }
  std::string currentSheetName() const override { return inner_.currentSheetName(); }
  std::vector<std::string> sheetNames() const override { return inner_.sheetNames(); }
  Value cellValue(std::string_view sheet, std::int32_t row, std::int32_t col) override {
    if (row >= 1 && row <= core::kMaxRows && col >= 1 && col <= core::kMaxColumns) {
      return inner_.rangeValues(sheet, cellRequest(row, col));
    }
    return inner_.cellValue(sheet, row, col);
  }
  Value rangeValues(std::string_view sheet, const RangeRequest& request) override {
    return inner_.rangeValues(sheet, request);
  }
  std::optional<std::string> formulaText(std::string_view sheet, std::int32_t row, std::int32_t col) const override {
    return inner_.formulaText(sheet, row, col);
  }
  bool isRowHidden(std::string_view sheet, std::int32_t row) const override { return inner_.isRowHidden(sheet, row); }
  std::optional<Value> resolveName(std::string_view name) override { return inner_.resolveName(name); }
  FunctionRegistry& functionRegistry() const override { return inner_.functionRegistry(); }
  ClockFunction clock() const override { return inner_.clock(); }
  double random() override { return inner_.random(); }

 private:
  FunctionContext& inner_;
};

// A called function with what the evaluator asks about it: the built-in flags of its registered name,
// and whether its written or its registered name takes references.
struct Call {
  const FunctionEntry* entry = nullptr;
  FunctionFlags flags = kNoFlags;
  bool referenceTaking = false;
};

constexpr FunctionFlags kTakesReferences = kReferenceArguments | kFirstArgumentReference;

Call describeCall(const FunctionEntry* entry, std::string_view writtenName) {
  if (entry == nullptr) return {};
  const FunctionFlags flags = builtinFlags(entry->name);
  return Call{entry, flags, ((flags | builtinFlags(writtenName)) & kTakesReferences) != 0};
}

// The calls of recently called names, per thread: a formula column calls the same few functions
// hundreds of thousands of times, and a copy of the name with a cheap hash beats hashing it for the
// registry's map every time. A registration anywhere makes every remembered entry stale.
struct CallCacheSlot {
  std::array<char, 23> name{};
  std::uint8_t length = 0xFF;  // no name
  const FunctionRegistry* registry = nullptr;
  std::uint64_t generation = 0;
  Call call;
};
thread_local std::array<CallCacheSlot, 64> tCallCache;

std::size_t callCacheIndex(std::string_view name) {
  std::uint64_t head = 0;
  std::memcpy(&head, name.data(), std::min<std::size_t>(name.size(), sizeof head));
  head ^= name.size() * 0x9E3779B97F4A7C15ULL;
  head *= 0xBF58476D1CE4E5B9ULL;
  return static_cast<std::size_t>(head >> 58);
}

const FunctionEntry* lookUpCall(const FunctionRegistry& registry, std::string_view name) {
  // Parsed call nodes hold canonical names; the full look-up serves hand-built trees.
  if (const FunctionEntry* entry = registry.findCanonical(name)) return entry;
  return registry.find(name);
}

Call findCall(const Node& node, FunctionContext& context) {
  const FunctionRegistry& registry = context.functionRegistry();
  const std::string_view name = node.text();
  if (name.empty() || name.size() > CallCacheSlot{}.name.size()) return describeCall(lookUpCall(registry, name), name);
  CallCacheSlot& slot = tCallCache[callCacheIndex(name)];
  if (slot.length == name.size() && slot.registry == &registry && slot.generation == registry.generation() &&
      std::memcmp(slot.name.data(), name.data(), name.size()) == 0) {
    return slot.call;
  }
  const Call call = describeCall(lookUpCall(registry, name), name);
  std::memcpy(slot.name.data(), name.data(), name.size());
  slot.length = static_cast<std::uint8_t>(name.size());
  slot.registry = &registry;
  slot.generation = registry.generation();
  slot.call = call;
  return call;
}

std::optional<Value> evaluateReferenceCall(const Node& node, FunctionContext& context, bool positionOnly);

// The argument of a reference-taking call: a cell reference as a 1x1 Range, OFFSET and INDIRECT with
// their reference kept, anything else evaluated.
Value referenceArgument(const Node& child, FunctionContext& context) {
  if (child.kind() == NodeKind::CellReference) {
    return context.rangeValues(sheetOf(child.sheet()), cellRequest(child, context));
  }
  if (auto kept = evaluateReferenceCall(child, context, false)) return std::move(*kept);
  return evaluate(child, context);
}

// An argument that supplies only a position (ROW(A2)): read as a reference argument, but what the
// reference names is no read of the formula's.
Value positionArgument(const Node& child, FunctionContext& context) {
  if (child.kind() == NodeKind::CellReference) {
    FunctionContext::PositionReads position(context);
    return context.rangeValues(sheetOf(child.sheet()), cellRequest(child, context));
  }
  if (child.kind() == NodeKind::RangeReference) {
    FunctionContext::PositionReads position(context);
    return evaluate(child, context);
  }
  if (auto kept = evaluateReferenceCall(child, context, true)) return std::move(*kept);
  return evaluate(child, context);
}

std::optional<Value> evaluateReferenceCall(const Node& node, FunctionContext& context, bool positionOnly) {
  if (node.kind() != NodeKind::Call) return std::nullopt;
  const Call call = findCall(node, context);
  if (call.entry == nullptr || !(call.flags & kKeepsReference)) return std::nullopt;
  if (depthExhausted()) return Value(ErrorCode::Value);
  DepthLevel level;
  const bool firstAsReference = (call.flags & kFirstArgumentReference) != 0;
  const auto children = node.children();
  ArgumentList args(children.size());
  for (std::size_t i = 0; i < children.size(); ++i) {
    args.push(firstAsReference && i == 0 ? referenceArgument(children[i], context) : evaluate(children[i], context));
  }
  ReferenceKeepingContext wrapper(context);
  FunctionContext::FunctionReads reads(context);
  if (positionOnly) {
    FunctionContext::PositionReads position(context);
    return FunctionRegistry::invoke(*call.entry, args.view(), wrapper);
  }
  return FunctionRegistry::invoke(*call.entry, args.view(), wrapper);
}

// SUM(A1:A100) and its kin over a single written range: from the context's summary of the range when it
// keeps one, which is the answer the function would give over the cells. The range is read at the next
// level, so where that level is past the limit the cells' own path gives the limit's error.
std::optional<Value> summarizedCall(const FunctionEntry& entry, const Node& node, FunctionContext& context) {
  const auto children = node.children();
  if (entry.finish == nullptr || children.size() != 1 || depthExhausted()) return std::nullopt;
  const Node& range = children[0];
  if (range.kind() != NodeKind::RangeReference) return std::nullopt;
  const std::optional<RangeSummary> summary =
      context.rangeSummary(sheetOf(range.rangeSheet()), rangeRequest(range, context));
  if (!summary) return std::nullopt;
  return entry.finish(*summary);
}

Value evaluateCall(const Node& node, FunctionContext& context) {
  const Call call = findCall(node, context);
  if (call.entry == nullptr) return ErrorCode::Name;
  if (std::optional<Value> summarized = summarizedCall(*call.entry, node, context)) return std::move(*summarized);
  const std::size_t limit = (call.flags & kFirstArgumentReference) ? 1 : SIZE_MAX;
  const bool positions = (call.flags & (kPositionArgument | kPositionByKey)) != 0;
  const auto children = node.children();
  ArgumentList args(children.size());
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (positions && suppliesOnlyPosition(node, call.flags, i)) {
      args.push(positionArgument(children[i], context));
    } else if (call.referenceTaking && i < limit) {
      args.push(referenceArgument(children[i], context));
    } else {
      args.push(evaluate(children[i], context));
    }
  }
  FunctionContext::FunctionReads reads(context);
  return FunctionRegistry::invoke(*call.entry, args.view(), context);
}

// A left-nested chain (1+2+3+...) is walked along its first operands without recursion, so its length
// costs neither stack nor nesting depth.
Value evaluateBinary(const Node& node, FunctionContext& context) {
  std::array<const Node*, 16> fixed;  // entries below count only; left uninitialised on this hot path
  std::vector<const Node*> overflow;
  std::size_t count = 0;
  const Node* current = &node;
  while (current->kind() == NodeKind::Operation) {
    if (current->children().size() != 2) return ErrorCode::Value;
    if (count < fixed.size()) {
      fixed[count] = current;
    } else {
      if (overflow.empty()) overflow.assign(fixed.begin(), fixed.end());
      overflow.push_back(current);
    }
    ++count;
    current = &current->children()[0];
  }
  const Node* const* chain = overflow.empty() ? fixed.data() : overflow.data();
  Value accumulator = evaluate(*current, context);
  for (std::size_t i = count; i-- > 0;) {
    if (accumulator.isError()) break;
    const Node* operation = chain[i];
    const Value right = evaluate(operation->children()[1], context);
    accumulator = applyBinaryOperator(operation->op(), accumulator, right);
  }
  return accumulator;
}

Value evaluateArrayConstant(const Node& node) {
  const ArrayRows& rows = node.arrayRows();
  std::size_t cols = 0;
  for (const auto& row : rows) cols = std::max(cols, row.size());
  std::vector<Value> cells(rows.size() * cols);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) cells[r * cols + c] = rows[r][c];  // nested ranges: #VALUE!
  }
  return makeRange(rows.size(), cols, std::move(cells));
}

// The operand of a sign or a percent, or the error that answers for it.
std::optional<Value> unaryOperand(const Node& node, FunctionContext& context, Value& operand) {
  if (node.children().size() != 1) return Value(ErrorCode::Value);
  operand = evaluate(node.children()[0], context);
  if (operand.isError()) return operand;
  if (operand.isRange()) return Value(ErrorCode::Value);
  return std::nullopt;
}

Value evaluateNode(const Node& node, FunctionContext& context) {
  switch (node.kind()) {
    case NodeKind::Number: return node.number();
    case NodeKind::Text: return Value(node.text());
    case NodeKind::Boolean: return node.boolean();
    case NodeKind::Error: return node.error();
    case NodeKind::CellReference: {
      const ShiftedCell at = shiftedCell(node, context.referenceShift());
      return context.cellValue(sheetOf(node.sheet()), at.row, at.col);
    }
    case NodeKind::RangeReference: return context.rangeValues(sheetOf(node.rangeSheet()), rangeRequest(node, context));
    case NodeKind::Name: {
      std::optional<Value> resolved = context.resolveName(node.text());
      if (!resolved) return ErrorCode::Name;
      return std::move(*resolved);
    }
    case NodeKind::Operation: return evaluateBinary(node, context);
    case NodeKind::Sign: {
      Value operand;
      if (auto answer = unaryOperand(node, context, operand)) return std::move(*answer);
      if (!node.negate()) return operand;  // +"abc" stays the text
      const NumberResult number = operandToNumber(operand);
      if (number.isError()) return number.error();
      return positiveZero(-number.value());
    }
    case NodeKind::Percent: {
      Value operand;
      if (auto answer = unaryOperand(node, context, operand)) return std::move(*answer);
      const NumberResult number = operandToNumber(operand);
      if (number.isError()) return number.error();
      return number.value() / 100.0;
    }
    case NodeKind::Call: return evaluateCall(node, context);
    case NodeKind::Array: return evaluateArrayConstant(node);
    case NodeKind::Empty: return Value::missing();
    default: return ErrorCode::Value;
  }
}

}  // namespace

std::uint64_t nestingLimitHits() { return tNestingLimitHits; }

Value evaluate(const Node& node, FunctionContext& context) {
  if (depthExhausted()) return ErrorCode::Value;
  DepthLevel level;
  return evaluateNode(node, context);
}

Value evaluateToScalar(const Node& node, FunctionContext& context) {
  Value value = evaluate(node, context);
  if (value.isRange() && value.range().rows() == 1 && value.range().cols() == 1) {
    Value cell = value.range().cells()[0];
    value = std::move(cell);
  }
  if (value.isNumber() && value.number() == 0) value = 0.0;
  return value;
}

int compareValues(const Value& left, const Value& right) {
  const Value a = left.isBlank() || left.isMissing() ? substituteBlank(right) : left;
  const Value b = right.isBlank() || right.isMissing() ? substituteBlank(a) : right;
  const int ra = comparisonRank(a);
  const int rb = comparisonRank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  if (ra == 1) return compareTexts(a.text(), b.text());
  // Ordered as SUM rounds, so that =0,1+0,2=0,3 holds and a<=b never contradicts a=b.
  return core::compareAtFifteenDigits(comparisonNumber(a), comparisonNumber(b));
}

std::optional<double> parseLocaleNumber(std::string_view text) {
  const std::string_view t = core::trimSpaces(text);
  if (std::none_of(t.begin(), t.end(), isAsciiDigit)) return std::nullopt;
  const std::size_t s = !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0;
  const std::size_t k = digitRun(t, s);
  bool accepted = false;
  if (k >= 1 && k <= 3) {
    std::size_t p = s + k;
    std::size_t groups = 0;
    while (p + 1 < t.size() && t[p] == '.') {
      if (digitRun(t, p + 1) < 3) break;
      p += 4;
      ++groups;
    }
    accepted = groups > 0 && validTail(t, p);
  }
  if (!accepted) accepted = validTail(t, s + k);
  if (!accepted) return std::nullopt;
  const double value = core::stringToNumber(detail::pointDecimal(t));
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

NumberResult operandToNumber(const Value& value) {
  switch (value.kind()) {
    case ValueKind::Blank:
    case ValueKind::Missing: return 0.0;
    case ValueKind::Number: return value.number();
    case ValueKind::Boolean: return value.boolean() ? 1.0 : 0.0;
    case ValueKind::Error: return value.errorCode();
    case ValueKind::Range: return ErrorCode::Value;
    default: break;
  }
  const std::string_view text = value.text();
  if (text.empty()) return 0.0;
  std::string_view body = core::trimSpaces(text);
  bool percent = false;
  if (!body.empty() && body.back() == '%') {
    percent = true;
    body = core::trimSpaces(body.substr(0, body.size() - 1));
  }
  const std::u32string word = core::toUpperU32(core::utf8ToUtf32(body));
  if (word == U"TRUE" || word == U"VERDADERO") return 1.0;
  if (word == U"FALSE" || word == U"FALSO") return 0.0;
  const auto number = parseLocaleNumber(body);
  if (!number) return ErrorCode::Value;
  return percent ? *number / 100.0 : *number;
}

TextResult operandToText(const Value& value) {
  switch (value.kind()) {
    case ValueKind::Number: return operandNumberText(value.number());
    case ValueKind::Text: return std::string(value.text());
    case ValueKind::Boolean: return std::string(value.boolean() ? "VERDADERO" : "FALSO");
    case ValueKind::Error: return value.errorCode();
    case ValueKind::Range: return ErrorCode::Value;
    default: return std::string();  // blank, missing
  }
}

std::string operandNumberText(double x) {
  std::string text;
  // A whole number the double holds exactly keeps every digit, as the peers write it: a 16-digit
  // identifier turned into a criterion must still find its own cell.
  constexpr double kExactWhole = 9007199254740992.0;  // 2^53
  if (std::isfinite(x) && std::trunc(x) == x && std::fabs(x) <= kExactWhole) {
    text = core::numberToString(x);
  } else {
    text = core::numberToString(core::stringToNumber(core::numberToPrecision(x, 15)));
  }
  if (const auto e = text.find('e'); e != std::string::npos) {
    text[e] = 'E';
    if (e + 1 >= text.size() || (text[e + 1] != '+' && text[e + 1] != '-')) text.insert(e + 1, 1, '+');
  }
  if (const auto dot = text.find('.'); dot != std::string::npos) text[dot] = ',';
  return text;
}

Value applyBinaryOperator(OperatorCode op, const Value& left, const Value& right) {
  if (left.isError()) return left;
  if (right.isError()) return right;
  if (left.isRange() || right.isRange()) return ErrorCode::Value;
  switch (op) {
    case OperatorCode::Equal: return compareValues(left, right) == 0;
    case OperatorCode::NotEqual: return compareValues(left, right) != 0;
    case OperatorCode::Less: return compareValues(left, right) < 0;
    case OperatorCode::LessEqual: return compareValues(left, right) <= 0;
    case OperatorCode::Greater: return compareValues(left, right) > 0;
    case OperatorCode::GreaterEqual: return compareValues(left, right) >= 0;
    case OperatorCode::Concatenate: {
      TextResult a = operandToText(left);
      if (a.isError()) return a.error();
      TextResult b = operandToText(right);
      if (b.isError()) return b.error();
      // The same cap as the text functions, so chains of A1&A1 cannot double a text until memory runs out.
      if (textLength(a.value()) + textLength(b.value()) > kMaxTextUnits) return ErrorCode::Value;
      std::string joined = std::move(a).value();
      joined += b.value();
      return Value(joined);
    }
    default: break;
  }
  const NumberResult a = operandToNumber(left);
  if (a.isError()) return a.error();
  const NumberResult b = operandToNumber(right);
  if (b.isError()) return b.error();
  const double x = a.value();
  const double y = b.value();
  switch (op) {
    case OperatorCode::Add: return numberOrNumError(x + y);
    case OperatorCode::Subtract: return numberOrNumError(x - y);
    case OperatorCode::Multiply: return numberOrNumError(x * y);
    case OperatorCode::Divide:
      if (y == 0) return ErrorCode::DivZero;
      return numberOrNumError(x / y);
    case OperatorCode::Power:
      if (x == 0) {
        if (y == 0) return ErrorCode::Num;
        if (y < 0) return ErrorCode::DivZero;
      }
      return numberOrNumError(std::pow(x, y));
    default: return ErrorCode::Value;
  }
}

bool isReferenceTakingFunction(std::string_view name) { return (builtinFlags(name) & kTakesReferences) != 0; }

}  // namespace brivane::formula
