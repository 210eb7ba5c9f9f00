#!/usr/bin/env python3
"""Writes the workbooks of the windows and printer settings reading benchmark, seeded, each at three
sizes growing by 4 (N = 2,500, 10,000, 40,000), with the control each is set against.

  windows_N.xlsx     a worksheet, N chart sheets (left out on reading), a worksheet, and N workbookView
                     elements whose firstSheet and activeTab name tabs among the chart sheets: each names
                     a tab followed by up to N sheets left out before the next one read
  onewindow_N.xlsx   control: the same sheets and one such window
  printers_N.xlsx    one worksheet with N customSheetView elements, each whose pageSetup names a printer
                     settings part of its own (N parts in xl/printerSettings/)
  noprinters_N.xlsx  control: the same custom views, their pageSetup naming no part

Nothing is committed; bench/read_proportion.sh measures them.
Usage: bench/make_read_proportion_bench.py OUTDIR [N...]
"""
import os
import random
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_xlsx_bench import HEAD, MAIN, PKG, REL  # noqa: E402

SIZES = (2_500, 10_000, 40_000)
CT = "application/vnd.openxmlformats-officedocument.spreadsheetml."
WORKSHEET = HEAD + ('<worksheet xmlns="%s" xmlns:r="%s"><sheetData><row r="1"><c r="A1"><v>1</v></c></row>'
                    '</sheetData>%%s</worksheet>' % (MAIN, REL))


def write(path, parts):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            data = data.encode("utf-8") if isinstance(data, str) else data
            z.writestr(zipfile.ZipInfo(name, (2000, 1, 1, 0, 0, 0)), data, zipfile.ZIP_DEFLATED)


def types(overrides, defaults=""):
    return (HEAD + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>%s'
            '<Override PartName="/xl/workbook.xml" ContentType="%ssheet.main+xml"/>%s</Types>'
            % (defaults, CT, "".join('<Override PartName="/%s" ContentType="%s"/>' % o for o in overrides)))


def package_rels():
    return (HEAD + '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/officeDocument" '
            'Target="xl/workbook.xml"/></Relationships>' % (PKG, REL))


def windows_book(path, n, windows):
    """A worksheet, n chart sheets, a worksheet; `windows` workbookViews whose tabs fall on chart sheets."""
    rng = random.Random(93)
    kinds = ["worksheet"] + ["chartsheet"] * n + ["worksheet"]
    sheets, rels, overrides, parts = [], [], [], {}
    for i, kind in enumerate(kinds, 1):
        folder = kind + "s"
        sheets.append('<sheet name="H%d" sheetId="%d" r:id="rId%d"/>' % (i, i, i))
        rels.append('<Relationship Id="rId%d" Type="%s/%s" Target="%s/sheet%d.xml"/>' % (i, REL, kind, folder, i))
        overrides.append(("xl/%s/sheet%d.xml" % (folder, i), CT + kind + "+xml"))
        parts["xl/%s/sheet%d.xml" % (folder, i)] = (
            WORKSHEET % "" if kind == "worksheet"
            else HEAD + '<chartsheet xmlns="%s"><sheetViews><sheetView workbookViewId="0"/></sheetViews></chartsheet>' % MAIN)
    # Tabs 1..n are chart sheets: the first window's lies at the start of the run, the others anywhere in it.
    views = []
    for w in range(windows):
        first = 1 if w == 0 else rng.randint(1, n)
        active = rng.randint(first, n) if w > 0 else 1
        views.append('<workbookView firstSheet="%d" activeTab="%d"/>' % (first, active))
    parts["[Content_Types].xml"] = types(overrides)
    parts["_rels/.rels"] = package_rels()
    parts["xl/workbook.xml"] = (HEAD + '<workbook xmlns="%s" xmlns:r="%s"><bookViews>%s</bookViews><sheets>%s</sheets>'
                                '</workbook>' % (MAIN, REL, "".join(views), "".join(sheets)))
    parts["xl/_rels/workbook.xml.rels"] = HEAD + '<Relationships xmlns="%s">%s</Relationships>' % (PKG, "".join(rels))
    write(path, parts)


def printers_book(path, n, with_parts):
    """One worksheet of n custom views, each whose pageSetup names its own printer settings part."""
    rng = random.Random(93)
    views = []
    for i in range(1, n + 1):
        guid = "{%08X-%04X-%04X-%04X-%012X}" % (rng.getrandbits(32), rng.getrandbits(16), rng.getrandbits(16),
                                                rng.getrandbits(16), rng.getrandbits(48))
        setup = '<pageSetup orientation="landscape" r:id="rId%d"/>' % i if with_parts else '<pageSetup orientation="landscape"/>'
        views.append('<customSheetView guid="%s">%s</customSheetView>' % (guid, setup))
    parts = {
        "[Content_Types].xml": types([("xl/worksheets/sheet1.xml", CT + "worksheet+xml")],
                                     '<Default Extension="bin" ContentType="%sprinterSettings"/>' % CT),
        "_rels/.rels": package_rels(),
        "xl/workbook.xml": HEAD + '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="Hoja1" sheetId="1" '
        'r:id="rId1"/></sheets></workbook>' % (MAIN, REL),
        "xl/_rels/workbook.xml.rels": HEAD + '<Relationships xmlns="%s"><Relationship Id="rId1" '
        'Type="%s/worksheet" Target="worksheets/sheet1.xml"/></Relationships>' % (PKG, REL),
        "xl/worksheets/sheet1.xml": WORKSHEET % ("<customSheetViews>%s</customSheetViews>" % "".join(views)),
    }
    if with_parts:
        parts["xl/worksheets/_rels/sheet1.xml.rels"] = HEAD + '<Relationships xmlns="%s">%s</Relationships>' % (PKG, "".join(
            '<Relationship Id="rId%d" Type="%s/printerSettings" Target="../printerSettings/printerSettings%d.bin"/>'
            % (i, REL, i) for i in range(1, n + 1)))
        for i in range(1, n + 1):
            parts["xl/printerSettings/printerSettings%d.bin" % i] = bytes(rng.getrandbits(8) for _ in range(64))
    write(path, parts)


def main():
    out = sys.argv[1]
    sizes = [int(a) for a in sys.argv[2:]] or SIZES
    os.makedirs(out, exist_ok=True)
    for n in sizes:
        windows_book(os.path.join(out, "windows_%d.xlsx" % n), n, n)
        windows_book(os.path.join(out, "onewindow_%d.xlsx" % n), n, 1)
        printers_book(os.path.join(out, "printers_%d.xlsx" % n), n, True)
        printers_book(os.path.join(out, "noprinters_%d.xlsx" % n), n, False)


main()
