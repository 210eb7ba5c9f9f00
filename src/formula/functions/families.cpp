// The one list of the library's families, each its registrar and its rows, in registration order, and
// its hand-over to the formula layer below, which cannot name it.
#include "formula/functions/families.h"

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

}  // namespace

void installBuiltinFunctions() { installFunctionFamilies(kFamilies); }

}  // namespace brivane::formula
