#!/usr/bin/env python3
"""Writes the workbooks that show whether a cost grows in proportion to what a file holds, each at four
sizes doubling (seeded; nothing is committed). bench/scaling.sh measures them.

  merges_N.xlsx     N rows, each a text in A merged over A:C (N = 25,000 .. 200,000): printing to PDF
  wide_N.xlsx       N rows, each a description in A merged over A:N, wider than a portrait page, which
                    splits it into two column bands (N = 40,000 .. 320,000): printing to PDF
  narrow_N.xlsx     the same merged over A:E, within one band
  tall_N.xlsx       N rows, each a text in A merged over A:C, and one merge H1:HN as tall as the sheet
                    (N = 30,000 .. 240,000): printing to PDF
  flat_N.xlsx       the same without the tall merge
  framed_N.xlsx     the tall workbook with every merge framed cell by cell, as other programs keep a frame
                    (A holds the top, bottom and left sides, B the top and bottom, C the top, bottom and
                    right; H1 the top, left and right, HN the bottom, left and right, the cells between the
                    left and right) (N = 30,000 .. 240,000): printing to PDF, and A1:H1500 to PNG
  rules_N.xlsx      N conditional formats, each over its own cell with its own operand (10,000 .. 80,000):
                    saving as .xlsx
  names_N.xlsx      N defined names N_i = Hoja1!$A$i, each used by B_i = N_i*2 (10,000 .. 80,000):
                    recalculation
  names_case_N.xlsx the same with the uses written in lower case (n_i*2)
  sheets_N.xlsx     N sheets, each A1 one more than the sheet before (1,000 .. 8,000): recalculation
  flood_breaks.xlsx 5,000,000 copies of one row break
  flood_cols.xlsx   5,000,000 copies of one column element
  flood_selection.xlsx  5,000,000 copies of one selection
  shared_part.xlsx  40 sheets that all name one worksheet part of 250,000 rows
  missing_N.xlsx    50,000 formulas =Falta!A1+1 (a sheet that does not exist) beside N - 1 one-cell sheets
                    (1,000 .. 8,000): recalculation
  found_N.xlsx      the same formulas naming the second sheet, =S2!A1+1
  querytables_N.xlsx  one sheet of N query tables (4,000 .. 32,000): opening
  namechain_N.xlsx  a chain of N defined names Nm_1 = Nm_2+1 ... Nm_N = 1 read by N formulas =Nm_1+i on one
                    sheet (500 .. 4,000): recalculation
  namesheets_N.xlsx the same chain read by N sheets, each A1 =Nm_1 (500 .. 4,000): recalculation
                    (families namechain and namesheets)
  summary_N.json    a first sheet Resumen of N formulas =SUMA(H<k>!B1:B200), one over each of N sheets H1 .. HN
                    of 200 numbers in A and 200 formulas =A<i>*2 in B (N = 400 .. 6,400, five sizes): recalculation

  Printed rows held by many merges:
  beside_N.xlsx     a print area A1:HN (a text and numbers in each row) beside N one-column merges each
                    N rows tall, I1:IN, J1:JN, ... (N = 2,000 .. 16,000): printing to PDF
  nested_N.json     a workbook document of N merges nested at A1, A1:C2, A1:C3, ... A1:C(N+1), beside a
                    number in D of each row (N = 5,000 .. 40,000): printing to PDF

Usage: bench/make_scaling_inputs.py OUTDIR [FAMILY...]   (families: merges wide tall framed rules names sheets
floods shared missing querytables namechain namesheets summary beside nested; default all)
"""
import json
import os
import random
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_xlsx_bench import HEAD, MAIN, PKG, REL, write_workbook  # noqa: E402

STYLES = HEAD + ('<styleSheet xmlns="%s"><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
                 '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
                 '<borders count="1"><border/></borders><cellXfs count="1"><xf numFmtId="0"/></cellXfs>'
                 '<dxfs count="1"><dxf><font><b/></font></dxf></dxfs></styleSheet>' % MAIN)


def worksheet(rows, extra_before="", extra_after=""):
    return (HEAD + '<worksheet xmlns="%s">' % MAIN + extra_before + "<sheetData>" + "".join(rows) + "</sheetData>"
            + extra_after + "</worksheet>")


