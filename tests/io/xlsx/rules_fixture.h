// Worksheets and differential styles for the tests of the sheet rules import.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "io/xlsx/read/sheet_rules.h"
#include "io/xlsx/read/styles.h"
#include "io/xlsx/xml_fixture.h"

namespace brivane::io::fixture {

// Five differential formats: 0 bold; 1 red bold font on a pink fill; 2 a thin top border; 3 a
// number format only (nothing a rule format holds); 4 italic and underlined.
inline const std::vector<core::Json>& ruleStyles() {
  static const std::vector<core::Json> styles = readXlsxStyles(R"(<styleSheet><dxfs count="5">
<dxf><font><b/></font></dxf>
<dxf><font><b/><color rgb="FF9C0006"/></font><fill><patternFill><bgColor rgb="FFFFC7CE"/></patternFill></fill></dxf>
<dxf><border><top style="thin"><color rgb="FF0000FF"/></top></border></dxf>
<dxf><numFmt numFmtId="164" formatCode="0.0"/></dxf>
<dxf><font><i/><u/></font></dxf>
</dxfs></styleSheet>)",
                                                                         nullptr)
                                                              .differentialStyles;
  return styles;
}

struct ReadRules {
  SheetRules rules;
  std::vector<std::string> warnings;
};

// The rules of a worksheet made of `content` (its elements outside the cells).
inline ReadRules readRules(std::string_view content, std::vector<std::string> warnings = {}) {
  const XmlNode root = xmlElement("<worksheet>" + std::string(content) + "</worksheet>");
  SheetRules rules = readXlsxSheetRules(root, ruleStyles(), defaultThemeColors(), warnings);
  return {std::move(rules), std::move(warnings)};
}

// A Json text in the form our dump writes it, so that expected texts may be spaced for reading.
inline std::string canonicalJson(std::string_view text) {
  auto parsed = core::Json::parse(text);
  return parsed.ok() ? parsed.value().dump(-1) : "unparsable expectation: " + std::string(text);
}

// A worksheet's rule elements, what one of its three results should be (as Json), and its warnings.
struct RuleCase {
  const char* name;
  std::string xml;
  std::string expected;
  std::vector<std::string> warnings;
};

// Reads each case's worksheet and compares the result that `pick` chooses and the warnings.
template <typename Pick>
void checkRuleCases(const std::vector<RuleCase>& cases, Pick pick) {
  for (const RuleCase& c : cases) {
    const ReadRules read = readRules(c.xml);
    EXPECT_EQ(pick(read.rules).dump(-1), canonicalJson(c.expected)) << c.name;
    EXPECT_EQ(read.warnings, c.warnings) << c.name;
  }
}

}  // namespace brivane::io::fixture
