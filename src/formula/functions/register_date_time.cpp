// The date and time functions, one row per function; NOW and TODAY read the clock, so they are
// volatile.
#include "formula/functions/date_time.h"
#include "formula/functions/registration.h"

namespace brivane::formula {

namespace {

using enum FunctionCategory;

// Describes the date and time functions as constant rows and passes them to the registry through
// registerFamily. Each row takes a fixed number of arguments, its minimum equal to its maximum,
// and its pattern has one letter per argument, none for NOW and TODAY. YEAR to SECOND share one
// template, handleDatePart, instantiated with a pointer to the DateTimeParts member to return, so
// they differ in that member and not in their code. Rows that end after the description leave the
// remaining fields at their defaults; the flags must be written out where a row needs them, as
// with kVolatile.
constexpr BuiltinFunction kRows[] = {
    {"NOW", "AHORA", {DateTime, 1}, 0, 0, "", handleNow,
     "AHORA()",
     "Devuelve la fecha y la hora actuales.",
     kVolatile},
    {"TODAY", "HOY", {DateTime, 2}, 0, 0, "", handleToday,
     "HOY()",
     "Devuelve la fecha actual.",
     kVolatile},
    {"DATE", "FECHA", {DateTime, 3}, 3, 3, "vvv", handleDate,
     "FECHA(año; mes; día)",
     "Devuelve el número de serie de la fecha formada por el año, el mes y el día."},
    {"YEAR", "AÑO", {DateTime, 4}, 1, 1, "v", handleDatePart<&core::DateTimeParts::year>,
     "AÑO(núm_de_serie)",
     "Devuelve el año de una fecha."},
    {"MONTH", "MES", {DateTime, 5}, 1, 1, "v", handleDatePart<&core::DateTimeParts::month>,
     "MES(núm_de_serie)",
     "Devuelve el mes de una fecha, de 1 a 12."},
    {"DAY", "DIA", {DateTime, 6}, 1, 1, "v", handleDatePart<&core::DateTimeParts::day>,
     "DIA(núm_de_serie)",
     "Devuelve el día del mes de una fecha, de 1 a 31."},
    {"HOUR", "HORA", {DateTime, 7}, 1, 1, "v", handleDatePart<&core::DateTimeParts::hour>,
     "HORA(núm_de_serie)",
     "Devuelve la hora de un valor de tiempo, de 0 a 23."},
    {"MINUTE", "MINUTO", {DateTime, 8}, 1, 1, "v", handleDatePart<&core::DateTimeParts::minute>,
     "MINUTO(núm_de_serie)",
     "Devuelve los minutos de un valor de tiempo, de 0 a 59."},
    {"SECOND", "SEGUNDO", {DateTime, 9}, 1, 1, "v", handleDatePart<&core::DateTimeParts::second>,
     "SEGUNDO(núm_de_serie)",
     "Devuelve los segundos de un valor de tiempo, de 0 a 59."},
    {"TIME", "NSHORA", {DateTime, 10}, 3, 3, "vvv", handleTime,
     "NSHORA(hora; minuto; segundo)",
     "Devuelve el número de serie de la hora formada por la hora, los minutos y los segundos.",
     kSpanishAlias},
    {"DATEVALUE", "FECHANUMERO", {DateTime, 11}, 1, 1, "v", handleDateValue,
     "FECHANUMERO(texto_de_fecha)",
     "Convierte una fecha escrita como texto en su número de serie.",
     kSpanishAlias},
    {"TIMEVALUE", "HORANUMERO", {DateTime, 12}, 1, 1, "v", handleTimeValue,
     "HORANUMERO(texto_de_hora)",
     "Convierte una hora escrita como texto en su número de serie.",
     kSpanishAlias},
    {"EDATE", "FECHA.MES", {DateTime, 13}, 2, 2, "vv", handleEdate,
     "FECHA.MES(fecha_inicial; meses)",
     "Devuelve la fecha que cae el número de meses indicado antes o después de una fecha."},
    {"EOMONTH", "FIN.MES", {DateTime, 14}, 2, 2, "vv", handleEomonth,
     "FIN.MES(fecha_inicial; meses)",
     "Devuelve el último día del mes que cae el número de meses indicado antes o después de una fecha."},
    {"DAYS", "DIAS", {DateTime, 15}, 2, 2, "vv", handleDays,
     "DIAS(fecha_final; fecha_inicial)",
     "Devuelve el número de días que hay entre dos fechas."},
};

}  // namespace

// A view of the constant table, not a copy; its size follows from the initializer, so adding a row
// needs no count to be updated.
std::span<const BuiltinFunction> dateTimeFamily() { return kRows; }

// Works from the same rows as dateTimeFamily, which keeps the list and the registered functions in
// step.
void registerDateTimeFunctions(FunctionRegistry& registry) { registerFamily(registry, kRows); }

}  // namespace brivane::formula
