#!/usr/bin/env python3
"""Writes the packages of the whole-tree parts benchmark, seeded, into OUTDIR.

Floods, each a one-sheet workbook of about 33 KB whose named part inflates to MIB MiB (default 31) of
empty elements ("<a/>" repeated inside its root), the rest of the package as a writer makes it:
  drawing.xlsx   the sheet's drawing          vml.xlsx       the sheet's VML drawing
  table.xlsx     the sheet's table            notes.xlsx     the sheet's notes
  workbook.xlsx  the workbook part            styles.xlsx    the styles (read as a stream: the yardstick)
A stored entry of seeded random bytes (docProps/thumbnail.jpeg) keeps the archive large enough for the
zip caps (1000 times the archive) to let the part inflate whole.

Large parts that must still be read whole, the same sheet around each:
  notes_200k.xlsx      200,000 notes in the form this program writes them (one run with properties each)
  names_100k.xlsx      100,000 defined names
  table_16384.xlsx     a table of 16,384 columns
  vml_200k.xlsx        a VML drawing of 200,000 note shapes beside 200,000 notes

Nothing is committed; bench/tree_parts.sh runs them beside older builds.
Usage: bench/make_tree_parts_bench.py OUTDIR [MIB] [SEED]
"""
import io
import os
import random
import sys
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
XDR = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"
HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
CT = "application/vnd.openxmlformats-officedocument."


def content_types(extra):
    overrides = [("/xl/workbook.xml", "spreadsheetml.sheet.main+xml"),
                 ("/xl/worksheets/sheet1.xml", "spreadsheetml.worksheet+xml"),
                 ("/xl/styles.xml", "spreadsheetml.styles+xml")] + extra
    return (HEAD + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Default Extension="vml" ContentType="application/vnd.openxmlformats-officedocument.vmlDrawing"/>'
            '<Default Extension="jpeg" ContentType="image/jpeg"/>'
            + "".join('<Override PartName="%s" ContentType="%s%s"/>' % (name, CT, kind) for name, kind in overrides)
            + '</Types>')


def relationships(rels):
    return (HEAD + '<Relationships xmlns="%s">' % PKG
            + "".join('<Relationship Id="%s" Type="%s/%s" Target="%s"/>' % (rid, REL, kind, target)
                      for rid, kind, target in rels)
            + '</Relationships>')


def workbook(inside="", names=""):
    return (HEAD + '<workbook xmlns="%s" xmlns:r="%s"><bookViews><workbookView activeTab="0"/></bookViews>'
            '<sheets><sheet name="Hoja1" sheetId="1" r:id="rId1"/></sheets>%s%s</workbook>' % (MAIN, REL, inside, names))


def styles(inside=""):
    return (HEAD + '<styleSheet xmlns="%s"><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
            '<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/>'
            '</fill></fills><borders count="1"><border/></borders><cellXfs count="1"><xf numFmtId="0" fontId="0" '
            'fillId="0" borderId="0"/></cellXfs>%s</styleSheet>' % (MAIN, inside))


def sheet(rows, tail=""):
    data = "".join('<row r="%d"><c r="A%d"><v>%d</v></c><c r="B%d"><v>%d</v></c></row>' % (r, r, v, r, v * 2)
                   for r, v in rows)
    return HEAD + '<worksheet xmlns="%s" xmlns:r="%s"><sheetData>%s</sheetData>%s</worksheet>' % (MAIN, REL, data, tail)


def comments(inside):
    return (HEAD + '<comments xmlns="%s"><authors><author>Autor</author></authors><commentList>%s</commentList>'
            '</comments>' % (MAIN, inside))


def table(columns, inside=""):
    last = column_name(columns)
    heads = "".join('<tableColumn id="%d" name="Columna%d"/>' % (i, i) for i in range(1, columns + 1))
    return (HEAD + '<table xmlns="%s" id="1" name="Tabla1" displayName="Tabla1" ref="A1:%s3">%s'
            '<tableColumns count="%d">%s</tableColumns><tableStyleInfo name="TableStyleMedium2" showRowStripes="1"/>'
            '</table>' % (MAIN, last, inside, columns, heads))


