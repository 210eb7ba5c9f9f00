// Registrar of the text functions that join, cut, measure, search and compare text.
#include "formula/functions/registration.h"
#include "formula/functions/text.h"

namespace brivane::formula {

void FunctionRegistry::registerTextFunctions() {
  static constexpr RegistrationRow kRows[] = {
      {"CONCATENATE", 1, -1, concatenateFunction},
      {"CONCAT", 1, -1, concatFunction},
      {"LEFT", 1, 2, leftFunction},
      {"RIGHT", 1, 2, rightFunction},
      {"MID", 3, 3, midFunction},
      {"LEN", 1, 1, lenFunction},
      {"FIND", 2, 3, findFunction},
      {"SEARCH", 2, 3, searchFunction},
      {"SUBSTITUTE", 3, 4, substituteFunction},
      {"REPLACE", 4, 4, replaceFunction},
      {"EXACT", 2, 2, exactFunction},
      {"T", 1, 1, tFunction},
  };
  registerRows(*this, kRows);
}

}  // namespace brivane::formula
