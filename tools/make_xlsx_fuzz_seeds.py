#!/usr/bin/env python3
"""Writes hand-made seed packages of the XLSX import fuzz target into fuzz/corpus/xlsx_import/.

Entries are stored, not deflated, so that mutations reach the XML itself. Each seed exercises a piece
of the import: shared strings and formulas, styles with a date format, tables and notes through a
sheet's relationships, print settings and defined names, a chart sheet and a missing part. The files
that other programs write come from tools/make_xlsx_fixtures.sh. Run by hand; the output is committed.
"""
import os
import zipfile

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus", "xlsx_import")
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
TYPES = ('<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Override '
         'PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/></Types>')


def rels(items):
    return '<Relationships xmlns="%s">%s</Relationships>' % (PKG, "".join(
        '<Relationship Id="%s" Type="%s/%s" Target="%s"/>' % item for item in items))


def workbook(sheets, extra=""):
    return '<workbook xmlns="%s" xmlns:r="%s">%s<sheets>%s</sheets>%s</workbook>' % (
        MAIN, REL, '<workbookPr date1904="1"/><bookViews><workbookView activeTab="1"/></bookViews>',
        "".join('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (n, i + 1, i + 1) for i, n in enumerate(sheets)), extra)


def sheet(inner):
    return '<worksheet xmlns="%s" xmlns:r="%s">%s</worksheet>' % (MAIN, REL, inner)


def write(name, parts):
    with zipfile.ZipFile(os.path.join(OUT, name), "w", zipfile.ZIP_STORED) as z:
        for part, text in parts.items():
            z.writestr(zipfile.ZipInfo(part, (2000, 1, 1, 0, 0, 0)), text.encode("utf-8"))


def main():
    os.makedirs(OUT, exist_ok=True)
    cells = ('<sheetData><row r="1" ht="30" customHeight="1"><c r="A1" t="s"><v>0</v></c><c r="B1" s="1"><v>45000</v></c>'
             '<c r="C1"><f t="shared" si="0" ref="C1:C3">A2*2</f><v>2</v></c></row><row><c r="C2"><f t="shared" si="0"/></c>'
             '<c t="inlineStr"><is><r><t>in</t></r></is></c><c t="b"><v>1</v></c><c t="e"><v>#N/A</v></c>'
             '<c t="d"><v>2024-03-01T12:00:00Z</v></c><c t="str"><v>a_x000A_b</v></c></row></sheetData>')
    write("cells.xlsx", {
        "[Content_Types].xml": TYPES,
        "xl/workbook.xml": workbook(["Hoja1"]),
        "xl/_rels/workbook.xml.rels": rels([("rId1", REL, "worksheet", "worksheets/sheet1.xml"),
                                            ("rId2", REL, "sharedStrings", "sharedStrings.xml"),
                                            ("rId3", REL, "styles", "styles.xml")]),
        "xl/worksheets/sheet1.xml": sheet(cells),
        "xl/sharedStrings.xml": '<sst xmlns="%s"><si><t>hola</t></si><si><r><t>a</t></r><r><t> b</t></r></si></sst>' % MAIN,
        "xl/styles.xml": ('<styleSheet xmlns="%s"><numFmts><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/></numFmts>'
                          '<cellXfs><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs></styleSheet>' % MAIN),
    })
    parts_sheet = sheet(
        '<sheetPr><tabColor rgb="FF00B050"/><pageSetUpPr fitToPage="1"/></sheetPr><sheetViews><sheetView zoomScale="85">'
        '<pane ySplit="1" state="frozen" activePane="bottomLeft"/><selection pane="bottomLeft" activeCell="A2" sqref="A2"/>'
        '</sheetView></sheetViews><cols><col min="2" max="3" width="20" hidden="1"/></cols>'
        '<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData><mergeCells><mergeCell ref="A1:B2"/></mergeCells>'
        '<printOptions gridLines="1"/><pageMargins left="0.25" right="0.25" top="0.75" bottom="0.75"/>'
        '<pageSetup paperSize="1" orientation="landscape" scale="85"/><headerFooter><oddHeader>&amp;P</oddHeader>'
        '</headerFooter><tableParts count="1"><tablePart r:id="rId1"/></tableParts>')
    write("parts.xlsx", {
        "[Content_Types].xml": TYPES,
        "xl/workbook.xml": workbook(["Hoja1", "Graf"], '<definedNames><definedName name="_xlnm.Print_Area" '
                                    'localSheetId="0">Hoja1!$A$1:$D$20</definedName><definedName name="Tasa">'
                                    'Hoja1!$B$1</definedName></definedNames>'),
        "xl/_rels/workbook.xml.rels": rels([("rId1", REL, "worksheet", "worksheets/sheet1.xml"),
                                            ("rId2", REL, "chartsheet", "chartsheets/sheet1.xml")]),
        "xl/worksheets/sheet1.xml": parts_sheet,
        "xl/worksheets/_rels/sheet1.xml.rels": rels([("rId1", REL, "table", "../tables/table1.xml"),
                                                      ("rId2", REL, "comments", "../comments1.xml")]),
        "xl/tables/table1.xml": ('<table xmlns="%s" name="Ventas" displayName="Ventas" ref="A1:B3" totalsRowCount="1">'
                                 '<tableColumns><tableColumn name="Mes"/><tableColumn name="Total"/></tableColumns>'
                                 '<tableStyleInfo name="TableStyleLight3" showRowStripes="0"/></table>' % MAIN),
        "xl/comments1.xml": ('<comments xmlns="%s"><authors><author>Ana</author></authors><commentList><comment ref="A1" '
                             'authorId="0"><text><r><t>Ana:\nhola</t></r></text></comment></commentList></comments>' % MAIN),
        "xl/drawings/drawing1.xml": "<wsDr/>",
    })


if __name__ == "__main__":
    main()
