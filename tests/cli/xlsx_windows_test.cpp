// The windows of a saved workbook follow its sheets: when the active sheet is not the one the file had
// (chosen with --sheet, or the file's left out), its tab alone is selected, since readers take several
// selected tabs for a group that one edit changes whole; a window's first tab and another window's
// active tab name the sheets they named. Python builds the files and reads the saved ones back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_runner.h"

namespace brivane::cli::testing {
namespace {

// Arguments OUT SHEETS WINDOWS SELECTED: a package whose sheets are named in SHEETS (comma separated; a
// name starting with '#' is a chart sheet), with one workbookView per WINDOWS entry ("first:active",
// ';' between windows) and tabSelected="1" in the view of each sheet named in SELECTED.
constexpr const char* kMake = R"(import sys, zipfile
out, names, windows, selected = sys.argv[1], sys.argv[2].split(','), sys.argv[3].split(';'), sys.argv[4].split(',')
main = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
ct = 'application/vnd.openxmlformats-officedocument.spreadsheetml.'
views = ''.join('<workbookView firstSheet="%s" activeTab="%s"/>' % tuple(w.split(':')) for w in windows)
sheets, rels, types, parts = '', '', '', {}
for i, name in enumerate(names, 1):
    chart = name.startswith('#')
    name = name.lstrip('#')
    folder, kind = ('chartsheets', 'chartsheet') if chart else ('worksheets', 'worksheet')
    sheets += '<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (name, i, i)
    rels += '<Relationship Id="rId%d" Type="%s/%s" Target="%s/sheet%d.xml"/>' % (i, rel, kind, folder, i)
    types += '<Override PartName="/xl/%s/sheet%d.xml" ContentType="%s%s+xml"/>' % (folder, i, ct, kind)
    view = '<sheetViews><sheetView%s workbookViewId="0"/></sheetViews>' % (' tabSelected="1"' if name in selected else '')
    body = '' if chart else '<sheetData><row r="1"><c r="A1"><v>%d</v></c></row></sheetData>' % i
    parts['xl/%s/sheet%d.xml' % (folder, i)] = '<%s xmlns="%s">%s%s</%s>' % (kind, main, view, body, kind)
parts['[Content_Types].xml'] = ('<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/xl/workbook.xml" ContentType="%ssheet.main+xml"/>%s</Types>' % (ct, types))
parts['_rels/.rels'] = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % rel)
parts['xl/_rels/workbook.xml.rels'] = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
    'relationships">%s</Relationships>' % rels)
parts['xl/workbook.xml'] = ('<workbook xmlns="%s" xmlns:r="%s"><bookViews>%s</bookViews><sheets>%s</sheets></workbook>'
    % (main, rel, views, sheets))
with zipfile.ZipFile(out, 'w') as z:
    for name, text in parts.items():
        z.writestr(name, text)
)";

// Argument FILE: the saved sheets in order, each window's first tab and active tab, and the sheets any of
// whose views selects its tab.
constexpr const char* kRead = R"(import sys, zipfile, posixpath
import xml.etree.ElementTree as ET
M = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
R = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'
P = '{http://schemas.openxmlformats.org/package/2006/relationships}'
z = zipfile.ZipFile(sys.argv[1])
book = ET.fromstring(z.read('xl/workbook.xml'))
targets = {r.get('Id'): r.get('Target') for r in ET.fromstring(z.read('xl/_rels/workbook.xml.rels')).iter(P + 'Relationship')}
names, selected = [], []
for sheet in book.iter(M + 'sheet'):
    names.append(sheet.get('name'))
    part = ET.fromstring(z.read(posixpath.normpath('xl/' + targets[sheet.get(R + 'id')])))
    if any(v.get('tabSelected') in ('1', 'true') for v in part.iter(M + 'sheetView')):
        selected.append(sheet.get('name'))
print('sheets', ' '.join(names))
for w in book.iter(M + 'workbookView'):
    print('window firstSheet=%s activeTab=%s' % (w.get('firstSheet', '0'), w.get('activeTab', '0')))
print('selected', ' '.join(selected))
)";

class CliXlsxWindows : public ::testing::Test {
 protected:
  void make(const std::string& file, const std::string& sheets, const std::string& windows, const std::string& selected) {
    ASSERT_EQ(runPython(dir.path(), kMake, {file, sheets, windows, selected}), "");
  }
  std::string read(const std::string& file) { return runPython(dir.path(), kRead, {file}); }
  TempDir dir;
};

