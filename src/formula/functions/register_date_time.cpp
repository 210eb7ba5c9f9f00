// Registrar of the date and time functions; NOW and TODAY read the clock, so they are volatile.
#include "formula/functions/date_time.h"
#include "formula/functions/registration.h"

namespace brivane::formula {

void FunctionRegistry::registerDateTimeFunctions() {
  static constexpr RegistrationRow kRows[] = {
      {"NOW", 0, 0, nowFunction, true},
      {"TODAY", 0, 0, todayFunction, true},
      {"DATE", 3, 3, dateFunction},
      {"YEAR", 1, 1, datePartFunction<&core::DateTimeParts::year>},
      {"MONTH", 1, 1, datePartFunction<&core::DateTimeParts::month>},
      {"DAY", 1, 1, datePartFunction<&core::DateTimeParts::day>},
      {"HOUR", 1, 1, datePartFunction<&core::DateTimeParts::hour>},
      {"MINUTE", 1, 1, datePartFunction<&core::DateTimeParts::minute>},
      {"SECOND", 1, 1, datePartFunction<&core::DateTimeParts::second>},
      {"TIME", 3, 3, timeFunction},
      {"DATEVALUE", 1, 1, dateValueFunction},
      {"TIMEVALUE", 1, 1, timeValueFunction},
      {"EDATE", 2, 2, edateFunction},
      {"EOMONTH", 2, 2, eomonthFunction},
      {"DAYS", 2, 2, daysFunction},
  };
  registerRows(*this, kRows);
}

}  // namespace brivane::formula
