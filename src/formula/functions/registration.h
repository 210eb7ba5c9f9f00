// What each family file of the function library provides: its constant table of rows, and the
// registration of those rows, each function and then the Spanish aliases that the name table does not
// hold.
#pragma once

#include <span>

#include "formula/builtin_function.h"
#include "formula/registry.h"

namespace brivane::formula {

inline void registerFamily(FunctionRegistry& registry, std::span<const BuiltinFunction> rows) {
  for (const BuiltinFunction& row : rows) {
    registry.registerFunction(row.english, row.minArgs, row.maxArgs, row.handler, (row.flags & kVolatile) != 0);
    if (row.finish != nullptr) registry.setRangeFinish(row.english, row.finish);
  }
  for (const BuiltinFunction& row : rows) {
    if (row.flags & kSpanishAlias) registry.registerAlias(row.spanish, row.english);
  }
}

// The family tables, one per register_<family>.cpp, named as their registrars.
std::span<const BuiltinFunction> mathFamily();
std::span<const BuiltinFunction> scientificFamily();
std::span<const BuiltinFunction> conditionalAggregateFamily();
std::span<const BuiltinFunction> logicalFamily();
std::span<const BuiltinFunction> textFamily();
std::span<const BuiltinFunction> textConversionFamily();
std::span<const BuiltinFunction> dateTimeFamily();
std::span<const BuiltinFunction> workdayFamily();
std::span<const BuiltinFunction> lookupFamily();
std::span<const BuiltinFunction> referenceFamily();
std::span<const BuiltinFunction> statisticalFamily();
std::span<const BuiltinFunction> orderAndRegressionFamily();
std::span<const BuiltinFunction> financialFamily();
std::span<const BuiltinFunction> informationFamily();
std::span<const BuiltinFunction> distributionAndCashflowFamily();
std::span<const BuiltinFunction> compatibilityFamily();

}  // namespace brivane::formula
