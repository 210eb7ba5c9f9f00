#!/usr/bin/env python3
"""Writes workbook documents (.brivane, one gzip member) that hold one kept custom XML part in base64,
as a conversion of an .xlsx writes them, into OUTDIR: one sheet of 2,000 rows of numbers and formulas,
and the part (XML text of one repeated letter, so the document compresses to a few hundred KB).

  kept_doc_<MiB>.brivane   the part of <MiB> MiB (its base64 text 4/3 of that), for each size given

Nothing is committed; bench/kept_parts_documents.sh runs them.
Usage: bench/make_kept_parts_documents.py OUTDIR [MIB ...]    (default: 200)
"""
import base64
import gzip
import json
import os
import sys

MIB = 1 << 20
CUSTOM_XML = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml"


def part_bytes(size):
    head, tail = b"<datos>", b"</datos>"
    return head + b"x" * (size - len(head) - len(tail)) + tail


def write_document(path, size):
    cells = {}
    for r in range(1, 2001):
        cells["A%d" % r] = {"t": "n", "v": r, "f": None, "s": 0}
        cells["B%d" % r] = {"t": "n", "v": 2 * r, "f": "A%d*2" % r, "s": 0}
    sheet = {"id": "s1", "name": "Hoja1", "cells": cells}
    head = json.dumps({"version": 1, "app": "brivane-excel", "sheets": [sheet]})[:-1]
    rels = [{"source": "workbook", "type": CUSTOM_XML, "target": "customXml/item1.xml"}]
    with gzip.open(path, "wb", compresslevel=6) as out:
        out.write((head + ',"keptParts":{"relationships":' + json.dumps(rels) +
                   ',"parts":[{"name":"customXml/item1.xml","contentType":"application/xml","data":"').encode())
        data = part_bytes(size)
        step = 3 * MIB  # a multiple of 3: the pieces' base64 joins into the whole one's
        for at in range(0, len(data), step):
            out.write(base64.b64encode(data[at:at + step]))
        out.write(b'"}]}}')


def main():
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    for mib in (sys.argv[2:] or ["200"]):
        write_document(os.path.join(outdir, "kept_doc_%s.brivane" % mib), int(mib) * MIB)


if __name__ == "__main__":
    main()
