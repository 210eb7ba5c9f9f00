// The normal distribution and Student's t-test. The quantile is Acklam's rational approximation with one
// refinement step against erfc; the t-test's probability is the regularised incomplete beta function by
// its continued fraction, with lgamma_r so that no shared sign variable is written.
#include "formula/functions/distributions.h"

#include <math.h>  // lgamma_r

#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "formula/functions/args.h"
#include "formula/functions/financial.h"

namespace brivane::formula {

namespace {

constexpr double kSqrt2 = 1.4142135623730950488;
constexpr double kSqrt2Pi = 2.5066282746310005024;

double standardNormalCdf(double z) { return 0.5 * std::erfc(-z / kSqrt2); }

double logGamma(double x) {
  int sign = 0;
  return lgamma_r(x, &sign);
}

// c(q) / d(q) of the tails of the quantile approximation.
double tailRatio(double q) {
  constexpr double c[] = {-0.007784894002430293, -0.3223964580411365, -2.400758277161838,
                          -2.549732539343734,    4.374664141464968,   2.938163982698783};
  constexpr double d[] = {0.007784695709041462, 0.3224671290700398, 2.445134137142996, 3.754408661907416};
  const double numerator = ((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5];
  const double denominator = (((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1;
  return numerator / denominator;
}

struct Moments {
  std::size_t count = 0;
  double mean = 0;
  double variance = 0;  // sample variance; 0 for fewer than two values
};

Moments meanAndVariance(const std::vector<double>& values) {
  Moments m;
  m.count = values.size();
  if (m.count == 0) return m;
  double sum = 0;
  for (const double x : values) sum += x;
  m.mean = sum / static_cast<double>(m.count);
  if (m.count < 2) return m;
  double squares = 0;
  for (const double x : values) squares += (x - m.mean) * (x - m.mean);
  m.variance = squares / static_cast<double>(m.count - 1);
  return m;
}

// One entry per cell, empty where the cell holds no number. Texts and booleans count only when given
// directly, and must then read as numbers.
std::vector<std::optional<double>> collectTestSample(const Value& value) {
  std::vector<std::optional<double>> sample;
  const std::span<const Value> cells = cellsView(value);
  sample.reserve(cells.size());
  for (const Value& cell : cells) {
    if (cell.isError()) throw ErrorSignal{cell.errorCode()};
    if (cell.isNumber()) {
      sample.emplace_back(cell.number());
    } else if (!value.isRange() && (cell.isText() || cell.isBoolean())) {
      sample.emplace_back(toNumber(cell));
    } else {
      sample.emplace_back(std::nullopt);
    }
  }
  return sample;
}

std::vector<double> presentNumbers(const std::vector<std::optional<double>>& sample) {
  std::vector<double> numbers;
  for (const auto& entry : sample) {
    if (entry) numbers.push_back(*entry);
  }
  return numbers;
}

// The probability of a |T| at least |t| with df degrees of freedom: I_x(df/2, 1/2), x = df/(df + t^2).
double twoTailedProbability(double t, double df) {
  const double x = df / (df + t * t);
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  const double a = df / 2;
  const double b = 0.5;
  const double front =
      std::exp(logGamma(a + b) - logGamma(a) - logGamma(b) + a * std::log(x) + b * std::log1p(-x));
  if (x < (a + 1) / (a + b + 2)) return front * betaContinuedFraction(a, b, x) / a;
  return 1 - front * betaContinuedFraction(b, a, 1 - x) / b;
}

}  // namespace

double normalQuantile(double p) {
  constexpr double a[] = {-39.69683028665376, 220.9460984245205,  -275.9285104469687,
                          138.357751867269,   -30.66479806614716, 2.506628277459239};
  constexpr double b[] = {-54.47609879822406, 161.5858368580409, -155.6989798598866, 66.80131188771972,
                          -13.28068155288572};
  constexpr double low = 0.02425;
  double x = 0;
  if (p < low) {
    x = tailRatio(std::sqrt(-2 * std::log(p)));
  } else if (p <= 1 - low) {
    const double q = p - 0.5;
    const double r = q * q;
    x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
        (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
  } else {
    x = -tailRatio(std::sqrt(-2 * std::log1p(-p)));
  }
  // The error against the distribution function, measured from the nearer tail so it keeps its digits.
  const double e = p <= 0.5 ? standardNormalCdf(x) - p : (1 - p) - 0.5 * std::erfc(x / kSqrt2);
  const double u = e * kSqrt2Pi * std::exp(x * x / 2);
  return x - u / (1 + x * u / 2);
}

double betaContinuedFraction(double a, double b, double x) {
  constexpr double kTiny = 1e-300;
  const auto guard = [](double v) { return std::fabs(v) < kTiny ? kTiny : v; };
  double c = 1;
  double d = 1 / guard(1 - (a + b) * x / (a + 1));
  double h = d;
  // One term of the fraction: the update factor it multiplies h by.
  const auto apply = [&](double term) {
    d = 1 / guard(1 + term * d);
    c = guard(1 + term / c);
    const double factor = d * c;
    h *= factor;
    return std::fabs(factor - 1) < 1e-16;
  };
  for (int m = 1; m <= 1000; ++m) {
    const double twoM = 2.0 * m;
    if (apply(m * (b - m) * x / ((a - 1 + twoM) * (a + twoM)))) break;
    if (apply(-(a + m) * (a + b + m) * x / ((a + twoM) * (a + 1 + twoM)))) break;
  }
  return h;
}

Value handleNormDist(std::span<const Value> args, FunctionContext&) {
  const double x = toNumber(argAt(args, 0));
  const double mean = toNumber(argAt(args, 1));
  const double sd = toNumber(argAt(args, 2));
  const bool cumulative = toBool(argAt(args, 3));
  if (sd <= 0) return ErrorCode::Num;
  const double z = (x - mean) / sd;
  if (cumulative) return financialResult(standardNormalCdf(z));
  return financialResult(std::exp(-z * z / 2) / (kSqrt2Pi * sd));
}

Value handleNormInv(std::span<const Value> args, FunctionContext&) {
  const double p = toNumber(argAt(args, 0));
  const double mean = toNumber(argAt(args, 1));
  const double sd = toNumber(argAt(args, 2));
  if (!(p > 0 && p < 1) || sd <= 0) return ErrorCode::Num;
  return financialResult(normalQuantile(p) * sd + mean);
}

// Type 1 pairs the samples by position, type 2 pools their variances, type 3 keeps them apart (Welch).
Value handleTTest(std::span<const Value> args, FunctionContext&) {
  const std::vector<std::optional<double>> first = collectTestSample(argAt(args, 0));
  const std::vector<std::optional<double>> second = collectTestSample(argAt(args, 1));
  const double tails = truncatedNumber(argAt(args, 2));
  const double type = truncatedNumber(argAt(args, 3));
  if ((tails != 1 && tails != 2) || (type != 1 && type != 2 && type != 3)) return ErrorCode::Num;
  double t = 0;
  double df = 0;
  if (type == 1) {
    if (first.size() != second.size()) return ErrorCode::NA;
    std::vector<double> differences;
    for (std::size_t i = 0; i < first.size(); ++i) {
      if (first[i] && second[i]) differences.push_back(*first[i] - *second[i]);
    }
    const Moments m = meanAndVariance(differences);
    if (m.count < 2 || m.variance == 0) return ErrorCode::DivZero;
    const double n = static_cast<double>(m.count);
    t = m.mean / std::sqrt(m.variance / n);
    df = n - 1;
  } else {
    const Moments ma = meanAndVariance(presentNumbers(first));
    const Moments mb = meanAndVariance(presentNumbers(second));
    if (ma.count < 2 || mb.count < 2) return ErrorCode::DivZero;
    const double na = static_cast<double>(ma.count);
    const double nb = static_cast<double>(mb.count);
    if (type == 2) {
      df = na + nb - 2;
      const double s = std::sqrt(((nb - 1) * mb.variance + (na - 1) * ma.variance) / df * (1 / nb + 1 / na));
      if (s == 0) return ErrorCode::DivZero;
      t = (ma.mean - mb.mean) / s;
    } else {
      const double wa = ma.variance / na;
      const double wb = mb.variance / nb;
      const double w = wa + wb;
      if (w == 0) return ErrorCode::DivZero;
      t = (ma.mean - mb.mean) / std::sqrt(w);
      df = w * w / (wa * wa / (na - 1) + wb * wb / (nb - 1));
    }
  }
  const double probability = twoTailedProbability(t, df);
  return financialResult(tails == 2 ? probability : probability / 2);
}

}  // namespace brivane::formula
