#!/usr/bin/env python3
"""Writes the packages of the kept parts benchmark, seeded, into OUTDIR, each beside the same workbook
without its kept parts (the yardstick: what the kept parts may add to a command's cost is measured
against it).

  customxml_200.xlsx    200 custom XML parts of 5 MiB each, with their properties parts and relationships
  customxml_big.xlsx    one custom XML part of 200 MiB
  printers_300.xlsx     300 printer settings parts of 1 MiB each, named by 300 custom views of the sheet
  *_base.xlsx           the same workbook without those parts (for printers_300, the views stay, naming none)

Each workbook is one sheet of 2,000 rows of numbers and formulas, and a stored entry of seeded random
bytes (docProps/thumbnail.jpeg, 1 MiB) keeps the archive large enough for the zip caps (1000 times the
archive) to let the parts inflate whole. The kept parts are XML or bytes that deflate well, as generated
ones of that size do (the custom XML packages are a few MB, the printer settings one 2.5 MB).

Nothing is committed; bench/kept_parts.sh runs them and checks the saved parts.
Usage: bench/make_kept_parts_bench.py OUTDIR [SEED]
"""
import os
import random
import sys
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
CT = "application/vnd.openxmlformats-officedocument."
MIB = 1 << 20


def content_types(overrides):
    return (HEAD + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Default Extension="bin" ContentType="' + CT + 'spreadsheetml.printerSettings"/>'
            '<Default Extension="jpeg" ContentType="image/jpeg"/>'
            '<Override PartName="/xl/workbook.xml" ContentType="' + CT + 'spreadsheetml.sheet.main+xml"/>'
            '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="' + CT + 'spreadsheetml.worksheet+xml"/>'
            + "".join('<Override PartName="%s" ContentType="%s"/>' % item for item in overrides) + '</Types>')


def relationships(rels):
    return (HEAD + '<Relationships xmlns="%s">' % PKG
            + "".join('<Relationship Id="%s" Type="%s" Target="%s"/>' % rel for rel in rels) + '</Relationships>')


def sheet(views):
    rows = "".join('<row r="%d"><c r="A%d"><v>%d</v></c><c r="B%d"><f>A%d*2</f><v>%d</v></c></row>'
                   % (r, r, r, r, r, 2 * r) for r in range(1, 2001))
    return (HEAD + '<worksheet xmlns="%s" xmlns:r="%s"><sheetData>%s</sheetData>%s</worksheet>'
            % (MAIN, REL, rows, views))


def custom_views(count, with_printers):
    if count == 0:
        return ""
    views = "".join('<customSheetView guid="{00000000-0000-0000-0000-%012d}"><pageSetup orientation="landscape"%s/>'
                    '</customSheetView>' % (n, ' r:id="rId%d"' % n if with_printers else "")
                    for n in range(1, count + 1))
    return "<customSheetViews>%s</customSheetViews>" % views


def custom_xml(size, rng):
    # Records of a few fields, a block of them repeated: deflates about 1000 to 1, as generated data does.
    words = ["alfa", "beta", "gamma", "delta", "epsilon"]
    block = "".join('<r n="%d"><c>%s</c></r>' % (n, rng.choice(words)) for n in range(600))
    head, tail = '<datos xmlns="urn:bench:datos">', "</datos>"
    body = (block * ((size - len(head) - len(tail)) // len(block) + 1))[:size - len(head) - len(tail)]
    return (head + body + tail).encode()


def printer_bytes(size, n):
    block = bytes((n * 7 + i) % 251 for i in range(4096))
    return (block * (size // len(block) + 1))[:size]


def write(path, kept, views=""):
    """kept: (parts, package rels, workbook rels, sheet rels, overrides)."""
    parts, package_rels, workbook_rels, sheet_rels, overrides = kept
    rng = random.Random(7)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", content_types(overrides))
        z.writestr("_rels/.rels", relationships([("rId1", REL + "/officeDocument", "xl/workbook.xml")] + package_rels))
        z.writestr("xl/workbook.xml", HEAD + '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="Hoja1" '
                   'sheetId="1" r:id="rId1"/></sheets></workbook>' % (MAIN, REL))
        z.writestr("xl/_rels/workbook.xml.rels",
                   relationships([("rId1", REL + "/worksheet", "worksheets/sheet1.xml")] + workbook_rels))
        z.writestr("xl/worksheets/sheet1.xml", sheet(views))
        if sheet_rels:
            z.writestr("xl/worksheets/_rels/sheet1.xml.rels", relationships(sheet_rels))
        z.writestr(zipfile.ZipInfo("docProps/thumbnail.jpeg"), rng.randbytes(MIB), zipfile.ZIP_STORED)
        for name, data in parts:
            z.writestr(name, data)


def custom_xml_parts(count, size, seed):
    rng = random.Random(seed)
    parts, workbook_rels, overrides = [], [], []
    for n in range(1, count + 1):
        parts.append(("customXml/item%d.xml" % n, custom_xml(size, rng)))
        parts.append(("customXml/itemProps%d.xml" % n,
                      HEAD + '<ds:datastoreItem ds:itemID="{00000000-0000-0000-0000-%012d}" '
                      'xmlns:ds="%s/customXml"><ds:schemaRefs/></ds:datastoreItem>' % (n, REL.rsplit("/", 1)[0])))
        parts.append(("customXml/_rels/item%d.xml.rels" % n,
                      relationships([("rId1", REL + "/customXmlProps", "itemProps%d.xml" % n)])))
        workbook_rels.append(("rId%d" % (n + 1), REL + "/customXml", "../customXml/item%d.xml" % n))
        overrides.append(("/customXml/itemProps%d.xml" % n, CT + "customXmlProperties+xml"))
    return parts, [], workbook_rels, [], overrides


def printer_parts(count, size):
    parts = [("xl/printerSettings/printerSettings%d.bin" % n, printer_bytes(size, n)) for n in range(1, count + 1)]
    rels = [("rId%d" % n, REL + "/printerSettings", "../printerSettings/printerSettings%d.bin" % n)
            for n in range(1, count + 1)]
    return parts, [], [], rels, []


def main():
    out = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    os.makedirs(out, exist_ok=True)
    none = ([], [], [], [], [])
    write(os.path.join(out, "customxml_200.xlsx"), custom_xml_parts(200, 5 * MIB, seed))
    write(os.path.join(out, "customxml_200_base.xlsx"), none)
    write(os.path.join(out, "customxml_big.xlsx"), custom_xml_parts(1, 200 * MIB, seed))
    write(os.path.join(out, "customxml_big_base.xlsx"), none)
    write(os.path.join(out, "printers_300.xlsx"), printer_parts(300, MIB), custom_views(300, True))
    write(os.path.join(out, "printers_300_base.xlsx"), none, custom_views(300, False))


if __name__ == "__main__":
    main()
