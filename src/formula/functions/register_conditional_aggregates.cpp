// Registrar of the conditional aggregates and SUBTOTAL.
#include "formula/functions/conditional_aggregates.h"
#include "formula/functions/registration.h"

namespace brivane::formula {

void FunctionRegistry::registerConditionalAggregateFunctions() {
  static constexpr RegistrationRow kRows[] = {
      {"SUMIF", 2, 3, handleSumIf, false},
      {"SUMIFS", 3, -1, handleSumIfs, false},
      {"COUNTIF", 2, 2, handleCountIf, false},
      {"COUNTIFS", 2, -1, handleCountIfs, false},
      {"SUBTOTAL", 2, -1, handleSubtotal, false},
      {"AVERAGEIF", 2, 3, handleAverageIf, false},
      {"AVERAGEIFS", 3, -1, handleAverageIfs, false},
  };
  registerRows(*this, kRows);
}

}  // namespace brivane::formula
