// The families of the function library, in the order in which the registry registers them.
#include "formula/functions/registration.h"

namespace brivane::formula {

std::span<const std::span<const BuiltinFunction>> builtinFunctionFamilies() {
  static const std::span<const BuiltinFunction> families[] = {
      mathFamily(),
      scientificFamily(),
      conditionalAggregateFamily(),
      logicalFamily(),
      textFamily(),
      textConversionFamily(),
      dateTimeFamily(),
      workdayFamily(),
      lookupFamily(),
      referenceFamily(),
      statisticalFamily(),
      orderAndRegressionFamily(),
      financialFamily(),
      informationFamily(),
      distributionAndCashflowFamily(),
      compatibilityFamily(),
  };
  return families;
}

}  // namespace brivane::formula
