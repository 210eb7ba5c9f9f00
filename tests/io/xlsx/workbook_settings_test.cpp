// The workbook's windows kept for the file form: the sheets a window names by position are kept as the
// sheets read there and written at the positions those sheets are saved at.
#include "io/xlsx/workbook_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "io/xlsx/xml_fixture.h"

namespace brivane::io {
namespace {

using core::Json;

// Positions 0 and 2 of the file hold the sheets read as s1 and s2; position 1 was left out.
std::string sheetReadFrom(std::int64_t position) {
  if (position == 0) return "s1";
  if (position == 1 || position == 2) return "s2";
  return {};
}

TEST(XlsxWorkbookSettings, WindowsKeepTheSheetsTheyNameByTheirIds) {
  const XmlNode root = fixture::xmlElement(
      R"(<workbook><bookViews><workbookView firstSheet="1" activeTab="0" tabRatio="600"/>)"
      R"(<workbookView firstSheet="0" activeTab="2"/><workbookView firstSheet="7" activeTab="9"/></bookViews></workbook>)");
  std::vector<const XmlNode*> elements;
  for (const XmlNode& child : root.childNodes) elements.push_back(&child);
  Json extra = Json::object();
  readWorkbookElements(
      elements, extra, [](std::string_view) { return false; }, [](std::int64_t) { return std::string(); },
      sheetReadFrom);
  // The first window's active tab is the workbook's active sheet; the others' and every first tab name
  // the sheet read there, or nothing when no sheet was read from there on.
  EXPECT_EQ(extra[kBookViewsMember].dump(-1),
            R"([{"tabRatio":600,"firstSheet":"s2"},{"firstSheet":"s1","activeTab":"s2"},{}])");
}

TEST(XlsxWorkbookSettings, WindowsAreWrittenWhereTheirSheetsAreSaved) {
  // The sheets saved in another order: s2 first, then s1 and s3; s9 is not saved.
  const std::map<std::string, std::size_t, std::less<>> numbers = {{"s2", 1}, {"s1", 2}, {"s3", 3}};
  const auto numberOf = [&](std::string_view id) -> std::size_t {
    const auto found = numbers.find(id);
    return found != numbers.end() ? found->second : 0;
  };
  const struct {
    const char* windows;
    std::size_t activeTab;
    const char* xml;
  } cases[] = {
      {R"([{"firstSheet":"s1"}])", 2, R"(<workbookView firstSheet="1" activeTab="2"/>)"},
      // A sheet no longer saved: the tab bar starts at the first sheet.
      {R"([{"firstSheet":"s9"}])", 2, R"(<workbookView firstSheet="0" activeTab="2"/>)"},
      // A tab bar never starts past its window's active tab.
      {R"([{"firstSheet":"s3"}])", 0, R"(<workbookView firstSheet="0" activeTab="0"/>)"},
      {R"([{},{"firstSheet":"s1","activeTab":"s3"}])", 0,
       R"(<workbookView activeTab="0"/><workbookView firstSheet="1" activeTab="2"/>)"},
      // Another window whose sheet is not saved shows the active sheet.
      {R"([{},{"activeTab":"s9"}])", 1, R"(<workbookView activeTab="1"/><workbookView activeTab="1"/>)"},
      // Positions, as documents saved before held them, stand while they name a sheet saved.
      {R"([{"firstSheet":1},{"firstSheet":2,"activeTab":2}])", 1,
       R"(<workbookView firstSheet="1" activeTab="1"/><workbookView firstSheet="2" activeTab="2"/>)"},
      {R"([{"firstSheet":7},{"activeTab":5}])", 1, R"(<workbookView firstSheet="0" activeTab="1"/><workbookView activeTab="1"/>)"},
  };
  for (const auto& c : cases) {
    Json extra = Json::object();
    extra.set(kBookViewsMember, Json::parse(c.windows).value());
    XlsxWarningList warnings;
    EXPECT_EQ(bookViewsXml(extra, c.activeTab, 3, numberOf, &warnings), "<bookViews>" + std::string(c.xml) + "</bookViews>")
        << c.windows;
    EXPECT_EQ(warnings.size(), 0u) << c.windows;
  }
}

}  // namespace
}  // namespace brivane::io
