#!/usr/bin/python3
"""Hand-run peer check of the packages written from kept parts the program cannot give back as they
came: each output loads in openpyxl, LibreOffice (headless, a profile of its own) and gnumeric with the cells
the program computed, holds one main-document relationship, and holds every other kept part byte for
byte.

  - custom XML, and a printer settings part, whose bytes do not match the CRC-32 both headers give:
    `recalc --out` (the part left out);
  - a worksheet whose page breaks and ignored errors carry an attribute naming a kept part: `convert`
    to .json and back to .xlsx (the attributes come back);
  - a document whose kept relationships hold a second main document, and a part named by 1 MB of
    characters: `convert` to .xlsx (both left out).

Usage: bench/kept_parts_peer.py [BRIVANE_CLI]   (default build/release/brivane-cli)
"""
import json
import os
import struct
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLI = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "release", "brivane-cli")
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
RELS = ('<?xml version="1.0" encoding="UTF-8"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%s</Relationships>')
TYPES = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         '<Default Extension="xml" ContentType="application/xml"/>'
         '<Default Extension="bin" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings"/>'
         '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
         '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
         '<Override PartName="/customXml/itemProps1.xml" ContentType="application/vnd.openxmlformats-officedocument.customXmlProperties+xml"/>'
         '</Types>')
FAILED = []


def rel(rid, kind, target):
    return '<Relationship Id="%s" Type="%s%s" Target="%s"/>' % (rid, REL, kind, target)


