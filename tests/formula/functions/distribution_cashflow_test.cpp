// The normal distribution, the t-test, payment schedules and dated cash flows through real formulas.
// Figures marked with a tolerance come from gnumeric (tests/data/formula/gnumeric_oracle.tsv, made by
// tools/gnumeric_oracle.py) or python3's math.
#include "formula_cases.h"

namespace brivane::formula::testing {
namespace {

// Hoja1: A1:A4 1-4 with a blank A3 beside B1:B4 2-5; C1:C2 the text "x" and TRUE.
class DistributionCashflow : public FormulaTable {
 protected:
  DistributionCashflow() {
    setNumber(1, 1, 1);
    setNumber(2, 1, 2);
    setNumber(4, 1, 4);
    // Each B cell is one more than the A cell beside it, so every complete pair differs by -1 and
    // the paired test finds no spread to divide by. The blank A3 takes B3 = 4 out of the pairing
    // as well.
    for (int i = 1; i <= 4; ++i) setNumber(i, 2, i + 1);
    // Inside a range these two are skipped, leaving an empty sample and #DIV/0!, while the same
    // text passed directly as a sample is #VALUE!.
    setText(1, 3, "x");
    setBoolean(2, 3, true);
  }
};

TEST_F(DistributionCashflow, Normal) {
  // The last argument picks the cumulative probability or the density. For 3 with mean 1 and
  // deviation 2 the density is that of the standard curve at 1, halved: 0.24197 / 2 = 0.12099. The
  // inverse accepts probabilities strictly between 0 and 1, and the small and large ones exercise
  // its tails. An error argument wins over a bad deviation, so #N/A with deviation 0 stays #N/A.
  const FormulaCase cases[] = {
      {"=DISTR.NORM.N(0;0;1;VERDADERO)", 0.5},
      {"=DISTR.NORM.N(0;0;1;FALSO)", 0.398942280401433},
      {"=DISTR.NORM(1;0;1;VERDADERO)", 0.841344746068543, 1e-14},
      {"=DISTR.NORM.N(3;1;2;FALSO)", 0.120985362259572, 1e-14},
      {"=DISTR.NORM.N(0;0;0;VERDADERO)", ErrorCode::Num},
      {"=DISTR.NORM.N(0;0;-1;VERDADERO)", ErrorCode::Num},
      {"=DISTR.NORM.N(0;0;1;\"x\")", ErrorCode::Value},
      {"=DISTR.NORM.N(\"1\";0;1;\"VERDADERO\")", 0.841344746068543, 1e-14},
      {"=INV.NORM(0,5;0;1)", 0.0},
      {"=INV.NORM(0,975;0;1)", 1.95996398454005, 1e-12},
      {"=INV.NORM(0,01;0;1)", -2.32634787404084, 1e-12},
      {"=INV.NORM(0,9;10;2)", 12.5631031310892, 1e-12},
      {"=INV.NORM(1E-10;0;1)", -6.36134090240406, 1e-11},
      {"=INV.NORM(0,999;0;1)", 3.09023230616781, 1e-12},
      {"=INV.NORM(0;0;1)", ErrorCode::Num},
      {"=INV.NORM(1;0;1)", ErrorCode::Num},
      {"=INV.NORM(0,5;0;0)", ErrorCode::Num},
      {"=INV.NORM(#N/A;0;0)", ErrorCode::NA},
  };
  check(cases);
}

TEST_F(DistributionCashflow, TTest) {
  // The third argument is the number of tails and the fourth the kind of test: 1 paired, 2 equal
  // variances, 3 unequal variances. One tail gives half of two. Kinds 2 and 3 agree when sizes and
  // variances are equal, as in the first rows, so the samples of 3 and 4 values are what tells
  // them apart. The paired test compares lengths before dropping blanks: A1:A4 fits four values,
  // A1:A3 is #N/A. For A1:A4 against 2, 3, 5, 6 the differences are -1, -1 and -2, with mean -4/3
  // and standard error 1/3, hence t = -4.
  const FormulaCase cases[] = {
      {"=PRUEBA.T.N({1;2;3;4};{2;3;4;5};2;2)", 0.31533359620123, 1e-12},
      {"=PRUEBA.T({1;2;3;4};{2;3;4;5};1;2)", 0.157666798100615, 1e-12},
      {"=PRUEBA.T.N({1;2;3;4};{2;3;4;5};2;3)", 0.31533359620123, 1e-12},
      {"=PRUEBA.T.N({1;2;3;4};{2;3;4;5};2;1)", ErrorCode::DivZero},  // differences all -1
      {"=PRUEBA.T.N({1;2;3;4;5};{2;4;3;8;9};2;1)", 0.0513744308443681, 1e-12},
      {"=PRUEBA.T.N({10;12;14;20;25;30};{11;11;13;15;16;40};2;1)", 0.762681067610625, 1e-12},
      {"=PRUEBA.T.N({1;2;3};{4;5;9;12};2;3)", 0.0536426197557162, 1e-12},
      {"=PRUEBA.T.N({1;2;3};{4;5;9;12};1;2)", 0.0287699510624359, 1e-12},
      {"=PRUEBA.T.N(A1:A4;B1:B4;2;1)", ErrorCode::DivZero},  // complete pairs only: still constant
      {"=PRUEBA.T.N(A1:A4;{2;3;5;6};2;1)", 0.0571909584179366, 1e-12},  // t = -4, 2 degrees: 1 - 4/sqrt(18)
      {"=PRUEBA.T.N(A1:A3;B1:B4;2;1)", ErrorCode::NA},
      {"=PRUEBA.T.N({1;2;3};{4;5;9;12};3;2)", ErrorCode::Num},
      {"=PRUEBA.T.N({1;2;3};{4;5;9;12};2;4)", ErrorCode::Num},
      {"=PRUEBA.T.N({1;2;3};{4;5;9;12};2,9;2,5)", 0.0575399021248718, 1e-12},  // both truncated
      {"=PRUEBA.T.N({1};{4;5;9;12};2;2)", ErrorCode::DivZero},
      {"=PRUEBA.T.N({1;1};{2;2};2;2)", ErrorCode::DivZero},
      {"=PRUEBA.T.N({1;#N/A};{2;#DIV/0!};2;2)", ErrorCode::NA},
      {"=PRUEBA.T.N(C1:C2;{1;2};2;2)", ErrorCode::DivZero},  // texts and booleans in ranges are empty
      {"=PRUEBA.T.N(\"x\";{1;2};2;2)", ErrorCode::Value},
  };
  check(cases);
}

TEST_F(DistributionCashflow, PaymentSchedule) {
  // Interest is charged on what is still owed: 1000 at 10% costs 100 in period 1, the payment of
  // 402.11 repays 302.11, and period 2 charges 10% of 697.89. Paying at the start of each period
  // makes the first interest 0 and divides the second by 1.1. Interest and principal must add up
  // to PAGO, which one row checks directly. A zero rate needs its own path, as the annuity formula
  // would divide by zero: 1000 / 4 = 250.
  const FormulaCase cases[] = {
      {"=PAGOINT(0,1;1;3;1000)", -100.0},
      {"=PAGOINT(0,1;1;3;1000;0;1)", 0.0},
      {"=PAGOINT(0,1;4;3;1000)", ErrorCode::Num},
      {"=PAGOINT(0,1;0;3;1000)", ErrorCode::Num},
      {"=PAGOINT(0,1;2;3;1000)", -69.7885196374622, 1e-10},
      {"=PAGOINT(0,1;2;3;1000;0;1)", -63.4441087613293, 1e-10},
      {"=PAGOINT(0,05/12;10;360;200000;-5000)", -824.39913065108, 1e-9},
      {"=PAGOPRIN(0,1;1;3;1000)", -302.114803625378, 1e-10},
      {"=PAGOPRIN(0,1;3;3;1000;0;1)", -332.326283987915, 1e-10},
      {"=PAGOPRIN(0,1;2;3;1000)+PAGOINT(0,1;2;3;1000)-PAGO(0,1;3;1000)", 0.0, 1e-9},
      {"=PAGOPRIN(0;2;4;1000)", -250.0},
      {"=PAGOINT(0;2;4;1000)", 0.0},
      {"=PAGOPRIN(\"x\";1;3;1000)", ErrorCode::Value},
      {"=PAGOINT(0,1;1;3;#N/A)", ErrorCode::NA},
  };
  check(cases);
}

TEST_F(DistributionCashflow, DatedCashflows) {
  // Each flow is discounted by its days since the first date over 365, so 1100 after 365 days at
  // 10% is worth 1000 and cancels the outlay. Dates are cut to whole days and may not precede the
  // first one. Errors surface in argument order: rate, then flows, then dates. TIR.NO.PER looks
  // for the rate that brings this sum to zero, so it needs flows of both signs, and its optional
  // guess must lie above -1.
  const FormulaCase cases[] = {
      {"=VNA.NO.PER(0,1;{-1000;1100};{0;365})", 0.0, 1e-9},
      {"=VNA.NO.PER(0,08;{-1000;300;400;500};{40000;40100;40300;40700})", 100.611622591524, 1e-9},
      {"=VNA.NO.PER(0,08;{-1000;300;400;500};{40000,7;40100,2;40300;40700,9})", 100.611622591524, 1e-9},
      {"=VNA.NO.PER(0,1;{-1000;1100};{365;0})", ErrorCode::Num},
      {"=VNA.NO.PER(0,1;{-1000;1100};{0})", ErrorCode::Num},
      {"=VNA.NO.PER(0,1;{-1000;1100};{0;\"x\"})", ErrorCode::Value},
      {"=VNA.NO.PER(0,1;{-1000;1100};{0;2958466})", ErrorCode::Num},
      {"=VNA.NO.PER(0,1;{-1000;1100};{-1;0})", ErrorCode::Num},
      {"=VNA.NO.PER(-1;{-1000;1100};{0;365})", ErrorCode::Num},
      {"=VNA.NO.PER(0,1;{-1000;#N/A};{#DIV/0!;365})", ErrorCode::NA},
      {"=VNA.NO.PER(0,1;{-1000;1100};{#DIV/0!;365})", ErrorCode::DivZero},
      {"=VNA.NO.PER(\"x\";{-1000;#N/A};{0;365})", ErrorCode::Value},
      {"=VNA.NO.PER(0,1;-1000;0)", -1000.0},
      // Newton's last step lands 1.2e-16 below 0.1 (the sum at 0.1 is -1.1e-13, not 0), which the
      // 15-digit rounding keeps as 0.0999999999999999.
      {"=TIR.NO.PER({-1000;1100};{0;365})", 0.1, 1e-15},
      {"=TIR.NO.PER({-1000;300;400;500};{40000;40100;40300;40700})", 0.17981577055877, 1e-12},
      {"=TIR.NO.PER({-1000;300;400;500};{40000;40100;40300;40700};3)", 0.17981577055877, 1e-12},
      {"=TIR.NO.PER({1000;1100};{0;365})", ErrorCode::Num},
      {"=TIR.NO.PER({-1000;1100};{0;\"x\"})", ErrorCode::Value},
      {"=TIR.NO.PER({-1000;1100};{0;365};-1)", ErrorCode::Num},
      {"=TIR.NO.PER({-1000;1100};{0;365};\"x\")", ErrorCode::Value},
      {"=TIR.NO.PER({-1000;1100};{365;0})", ErrorCode::Num},
      // From a guess just above -1 Newton's method climbs back to the rate.
      {"=TIR.NO.PER({-1000;1100};{0;365};-0,9999)", 0.1, 1e-12},
  };
  check(cases);
}

}  // namespace
}  // namespace brivane::formula::testing
