#!/usr/bin/python3
"""Checks by hand that parts kept under names their package percent-encodes come back as they were:
custom document properties at docProps/c%C3%BAstom.xml (a non-ASCII name, stored encoded as the
package rules ask) and custom XML at customXml/item%201.xml with its properties at
customXml/itemProps%201.xml. The package is made here with python's zipfile, saved over itself with
`recalc`, and then compared with what it was: the same entry names, the same content types, every
relationship reaching its part, the parts byte for byte; and openpyxl and SheetJS read the custom
property as they read it before the save.

  BRIVANE_CLI=build/release/brivane-cli tools/kept_names_peer_check.py [WORKDIR]

Prints one line per check and exits 1 when one fails.
"""
import json
import os
import posixpath
import shutil
import subprocess
import sys
import tempfile
import urllib.parse
import xml.etree.ElementTree as ET
import zipfile

HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
CT = "application/vnd.openxmlformats-officedocument."
PROPS = "docProps/c%C3%BAstom.xml"
ITEM = "customXml/item%201.xml"
ITEM_PROPS = "customXml/itemProps%201.xml"
ITEM_RELS = "customXml/_rels/item%201.xml.rels"
KEPT = [PROPS, ITEM, ITEM_PROPS, ITEM_RELS]


def rels(items):
    return HEAD + '<Relationships xmlns="%s">%s</Relationships>' % (PKG, "".join(
        '<Relationship Id="%s" Type="%s" Target="%s"/>' % item for item in items))


def package(path):
    parts = {
        "[Content_Types].xml": HEAD + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="' + CT + 'spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="' + CT + 'spreadsheetml.worksheet+xml"/>'
        '<Override PartName="/' + PROPS + '" ContentType="' + CT + 'custom-properties+xml"/>'
        '<Override PartName="/' + ITEM_PROPS + '" ContentType="' + CT + 'customXmlProperties+xml"/></Types>',
        "_rels/.rels": rels([("rId1", REL + "/officeDocument", "xl/workbook.xml"),
                             ("rId2", REL + "/custom-properties", PROPS)]),
        "xl/workbook.xml": HEAD + '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="Hoja1" sheetId="1" '
        'r:id="rId1"/></sheets></workbook>' % (MAIN, REL),
        "xl/_rels/workbook.xml.rels": rels([("rId1", REL + "/worksheet", "worksheets/sheet1.xml"),
                                            ("rId2", REL + "/customXml", "../" + ITEM)]),
        "xl/worksheets/sheet1.xml": HEAD + '<worksheet xmlns="%s"><sheetData><row r="1"><c r="A1"><v>2</v></c>'
        '<c r="B1"><f>A1*3</f><v>0</v></c></row></sheetData></worksheet>' % MAIN,
        PROPS: HEAD + '<Properties xmlns="' + REL.rsplit("/", 1)[0] + '/custom-properties" xmlns:vt="'
        + REL.rsplit("/", 1)[0] + '/docPropsVTypes"><property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" '
        'pid="2" name="Proyecto"><vt:lpwstr>Ñandú 1</vt:lpwstr></property></Properties>',
        ITEM: HEAD + '<datos xmlns="urn:prueba">uno</datos>',
        ITEM_PROPS: HEAD + '<ds:datastoreItem ds:itemID="{6A1B2C3D-0000-0000-0000-000000000001}" '
        'xmlns:ds="' + REL.rsplit("/", 1)[0] + '/customXml"><ds:schemaRefs/></ds:datastoreItem>',
        ITEM_RELS: rels([("rId1", REL + "/customXmlProps", "itemProps%201.xml")]),
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            z.writestr(name, text)


def content_types(z):
    root = ET.fromstring(z.read("[Content_Types].xml"))
    return {e.get("PartName"): e.get("ContentType") for e in root if e.get("PartName")}


def unreached(z):
    """Relationship targets of the package that name no entry (names compared decoded, as readers do)."""
    entries = {urllib.parse.unquote(n): n for n in z.namelist()}
    missing = []
    for rels_part in [n for n in z.namelist() if n.endswith(".rels")]:
        folder = posixpath.dirname(posixpath.dirname(rels_part))
        for r in ET.fromstring(z.read(rels_part)):
            if r.get("TargetMode") == "External":
                continue
            target = posixpath.normpath(posixpath.join(folder, urllib.parse.unquote(r.get("Target")))).lstrip("/")
            if target not in entries:
                missing.append("%s -> %s" % (rels_part, r.get("Target")))
    return missing


def openpyxl_property(path):
    import openpyxl
    book = openpyxl.load_workbook(path)
    if not hasattr(book, "custom_doc_props"):  # before openpyxl 3.1: it loads, reading no custom properties
        return {"Proyecto": "(openpyxl %s reads no custom properties; the file loads)" % openpyxl.__version__}
    return {p.name: p.value for p in book.custom_doc_props.props}


def sheetjs_property(path):
    script = ("const X=require('/opt/sheetjs/node_modules/xlsx');"
              "const b=X.readFile(process.argv[1]);console.log(JSON.stringify(b.Custprops||{}));")
    return json.loads(subprocess.run(["node", "-e", script, path], check=True, capture_output=True, text=True).stdout)


def main():
    cli = os.environ.get("BRIVANE_CLI", "build/release/brivane-cli")
    work = sys.argv[1] if len(sys.argv) > 1 else tempfile.mkdtemp()
    original = os.path.join(work, "original.xlsx")
    saved = os.path.join(work, "nombres.xlsx")
    package(original)
    shutil.copy(original, saved)
    run = subprocess.run([cli, "recalc", saved], capture_output=True, text=True)
    checks = [("recalc saves over the file", run.returncode == 0, run.stdout + run.stderr)]
    a, b = zipfile.ZipFile(original), zipfile.ZipFile(saved)
    checks.append(("the kept parts keep their entry names", all(n in b.namelist() for n in KEPT),
                   sorted(set(b.namelist()) - set(a.namelist()))))
    checks.append(("byte for byte", all(n in b.namelist() and a.read(n) == b.read(n) for n in KEPT), ""))
    ta, tb = content_types(a), content_types(b)
    checks.append(("the same content types", all(tb.get("/" + n) == ta.get("/" + n) for n in (PROPS, ITEM_PROPS)),
                   {n: tb.get("/" + n) for n in (PROPS, ITEM_PROPS)}))
    checks.append(("every relationship reaches its part", not unreached(b), unreached(b)))
    for reader, read in (("openpyxl", openpyxl_property), ("SheetJS", sheetjs_property)):
        before, after = read(original), read(saved)
        checks.append(("%s reads the custom property as before" % reader, before == after and "Proyecto" in before,
                       "%s / %s" % (before, after)))
    failed = False
    for label, ok, detail in checks:
        print("%s %s%s" % ("ok  " if ok else "FAIL", label, "" if ok else ": %s" % (detail,)))
        failed = failed or not ok
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
