// The calendar arithmetic functions: weekdays, week numbers, working days and year fractions, one
// row per function.
#include "formula/functions/registration.h"
#include "formula/functions/workday.h"

namespace brivane::formula {

namespace {

using enum FunctionCategory;

// Supplies the date functions that need a calendar rule, such as a week type or a list of
// holidays. The holidays are the third argument of DIAS.LAB but the fourth of DIAS.LAB.INTL, whose
// third is the weekend, so the r moves one place in the signature. NSEMANA and MES.FRACCION are
// second names, placed after kNoFlags to keep the fields aligned.
constexpr BuiltinFunction kRows[] = {
    {"WEEKDAY", "DIASEM", {DateTime, 16}, 1, 2, "vv", handleWeekday,
     "DIASEM(núm_de_serie; [tipo])",
     "Devuelve el día de la semana de una fecha como un número."},
    {"WEEKNUM", "NUM.DE.SEMANA", {DateTime, 17}, 1, 2, "vv", handleWeeknum,
     "NUM.DE.SEMANA(núm_de_serie; [tipo])",
     "Devuelve el número de la semana del año en que cae una fecha.",
     kNoFlags, "NSEMANA"},
    {"NETWORKDAYS", "DIAS.LAB", {DateTime, 18}, 2, 3, "vvr", handleNetworkdays,
     "DIAS.LAB(fecha_inicial; fecha_final; [festivos])",
     "Devuelve el número de días laborables que hay entre dos fechas."},
    {"NETWORKDAYS.INTL", "DIAS.LAB.INTL", {DateTime, 19}, 2, 4, "vvvr", handleNetworkdaysIntl,
     "DIAS.LAB.INTL(fecha_inicial; fecha_final; [fin_de_semana]; [festivos])",
     "Devuelve el número de días laborables entre dos fechas con los días de fin de semana indicados."},
    {"DATEDIF", "SIFECHA", {DateTime, 20}, 3, 3, "vvv", handleDatedif,
     "SIFECHA(fecha_inicial; fecha_final; unidad)",
     "Calcula la diferencia entre dos fechas en días, meses o años."},
    {"YEARFRAC", "FRAC.AÑO", {DateTime, 21}, 2, 3, "vvv", handleYearfrac,
     "FRAC.AÑO(fecha_inicial; fecha_final; [base])",
     "Devuelve la fracción de año que representa el tiempo entre dos fechas.",
     kNoFlags, "MES.FRACCION"},
};

}  // namespace

// Numbers 16 to 21 of the DateTime category are in use here.
std::span<const BuiltinFunction> workdayFamily() { return kRows; }

// Passes the rows as they stand, optional second names included.
void registerWorkdayFunctions(FunctionRegistry& registry) { registerFamily(registry, kRows); }

}  // namespace brivane::formula
