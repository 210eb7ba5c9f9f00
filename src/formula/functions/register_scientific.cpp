// Registrar of the scientific functions: number theory, random numbers, logarithms and trigonometry.
#include "formula/functions/math.h"
#include "formula/functions/registration.h"

namespace brivane::formula {

void FunctionRegistry::registerScientificFunctions() {
  static constexpr RegistrationRow kRows[] = {
      {"GCD", 1, -1, handleGcd, false},
      {"LCM", 1, -1, handleLcm, false},
      {"RAND", 0, 0, handleRand, true},
      {"RANDBETWEEN", 2, 2, handleRandBetween, true},
      {"PI", 0, 0, handlePi, false},
      {"EXP", 1, 1, handleExp, false},
      {"LN", 1, 1, handleLn, false},
      {"LOG", 1, 2, handleLog, false},
      {"LOG10", 1, 1, handleLog10, false},
      {"SIN", 1, 1, handleSin, false},
      {"COS", 1, 1, handleCos, false},
      {"TAN", 1, 1, handleTan, false},
      {"ASIN", 1, 1, handleAsin, false},
      {"ACOS", 1, 1, handleAcos, false},
      {"ATAN", 1, 1, handleAtan, false},
      {"ATAN2", 2, 2, handleAtan2, false},
  };
  registerRows(*this, kRows);
}

}  // namespace brivane::formula
