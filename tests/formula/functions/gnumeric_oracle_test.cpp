// Formulas against the results gnumeric gives for the same formulas, from the tables its scripts made:
// lookup and reference over sorted data (tools/lookup_oracle.py), a sample of math, logical,
// conditional-aggregate and information functions (tools/function_oracle_gnumeric.py), statistical,
// financial and distribution figures (tools/gnumeric_oracle.py), and single-cell references and
// comparisons past the 15th digit where gnumeric and LibreOffice agree (tools/reference_rules_oracle.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "formula/eval_fixture.h"
#include "formula/oracle_table.h"
#include "model/a1.h"

namespace brivane::formula {
namespace {

class GnumericOracle : public testing::EvalFixture {
 protected:
  // "cell" lines fill Hoja1, "case" lines are evaluated. Numbers agree within the relative tolerance
  // (an absolute one near zero), or to four units in the last place when it is 0.
  void check(std::string_view table, double tolerance) {
    int cases = 0;
    for (const testing::OracleRow& f : testing::readOracleTable(table)) {
      ASSERT_EQ(f.size(), 4u) << f[0];
      if (f[0] == "cell") {
        const core::CellRef ref = core::parseCellRef(f[1]).value();
        if (f[2] == "number") {
          set(sheet1, ref.row, ref.col, model::Cell::number(std::stod(f[3])));
        } else if (f[2] == "boolean") {
          set(sheet1, ref.row, ref.col, model::Cell::boolean(f[3] == "TRUE"));
        } else {
          set(sheet1, ref.row, ref.col, model::Cell::text(f[3]));
        }
        continue;
      }
      ++cases;
      const Value actual = eval(f[1]);
      if (f[2] == "number") {
        ASSERT_TRUE(actual.isNumber()) << f[1];
        const double expected = std::stod(f[3]);
        if (tolerance == 0) {
          EXPECT_DOUBLE_EQ(actual.number(), expected) << f[1];
        } else {
          EXPECT_NEAR(actual.number(), expected, tolerance * std::max(1.0, std::fabs(expected))) << f[1];
        }
      } else if (f[2] == "error") {
        EXPECT_EQ(actual, Value(parseErrorCode(f[3]).value())) << f[1];
      } else if (f[2] == "boolean") {
        EXPECT_EQ(actual, Value(f[3] == "TRUE")) << f[1];
      } else {
        EXPECT_EQ(actual, Value(f[3])) << f[1];
      }
    }
    EXPECT_GT(cases, 0) << table;
  }
};

TEST_F(GnumericOracle, LookupAndReference) { check("formula/lookup_oracle.tsv", 0); }

TEST_F(GnumericOracle, MathLogicalAggregatesAndInformation) { check("formula/function_oracle.tsv", 1e-15); }

// The engine rounds these results to 15 significant digits, where gnumeric writes about 20, and cash
// flows that cancel leave rounding near zero.
TEST_F(GnumericOracle, StatisticsFinanceAndDistributions) { check("formula/gnumeric_oracle.tsv", 1e-12); }

// A single-cell reference is a 1x1 range to lookups and aggregates; numbers compare as SUM rounds them.
TEST_F(GnumericOracle, SingleCellReferencesAndFifteenDigitComparisons) {
  check("formula/reference_rules_oracle.tsv", 1e-15);
}

}  // namespace
}  // namespace brivane::formula
