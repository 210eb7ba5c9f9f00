#!/usr/bin/env python3
"""Writes the workbooks of the kept-XML scaling benchmark, each at four sizes doubling (N = 25,000 to
200,000), with the control each is set against: the same count of attributes, or the same alternate
content, where the reader has no kept element to build.

  view_N.xlsx        one sheetView of N attributes (kept as a setting)
  custom_N.xlsx      one customSheetView of N attributes (kept as a setting)
  unkept_N.xlsx      control of both: an extension entry of the sheet that is not kept, holding one
                     element of N attributes
  bookpr_N.xlsx      one workbookPr of N attributes (its known ones kept)
  bookunkept_N.xlsx  control: an extension entry of the workbook that is not kept, one element of N
                     attributes
  alternate_N.xlsx   N alternate contents in the sheet, each a choice that requires x14, under N
                     namespace declarations on the worksheet (x14's the first of them)
  plain_N.xlsx       control: the same alternate contents without the N declarations

Nothing is committed; bench/kept_xml.sh measures them.
Usage: bench/make_kept_xml_bench.py OUTDIR
"""
import os
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_xlsx_bench import HEAD, MAIN, PKG, REL  # noqa: E402

SIZES = (25_000, 50_000, 100_000, 200_000)
MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
X14 = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main"
UNKEPT = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"  # a URI no list names


def attributes(n):
    return "".join(' a%d="%d"' % (i, i % 10) for i in range(n))


def write(path, sheet, workbook_inside=""):
    parts = {
        "[Content_Types].xml": HEAD + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>',
        "_rels/.rels": HEAD + '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/officeDocument" '
        'Target="xl/workbook.xml"/></Relationships>' % (PKG, REL),
        "xl/workbook.xml": HEAD + '<workbook xmlns="%s" xmlns:r="%s">%s<sheets><sheet name="Hoja1" sheetId="1" '
        'r:id="rId1"/></sheets>%s</workbook>'
        % (MAIN, REL, workbook_inside[0] if workbook_inside else "", workbook_inside[1] if workbook_inside else ""),
        "xl/_rels/workbook.xml.rels": HEAD + '<Relationships xmlns="%s"><Relationship Id="rId1" '
        'Type="%s/worksheet" Target="worksheets/sheet1.xml"/></Relationships>' % (PKG, REL),
        "xl/worksheets/sheet1.xml": sheet,
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            z.writestr(zipfile.ZipInfo(name, (2000, 1, 1, 0, 0, 0)), text.encode("utf-8"), zipfile.ZIP_DEFLATED)


def worksheet(before="", after="", declarations=""):
    return (HEAD + '<worksheet xmlns="%s" xmlns:r="%s"%s>%s<sheetData><row r="1"><c r="A1"><v>1</v></c></row>'
            '</sheetData>%s</worksheet>' % (MAIN, REL, declarations, before, after))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for n in SIZES:
        many = attributes(n)
        write(os.path.join(out, "view_%d.xlsx" % n),
              worksheet(before='<sheetViews><sheetView workbookViewId="0"%s/></sheetViews>' % many))
        write(os.path.join(out, "custom_%d.xlsx" % n),
              worksheet(after='<customSheetViews><customSheetView guid="{8F0C2B4A-5D3E-4C2B-9A1E-2B3C4D5E6F70}"%s/>'
                              '</customSheetViews>' % many))
        write(os.path.join(out, "unkept_%d.xlsx" % n),
              worksheet(after='<extLst><ext uri="%s"><entrada%s/></ext></extLst>' % (UNKEPT, many)))
        write(os.path.join(out, "bookpr_%d.xlsx" % n), worksheet(), ('<workbookPr%s/>' % many, ""))
        write(os.path.join(out, "bookunkept_%d.xlsx" % n), worksheet(),
              ("", '<extLst><ext uri="%s"><entrada%s/></ext></extLst>' % (UNKEPT, many)))
        alternates = ('<mc:AlternateContent><mc:Choice Requires="x14"/><mc:Fallback/></mc:AlternateContent>' * n)
        known = ' xmlns:mc="%s" xmlns:x14="%s"' % (MC, X14)
        filler = "".join(' xmlns:n%d="urn:n%d"' % (i, i) for i in range(n))
        write(os.path.join(out, "alternate_%d.xlsx" % n), worksheet(after=alternates, declarations=known + filler))
        write(os.path.join(out, "plain_%d.xlsx" % n), worksheet(after=alternates, declarations=known))


main()
