// Handlers of the calendar arithmetic functions: weekdays, week numbers, working days between dates,
// calendar differences and year fractions, with their reading of date arguments.
#pragma once

#include <span>

#include "formula/value.h"

namespace brivane::formula {

class FunctionContext;

Value weekdayFunction(std::span<const Value> args, FunctionContext& context);
Value weeknumFunction(std::span<const Value> args, FunctionContext& context);
Value networkdaysFunction(std::span<const Value> args, FunctionContext& context);
Value networkdaysIntlFunction(std::span<const Value> args, FunctionContext& context);
Value datedifFunction(std::span<const Value> args, FunctionContext& context);
Value yearfracFunction(std::span<const Value> args, FunctionContext& context);
Value isoWeeknumFunction(std::span<const Value> args, FunctionContext& context);

}  // namespace brivane::formula
