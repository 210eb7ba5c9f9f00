// A kept extension entry or setting element is saved whole wherever the file declared the prefixes of
// its names: on the element itself, on the extension list, on the part's root, or on alternate content
// between. `recalc FILE` saves over each workbook, and python's own XML reader (names resolved to their
// namespaces) finds the element after the save as it was before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_runner.h"
#include "io/xlsx/xlsx_fixture.h"

namespace brivane::cli::testing {
namespace {

using io::fixture::kMainNs;
using io::fixture::kRelNs;
using io::fixture::kXmlHead;
using io::fixture::XlsxFixture;

constexpr std::string_view kMacNs = "http://schemas.microsoft.com/office/mac/excel/2008/main";
constexpr std::string_view kMarkupNs = "http://schemas.openxmlformats.org/markup-compatibility/2006";
constexpr std::string_view kX14Ns = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
constexpr std::string_view kX15Ns = "http://schemas.microsoft.com/office/spreadsheetml/2010/11/main";

std::string declaration(std::string_view prefix, std::string_view uri) {
  return " xmlns:" + std::string(prefix) + "=\"" + std::string(uri) + "\"";
}

// Where the test puts a declaration: `at` names the place, and the text goes into the start tag there.
struct Places {
  std::string root{};
  std::string list{};
  std::string entry{};
  std::string alternate{};
  std::string choice{};
};

// The element inside alternate content whose choice is taken (x14 is known), or standing alone.
std::string maybeAlternate(const Places& at, bool alternate, const std::string& inner) {
  if (!alternate) return inner;
  return "<mc:AlternateContent" + declaration("mc", kMarkupNs) + at.alternate + "><mc:Choice Requires=\"x14\"" +
         at.choice + ">" + inner + "</mc:Choice></mc:AlternateContent>";
}

// A worksheet holding Excel for Mac's view entry, with prefixed names inside it.
std::string sheetWithMacEntry(const Places& at, bool alternate, std::string_view plv) {
  const std::string entry = "<extLst" + at.list + "><ext uri=\"{64002731-A6B0-56B0-2670-7721B7C09600}\"" + at.entry +
                            ">" + std::string(plv) + "</ext></extLst>";
  return std::string(kXmlHead) + "<worksheet xmlns=\"" + std::string(kMainNs) + "\"" + declaration("x14", kX14Ns) +
         at.root + "><sheetData/>" + maybeAlternate(at, alternate, entry) + "</worksheet>";
}

// A worksheet whose view is written with a prefix bound to the spreadsheet's own namespace.
std::string sheetWithPrefixedView(const Places& at) {
  const std::string views =
      "<s:sheetViews><s:sheetView tabSelected=\"1\" showGridLines=\"0\" workbookViewId=\"0\"><s:selection "
      "activeCell=\"B2\" sqref=\"B2\"/></s:sheetView></s:sheetViews>";
  return std::string(kXmlHead) + "<worksheet xmlns=\"" + std::string(kMainNs) + "\"" + declaration("x14", kX14Ns) +
         at.root + ">" + maybeAlternate(at, true, views) + "<sheetData/></worksheet>";
}

// The workbook part with its newer properties entry.
std::string workbookWithPropertiesEntry(const Places& at, bool alternate) {
  const std::string entry = "<extLst" + at.list + "><ext uri=\"{140A7094-0E35-4892-8432-C4D2E57EDEB5}\"" + at.entry +
                            "><x15:workbookPr chartTrackingRefBase=\"1\"/></ext></extLst>";
  return std::string(kXmlHead) + "<workbook xmlns=\"" + std::string(kMainNs) + "\"" + declaration("r", kRelNs) +
         declaration("x14", kX14Ns) + at.root +
         "><sheets><sheet name=\"Hoja1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>" + maybeAlternate(at, alternate, entry) +
         "</workbook>";
}

// Prints "kept" when the element the selector names (an extension entry by its URI, else the first
// element of that local name) holds elements and the saved part holds it equal; else what it holds.
constexpr const char* kCompare = R"py(
import json, sys, zipfile
import xml.etree.ElementTree as ET

def canon(e):
    text = (e.text or "") if len(e) == 0 else ""
    return [e.tag, sorted(e.attrib.items()), text, [canon(c) for c in e]]

def find(path, part, selector):
    root = ET.fromstring(zipfile.ZipFile(path).read(part))
    for e in root.iter():
        if (selector.startswith("{") and e.tag.endswith("}ext") and e.get("uri") == selector) or \
           e.tag.endswith("}" + selector):
            return canon(e)
    return None

before, after = (find(path, sys.argv[3], sys.argv[4]) for path in sys.argv[1:3])
if before is None or not before[3]:
    print("the original holds no such element with content")
else:
    print("kept" if after == before else json.dumps(after))
)py";

class CliKeptNamespaces : public CliFolderTest {};

TEST_F(CliKeptNamespaces, KeptElementsComeBackWholeWhereverTheirPrefixesWereDeclared) {
  const std::string mac = declaration("mx", kMacNs);
  const std::string x15 = declaration("x15", kX15Ns);
  const std::string spreadsheet = declaration("s", kMainNs);
  const std::string plv = "<mx:PLV Mode=\"1\" OnePage=\"0\" WScale=\"0\"/>";
  struct Case {
    std::string name;
    std::string part;  // the part saved over, sheet or workbook
    std::string xml;   // its text
    std::string selector;
  };
  constexpr const char* kSheet = "xl/worksheets/sheet1.xml";
  constexpr const char* kBook = "xl/workbook.xml";
  constexpr const char* kMacEntry = "{64002731-A6B0-56B0-2670-7721B7C09600}";
  constexpr const char* kPropertiesEntry = "{140A7094-0E35-4892-8432-C4D2E57EDEB5}";
  const std::vector<Case> cases = {
      {"sheet entry, on the entry", kSheet, sheetWithMacEntry({.entry = mac}, false, plv), kMacEntry},
      {"sheet entry, on extLst", kSheet, sheetWithMacEntry({.list = mac}, false, plv), kMacEntry},
      {"sheet entry, on the root", kSheet, sheetWithMacEntry({.root = mac}, false, plv), kMacEntry},
      {"sheet entry, on alternate content", kSheet, sheetWithMacEntry({.alternate = mac}, true, plv), kMacEntry},
      {"sheet entry, on its choice", kSheet, sheetWithMacEntry({.choice = mac}, true, plv), kMacEntry},
      // The innermost declaration binds: the root's mx is another namespace.
      {"sheet entry, extLst's over the root's", kSheet,
       sheetWithMacEntry({.root = declaration("mx", "urn:otro"), .list = mac}, false, plv), kMacEntry},
      {"sheet entry, a prefixed attribute declared on extLst", kSheet,
       sheetWithMacEntry({.list = mac + x15}, false, "<mx:PLV Mode=\"1\" x15:marca=\"2\"/>"), kMacEntry},
      {"sheet view, its prefix on a choice", kSheet, sheetWithPrefixedView({.choice = spreadsheet}), "sheetViews"},
      {"workbook entry, on the entry", kBook, workbookWithPropertiesEntry({.entry = x15}, false), kPropertiesEntry},
      {"workbook entry, on extLst", kBook, workbookWithPropertiesEntry({.list = x15}, false), kPropertiesEntry},
      {"workbook entry, on the root", kBook, workbookWithPropertiesEntry({.root = x15}, false), kPropertiesEntry},
      {"workbook entry, on its choice", kBook, workbookWithPropertiesEntry({.choice = x15}, true), kPropertiesEntry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XlsxFixture book;
    book.sheets = {{"Hoja1", c.part == kSheet ? c.xml : io::fixture::worksheetXml("<sheetData/>")}};
    if (c.part == kBook) book.parts[kBook] = c.xml;
    writeBytes(dir / "libro.xlsx", book.zip());
    writeBytes(dir / "original.xlsx", book.zip());
    const RunResult r = run({"recalc", "libro.xlsx"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(runPython(dir.path(), kCompare, {"original.xlsx", "libro.xlsx", c.part, c.selector}), "kept\n");
  }
}

}  // namespace
}  // namespace brivane::cli::testing
