// The evaluator: a parsed formula tree to a Value, walked against a FunctionContext. It fixes the meaning
// of every node kind and operator: operand coercions, the comparison order, number text for "&", which
// calls receive references, and the nesting limit (256 levels per thread, then #VALUE!).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formula/node.h"
#include "formula/or_error.h"
#include "formula/value.h"

namespace brivane::formula {

class FunctionContext;

inline constexpr int kMaxEvaluationDepth = 256;

// How many times this thread's evaluations have met the nesting limit so far: a result computed while
// the count grew owes its #VALUE! to how deep it was asked for, not to its own formula.
std::uint64_t nestingLimitHits();

// Never throws for a bad tree or bad data: every problem becomes an error Value.
Value evaluate(const Node& node, FunctionContext& context);
// evaluate; then a 1x1 Range becomes its cell and a zero becomes positive zero.
Value evaluateToScalar(const Node& node, FunctionContext& context);

// -1, 0 or 1 in the order of the comparison operators: blanks take the other side's kind, numbers <
// texts < everything else, texts case-insensitively by UTF-16 unit.
int compareValues(const Value& a, const Value& b);

// Spanish number text: "." thousands in groups of three, "," decimal, an optional exponent; no percent.
std::optional<double> parseLocaleNumber(std::string_view text);

// The operator coercions, exposed for the functions that must behave like operators.
NumberResult operandToNumber(const Value& value);
TextResult operandToText(const Value& value);
// Number text of "&": a whole number up to 2^53 with every digit, any other with up to 15 significant
// digits; "," decimal, "E+21" style exponents.
std::string operandNumberText(double x);
Value applyBinaryOperator(OperatorCode op, const Value& left, const Value& right);
// The English name or Spanish alias of a built-in that receives references, compared byte for byte.
bool isReferenceTakingFunction(std::string_view name);

}  // namespace brivane::formula
