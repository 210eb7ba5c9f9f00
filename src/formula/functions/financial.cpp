// Time value of money. Every argument is read before anything is computed, so a bad argument reports
// itself whatever the others hold; RATE and IRR iterate from a guess with bounded step counts and
// report #NUM! rather than a rate that does not solve the equation.
#include "formula/functions/financial.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "formula/functions/args.h"

namespace brivane::formula {

namespace {

double numberArg(std::span<const Value> args, std::size_t i) { return toNumber(argAt(args, i)); }

// 1 for payments at the beginning of each period, 0 at the end.
double typeArg(std::span<const Value> args, std::size_t i) { return toNumber(argAt(args, i)) != 0 ? 1 : 0; }

// The common shape of PMT, PV, FV and NPER: four amounts (absent ones 0), then the payment type; read in
// order, all before any computation.
std::array<double, 5> annuityArguments(std::span<const Value> args) {
  return {numberArg(args, 0), numberArg(args, 1), numberArg(args, 2), numberArg(args, 3), typeArg(args, 4)};
}

double growth(double rate, double n) { return std::pow(1 + rate, n); }

// One NPV period: a number is discounted; direct texts and booleans count as numbers, those in ranges
// are skipped; blanks are skipped without using a period.
void addDiscountedValue(const Value& value, bool fromRange, double rate, double& period, double& sum) {
  double x = 0;
  switch (value.kind()) {
    case ValueKind::Number: x = value.number(); break;
    case ValueKind::Text: {
      if (fromRange) return;
      const std::optional<double> number = parseNumberText(value.text());
      if (!number) throw ErrorSignal{ErrorCode::Value};
      x = *number;
      break;
    }
    case ValueKind::Boolean:
      if (fromRange) return;
      x = value.boolean() ? 1 : 0;
      break;
    case ValueKind::Error: throw ErrorSignal{value.errorCode()};
    case ValueKind::Range: throw ErrorSignal{ErrorCode::Value};
    default: return;  // blank
  }
  period += 1;
  sum += x / growth(rate, period);
}

// The value of the flows at a rate, the first flow undiscounted.
double npvAtRate(const std::vector<double>& values, double rate) {
  double sum = 0;
  for (std::size_t i = 0; i < values.size(); ++i) sum += values[i] / growth(rate, static_cast<double>(i));
  return sum;
}

// The root of the flows' value bracketed between -0.999999999 and 10 (scanned in steps of 0.05 when
// the ends have the same sign) and halved down.
Value irrByBisection(const std::vector<double>& flows) {
  double lo = -0.999999999;
  double hi = 10;
  double fLo = npvAtRate(flows, lo);
  const double fHi = npvAtRate(flows, hi);
  if (fLo * fHi > 0) {
    bool found = false;
    for (int j = 0;; ++j) {
      const double candidate = -0.99 + 0.05 * j;
      if (candidate > 10.0001) break;
      const double t = npvAtRate(flows, candidate);
      if (std::isfinite(t) && t * fLo <= 0) {
        hi = candidate;
        found = true;
        break;
      }
      lo = candidate;
      fLo = t;
    }
    if (!found) return ErrorCode::Num;
  }
  for (int halving = 0; halving < 200; ++halving) {
    const double m = (lo + hi) / 2;
    const double t = npvAtRate(flows, m);
    if (std::fabs(t) < 1e-10 || (hi - lo) / 2 < 1e-12) return financialResult(m);
    if (t * fLo > 0) {
      lo = m;
      fLo = t;
    } else {
      hi = m;
    }
  }
  return ErrorCode::Num;
}

// The annuity equation of one RATE call, zero at the rate sought.
struct RateEquation {
  double nper, pmt, pv, fv, type;

