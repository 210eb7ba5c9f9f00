// Tables that outside oracles wrote under tests/data/ (each made by a script in tools/): one case per
// line, fields separated by tabs, blank lines and lines starting with "#" skipped.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace brivane::formula::testing {

using OracleRow = std::vector<std::string>;

// The rows of tests/data/<path>; a missing file fails the calling test.
inline std::vector<OracleRow> readOracleTable(std::string_view path) {
  std::vector<OracleRow> rows;
  std::ifstream in(std::string(BRIVANE_TEST_DATA_DIR) + "/" + std::string(path));
  EXPECT_TRUE(in) << "missing oracle table " << path;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    OracleRow fields;
    std::stringstream fieldsIn(line);
    std::string field;
    while (std::getline(fieldsIn, field, '\t')) fields.push_back(field);
    rows.push_back(std::move(fields));
  }
  return rows;
}

}  // namespace brivane::formula::testing
