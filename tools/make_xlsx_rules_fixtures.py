#!/usr/bin/env python3
"""Writes tests/data/xlsx/sheet_rules.xlsx: a package of hand-written XML whose first sheet holds
conditional formats, data validations and an autofilter of every kind the import distinguishes, in
document order, and whose second sheet holds an autofilter with a blank range and a sort state.

The expected model Json and warnings are written by hand in the tests, not produced from this file.
Run from the repository root: python3 tools/make_xlsx_rules_fixtures.py
"""
import pathlib
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'

CONTENT_TYPES = DECL + (
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/xl/workbook.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
    '<Override PartName="/xl/worksheets/sheet1.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
    '<Override PartName="/xl/worksheets/sheet2.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
    '<Override PartName="/xl/styles.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
    '</Types>')

ROOT_RELS = DECL + (
    f'<Relationships xmlns="{PKG_REL}">'
    f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/>'
    '</Relationships>')

WORKBOOK = DECL + (
    f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets>'
    '<sheet name="Reglas" sheetId="1" r:id="rId1"/>'
    '<sheet name="Orden" sheetId="2" r:id="rId2"/>'
    '</sheets></workbook>')

WORKBOOK_RELS = DECL + (
    f'<Relationships xmlns="{PKG_REL}">'
    f'<Relationship Id="rId1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/>'
    f'<Relationship Id="rId2" Type="{REL}/worksheet" Target="worksheets/sheet2.xml"/>'
    f'<Relationship Id="rId3" Type="{REL}/styles" Target="styles.xml"/>'
    '</Relationships>')

# dxf 0 bold; dxf 1 dark red bold font on a pink fill. A dxfId of 7 names none.
STYLES = DECL + (
    f'<styleSheet xmlns="{MAIN}">'
    '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
    '<fills count="2"><fill><patternFill patternType="none"/></fill>'
    '<fill><patternFill patternType="gray125"/></fill></fills>'
    '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>'
    '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
    '<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>'
    '<dxfs count="2">'
    '<dxf><font><b/></font></dxf>'
    '<dxf><font><b/><color rgb="FF9C0006"/></font>'
    '<fill><patternFill><bgColor rgb="FFFFC7CE"/></patternFill></fill></dxf>'
    '</dxfs></styleSheet>')


def cell_is(op, *formulas, dxf=None):
    attributes = ' operator="%s"' % op if op is not None else ''
    attributes += ' dxfId="%d"' % dxf if dxf is not None else ''
    body = ''.join('<formula>%s</formula>' % f for f in formulas)
    return '<cfRule type="cellIs"%s>%s</cfRule>' % (attributes, body)


def cfvos(*points):
    return ''.join('<cfvo type="%s"%s/>' % (t, ' val="%s"' % v if v is not None else '') for t, v in points)


def block(sqref, *rules):
    return '<conditionalFormatting sqref="%s">%s</conditionalFormatting>' % (sqref, ''.join(rules))


CONDITIONAL_FORMATS = ''.join([
    block('A1:A9', cell_is(None, '5', dxf=0)),
    block(' b1:b9 ', '<cfRule type="expression"><formula>B1&gt;0</formula></cfRule>'),
    block('C1:C9',
          cell_is('between', '1'),
          cell_is('foo', '1'),
          cell_is('equal', '0.5'),
          cell_is('equal', '"abc"'),
          cell_is('equal', 'TRUE'),
          cell_is('equal', 'A1', dxf=7),
          '<cfRule type="containsText" operator="containsText" text="abc" dxfId="1">'
          '<formula>NOT(ISERROR(SEARCH("abc",C1)))</formula></cfRule>',
          '<cfRule type="timePeriod" timePeriod="last7Days"/>',
          '<cfRule type="timePeriod" timePeriod="lastYear"/>',
          '<cfRule type="top10" rank="abc"/>',
          '<cfRule type="top10" rank="5" percent="1" bottom="true"/>',
          '<cfRule type="aboveAverage" aboveAverage="0"/>',
          '<cfRule type="aboveAverage" stdDev="1"/>',
          '<cfRule type="aboveAverage" stdDev="0"/>'),
    block('D1:D9',
          '<cfRule type="dataBar"><dataBar>%s<color rgb="FF112233"/></dataBar></cfRule>'
          % cfvos(('min', None), ('max', None)),
          '<cfRule type="dataBar"><dataBar>%s<color rgb="FF638EC6"/></dataBar></cfRule>'
          % cfvos(('num', '0'), ('num', '100')),
          '<cfRule type="dataBar"><dataBar>%s<color rgb="FF638EC6"/></dataBar></cfRule>'
          % cfvos(('percent', '10'), ('percent', '90')),
          '<cfRule type="colorScale"><colorScale>%s<color rgb="FFF8696B"/><color rgb="FFFFEB84"/>'
          '<color rgb="FF63BE7B"/></colorScale></cfRule>'
          % cfvos(('min', None), ('percentile', '50'), ('max', None)),
          '<cfRule type="colorScale"><colorScale>%s<color rgb="FF000001"/><color rgb="FF000002"/>'
          '<color rgb="FF000003"/><color rgb="FF000004"/></colorScale></cfRule>'
          % cfvos(('min', None), ('percent', '30'), ('percent', '60'), ('max', None)),
          '<cfRule type="iconSet"><iconSet iconSet="3TrafficLights1">%s</iconSet></cfRule>'
          % cfvos(('percent', '0'), ('percent', '33'), ('percent', '67')),
          '<cfRule type="iconSet"><iconSet iconSet="3Arrows">%s</iconSet></cfRule>'
          % cfvos(('percent', '0'), ('percent', '33'), ('percent', '67')),
          '<cfRule type="iconSet"><iconSet iconSet="5Quarters">%s</iconSet></cfRule>'
          % cfvos(('percent', '0'), ('percent', '20'), ('percent', '40'), ('percent', '60'), ('percent', '80'))),
    block('e1:e9  g1 g5',
          '<cfRule type="iconSet"><iconSet iconSet="3Symbols">%s</iconSet></cfRule>'
          % cfvos(('percent', '0'), ('percent', '33'), ('percent', '67'))),
    block('H1', '<cfRule type="bogusType"/>', '<cfRule type="bogusType"><formula>1</formula></cfRule>'),
    block('', '<cfRule type="expression"><formula>TRUE</formula></cfRule>'),
])

