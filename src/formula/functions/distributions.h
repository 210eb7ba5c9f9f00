// Handlers of the normal distribution (NORM.DIST, NORM.INV) and Student's t-test (T.TEST), with the
// numerical pieces they stand on.
#pragma once

#include <span>

#include "formula/value.h"

namespace brivane::formula {

class FunctionContext;

// The inverse of the standard normal distribution function, 0 < p < 1: a rational approximation refined
// by one Halley step.
double normalQuantile(double p);
// The continued fraction of the regularised incomplete beta function (modified Lentz).
double betaContinuedFraction(double a, double b, double x);

Value handleNormDist(std::span<const Value> args, FunctionContext& context);
Value handleNormInv(std::span<const Value> args, FunctionContext& context);
Value handleTTest(std::span<const Value> args, FunctionContext& context);

}  // namespace brivane::formula
