#!/usr/bin/env python3
"""Writes the XLSX import benchmark workbook, seeded, as bench.xlsx and the same cells as bench.json.

100,000 rows of three constants (a number, a text from the shared strings, a date) and two formulas:
A number, B text, C date, D =A*2, E =D+C (200,000 formulas). Nothing is committed; run by hand or by
the benchmarks. Usage: bench/make_xlsx_bench.py OUTDIR [ROWS]
"""
import json
import os
import random
import sys
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'


def write_workbook(path, sheet_name, sheet, styles, strings=None, compresslevel=None):
    """Writes a package of one worksheet (part texts given whole) with its styles and, when given, its
    shared strings."""
    shared = strings is not None
    parts = {
        "[Content_Types].xml": HEAD + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
        + ('<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
           if shared else '') +
        '</Types>',
        "_rels/.rels": HEAD + '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/officeDocument" '
        'Target="xl/workbook.xml"/></Relationships>' % (PKG, REL),
        "xl/workbook.xml": HEAD + '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="%s" sheetId="1" '
        'r:id="rId1"/></sheets></workbook>' % (MAIN, REL, sheet_name),
        "xl/_rels/workbook.xml.rels": HEAD + '<Relationships xmlns="%s">'
        '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
        '<Relationship Id="rId2" Type="%s/styles" Target="styles.xml"/>' % (PKG, REL, REL) +
        ('<Relationship Id="rId3" Type="%s/sharedStrings" Target="sharedStrings.xml"/>' % REL if shared else '') +
        '</Relationships>',
        "xl/styles.xml": styles,
        "xl/worksheets/sheet1.xml": sheet,
    }
    if shared:
        parts["xl/sharedStrings.xml"] = strings
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=compresslevel) as z:
        for name, text in parts.items():
            z.writestr(zipfile.ZipInfo(name, (2000, 1, 1, 0, 0, 0)), text.encode("utf-8"), zipfile.ZIP_DEFLATED)


def main():
    out = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 100_000
    rng = random.Random(23)
    words = ["texto %d %s" % (i, "x" * (i % 7)) for i in range(1000)]
    data, cells = [], {}
    for r in range(1, rows + 1):
        number = round(rng.uniform(-1000, 1000), 2)
        word = rng.randrange(len(words))
        date = 43831 + rng.randrange(3650)
        data.append('<row r="%d"><c r="A%d"><v>%r</v></c><c r="B%d" t="s"><v>%d</v></c>'
                    '<c r="C%d" s="1"><v>%d</v></c><c r="D%d"><f>A%d*2</f></c><c r="E%d"><f>D%d+C%d</f></c></row>'
                    % (r, r, number, r, word, r, date, r, r, r, r, r))
        cells["A%d" % r] = {"t": "n", "v": number}
        cells["B%d" % r] = {"t": "s", "v": words[word]}
        cells["C%d" % r] = {"t": "d", "v": date, "s": 1}
        cells["D%d" % r] = {"t": "n", "v": None, "f": "=A%d*2" % r}
        cells["E%d" % r] = {"t": "n", "v": None, "f": "=D%d+C%d" % (r, r)}
    sheet = HEAD + '<worksheet xmlns="%s"><sheetData>%s</sheetData></worksheet>' % (MAIN, "".join(data))
    strings = HEAD + '<sst xmlns="%s" count="%d" uniqueCount="%d">%s</sst>' % (
        MAIN, rows, len(words), "".join("<si><t>%s</t></si>" % w for w in words))
    styles = HEAD + ('<styleSheet xmlns="%s"><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
                     '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
                     '<borders count="1"><border/></borders><cellXfs count="2"><xf numFmtId="0"/>'
                     '<xf numFmtId="14" applyNumberFormat="1"/></cellXfs></styleSheet>' % MAIN)
    os.makedirs(out, exist_ok=True)
    write_workbook(os.path.join(out, "bench.xlsx"), "Datos", sheet, styles, strings)
    document = {"version": 1, "name": "bench.json", "sheets": [{"id": "s1", "name": "Datos", "cells": cells}],
                "activeSheetId": "s1"}
    with open(os.path.join(out, "bench.json"), "w", encoding="utf-8") as f:
        json.dump(document, f, separators=(",", ":"))


if __name__ == "__main__":
    main()