def vml(inside):
    return ('<xml xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" '
            'xmlns:x="urn:schemas-microsoft-com:office:excel"><o:shapelayout v:ext="edit"><o:idmap v:ext="edit" '
            'data="1"/></o:shapelayout><v:shapetype id="_x0000_t202" coordsize="21600,21600" o:spt="202" '
            'path="m,l,21600r21600,l21600,xe"><v:stroke joinstyle="miter"/><v:path gradientshapeok="t" '
            'o:connecttype="rect"/></v:shapetype>%s</xml>' % inside)


def drawing(inside):
    return HEAD + '<xdr:wsDr xmlns:xdr="%s" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">%s</xdr:wsDr>' % (
        XDR, inside)


def column_name(number):
    name = ""
    while number > 0:
        number, rest = divmod(number - 1, 26)
        name = chr(65 + rest) + name
    return name


def package(parts, sheet_rels=(), extra_types=(), padding=0, rng=None):
    """The archive of the parts (name, text); a stored entry of `padding` random bytes when asked."""
    base = [("[Content_Types].xml", content_types(list(extra_types))),
            ("_rels/.rels", relationships([("rId1", "officeDocument", "xl/workbook.xml")])),
            ("xl/_rels/workbook.xml.rels", relationships([("rId1", "worksheet", "worksheets/sheet1.xml"),
                                                          ("rId2", "styles", "styles.xml")]))]
    if sheet_rels:
        base.append(("xl/worksheets/_rels/sheet1.xml.rels", relationships(list(sheet_rels))))
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as out:
        for name, text in base + list(parts):
            out.writestr(zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0)), text.encode("utf-8"),
                         compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)
        if padding > 0:
            out.writestr(zipfile.ZipInfo("docProps/thumbnail.jpeg", (2024, 1, 1, 0, 0, 0)), rng.randbytes(padding),
                         compress_type=zipfile.ZIP_STORED)
    return buffer.getvalue()