def merges(out, n, name="merges", last="C", tall=False):
    rng = random.Random(n)
    rows = ['<row r="%d"><c r="A%d" t="inlineStr"><is><t>texto %d %s</t></is></c></row>'
            % (i, i, i, "x" * rng.randrange(12)) for i in range(1, n + 1)]
    refs = ["A%d:%s%d" % (i, last, i) for i in range(1, n + 1)] + (["H1:H%d" % n] if tall else [])
    cells = '<mergeCells count="%d">%s</mergeCells>' % (len(refs), "".join('<mergeCell ref="%s"/>' % ref
                                                                            for ref in refs))
    write_workbook(os.path.join(out, "%s_%d.xlsx" % (name, n)), "Hoja1", worksheet(rows, extra_after=cells), STYLES)


# Borders by the sides they hold: 1 top, bottom and left; 2 top and bottom; 3 top, bottom and right; 4 top,
# left and right; 5 left and right; 6 bottom, left and right.
FRAMED_STYLES = HEAD + (
    '<styleSheet xmlns="%s"><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
    '<fills count="1"><fill><patternFill patternType="none"/></fill></fills><borders count="7"><border/>%s</borders>'
    '<cellXfs count="7"><xf numFmtId="0"/>%s</cellXfs></styleSheet>' % (
        MAIN,
        "".join("<border>%s</border>" % "".join('<%s style="thin"><color rgb="FFFF0000"/></%s>' % (side, side)
                                                for side in ("left", "right", "top", "bottom") if side in sides)
                for sides in (("top", "bottom", "left"), ("top", "bottom"), ("top", "bottom", "right"),
                              ("top", "left", "right"), ("left", "right"), ("bottom", "left", "right"))),
        "".join('<xf numFmtId="0" borderId="%d" applyBorder="1"/>' % k for k in range(1, 7))))


def framed(out, n):
    rng = random.Random(n)
    rows = ['<row r="%d"><c r="A%d" s="1" t="inlineStr"><is><t>texto %d %s</t></is></c><c r="B%d" s="2"/>'
            '<c r="C%d" s="3"/><c r="H%d" s="%d"/></row>'
            % (i, i, i, "x" * rng.randrange(12), i, i, i, 4 if i == 1 else 6 if i == n else 5) for i in range(1, n + 1)]
    refs = ["A%d:C%d" % (i, i) for i in range(1, n + 1)] + ["H1:H%d" % n]
    cells = '<mergeCells count="%d">%s</mergeCells>' % (len(refs), "".join('<mergeCell ref="%s"/>' % ref
                                                                            for ref in refs))
    write_workbook(os.path.join(out, "framed_%d.xlsx" % n), "Hoja1", worksheet(rows, extra_after=cells),
                   FRAMED_STYLES)


def rules(out, n):
    rng = random.Random(n)
    rows = ['<row r="%d"><c r="A%d"><v>%d</v></c></row>' % (i, i, rng.randrange(n)) for i in range(1, n + 1)]
    blocks = "".join('<conditionalFormatting sqref="A%d"><cfRule type="cellIs" dxfId="0" priority="%d" '
                     'operator="equal"><formula>%d</formula></cfRule></conditionalFormatting>' % (i, i, i)
                     for i in range(1, n + 1))
    write_workbook(os.path.join(out, "rules_%d.xlsx" % n), "Hoja1", worksheet(rows, extra_after=blocks), STYLES)


def package(path, sheets, names="", parts=None):
    """A workbook of several sheets: `sheets` lists (name, part file); `parts` maps part files to texts."""
    types = ('<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
             '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             '<Default Extension="xml" ContentType="application/xml"/>'
             '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.'
             'spreadsheetml.sheet.main+xml"/>'
             '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.'
             'spreadsheetml.styles+xml"/>')
    for part in parts:
        if part.startswith("xl/"):
            continue  # a part outside the worksheets folder, named in full
        types += ('<Override PartName="/xl/worksheets/%s" ContentType="application/vnd.openxmlformats-'
                  'officedocument.spreadsheetml.worksheet+xml"/>' % part)
    types += "</Types>"
    listed = "".join('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (name, i + 1, i + 2)
                     for i, (name, _) in enumerate(sheets))
    rels = ('<Relationship Id="rId1" Type="%s/styles" Target="styles.xml"/>' % REL
            + "".join('<Relationship Id="rId%d" Type="%s/worksheet" Target="worksheets/%s"/>' % (i + 2, REL, part)
                      for i, (_, part) in enumerate(sheets)))
    texts = {
        "[Content_Types].xml": HEAD + types,
        "_rels/.rels": HEAD + '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/officeDocument" '
        'Target="xl/workbook.xml"/></Relationships>' % (PKG, REL),
        "xl/workbook.xml": HEAD + '<workbook xmlns="%s" xmlns:r="%s"><sheets>%s</sheets>%s</workbook>'
        % (MAIN, REL, listed, names),
        "xl/_rels/workbook.xml.rels": HEAD + '<Relationships xmlns="%s">%s</Relationships>' % (PKG, rels),
        "xl/styles.xml": STYLES,
    }
    for part, text in parts.items():
        texts[part if part.startswith("xl/") else "xl/worksheets/" + part] = text
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in texts.items():
            z.writestr(zipfile.ZipInfo(name, (2000, 1, 1, 0, 0, 0)), text.encode("utf-8"), zipfile.ZIP_DEFLATED)


