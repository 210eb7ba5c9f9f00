// Payment schedules and dated cash flows. The interest of a period is the rate times the balance the
// period starts from; dated flows are discounted by whole days over a 365-day year from the first date.
#include "formula/functions/cashflow.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "formula/functions/args.h"
#include "formula/functions/financial.h"

namespace brivane::formula {

namespace {

// The first serial after the last date the date functions accept.
constexpr double kDateLimit = 2958466;

// Arguments of IPMT and PPMT after conversion to numbers; readPeriodSchedule leaves type as
// exactly 0 or 1.
struct PeriodSchedule {
  double rate = 0;
  double per = 0;
  double nper = 0;
  double pv = 0;
  double fv = 0;
  double type = 0;
};

// Nothing when the period lies outside 1 ... nper.
std::optional<PeriodSchedule> readPeriodSchedule(std::span<const Value> args) {
  PeriodSchedule s;
  s.rate = toNumber(argAt(args, 0));
  s.per = toNumber(argAt(args, 1));
  s.nper = toNumber(argAt(args, 2));
  s.pv = toNumber(argAt(args, 3));
  s.fv = toNumber(argAt(args, 4));
  // Any non-zero type counts as 1, payment at the start of a period, so later code need only
  // compare with 0.
  s.type = toNumber(argAt(args, 5)) != 0 ? 1 : 0;
  // Written as a negated >= so that a NaN period is refused too.
  if (!(s.per >= 1) || s.per > s.nper) return std::nullopt;
  return s;
}

// The payment is worked out first, then the balance is rolled forward to the period's start. With
// type 1 and per 3, the balance runs over one period, the second payment is taken off, and the
// interest on the rest falls due with the third.
double interestOfPeriod(const PeriodSchedule& s) {
  const double payment = paymentOf(s.rate, s.nper, s.pv, s.fv, s.type);
  if (s.type == 0) return futureValueOf(s.rate, s.per - 1, payment, s.pv, 0) * s.rate;
  if (s.per == 1) return 0;  // paid at the start, before any interest runs
  return (futureValueOf(s.rate, s.per - 2, payment, s.pv, 1) - payment) * s.rate;
}

// Two parallel vectors of equal, non-zero length. The first entry of years is 0 and none is
// negative, but later dates need not be sorted.
struct DatedCashflows {
  std::vector<double> values;
  std::vector<double> years;  // from the first date, 365 days a year
};

DatedCashflows collectDatedCashflows(const Value& valuesArg, const Value& datesArg) {
  const std::span<const Value> values = cellsView(valuesArg);
  const std::span<const Value> dates = cellsView(datesArg);
  // Error cells are looked for before sizes and types, so a cell's own error wins over #NUM! and
  // #VALUE!, and one among the values wins over one among the dates.
  for (const std::span<const Value> cells : {values, dates}) {
    for (const Value& cell : cells) {
      if (cell.isError()) throw ErrorSignal{cell.errorCode()};
    }
  }
  if (values.size() != dates.size()) throw ErrorSignal{ErrorCode::Num};
  DatedCashflows flows;
  flows.values.reserve(values.size());
  flows.years.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    // A blank or text cell is refused, not skipped, in either range.
    if (!values[i].isNumber() || !dates[i].isNumber()) throw ErrorSignal{ErrorCode::Value};
    const double date = dates[i].number();
    // Checked before truncation: -0.5 is refused here, though it would truncate to zero.
    if (date < 0 || date >= kDateLimit) throw ErrorSignal{ErrorCode::Num};
    flows.values.push_back(values[i].number());
    flows.years.push_back(std::trunc(date));
  }
  // Must come before front(), which is undefined on an empty vector.
  if (flows.values.empty()) throw ErrorSignal{ErrorCode::Num};
  const double first = flows.years.front();
  // Turns day serials into years in place; first is a copy because the loop overwrites its source.
  // 45000 and 45073 become 0 and 73 / 365 = 0.2.
  for (double& day : flows.years) {
    if (day < first) throw ErrorSignal{ErrorCode::Num};
    day = (day - first) / 365;
  }
  return flows;
}

// Needs a rate above -1 to keep the power's base positive. Flows of -100 now and 110 after a year
// give -100 + 110 / 1.1 = 0 at rate 0.1.
double presentValue(const DatedCashflows& flows, double rate) {
  double sum = 0;
  for (std::size_t i = 0; i < flows.values.size(); ++i) sum += flows.values[i] / std::pow(1 + rate, flows.years[i]);
  return sum;
}

// Derivative of presentValue by the rate: v / (1 + r)^t becomes -t * v / (1 + r)^(t + 1). Flows on
// the first date have t = 0 and add nothing.
double presentValueSlope(const DatedCashflows& flows, double rate) {
  double sum = 0;
  for (std::size_t i = 0; i < flows.values.size(); ++i) {
    sum -= flows.years[i] * flows.values[i] / std::pow(1 + rate, flows.years[i] + 1);
  }
  return sum;
}

// A sign change searched from just above -1 upward in steps of 0.05 (up to about rate 99), then halved.
Value xirrByBisection(const DatedCashflows& flows) {
  double lo = -0.999999;
  double fLo = presentValue(flows, lo);
  double hi = 0;
  bool found = false;
  for (int j = 1; j <= 2000; ++j) {
    // Computed from j, not by repeated addition, so rounding does not pile up.
    hi = j * 0.05 - 0.999999;
    const double fHi = presentValue(flows, hi);
    // Close to -1 a long schedule can overflow to infinity, and such an end cannot bracket a root.
    // A product of zero accepts a root lying exactly on hi.
    if (std::isfinite(fHi) && std::isfinite(fLo) && fHi * fLo <= 0) {
      found = true;
      break;
    }
    lo = hi;
    fLo = fHi;
  }
  if (!found) return ErrorCode::Num;
  // A width of 0.05 drops below 1e-15 after 46 halvings. For rates above 8 neighbouring doubles
  // lie further apart than that, so the cap ends the loop.
  for (int halving = 0; halving < 200; ++halving) {
    const double m = (lo + hi) / 2;
    const double fM = presentValue(flows, m);
    if (fM == 0 || hi - lo < 1e-15) return financialResult(m);
    // The root stays between lo and hi: the half whose ends differ in sign is kept, and fLo moves
    // along with lo.
    if (fM * fLo < 0) {
      hi = m;
    } else {
      lo = m;
      fLo = fM;
    }
  }
  return financialResult((lo + hi) / 2);
}

}  // namespace

