// Handlers of the calendar arithmetic functions: weekdays, week numbers, working days between dates,
// calendar differences and year fractions, with their reading of date arguments.
#pragma once

#include <span>

#include "formula/value.h"

namespace brivane::formula {

class FunctionContext;

Value handleWeekday(std::span<const Value> args, FunctionContext& context);
Value handleWeeknum(std::span<const Value> args, FunctionContext& context);
Value handleNetworkdays(std::span<const Value> args, FunctionContext& context);
Value handleNetworkdaysIntl(std::span<const Value> args, FunctionContext& context);
Value handleDatedif(std::span<const Value> args, FunctionContext& context);
Value handleYearfrac(std::span<const Value> args, FunctionContext& context);
Value handleIsoWeeknum(std::span<const Value> args, FunctionContext& context);

}  // namespace brivane::formula