def names(out, n, lower):
    rng = random.Random(n)
    rows = ['<row r="%d"><c r="A%d"><v>%d</v></c><c r="B%d"><f>%s_%d*2</f></c></row>'
            % (i, i, rng.randrange(1000), i, "n" if lower else "N", i) for i in range(1, n + 1)]
    defined = "<definedNames>%s</definedNames>" % "".join(
        '<definedName name="N_%d">Hoja1!$A$%d</definedName>' % (i, i) for i in range(1, n + 1))
    package(os.path.join(out, "names_%s%d.xlsx" % ("case_" if lower else "", n)), [("Hoja1", "sheet1.xml")],
            defined, {"sheet1.xml": worksheet(rows)})


def sheets(out, n):
    listed, parts = [], {}
    for k in range(1, n + 1):
        cell = ('<c r="A1"><v>1</v></c>' if k == 1 else '<c r="A1"><f>S%d!A1+1</f></c>' % (k - 1))
        part = "sheet%d.xml" % k
        parts[part] = worksheet(['<row r="1">%s</row>' % cell])
        listed.append(("S%d" % k, part))
    package(os.path.join(out, "sheets_%d.xlsx" % n), listed, "", parts)


def missing(out, n, found):
    """50,000 formulas of one sheet naming a sheet that does not exist (or, found, the second sheet),
    beside n - 1 sheets of one cell."""
    target = "S2" if found else "Falta"
    rows = ['<row r="%d"><c r="A%d"><f>%s!A1+1</f></c></row>' % (i, i, target) for i in range(1, 50_001)]
    listed, parts = [("S1", "sheet1.xml")], {"sheet1.xml": worksheet(rows)}
    for k in range(2, n + 1):
        part = "sheet%d.xml" % k
        parts[part] = worksheet(['<row r="1"><c r="A1"><v>%d</v></c></row>' % k])
        listed.append(("S%d" % k, part))
    package(os.path.join(out, "%s_%d.xlsx" % ("found" if found else "missing", n)), listed, "", parts)


