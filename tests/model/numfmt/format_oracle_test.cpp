// Our formatting against gnumeric's (tools/numfmt_oracle.py). Rows marked "differs" are where our rules
// deliberately give another text; those are checked against the texts our rules call for instead.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "model/numfmt/format_value.h"

namespace brivane::model::numfmt {
namespace {

// (value as written in the table, code) -> our text.
const std::map<std::pair<std::string, std::string>, std::string>& ownTexts() {
  static const std::map<std::pair<std::string, std::string>, std::string> texts = {
      {{"1.005", "0,00"}, "1,01"},  // 15-digit form 1.00500000000000 rounds up
      {{"2.675", "0,00"}, "2,68"},
      {{"1.005", "0,00E+00"}, "1,01E+00"},
      {{"2.675", "#.##0,0#"}, "2,68"},
      {{"0.0", "#"}, ""},  // a zero integer part shows nothing through "#"
      {{"0.25", "#"}, ""},
      {{"7.0", "#"}, "7"},
      {{"1.0", "dddd"}, "domingo"},  // serial 1 is a Sunday when serial 60 counts as a day
      {{"59.0", "ddd"}, "mar"},
      {{"0.5", "dddd"}, "s\xC3\xA1" "bado"},
      {{"123456789012.0", "General"}, "1,23457E+11"},
      {{"0.3333333333333333", "General"}, "0,33333333333"},
      {{"1e-05", "General"}, "1E-05"},
      {{"1234.5", "General"}, "1234,5"},
  };
  return texts;
}

TEST(FormatOracle, AgreesWithGnumeric) {
  std::ifstream in(std::string(BRIVANE_TEST_DATA_DIR) + "/numfmt/oracle.tsv");
  ASSERT_TRUE(in) << "missing oracle table";
  std::string line;
  int agreeing = 0;
  std::size_t differing = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string value, code, theirs, mark;
    std::getline(fields, value, '\t');
    std::getline(fields, code, '\t');
    std::getline(fields, theirs, '\t');
    std::getline(fields, mark);
    const std::string ours = formatNumber(std::stod(value), code, defaultLocale()).text;
    if (mark == "differs") {
      const auto own = ownTexts().find({value, code});
      ASSERT_NE(own, ownTexts().end()) << "no own text for " << value << " with " << code;
      EXPECT_EQ(ours, own->second) << value << " with " << code << " (gnumeric: " << theirs << ")";
      ++differing;
    } else {
      EXPECT_EQ(ours, theirs) << value << " with " << code;
      ++agreeing;
    }
  }
  EXPECT_GT(agreeing, 500);
  EXPECT_EQ(differing, ownTexts().size());
}

}  // namespace
}  // namespace brivane::model::numfmt