DATA_VALIDATIONS = (
    '<dataValidations count="12">'
    '<dataValidation type="list" errorStyle="Warning" sqref="A1"><formula1>"a,b,c"</formula1></dataValidation>'
    '<dataValidation type="list" sqref="A2"><formula1>"a;b,c"</formula1></dataValidation>'
    '<dataValidation type="list" showDropDown="1" sqref="A3"><formula1>$A$1:$A$5</formula1></dataValidation>'
    '<dataValidation type="whole" sqref="B1"><formula1>1</formula1><formula2>10</formula2></dataValidation>'
    '<dataValidation type="whole" operator="greaterThanOrEqual" sqref="B2"><formula1>10</formula1></dataValidation>'
    '<dataValidation type="decimal" operator="greaterThan" sqref="B3"><formula1>0.5</formula1></dataValidation>'
    '<dataValidation type="custom" sqref="B4"><formula1>A1&gt;0</formula1></dataValidation>'
    '<dataValidation type="date" operator="equal" errorStyle="information" sqref="B5">'
    '<formula1>$B$1</formula1></dataValidation>'
    '<dataValidation type="whole" operator="foo" sqref="B6"><formula1>1</formula1></dataValidation>'
    '<dataValidation type="any" sqref="B7"/>'
    '<dataValidation type="none" sqref="B8"/>'
    '<dataValidation type="whole"><formula1>1</formula1></dataValidation>'
    '</dataValidations>')


def column(col_id, criterion):
    return '<filterColumn colId="%d">%s</filterColumn>' % (col_id, criterion)


def custom(op, val):
    return '<customFilters><customFilter%s val="%s"/></customFilters>' % (
        ' operator="%s"' % op if op else '', val)


AUTO_FILTER = (
    '<autoFilter ref=" a1:l9 ">'
    + column(0, '<filters blank="1"><filter val="Norte"/><filter val="Sur"/></filters>')
    + column(1, custom('greaterThan', '100'))
    + column(2, '<customFilters and="1"><customFilter operator="greaterThanOrEqual" val="10"/>'
                '<customFilter operator="lessThanOrEqual" val="20"/></customFilters>')
    + column(3, custom('equal', '*nor*'))
    + column(4, custom(None, 'nor*'))
    + column(5, custom('equal', '1,5'))
    + column(6, custom('equal', '1.5'))
    + column(7, custom('equal', 'n?r'))
    + column(8, '<top10 top="1" val="10"/>')
    + column(9, '<customFilters><customFilter operator="lessThan" val="1"/>'
                '<customFilter operator="greaterThan" val="9"/></customFilters>')
    + column(10, '<filters><filter val="x"/><dateGroupItem year="2024" dateTimeGrouping="year"/></filters>')
    + column(11, custom('equal', '*nor'))
    + '<sortState ref="A2:L9"><sortCondition ref="A2:A9"/></sortState>'
    + '</autoFilter>')

SHEET1 = DECL + (
    f'<worksheet xmlns="{MAIN}" xmlns:r="{REL}">'
    '<dimension ref="A1:L9"/><sheetData>'
    '<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c></row>'
    '</sheetData>'
    + AUTO_FILTER + CONDITIONAL_FORMATS + DATA_VALIDATIONS +
    '</worksheet>')

SHEET2 = DECL + (
    f'<worksheet xmlns="{MAIN}"><sheetData/>'
    '<autoFilter ref="  "><filterColumn colId="0"><top10 val="3"/></filterColumn>'
    '<sortState ref="A2:A9"><sortCondition ref="A2:A9"/></sortState></autoFilter>'
    '</worksheet>')

PARTS = [
    ('[Content_Types].xml', CONTENT_TYPES),
    ('_rels/.rels', ROOT_RELS),
    ('xl/workbook.xml', WORKBOOK),
    ('xl/_rels/workbook.xml.rels', WORKBOOK_RELS),
    ('xl/styles.xml', STYLES),
    ('xl/worksheets/sheet1.xml', SHEET1),
    ('xl/worksheets/sheet2.xml', SHEET2),
]


def main():
    out = pathlib.Path('tests/data/xlsx/sheet_rules.xlsx')
    out.parent.mkdir(parents=True, exist_ok=True)
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as package:
        for name, text in PARTS:
            info = zipfile.ZipInfo(name, date_time=(2000, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            package.writestr(info, text.encode('utf-8'))
    print('wrote', out)


if __name__ == '__main__':
    main()