def package(path, sheet_tail, parts_extra=True):
    sheet = ('<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
             'xmlns:r="%s"><sheetData><row r="1"><c r="A1"><v>2</v></c><c r="B1"><f>A1*3</f></c></row></sheetData>%s</worksheet>'
             % (REL[:-1], sheet_tail))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", TYPES)
        z.writestr("_rels/.rels", RELS % rel("rId1", "officeDocument", "xl/workbook.xml"))
        z.writestr("xl/workbook.xml", '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                   'xmlns:r="%s"><sheets><sheet name="Hoja1" sheetId="1" r:id="rId1"/></sheets></workbook>' % REL[:-1])
        z.writestr("xl/_rels/workbook.xml.rels", RELS % (rel("rId1", "worksheet", "worksheets/sheet1.xml") +
                                                         rel("rId2", "customXml", "../customXml/item1.xml")))
        z.writestr("xl/worksheets/sheet1.xml", sheet)
        if parts_extra:
            z.writestr("xl/worksheets/_rels/sheet1.xml.rels", RELS % rel("rId1", "printerSettings", "../printerSettings/printerSettings1.bin"))
            z.writestr("xl/printerSettings/printerSettings1.bin", b"impresora\x00\x01\x02" * 50)
        z.writestr("customXml/item1.xml", "<datos>" + "d" * 4000 + "</datos>")
        z.writestr("customXml/itemProps1.xml", '<ds:datastoreItem xmlns:ds="http://schemas.openxmlformats.org/officeDocument/2006/customXml" ds:itemID="{1}"/>')
        z.writestr("customXml/_rels/item1.xml.rels", RELS % rel("rId1", "customXmlProps", "itemProps1.xml"))


def damage(path, name):
    """Changes the CRC-32 that both headers of the entry give."""
    data = bytearray(open(path, "rb").read())
    info = zipfile.ZipFile(path).getinfo(name)
    crc = struct.unpack_from("<I", data, info.header_offset + 14)[0] ^ 1
    struct.pack_into("<I", data, info.header_offset + 14, crc)
    at = 0
    while True:
        at = data.index(b"PK\x01\x02", at)
        length = struct.unpack_from("<H", data, at + 28)[0]
        if data[at + 46:at + 46 + length] == name.encode():
            struct.pack_into("<I", data, at + 16, crc)
            break
        at += 4
    open(path, "wb").write(bytes(data))


def cli(*args):
    done = subprocess.run([CLI, *args], capture_output=True, text=True)
    return done.returncode, done.stderr


def check(what, ok, detail=""):
    print("  %-70s %s%s" % (what, "ok" if ok else "FAILED", "" if ok else ": " + detail))
    if not ok:
        FAILED.append(what)


def peers(path, expected_b1, source=None):
    """`source`: the input, when openpyxl refuses it (an attribute the schema does not have): the
    output must then be refused alike, having kept the attribute."""
    import openpyxl
    if source is None:
        book = openpyxl.load_workbook(path)
        check(path + ": openpyxl reads B1", book["Hoja1"]["B1"].value == "=A1*3")
    else:
        refusals = []
        for name in (source, path):
            try:
                openpyxl.load_workbook(name)
                refusals.append("none")
            except TypeError as refusal:
                refusals.append(str(refusal))
        check(path + ": openpyxl refuses it as it refuses its input", refusals[0] == refusals[1] != "none", str(refusals))
    outdir = tempfile.mkdtemp()
    done = subprocess.run(["soffice", "-env:UserInstallation=file:///tmp/keptparts-peer-lo", "--headless", "--convert-to",
                           "csv", "--outdir", outdir, path], capture_output=True, text=True, timeout=300)
    csv = os.path.join(outdir, os.path.basename(path)[:-5] + ".csv")
    text = open(csv).read().strip() if os.path.exists(csv) else ""
    check(path + ": LibreOffice loads it", done.returncode == 0 and text.split(",")[-1] == expected_b1, text or done.stderr)
    gnumeric = subprocess.run(["ssconvert", path, os.path.join(outdir, "gnumeric.csv")], capture_output=True, text=True,
                              timeout=300)
    text = open(os.path.join(outdir, "gnumeric.csv")).read().strip() if gnumeric.returncode == 0 else ""
    check(path + ": gnumeric loads it", text.split(",")[-1] == expected_b1, text or gnumeric.stderr[-300:])
    z = zipfile.ZipFile(path)
    main = [r for r in ET.fromstring(z.read("_rels/.rels")) if r.get("Type").endswith("/officeDocument")]
    check(path + ": one main-document relationship", len(main) == 1, str(len(main)))


def main():
    os.chdir(tempfile.mkdtemp())
    print("== kept parts damaged in the file")
    for name in ("customXml/item1.xml", "xl/printerSettings/printerSettings1.bin"):
        package("libro.xlsx", '<pageSetup orientation="landscape" r:id="rId1"/>')
        source = zipfile.ZipFile("libro.xlsx")
        kept = {n: source.read(n) for n in source.namelist() if n.startswith(("customXml/", "xl/printerSettings/"))}
        damage("libro.xlsx", name)
        code, err = cli("recalc", "libro.xlsx", "--out", "nuevo.xlsx")
        check("recalc --out with %s damaged: exit 0, one warning" % name,
              code == 0 and err.count("warning:") == 1 and name in err, err)
        saved = zipfile.ZipFile("nuevo.xlsx")
        check("  %s left out, every other kept part byte for byte" % name,
              name not in saved.namelist() and all(saved.read(n) == b for n, b in kept.items() if n != name))
        peers("nuevo.xlsx", "6")

    print("== an attribute that names a kept part")
    marks = "".join('<brk id="%d" keptPart="customXml/item1.xml"/>' % i for i in range(1, 102))
    errors = "".join('<ignoredError sqref="C%d" numberStoredAsText="1" keptPart="customXml/item1.xml"/>' % i for i in range(1, 101))
    package("marcas.xlsx", '<rowBreaks count="101" manualBreakCount="101">%s</rowBreaks><ignoredErrors>%s</ignoredErrors>'
            % (marks, errors), parts_extra=False)
    check("convert to .json", cli("convert", "marcas.xlsx", "marcas.json")[0] == 0)
    check("  the .json holds the part once (%d bytes)" % os.path.getsize("marcas.json"),
          os.path.getsize("marcas.json") < 100_000)
    check("convert .json to .xlsx", cli("convert", "marcas.json", "marcas2.xlsx")[0] == 0)
    sheet = zipfile.ZipFile("marcas2.xlsx").read("xl/worksheets/sheet1.xml").decode()
    check("  all 201 attributes come back", sheet.count('keptPart="customXml/item1.xml"') == 201)
    peers("marcas2.xlsx", "6", source="marcas.xlsx")

    print("== a document's relationships and names a package cannot hold")
    document = {"version": 1, "sheets": [{"id": "s1", "name": "Hoja1", "cells": {
        "A1": {"t": "n", "v": 2, "f": None, "s": 0}, "B1": {"t": "n", "v": 6, "f": "A1*3", "s": 0}}}],
        "keptParts": {"relationships": [
            {"source": "package", "type": REL + "officeDocument", "target": "customXml/item1.xml"},
            {"source": "workbook", "type": REL + "customXml", "target": "customXml/item1.xml"}],
            "parts": [{"name": "customXml/item1.xml", "contentType": "application/xml", "data": "PGRhdG9zLz4="},
                      {"name": "customXml/" + "n" * (1 << 20) + ".xml", "contentType": "application/xml", "data": "PGRhdG9zLz4="}]}}
    json.dump(document, open("doble.json", "w"))
    code, err = cli("convert", "doble.json", "doble.xlsx")
    check("convert: exit 0, both left out with their warnings", code == 0 and err.count("warning:") == 2, err[:300])
    peers("doble.xlsx", "6")
    print("all checks pass" if not FAILED else "%d FAILED" % len(FAILED))
    return 1 if FAILED else 0


if __name__ == "__main__":
    sys.exit(main())