def query_tables(out, n):
    """One sheet of n query tables of one column and two rows each, side by side along row 1 and down."""
    rng = random.Random(n)
    per_row = 1000
    cells, table_parts, rels, parts = [], [], [], {}
    for k in range(n):
        row = 1 + (k // per_row) * 3
        col = k % per_row
        letters = ""
        c = col + 1
        while c:
            c, rest = divmod(c - 1, 26)
            letters = chr(65 + rest) + letters
        cells.append((row, '<c r="%s%d" t="inlineStr"><is><t>T%d</t></is></c>' % (letters, row, k)))
        cells.append((row + 1, '<c r="%s%d"><v>%d</v></c>' % (letters, row + 1, rng.randrange(1000))))
        table_parts.append('<tablePart r:id="rId%d"/>' % (k + 1))
        rels.append('<Relationship Id="rId%d" Type="%s/table" Target="../tables/table%d.xml"/>' % (k + 1, REL, k + 1))
        parts["xl/tables/table%d.xml" % (k + 1)] = (
            HEAD + '<table xmlns="%s" id="%d" name="Consulta%d" displayName="Consulta%d" ref="%s%d:%s%d" '
            'tableType="queryTable" connectionId="1"><tableColumns count="1"><tableColumn id="1" name="T%d" '
            'queryTableFieldId="1"/></tableColumns></table>' % (MAIN, k + 1, k, k, letters, row, letters, row + 1, k))
    by_row = {}
    for row, cell in cells:
        by_row.setdefault(row, []).append(cell)
    rows = ['<row r="%d">%s</row>' % (row, "".join(by_row[row])) for row in sorted(by_row)]
    sheet = (HEAD + '<worksheet xmlns="%s" xmlns:r="%s"><sheetData>%s</sheetData><tableParts count="%d">%s'
             '</tableParts></worksheet>' % (MAIN, REL, "".join(rows), n, "".join(table_parts)))
    parts["sheet1.xml"] = sheet
    parts["xl/worksheets/_rels/sheet1.xml.rels"] = HEAD + '<Relationships xmlns="%s">%s</Relationships>' % (PKG, "".join(rels))
    package(os.path.join(out, "querytables_%d.xlsx" % n), [("Consultas", "sheet1.xml")], "", parts)


# ---- chains of defined names read by many formulas or many sheets ----

def name_chain(n):
    """The definedNames element of a chain Nm_1 = Nm_2+1, ..., Nm_n = 1."""
    return "<definedNames>%s</definedNames>" % "".join(
        '<definedName name="Nm_%d">%s</definedName>' % (k, "Nm_%d+1" % (k + 1) if k < n else "1")
        for k in range(1, n + 1))


def name_chain_formulas(out, n):
    rows = ['<row r="%d"><c r="A%d"><f>Nm_1+%d</f></c></row>' % (i, i, i) for i in range(1, n + 1)]
    package(os.path.join(out, "namechain_%d.xlsx" % n), [("Hoja1", "sheet1.xml")], name_chain(n),
            {"sheet1.xml": worksheet(rows)})


def name_chain_sheets(out, n):
    listed, parts = [], {}
    for k in range(1, n + 1):
        part = "sheet%d.xml" % k
        parts[part] = worksheet(['<row r="1"><c r="A1"><f>Nm_1</f></c></row>'])
        listed.append(("S%d" % k, part))
    package(os.path.join(out, "namesheets_%d.xlsx" % n), listed, name_chain(n), parts)

# ---- end of the chains of defined names ----


def summary(out, n):
    """A summary sheet first, each of its formulas reading a whole column of formulas of a later sheet."""
    rows = 200
    sheets = [{"id": "s0", "name": "Resumen",
               "cells": {"A%d" % k: {"t": "n", "v": 0, "f": "=SUMA(H%d!B1:B%d)" % (k, rows)} for k in range(1, n + 1)}}]
    for k in range(1, n + 1):
        cells = {}
        for i in range(1, rows + 1):
            cells["A%d" % i] = {"t": "n", "v": (k * i) % 997}
            cells["B%d" % i] = {"t": "n", "v": 0, "f": "=A%d*2" % i}
        sheets.append({"id": "s%d" % k, "name": "H%d" % k, "cells": cells})
    with open(os.path.join(out, "summary_%d.json" % n), "w", encoding="utf-8") as f:
        json.dump({"version": 1, "name": "Resumen", "sheets": sheets}, f, separators=(",", ":"))


def floods(out):
    copies = 5_000_000
    cell = ['<row r="1"><c r="A1"><v>1</v></c></row>']
    write_workbook(os.path.join(out, "flood_breaks.xlsx"), "Hoja1",
                   worksheet(cell, extra_after='<rowBreaks count="%d" manualBreakCount="%d">%s</rowBreaks>'
                             % (copies, copies, '<brk id="10" max="16383" man="1"/>' * copies)),
                   STYLES, compresslevel=9)
    write_workbook(os.path.join(out, "flood_cols.xlsx"), "Hoja1",
                   worksheet(cell, extra_before="<cols>%s</cols>"
                             % ('<col min="2" max="2" width="20" customWidth="1"/>' * copies)),
                   STYLES, compresslevel=9)
    write_workbook(os.path.join(out, "flood_selection.xlsx"), "Hoja1",
                   worksheet(cell, extra_before='<sheetViews><sheetView workbookViewId="0">%s</sheetView></sheetViews>'
                             % ('<selection activeCell="B2" sqref="B2"/>' * copies)),
                   STYLES, compresslevel=9)


def shared(out):
    rng = random.Random(40)
    rows = ['<row r="%d">%s</row>' % (r, "".join('<c r="%s%d"><v>%d</v></c>' % (c, r, rng.randrange(10 ** 6))
                                                 for c in "ABCD")) for r in range(1, 250_001)]
    package(os.path.join(out, "shared_part.xlsx"), [("Hoja%d" % k, "sheet1.xml") for k in range(1, 41)], "",
            {"sheet1.xml": worksheet(rows)})


# Printed rows held by many merges.

def merges_beside(out, n):
    from make_print_bombs import letters
    rng = random.Random(n)
    rows = ['<row r="%d"><c r="A%d" t="inlineStr"><is><t>fila %d</t></is></c>%s</row>'
            % (i, i, i, "".join('<c r="%s%d"><v>%d</v></c>' % (letters(c), i, rng.randrange(1000))
                                for c in range(2, 9))) for i in range(1, n + 1)]
    refs = ["%s1:%s%d" % (letters(c), letters(c), n) for c in range(9, 9 + n)]
    cells = '<mergeCells count="%d">%s</mergeCells>' % (len(refs), "".join('<mergeCell ref="%s"/>' % ref
                                                                            for ref in refs))
    setup = '<pageSetup paperSize="9" orientation="portrait"/>'
    names = ('<definedNames><definedName name="_xlnm.Print_Area" localSheetId="0">Hoja1!$A$1:$H$%d'
             '</definedName></definedNames>' % n)
    package(os.path.join(out, "beside_%d.xlsx" % n), [("Hoja1", "sheet1.xml")], names,
            {"sheet1.xml": worksheet(rows, extra_after=cells + setup)})


def merges_nested(out, n):
    rng = random.Random(n)
    cells = {"A1": {"t": "s", "v": "Título"}}
    for i in range(1, n + 2):
        cells["D%d" % i] = {"t": "n", "v": rng.randrange(1000)}
    sheet = {"id": "s1", "name": "Hoja1", "cells": cells, "merged": ["A1:C%d" % k for k in range(2, n + 2)]}
    with open(os.path.join(out, "nested_%d.json" % n), "w", encoding="utf-8") as f:
        json.dump({"version": 1, "name": "Anidadas", "sheets": [sheet]}, f, ensure_ascii=False)


def main():
    out = sys.argv[1]
    families = sys.argv[2:] or ["merges", "wide", "tall", "framed", "rules", "names", "sheets", "floods", "shared", "missing",
                                "querytables", "namechain", "namesheets", "summary", "beside", "nested"]
    os.makedirs(out, exist_ok=True)
    for family in families:
        if family == "merges":
            for n in (25_000, 50_000, 100_000, 200_000):
                merges(out, n)
        elif family == "wide":
            for n in (40_000, 80_000, 160_000, 320_000):
                merges(out, n, "wide", "N")
                merges(out, n, "narrow", "E")
        elif family == "tall":
            for n in (30_000, 60_000, 120_000, 240_000):
                merges(out, n, "tall", tall=True)
                merges(out, n, "flat")
        elif family == "framed":
            for n in (30_000, 60_000, 120_000, 240_000):
                framed(out, n)
        elif family == "rules":
            for n in (10_000, 20_000, 40_000, 80_000):
                rules(out, n)
        elif family == "names":
            for n in (10_000, 20_000, 40_000, 80_000):
                names(out, n, False)
                names(out, n, True)
        elif family == "sheets":
            for n in (1_000, 2_000, 4_000, 8_000):
                sheets(out, n)
        elif family == "missing":
            for n in (1_000, 2_000, 4_000, 8_000):
                missing(out, n, False)
                missing(out, n, True)
        elif family == "querytables":
            for n in (4_000, 8_000, 16_000, 32_000):
                query_tables(out, n)
        elif family in ("namechain", "namesheets"):
            for n in (500, 1_000, 2_000, 4_000):
                (name_chain_formulas if family == "namechain" else name_chain_sheets)(out, n)
        elif family == "summary":
            for n in (400, 800, 1_600, 3_200, 6_400):
                summary(out, n)
        elif family == "beside":
            for n in (2_000, 4_000, 8_000, 16_000):
                merges_beside(out, n)
        elif family == "nested":
            for n in (5_000, 10_000, 20_000, 40_000):
                merges_nested(out, n)
        elif family == "floods":
            floods(out)
        elif family == "shared":
            shared(out)
        else:
            raise SystemExit("unknown family: " + family)


if __name__ == "__main__":
    main()
