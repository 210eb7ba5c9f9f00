// Registrar of the calendar arithmetic functions. There is no WORKDAY: such formulas get #NAME?.
#include "formula/functions/registration.h"
#include "formula/functions/workday.h"

namespace brivane::formula {

void FunctionRegistry::registerWorkdayFunctions() {
  static constexpr RegistrationRow kRows[] = {
      {"WEEKDAY", 1, 2, weekdayFunction},
      {"WEEKNUM", 1, 2, weeknumFunction},
      {"NETWORKDAYS", 2, 3, networkdaysFunction},
      {"NETWORKDAYS.INTL", 2, 4, networkdaysIntlFunction},
      {"DATEDIF", 3, 3, datedifFunction},
      {"YEARFRAC", 2, 3, yearfracFunction},
  };
  registerRows(*this, kRows);
}

}  // namespace brivane::formula
