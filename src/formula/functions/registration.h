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

// Each register_<family>.cpp: its table of rows and its registrar, a registerFamily over those rows.
std::span<const BuiltinFunction> mathFamily();
void registerMathFunctions(FunctionRegistry& registry);
std::span<const BuiltinFunction> scientificFamily();
void registerScientificFunctions(FunctionRegistry& registry);
std::span<const BuiltinFunction> conditionalAggregateFamily();
void registerConditionalAggregateFunctions(FunctionRegistry& registry);
std::span<const BuiltinFunction> logicalFamily();
void registerLogicalFunctions(FunctionRegistry& registry);
std::span<const BuiltinFunction> textFamily();
void registerTextFunctions(FunctionRegistry& registry);
std::span<const BuiltinFunction> textConversionFamily();
void registerTextConversionFunctions(FunctionRegistry& registry);
std::span<const BuiltinFunction> dateTimeFamily();
void registerDateTimeFunctions(FunctionRegistry& registry);
std::span<const BuiltinFunction> workdayFamily();
void registerWorkdayFunctions(FunctionRegistry& registry);
std::span<const BuiltinFunction> lookupFamily();
void registerLookupFunctions(FunctionRegistry& registry);
std::span<const BuiltinFunction> referenceFamily();
void registerReferenceFunctions(FunctionRegistry& registry);
std::span<const BuiltinFunction> statisticalFamily();
void registerStatisticalFunctions(FunctionRegistry& registry);
std::span<const BuiltinFunction> orderAndRegressionFamily();
void registerOrderAndRegressionFunctions(FunctionRegistry& registry);
std::span<const BuiltinFunction> financialFamily();
void registerFinancialFunctions(FunctionRegistry& registry);
std::span<const BuiltinFunction> informationFamily();
void registerInformationFunctions(FunctionRegistry& registry);
std::span<const BuiltinFunction> distributionAndCashflowFamily();
void registerDistributionAndCashflowFunctions(FunctionRegistry& registry);
std::span<const BuiltinFunction> compatibilityFamily();
void registerCompatibilityFunctions(FunctionRegistry& registry);

}  // namespace brivane::formula
