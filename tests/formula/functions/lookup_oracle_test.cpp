// Lookup and reference formulas over sorted data against the results gnumeric gives for the same formulas
// (tests/data/formula/lookup_oracle.tsv, made by tools/lookup_oracle.py).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formula/eval_fixture.h"
#include "model/a1.h"

namespace brivane::formula {
namespace {

// Replays a tab-separated table in file order: "cell" lines fill Hoja1 and other lines are
// evaluated against what has been filled so far. A cell line must therefore precede the formulas
// that read it.
class LookupOracle : public testing::EvalFixture {};

// A trailing tab adds no empty field: "a\tb\t" yields two fields, not three.
std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

TEST_F(LookupOracle, SameResultsAsGnumeric) {
  std::ifstream in(std::string(BRIVANE_TEST_DATA_DIR) + "/formula/lookup_oracle.tsv");
  ASSERT_TRUE(in) << "oracle file";
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = splitTabs(line);
    // Guards the indexing up to f[3] below.
    ASSERT_EQ(f.size(), 4u) << line;
    if (f[0] == "cell") {
      const core::CellRef ref = core::parseCellRef(f[1]).value();
      set(sheet1, ref.row, ref.col, f[2] == "number" ? model::Cell::number(std::stod(f[3])) : model::Cell::text(f[3]));
      continue;
    }
    ++cases;
    const Value actual = eval(f[1]);
    if (f[2] == "number") {
      ASSERT_TRUE(actual.isNumber()) << f[1];
      // Allows four units in the last place, since the expected figure comes from decimal text.
      EXPECT_DOUBLE_EQ(actual.number(), std::stod(f[3])) << f[1];
    } else if (f[2] == "error") {
      EXPECT_EQ(actual, Value(parseErrorCode(f[3]).value())) << f[1];
    } else {
      EXPECT_EQ(actual, Value(f[3])) << f[1];
    }
  }
  // Without this, a table with no formulas would pass.
  EXPECT_GT(cases, 0);
}

}  // namespace
}  // namespace brivane::formula
