// Registrar of the math functions: aggregation, rounding and arithmetic, in registration order.
#include "formula/functions/math.h"
#include "formula/functions/registration.h"

namespace brivane::formula {

void FunctionRegistry::registerMathFunctions() {
  static constexpr RegistrationRow kRows[] = {
      {"SUM", 1, -1, handleSum, false},
      {"PRODUCT", 1, -1, handleProduct, false},
      {"SUMSQ", 1, -1, handleSumSq, false},
      {"SUMPRODUCT", 1, -1, handleSumProduct, false},
      {"ROUND", 2, 2, handleRound, false},
      {"ROUNDUP", 2, 2, handleRoundUp, false},
      {"ROUNDDOWN", 2, 2, handleRoundDown, false},
      {"MROUND", 2, 2, handleMRound, false},
      {"INT", 1, 1, handleInt, false},
      {"TRUNC", 1, 2, handleTrunc, false},
      {"ABS", 1, 1, handleAbs, false},
      {"SIGN", 1, 1, handleSign, false},
      {"POWER", 2, 2, handlePower, false},
      {"SQRT", 1, 1, handleSqrt, false},
      {"MOD", 2, 2, handleMod, false},
      {"QUOTIENT", 2, 2, handleQuotient, false},
  };
  registerRows(*this, kRows);
}

}  // namespace brivane::formula
