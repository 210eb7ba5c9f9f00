// Registrar of the descriptive statistics, in their registration order.
#include "formula/functions/registration.h"
#include "formula/functions/statistics.h"

namespace brivane::formula {

void FunctionRegistry::registerStatisticalFunctions() {
  static constexpr RegistrationRow kRows[] = {
      {"AVERAGE", 1, -1, handleAverage, false},  {"COUNT", 1, -1, handleCount, false},
      {"COUNTA", 1, -1, handleCountA, false},    {"COUNTBLANK", 1, -1, handleCountBlank, false},
      {"MAX", 1, -1, handleMax, false},          {"MIN", 1, -1, handleMin, false},
      {"MEDIAN", 1, -1, handleMedian, false},    {"MODE", 1, -1, handleMode, false},
      {"STDEV", 1, -1, handleStDev, false},      {"STDEV.P", 1, -1, handleStDevP, false},
      {"VAR", 1, -1, handleVar, false},          {"VAR.P", 1, -1, handleVarP, false},
  };
  registerRows(*this, kRows);
}

}  // namespace brivane::formula
