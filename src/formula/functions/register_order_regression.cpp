// Registrar of the order statistics and regression, in their registration order.
#include "formula/functions/order_regression.h"
#include "formula/functions/registration.h"

namespace brivane::formula {

void FunctionRegistry::registerOrderAndRegressionFunctions() {
  static constexpr RegistrationRow kRows[] = {
      {"LARGE", 2, 2, handleLarge, false},         {"SMALL", 2, 2, handleSmall, false},
      {"RANK", 2, 3, handleRank, false},           {"CORREL", 2, 2, handleCorrel, false},
      {"SLOPE", 2, 2, handleSlope, false},         {"INTERCEPT", 2, 2, handleIntercept, false},
      {"QUARTILE", 2, 2, handleQuartile, false},   {"PERCENTILE", 2, 2, handlePercentile, false},
      {"FREQUENCY", 2, 2, handleFrequency, false},
  };
  registerRows(*this, kRows);
}

}  // namespace brivane::formula
