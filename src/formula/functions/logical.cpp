// The logical functions. Every argument arrives evaluated (nothing is lazy), so the choosers pick among
// values already computed and an error in a branch not taken changes nothing.
#include "formula/functions/logical.h"

#include "formula/context.h"
#include "formula/evaluator.h"
#include "formula/functions/args.h"

namespace brivane::formula {

namespace {

// The chosen argument as a result: an argument left empty, as in IF(A1;1;), reads 0.
Value missingAsZero(const Value& value) { return value.isMissing() ? Value(0.0) : value; }

enum class Combine { And, Or, Xor };

// AND, OR and XOR: every argument is visited, so a later error still wins over a settled answer.
Value combine(std::span<const Value> args, Combine mode) {
  bool seen = false;
  bool result = mode == Combine::And;
  std::size_t trues = 0;
  const auto judge = [&](bool value) {
    seen = true;
    if (mode == Combine::And) result = result && value;
    if (mode == Combine::Or) result = result || value;
    if (mode == Combine::Xor && value) ++trues;
  };
  for (const Value& arg : args) {
    if (!arg.isMissing()) continue;
    seen = true;  // an empty argument is judged: AND(TRUE;) is FALSE
    if (mode == Combine::And) result = false;
  }
  for (const Value& arg : args) {
    switch (arg.kind()) {
      case ValueKind::Number: judge(arg.number() != 0); break;
      case ValueKind::Boolean: judge(arg.boolean()); break;
      case ValueKind::Error: return arg;
      case ValueKind::Text: {
        const BoolResult word = toBoolResult(arg);
        if (word.isError()) return word.error();
        judge(word.value());
        break;
      }
      case ValueKind::Range:
        // Inside a range only numbers and booleans are judged; texts and blanks are passed over.
        for (const Value& cell : arg.range().held()) {
          if (cell.isNumber()) {
            judge(cell.number() != 0);
          } else if (cell.isBoolean()) {
            judge(cell.boolean());
          } else if (cell.isError()) {
            return cell;
          }
        }
        break;
      default: break;  // blank, missing
    }
  }
  if (!seen) return ErrorCode::Value;
  if (mode == Combine::Xor) return trues % 2 == 1;
  return result;
}

// IFERROR and IFNA: the first argument reduced to one value, a larger range counting as #VALUE!.
Value replaceError(std::span<const Value> args, bool onlyNotAvailable) {
  if (args.empty()) return 0.0;
  const ScalarResult reduced = toScalar(args[0]);
  const Value value = reduced.isError() ? Value(reduced.error()) : reduced.value();
  const bool replace = value.isError() && (!onlyNotAvailable || value.errorCode() == ErrorCode::NA);
  if (!replace) return missingAsZero(value);
  return args.size() >= 2 ? missingAsZero(args[1]) : Value(std::string_view());
}

}  // namespace

Value handleIf(std::span<const Value> args, FunctionContext&) {
  const BoolResult condition = toBoolResult(argAt(args, 0));
  if (condition.isError()) return condition.error();
  const std::size_t chosen = condition.value() ? 1 : 2;
  if (chosen < args.size()) return missingAsZero(args[chosen]);
  return condition.value();  // IF(FALSE; 1) is FALSE
}

Value handleAnd(std::span<const Value> args, FunctionContext&) { return combine(args, Combine::And); }

Value handleOr(std::span<const Value> args, FunctionContext&) { return combine(args, Combine::Or); }

Value handleXor(std::span<const Value> args, FunctionContext&) { return combine(args, Combine::Xor); }

Value handleNot(std::span<const Value> args, FunctionContext&) {
  const BoolResult value = toBoolResult(argAt(args, 0));
  if (value.isError()) return value.error();
  return !value.value();
}

Value handleIfError(std::span<const Value> args, FunctionContext&) { return replaceError(args, false); }

Value handleIfNa(std::span<const Value> args, FunctionContext&) { return replaceError(args, true); }

Value handleIfs(std::span<const Value> args, FunctionContext&) {
  if (args.size() < 2 || args.size() % 2 != 0) return ErrorCode::Value;
  for (std::size_t i = 0; i < args.size(); i += 2) {
    const BoolResult condition = toBoolResult(args[i]);
    if (condition.isError()) return condition.error();
    if (condition.value()) return missingAsZero(args[i + 1]);
  }
  return ErrorCode::NA;
}

Value handleSwitch(std::span<const Value> args, FunctionContext&) {
  if (args.size() <= 2) return ErrorCode::Value;
  const ScalarResult expression = toScalar(args[0]);
  if (expression.isError()) return expression.error();
  if (expression.value().isError()) return expression.value();
  std::size_t i = 1;
  for (; i + 1 < args.size(); i += 2) {
    const ScalarResult candidate = toScalar(args[i]);
    if (candidate.isError()) return candidate.error();
    if (candidate.value().isError()) return candidate.value();
    if (compareValues(expression.value(), candidate.value()) == 0) return missingAsZero(args[i + 1]);
  }
  if (i < args.size()) return missingAsZero(args[i]);  // the unpaired last argument is the default
  return ErrorCode::NA;
}

Value handleTrue(std::span<const Value>, FunctionContext&) { return true; }

Value handleFalse(std::span<const Value>, FunctionContext&) { return false; }

}  // namespace brivane::formula
