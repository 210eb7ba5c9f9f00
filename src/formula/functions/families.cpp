// The one list of the library's families, each its registrar and its rows, in registration order. The
// formula layer below cannot name it, so it is handed over as the program loads.
#include "formula/functions/registration.h"

namespace brivane::formula {

namespace {

constexpr FunctionFamily kFamilies[] = {
    {registerMathFunctions, mathFamily},
    {registerScientificFunctions, scientificFamily},
    {registerConditionalAggregateFunctions, conditionalAggregateFamily},
    {registerLogicalFunctions, logicalFamily},
    {registerTextFunctions, textFamily},
    {registerTextConversionFunctions, textConversionFamily},
    {registerDateTimeFunctions, dateTimeFamily},
    {registerWorkdayFunctions, workdayFamily},
    {registerLookupFunctions, lookupFamily},
    {registerReferenceFunctions, referenceFamily},
    {registerStatisticalFunctions, statisticalFamily},
    {registerOrderAndRegressionFunctions, orderAndRegressionFamily},
    {registerFinancialFunctions, financialFamily},
    {registerInformationFunctions, informationFamily},
    {registerDistributionAndCashflowFunctions, distributionAndCashflowFamily},
    {registerCompatibilityFunctions, compatibilityFamily},
};

// Static initialisation: nothing refers to this file, so every program links the library whole
// (CMakeLists.txt) to keep it.
[[maybe_unused]] const bool kInstalled = (installFunctionFamilies(kFamilies), true);

}  // namespace

}  // namespace brivane::formula
