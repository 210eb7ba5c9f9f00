// Handlers of the payment schedules (IPMT, PPMT) and of dated cash flows (XNPV, XIRR).
#pragma once

#include <span>

#include "formula/value.h"

namespace brivane::formula {

class FunctionContext;

Value handleIpmt(std::span<const Value> args, FunctionContext& context);
Value handlePpmt(std::span<const Value> args, FunctionContext& context);
Value handleXnpv(std::span<const Value> args, FunctionContext& context);
Value handleXirr(std::span<const Value> args, FunctionContext& context);

}  // namespace brivane::formula
