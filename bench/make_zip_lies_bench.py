#!/usr/bin/env python3
"""Writes two packages for the zip-directory benchmark, seeded, into OUTDIR:

overlap.xlsx: one worksheet of ROWS rows of 23 numbers (about 3,000,000 cells), and 23 further sheets
whose directory entries point at that worksheet's local header, so that a reader that trusts the
directory reads the one part 24 times (Python's zipfile refuses every entry but the first).
entries.xlsx: a one-cell workbook with 65,000 more empty entries, for the cost of listing and checking
a large directory.

Nothing is committed; compare builds with bench/interleaved.py, e.g.
  bench/interleaved.py 3 'before=/tmp/base/brivane-cli info overlap.xlsx' 'after=build/release/brivane-cli info ...'
(an import that refuses the file exits 1: wrap it as 'cmd; true').
Usage: bench/make_zip_lies_bench.py OUTDIR [ROWS]
"""
import io
import os
import random
import struct
import sys
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
SHEETS = 24


def workbook_parts(sheets):
    content_types = (HEAD + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                     '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                     '<Default Extension="xml" ContentType="application/xml"/>'
                     '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.'
                     'spreadsheetml.sheet.main+xml"/></Types>')
    root_rels = (HEAD + '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/officeDocument" '
                 'Target="xl/workbook.xml"/></Relationships>' % (PKG, REL))
    workbook = (HEAD + '<workbook xmlns="%s" xmlns:r="%s"><sheets>%s</sheets></workbook>' % (
        MAIN, REL, "".join('<sheet name="Hoja%d" sheetId="%d" r:id="rId%d"/>' % (i, i, i) for i in range(1, sheets + 1))))
    rels = (HEAD + '<Relationships xmlns="%s">%s</Relationships>' % (PKG, "".join(
        '<Relationship Id="rId%d" Type="%s/worksheet" Target="worksheets/sheet%d.xml"/>' % (i, REL, i)
        for i in range(1, sheets + 1))))
    return [("[Content_Types].xml", content_types), ("_rels/.rels", root_rels), ("xl/workbook.xml", workbook),
            ("xl/_rels/workbook.xml.rels", rels)]


def overlap(rows, rng):
    data = []
    for r in range(1, rows + 1):
        data.append('<row r="%d">%s</row>' % (r, "".join('<c><v>%d</v></c>' % rng.randrange(10) for _ in range(23))))
    sheet = HEAD + '<worksheet xmlns="%s"><sheetData>%s</sheetData></worksheet>' % (MAIN, "".join(data))
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as out:
        for name, text in workbook_parts(SHEETS):
            out.writestr(name, text)
        out.writestr("xl/worksheets/sheet1.xml", sheet)
        first = out.getinfo("xl/worksheets/sheet1.xml")
        # Further directory entries, copies of the first one's under other names.
        for i in range(2, SHEETS + 1):
            info = zipfile.ZipInfo("xl/worksheets/sheet%d.xml" % i, first.date_time)
            for field in ("compress_type", "CRC", "compress_size", "file_size", "header_offset", "flag_bits",
                          "create_system", "create_version", "extract_version", "external_attr"):
                setattr(info, field, getattr(first, field))
            out.filelist.append(info)
            out.NameToInfo[info.filename] = info
    return buffer.getvalue()


def entries():
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as out:
        for name, text in workbook_parts(1):
            out.writestr(name, text)
        out.writestr("xl/worksheets/sheet1.xml",
                     HEAD + '<worksheet xmlns="%s"><sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData>'
                     '</worksheet>' % MAIN)
        for i in range(65_000):
            out.writestr("customXml/item%d.xml" % i, b"", compress_type=zipfile.ZIP_STORED)
    return buffer.getvalue()


def main():
    out = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 130_000
    os.makedirs(out, exist_ok=True)
    rng = random.Random(62)
    with open(os.path.join(out, "overlap.xlsx"), "wb") as f:
        f.write(overlap(rows, rng))
    with open(os.path.join(out, "entries.xlsx"), "wb") as f:
        f.write(entries())


if __name__ == "__main__":
    main()