def floods(mib, rng):
    count = mib * 1024 * 1024 // 4
    flood = "<a/>" * count
    rows = [(r, rng.randrange(1000)) for r in range(1, 4)]
    plain_sheet = ("xl/worksheets/sheet1.xml", sheet(rows))
    plain_styles = ("xl/styles.xml", styles())
    plain_book = ("xl/workbook.xml", workbook())
    cases = {
        "drawing": dict(parts=[plain_book, plain_styles, ("xl/worksheets/sheet1.xml", sheet(rows, '<drawing r:id="rId1"/>')),
                               ("xl/drawings/drawing1.xml", drawing(flood))],
                        sheet_rels=[("rId1", "drawing", "../drawings/drawing1.xml")],
                        extra_types=[("/xl/drawings/drawing1.xml", "drawing+xml")]),
        "vml": dict(parts=[plain_book, plain_styles, ("xl/worksheets/sheet1.xml", sheet(rows, '<legacyDrawing r:id="rId1"/>')),
                           ("xl/drawings/vmlDrawing1.vml", vml(flood))],
                    sheet_rels=[("rId1", "vmlDrawing", "../drawings/vmlDrawing1.vml")]),
        "table": dict(parts=[plain_book, plain_styles,
                             ("xl/worksheets/sheet1.xml", sheet(rows, '<tableParts count="1"><tablePart r:id="rId1"/></tableParts>')),
                             ("xl/tables/table1.xml", table(2, flood))],
                      sheet_rels=[("rId1", "table", "../tables/table1.xml")],
                      extra_types=[("/xl/tables/table1.xml", "spreadsheetml.table+xml")]),
        "notes": dict(parts=[plain_book, plain_styles, plain_sheet, ("xl/comments1.xml", comments(flood))],
                      sheet_rels=[("rId1", "comments", "../comments1.xml")],
                      extra_types=[("/xl/comments1.xml", "spreadsheetml.comments+xml")]),
        "workbook": dict(parts=[("xl/workbook.xml", workbook(inside=flood)), plain_styles, plain_sheet]),
        "styles": dict(parts=[plain_book, ("xl/styles.xml", styles(flood)), plain_sheet]),
    }
    for name, case in cases.items():
        bare = package(**case)
        # The caps let a package inflate 1000 times its size: the padding makes up what is missing.
        inflated = sum(len(text.encode("utf-8")) for _, text in case["parts"]) + 4096
        padding = max(0, inflated // 1000 + 1024 - len(bare))
        yield name, package(**case, padding=padding, rng=rng)


def note_run(text):
    return '<r><rPr><sz val="9"/><rFont val="Tahoma"/></rPr><t>%s</t></r>' % text


def large(rng):
    rows = [(r, rng.randrange(1000)) for r in range(1, 4)]
    plain_book = ("xl/workbook.xml", workbook())
    plain_styles = ("xl/styles.xml", styles())
    notes = 200_000
    cells = ["%s%d" % (column_name(1 + i % 50), 1 + i // 50) for i in range(notes)]
    note_xml = "".join('<comment ref="%s" authorId="0"><text>%s</text></comment>'
                       % (ref, note_run("nota %d" % rng.randrange(10 ** 6))) for ref in cells)
    yield "notes_200k", package([plain_book, plain_styles, ("xl/worksheets/sheet1.xml", sheet(rows)),
                                 ("xl/comments1.xml", comments(note_xml))],
                                sheet_rels=[("rId1", "comments", "../comments1.xml")],
                                extra_types=[("/xl/comments1.xml", "spreadsheetml.comments+xml")])
    names = "<definedNames>%s</definedNames>" % "".join(
        '<definedName name="Nombre_%d">Hoja1!$A$%d</definedName>' % (i, 1 + rng.randrange(1000)) for i in range(100_000))
    yield "names_100k", package([("xl/workbook.xml", workbook(names=names)), plain_styles,
                                 ("xl/worksheets/sheet1.xml", sheet(rows))])
    columns = 16_384
    head = '<row r="1">%s</row>' % "".join('<c r="%s1" t="inlineStr"><is><t>Columna%d</t></is></c>' % (column_name(i), i)
                                           for i in range(1, columns + 1))
    table_sheet = (HEAD + '<worksheet xmlns="%s" xmlns:r="%s"><sheetData>%s</sheetData><tableParts count="1">'
                   '<tablePart r:id="rId1"/></tableParts></worksheet>' % (MAIN, REL, head))
    yield "table_16384", package([plain_book, plain_styles, ("xl/worksheets/sheet1.xml", table_sheet),
                                  ("xl/tables/table1.xml", table(columns).replace(":%s3" % column_name(columns),
                                                                                  ":%s1" % column_name(columns)))],
                                 sheet_rels=[("rId1", "table", "../tables/table1.xml")],
                                 extra_types=[("/xl/tables/table1.xml", "spreadsheetml.table+xml")])
    shapes = "".join(
        '<v:shape id="_x0000_s%d" type="#_x0000_t202" style="position:absolute;margin-left:59.25pt;margin-top:1.5pt;'
        'width:108pt;height:59.25pt;z-index:%d;visibility:hidden" fillcolor="#ffffe1" o:insetmode="auto">'
        '<v:fill color2="#ffffe1"/><v:shadow color="black" obscured="t"/><v:path o:connecttype="none"/>'
        '<v:textbox style="mso-direction-alt:auto"><div style="text-align:left"></div></v:textbox>'
        '<x:ClientData ObjectType="Note"><x:MoveWithCells/><x:SizeWithCells/><x:Anchor>1, 15, 0, 2, 3, 15, 3, 16'
        '</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>%d</x:Row><x:Column>%d</x:Column></x:ClientData></v:shape>'
        % (1025 + i, 1 + i, i // 50, i % 50) for i in range(notes))
    yield "vml_200k", package([plain_book, plain_styles,
                               ("xl/worksheets/sheet1.xml", sheet(rows, '<legacyDrawing r:id="rId2"/>')),
                               ("xl/comments1.xml", comments(note_xml)), ("xl/drawings/vmlDrawing1.vml", vml(shapes))],
                              sheet_rels=[("rId1", "comments", "../comments1.xml"),
                                          ("rId2", "vmlDrawing", "../drawings/vmlDrawing1.vml")],
                              extra_types=[("/xl/comments1.xml", "spreadsheetml.comments+xml")])


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    outdir = sys.argv[1]
    mib = int(sys.argv[2]) if len(sys.argv) > 2 else 31
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 81)
    os.makedirs(outdir, exist_ok=True)
    for name, data in list(floods(mib, rng)) + list(large(rng)):
        with open(os.path.join(outdir, name + ".xlsx"), "wb") as out:
            out.write(data)
        print("%-16s %9d bytes" % (name + ".xlsx", len(data)))


if __name__ == "__main__":
    main()