  double operator()(double rate) const {
    if (rate == 0) return nper * pmt + pv + fv;
    return (1 + type * rate) * pmt * compoundGrowthMinusOne(rate, nper) / rate + growth(rate, nper) * pv + fv;
  }
};

}  // namespace

Value financialResult(double x) {
  if (!std::isfinite(x)) return ErrorCode::Num;
  const double rounded = roundTo15Digits(x);
  return rounded == 0 ? 0.0 : rounded;
}

Value rateResult(double x) { return financialResult(std::fabs(x) < 1e-9 ? 0.0 : x); }

double compoundGrowthMinusOne(double rate, double n) {
  if (rate > -1) return std::expm1(n * std::log1p(rate));
  return growth(rate, n) - 1;
}

double paymentOf(double rate, double nper, double pv, double fv, double type) {
  if (rate == 0) return -(pv + fv) / nper;
  return -(growth(rate, nper) * pv + fv) * rate / ((1 + type * rate) * compoundGrowthMinusOne(rate, nper));
}

double futureValueOf(double rate, double n, double pmt, double pv, double type) {
  if (rate == 0) return -(n * pmt + pv);
  return -((1 + type * rate) * pmt * compoundGrowthMinusOne(rate, n) / rate + growth(rate, n) * pv);
}

Value handlePmt(std::span<const Value> args, FunctionContext&) {
  const auto [rate, nper, pv, fv, type] = annuityArguments(args);
  if (nper == 0) return ErrorCode::DivZero;
  return financialResult(paymentOf(rate, nper, pv, fv, type));
}

Value handlePv(std::span<const Value> args, FunctionContext&) {
  const auto [rate, nper, pmt, fv, type] = annuityArguments(args);
  if (rate == 0) return financialResult(-(pmt * nper + fv));
  const double g = growth(rate, nper);
  if (g == 0) return ErrorCode::Num;
  return financialResult(-((1 + type * rate) * pmt * compoundGrowthMinusOne(rate, nper) / rate + fv) / g);
}

Value handleFv(std::span<const Value> args, FunctionContext&) {
  const auto [rate, nper, pmt, pv, type] = annuityArguments(args);
  return financialResult(futureValueOf(rate, nper, pmt, pv, type));
}

// Newton's method on the annuity equation from the guess, with a numerical slope; a step that would
// reach -1 or below goes half way to -1 instead.
Value handleRate(std::span<const Value> args, FunctionContext&) {
  RateEquation equation{};
  equation.nper = numberArg(args, 0);
  equation.pmt = numberArg(args, 1);
  equation.pv = numberArg(args, 2);
  equation.fv = numberArg(args, 3);
  equation.type = typeArg(args, 4);
  double r = toNumber(argOr(args, 5, 0.1));
  for (int step = 0; step < 100; ++step) {
    const double y = equation(r);
    if (std::fabs(y) < 1e-10) return rateResult(r);
    const double h = std::max(std::fabs(r) * 1e-6, 1e-7);
    const double slope = (equation(r + h) - y) / h;
    if (slope == 0 || !std::isfinite(slope)) break;
    const double next = r - y / slope;
    if (next <= -1) {
      r = (r - 1) / 2;
      continue;
    }
    if (std::fabs(next - r) < 1e-10) return rateResult(next);
    r = next;
  }
  if (std::fabs(equation(r)) < 1e-6) return rateResult(r);
  return ErrorCode::Num;
}

Value handleNper(std::span<const Value> args, FunctionContext&) {
  const auto [rate, pmt, pv, fv, type] = annuityArguments(args);
  if (rate == 0) {
    if (pmt == 0) return ErrorCode::DivZero;
    return financialResult(-(fv + pv) / pmt);
  }
  if (rate <= -1) return ErrorCode::Num;
  const double b = (1 + type * rate) * pmt / rate;
  const double c = b + pv;
  if (c == 0 || !((b - fv) / c > 0)) return ErrorCode::Num;  // no period count reaches the target
  return financialResult(std::log1p(-(fv + pv) / c) / std::log1p(rate));
}

// An empty place between separators is a period without a flow; a blank cell is no period at all.
Value handleNpv(std::span<const Value> args, FunctionContext&) {
  const double rate = numberArg(args, 0);
  if (rate == -1) return ErrorCode::DivZero;
  double period = 0;
  double sum = 0;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const Value& arg = args[i];
    if (arg.isMissing()) {
      period += 1;
    } else if (arg.isRange()) {
      for (const Value& cell : arg.range().held()) addDiscountedValue(cell, true, rate, period, sum);
    } else {
      addDiscountedValue(arg, false, rate, period, sum);
    }
  }
  return financialResult(sum);
}

// Newton's method with a numerical slope from the guess; bracketing and bisection when it stalls,
// leaves the rates above -1 or does not settle in 100 steps.
Value handleIrr(std::span<const Value> args, FunctionContext&) {
  std::vector<double> flows;
  for (const Value& cell : heldView(argAt(args, 0))) {
    if (cell.isError()) throw ErrorSignal{cell.errorCode()};
    if (cell.isNumber()) flows.push_back(cell.number());
  }
  const bool positive = std::any_of(flows.begin(), flows.end(), [](double x) { return x > 0; });
  const bool negative = std::any_of(flows.begin(), flows.end(), [](double x) { return x < 0; });
  if (flows.size() < 2 || !positive || !negative) return ErrorCode::Num;
  double r = toNumber(argOr(args, 1, 0.1));
  for (int step = 0; step < 100; ++step) {
    const double v = npvAtRate(flows, r);
    if (std::fabs(v) < 1e-10) return financialResult(r);
    const double h = std::max(std::fabs(r) * 1e-6, 1e-7);
    const double slope = (npvAtRate(flows, r + h) - v) / h;
    if (slope == 0 || !std::isfinite(slope)) break;
    const double next = r - v / slope;
    if (next <= -1 || !std::isfinite(next)) break;
    if (std::fabs(next - r) < 1e-12) return financialResult(next);
    r = next;
  }
  return irrByBisection(flows);
}

}  // namespace brivane::formula
