// Registrar of the logical functions.
#include "formula/functions/logical.h"
#include "formula/functions/registration.h"

namespace brivane::formula {

void FunctionRegistry::registerLogicalFunctions() {
  static constexpr RegistrationRow kRows[] = {
      {"IF", 1, 3, handleIf, false},
      {"AND", 1, -1, handleAnd, false},
      {"OR", 1, -1, handleOr, false},
      {"XOR", 1, -1, handleXor, false},
      {"NOT", 1, 1, handleNot, false},
      {"IFERROR", 2, 2, handleIfError, false},
      {"IFNA", 2, 2, handleIfNa, false},
      {"IFS", 2, -1, handleIfs, false},
      {"SWITCH", 3, -1, handleSwitch, false},
      {"TRUE", 0, 0, handleTrue, false},
      {"FALSE", 0, 0, handleFalse, false},
  };
  registerRows(*this, kRows);
}

}  // namespace brivane::formula