Value handleIpmt(std::span<const Value> args, FunctionContext&) {
  const std::optional<PeriodSchedule> schedule = readPeriodSchedule(args);
  if (!schedule) return ErrorCode::Num;
  return financialResult(interestOfPeriod(*schedule));
}

// The principal part is what the payment leaves after the interest, using the same payment as
// interestOfPeriod.
Value handlePpmt(std::span<const Value> args, FunctionContext&) {
  const std::optional<PeriodSchedule> schedule = readPeriodSchedule(args);
  if (!schedule) return ErrorCode::Num;
  const PeriodSchedule& s = *schedule;
  return financialResult(paymentOf(s.rate, s.nper, s.pv, s.fv, s.type) - interestOfPeriod(s));
}

Value handleXnpv(std::span<const Value> args, FunctionContext&) {
  const double rate = toNumber(argAt(args, 0));
  const DatedCashflows flows = collectDatedCashflows(argAt(args, 1), argAt(args, 2));
  // At -1 the discount base is zero, and below it a fractional power is NaN. Tested after the
  // flows are read, so their errors come first.
  if (rate <= -1) return ErrorCode::Num;
  return financialResult(presentValue(flows, rate));
}

// Newton's method with the exact slope from the guess; bracketing and bisection when it fails.
Value handleXirr(std::span<const Value> args, FunctionContext&) {
  const DatedCashflows flows = collectDatedCashflows(argAt(args, 0), argAt(args, 1));
  const double guess = toNumber(argOr(args, 2, 0.1));
  // With flows of one sign only, the present value keeps that sign at every rate above -1 and has
  // no root.
  const bool positive = std::any_of(flows.values.begin(), flows.values.end(), [](double x) { return x > 0; });
  const bool negative = std::any_of(flows.values.begin(), flows.values.end(), [](double x) { return x < 0; });
  if (!positive || !negative || guess <= -1) return ErrorCode::Num;
  double r = guess;
  for (int step = 0; step < 100; ++step) {
    const double f = presentValue(flows, r);
    const double slope = presentValueSlope(flows, r);
    // Leaving the loop hands over to bisection, which ignores the guess and scans its own grid.
    if (slope == 0 || !std::isfinite(f) || !std::isfinite(slope)) break;
    double next = r - f / slope;
    // A step to -1 or below is replaced by the midpoint between r and -1: from 0.1 the next try is
    // -0.45.
    if (next <= -1) next = (r - 1) / 2;
    if (!std::isfinite(next)) break;
    // The tolerance is absolute up to a rate of 1 and relative above it.
    if (std::fabs(next - r) <= 1e-12 * std::max(std::fabs(r), 1.0)) return financialResult(next);
    r = next;
  }
  return xirrByBisection(flows);
}

}  // namespace brivane::formula
