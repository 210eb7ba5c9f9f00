// Handlers of the information functions.
#pragma once

#include <span>

#include "formula/value.h"

namespace brivane::formula {

// The handlers below name the context only by reference, so this declaration is enough and
// includers do not need formula/context.h.
class FunctionContext;

Value handleIsError(std::span<const Value> args, FunctionContext& context);
// Together with handleIsNa this splits handleIsError: for an error exactly one of the two is true.
Value handleIsErr(std::span<const Value> args, FunctionContext& context);
Value handleIsNa(std::span<const Value> args, FunctionContext& context);
Value handleIsBlank(std::span<const Value> args, FunctionContext& context);
Value handleIsNumber(std::span<const Value> args, FunctionContext& context);
Value handleIsText(std::span<const Value> args, FunctionContext& context);
// For an error or boolean argument this and handleIsOdd throw ErrorSignal, while the tests above
// return FALSE or TRUE for them.
Value handleIsLogical(std::span<const Value> args, FunctionContext& context);
Value handleIsEven(std::span<const Value> args, FunctionContext& context);
Value handleIsOdd(std::span<const Value> args, FunctionContext& context);
Value handleType(std::span<const Value> args, FunctionContext& context);
Value handleN(std::span<const Value> args, FunctionContext& context);
Value handleNa(std::span<const Value> args, FunctionContext& context);
Value handleErrorType(std::span<const Value> args, FunctionContext& context);
Value handleCell(std::span<const Value> args, FunctionContext& context);
// Needs a range that was read from cells; other values give #VALUE!, except an error, which is
// returned as it is.
Value handleIsFormula(std::span<const Value> args, FunctionContext& context);
Value handleSheet(std::span<const Value> args, FunctionContext& context);
Value handleSheets(std::span<const Value> args, FunctionContext& context);

}  // namespace brivane::formula
