// Every fact of one built-in function in one row: its names, its category and place in the catalogue,
// its declared arity, what the evaluator and the engine must know about it, its handler and its
// description. Each family of the function library keeps one constant table of these rows, and the
// registry, the name table, the evaluator, the XLSX formula form and the catalogue read them; adding a
// function adds one row to its family's table.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "formula/registry.h"

namespace brivane::formula {

enum class FunctionCategory : std::uint8_t {
  Math = 0,         // "Matemáticas y trigonometría"
  Logical = 1,      // "Lógicas"
  Text = 2,         // "Texto"
  Information = 3,  // "Información"
  DateTime = 4,     // "Fecha y hora"
  Lookup = 5,       // "Búsqueda y referencia"
  Statistical = 6,  // "Estadísticas"
  Financial = 7,    // "Financieras"
};

// Where the catalogue lists a function: by category, and within it by place (1 first).
struct CatalogPlace {
  FunctionCategory category;
  std::uint8_t place;
};

// What the engine asks about a function besides its arity, as a set of bits.
using FunctionFlags = std::uint8_t;
inline constexpr FunctionFlags kNoFlags = 0;
// Recalculated on every recalculation: its result may change without any input changing.
inline constexpr FunctionFlags kVolatile = 1 << 0;
// Cell references among the arguments arrive as 1x1 ranges that keep their sheet and position.
inline constexpr FunctionFlags kReferenceArguments = 1 << 1;
// The same for the first argument only.
inline constexpr FunctionFlags kFirstArgumentReference = 1 << 2;
// Its single-cell reads answer references, kept when the call is the argument of a reference-taking call.
inline constexpr FunctionFlags kKeepsReference = 1 << 3;
// The Spanish name is an alias of the registry, outside the name table; the XLSX formula form maps it.
inline constexpr FunctionFlags kSpanishAlias = 1 << 4;
// A reference written as its first argument supplies only a position, a size or a sheet (ROW(A2)):
// its cells are not read, so it is no dependency of the formula.
inline constexpr FunctionFlags kPositionArgument = 1 << 6;
// The same for its second argument, when its first is written as a key that asks for a position
// (CELL("fila"; A8)).
inline constexpr FunctionFlags kPositionByKey = 1 << 7;

// Signatures name the arguments in lower case with "_" between words; optional ones stand in "[ ]", a
// repeatable tail ends in "..."; the argument counts agree with minArgs and maxArgs.
struct BuiltinFunction {
  std::string_view english;  // canonical English name, upper case
  std::string_view spanish;  // the Spanish name formulas show, upper case, accents kept
  CatalogPlace listed;
  std::int32_t minArgs = 0;
  std::int32_t maxArgs = 0;  // -1: no upper bound
  // What each argument takes, a letter a place: 'v' one value (a range or array of several cells there
  // is not what the function reads: spreadsheets apply it to each cell), 'r' a range, a reference or an
  // array, read whole, 'p' any value, handed on as the answer (IF's branches). The letters after '*'
  // repeat for the rest; places past the end take one value.
  std::string_view arguments;
  FunctionHandler handler = nullptr;
  std::string_view signature;    // Spanish call form: SUMA(número1; [número2]; ...)
  std::string_view description;  // one Spanish sentence
  FunctionFlags flags = kNoFlags;
  // Further Spanish names of the name table, separated by single spaces; the first name translates back.
  std::string_view otherSpanish = {};
  // Its answer over one range from the range's summary, for the few functions that have one.
  RangeFinish finish = nullptr;
};

// One family of the function library: the registrar that registers its rows, and the rows.
struct FunctionFamily {
  void (*registrar)(FunctionRegistry& registry);
  std::span<const BuiltinFunction> (*rows)();
};

// The function library sits above this layer, which therefore cannot name its families: the program's
// entry hands them over, once, before anything reads a formula.
void installFunctionFamilies(std::span<const FunctionFamily> families);
// The families handed over, in registration order. Before the hand-over it stops the program with a
// message on stderr: a program that forgot it would otherwise answer #NAME? for every function.
std::span<const FunctionFamily> functionFamilies();
// Their tables of rows, in the same order.
std::span<const std::span<const BuiltinFunction>> builtinFunctionFamilies();

// The row whose English name or Spanish alias is the name, compared byte for byte; null otherwise.
const BuiltinFunction* findBuiltinFunction(std::string_view name);
// That row's flags; none for any other name.
FunctionFlags builtinFlags(std::string_view name);

// Each further Spanish name of a row.
template <class Visit>
void forEachOtherSpanishName(const BuiltinFunction& row, Visit&& visit) {
  std::string_view rest = row.otherSpanish;
  while (!rest.empty()) {
    const std::size_t space = rest.find(' ');
    visit(rest.substr(0, space));
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  }
}

}  // namespace brivane::formula