TEST_F(CliXlsxWindows, WindowsFollowTheSheetsSaved) {
  struct Case {
    std::string what;
    std::string sheets;    // of the file read ('#': a chart sheet, which is not saved)
    std::string windows;   // first tab and active tab of each window, as the file gives them
    std::string selected;  // the sheets whose views select their tab in that file
    std::vector<std::string> command;  // run on in.xlsx
    std::string saved;     // out.xlsx read back, or in.xlsx when the command saves over it
  };
  const std::vector<Case> cases = {
      {"another active sheet chosen: its tab alone is selected",
       "Hoja1,Hoja2,Hoja3", "0:0;1:2", "Hoja1,Hoja3", {"convert", "in.xlsx", "out.xlsx", "--sheet", "Hoja2"},
       "sheets Hoja1 Hoja2 Hoja3\nwindow firstSheet=0 activeTab=1\nwindow firstSheet=1 activeTab=2\nselected Hoja2\n"},
      {"a tab bar starting past the chosen sheet starts at it",
       "Hoja1,Hoja2,Hoja3", "2:2", "Hoja3", {"convert", "in.xlsx", "out.xlsx", "--sheet", "Hoja1"},
       "sheets Hoja1 Hoja2 Hoja3\nwindow firstSheet=0 activeTab=0\nselected Hoja1\n"},
      {"the same active sheet saved over the file: its selected tabs stand",
       "Hoja1,Hoja2,Hoja3", "0:0;1:2", "Hoja1,Hoja3", {"recalc", "in.xlsx"},
       "sheets Hoja1 Hoja2 Hoja3\nwindow firstSheet=0 activeTab=0\nwindow firstSheet=1 activeTab=2\nselected Hoja1 Hoja3\n"},
      {"the same active sheet saved elsewhere: its selected tabs stand",
       "Hoja1,Hoja2,Hoja3", "0:1", "Hoja1,Hoja2", {"convert", "in.xlsx", "out.xlsx"},
       "sheets Hoja1 Hoja2 Hoja3\nwindow firstSheet=0 activeTab=1\nselected Hoja1 Hoja2\n"},
      {"the file's active chart sheet left out: the next sheet's tab alone, windows on their sheets",
       "#Grafico,Hoja1,Hoja2,Hoja3", "0:0;2:3", "Grafico,Hoja2", {"convert", "in.xlsx", "out.xlsx"},
       "sheets Hoja1 Hoja2 Hoja3\nwindow firstSheet=0 activeTab=0\nwindow firstSheet=1 activeTab=2\nselected Hoja1\n"},
      {"a chart sheet before the active one left out: windows on their sheets, the selection stands",
       "#Grafico,Hoja1,Hoja2,Hoja3", "1:2;3:3", "Hoja1,Hoja2", {"convert", "in.xlsx", "out.xlsx"},
       "sheets Hoja1 Hoja2 Hoja3\nwindow firstSheet=0 activeTab=1\nwindow firstSheet=2 activeTab=2\nselected Hoja1 Hoja2\n"},
      {"tabs on runs of chart sheets: the first sheet after each run, the last tab's run naming none",
       "Hoja1,#G1,#G2,Hoja2,Hoja3,#G3,#G4", "1:6;0:2;5:5", "Hoja1", {"convert", "in.xlsx", "out.xlsx"},
       "sheets Hoja1 Hoja2 Hoja3\nwindow firstSheet=1 activeTab=2\nwindow firstSheet=0 activeTab=1\n"
       "window firstSheet=0 activeTab=2\nselected Hoja3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make("in.xlsx", c.sheets, c.windows, c.selected);
    const RunResult r = runCli(c.command, dir.path());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(read(c.command.size() > 2 ? "out.xlsx" : "in.xlsx"), c.saved);
  }
}

// Through a workbook document: the file's selection stands while the document's active sheet is the
// file's active tab; a document made to show another sheet selects that sheet's tab alone.
TEST_F(CliXlsxWindows, ADocumentsActiveSheetIsSelectedAlone) {
  constexpr const char* kActivate = R"(import json, sys
doc = json.load(open(sys.argv[1], encoding='utf-8'))
if sys.argv[2]:
    doc['activeSheetId'] = next(s['id'] for s in doc['sheets'] if s['name'] == sys.argv[2])
json.dump(doc, open(sys.argv[1], 'w', encoding='utf-8'))
)";
  const struct {
    const char* active;  // the sheet the document is made to show; none when left as read
    const char* saved;
  } cases[] = {
      {"", "sheets Hoja1 Hoja2 Hoja3\nwindow firstSheet=0 activeTab=0\nselected Hoja1 Hoja3\n"},
      {"Hoja2", "sheets Hoja1 Hoja2 Hoja3\nwindow firstSheet=0 activeTab=1\nselected Hoja2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.active);
    make("in.xlsx", "Hoja1,Hoja2,Hoja3", "0:0", "Hoja1,Hoja3");
    ASSERT_EQ(runCli({"convert", "in.xlsx", "libro.json"}, dir.path()).code, 0);
    ASSERT_EQ(runPython(dir.path(), kActivate, {"libro.json", c.active}), "");
    const RunResult r = runCli({"convert", "libro.json", "out.xlsx"}, dir.path());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(read("out.xlsx"), c.saved);
  }
}

}  // namespace
}  // namespace brivane::cli::testing
