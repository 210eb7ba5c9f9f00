// Registrar of the text conversion functions.
#include "formula/functions/registration.h"
#include "formula/functions/text_conversion.h"

namespace brivane::formula {

void FunctionRegistry::registerTextConversionFunctions() {
  static constexpr RegistrationRow kRows[] = {
      {"TEXT", 2, 2, textFunction},
      {"VALUE", 1, 1, valueFunction},
      {"UPPER", 1, 1, upperFunction},
      {"LOWER", 1, 1, lowerFunction},
      {"PROPER", 1, 1, properFunction},
      {"TRIM", 1, 1, trimFunction},
      {"REPT", 2, 2, reptFunction},
      {"CLEAN", 1, 1, cleanFunction},
      {"CHAR", 1, 1, charFunction},
      {"CODE", 1, 1, codeFunction},
      {"UNICHAR", 1, 1, unicharFunction},
      {"TEXTJOIN", 3, -1, textJoinFunction},
  };
  registerRows(*this, kRows);
}

}  // namespace brivane::formula
