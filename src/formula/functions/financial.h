// The time-value-of-money functions (PMT, PV, FV, RATE, NPER, NPV, IRR) and what the dated cash flows
// and payment schedules share with them: the finishing of results and the annuity formulas. Money paid
// out is negative; type 0 pays at the end of each period, type 1 at the beginning.
#pragma once

#include <span>

#include "formula/value.h"

namespace brivane::formula {

class FunctionContext;

// Non-finite: #NUM!; otherwise rounded to 15 significant digits, with zero as +0.
Value financialResult(double x);
// financialResult with rates below 1e-9 in magnitude taken as 0.
Value rateResult(double x);

// (1 + r)^n - 1, through expm1 and log1p for r > -1 so that tiny rates keep their precision.
double compoundGrowthMinusOne(double rate, double n);
// The level payment that turns pv into fv over nper periods; nper 0 is the caller's to refuse.
double paymentOf(double rate, double nper, double pv, double fv, double type);
// The balance after n periods of payment pmt from pv.
double futureValueOf(double rate, double n, double pmt, double pv, double type);

Value handlePmt(std::span<const Value> args, FunctionContext& context);
Value handlePv(std::span<const Value> args, FunctionContext& context);
Value handleFv(std::span<const Value> args, FunctionContext& context);
Value handleRate(std::span<const Value> args, FunctionContext& context);
Value handleNper(std::span<const Value> args, FunctionContext& context);
Value handleNpv(std::span<const Value> args, FunctionContext& context);
Value handleIrr(std::span<const Value> args, FunctionContext& context);

}  // namespace brivane::formula
