#!/usr/bin/python3
"""Hand-run check, with LibreOffice and gnumeric, of sheets whose names have blanks at their ends. Run from
the repository root after building the test tree:

    /usr/bin/python3 tools/sheet_name_edges_peer_check.py [WORKDIR]    (default: a fresh temporary folder)

1. A workbook JSON document with a sheet whose name is too long for .xlsx, a formula and a defined name
   over it, saved to .xlsx by brivane-cli: brivane-cli, LibreOffice and gnumeric each read the file and
   compute the figures of the fixture's data from it, and the close name it got has no blank at either end.
2. An .xlsx written by openpyxl with sheets "Datos " and " Otra" and formulas over them: LibreOffice's and
   gnumeric's figures from that file, and brivane-cli's after convert and after recalc in place (which
   LibreOffice and gnumeric then read too), all equal the figures computed from the fixture's data.
LibreOffice recalculates what it loads (tools/libreoffice.py); openpyxl reads the values each wrote.
Needs /usr/bin/python3 with openpyxl, soffice and ssconvert.
    BRIVANE_CLI=PATH   the program to check (default build/test/brivane-cli)
Prints one line per check; exits 1 when any fails.
"""
import json
import pathlib
import sys

import openpyxl
from openpyxl.workbook.defined_name import DefinedName

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from xlsx_fidelity_checks import CLI, check, failures, peer_workdir, run  # noqa: E402
from libreoffice import soffice  # noqa: E402

LONG = "Otra hoja muy larga con más de treinta y un caracteres"


def libreoffice(path, work):
    """The file as LibreOffice recalculates and saves it."""
    out = work / ("lo-" + path.stem)
    soffice(["--convert-to", "xlsx", "--outdir", out, path], recalc=True, capture_output=True, timeout=600)
    return out / path.name


def gnumeric(path, work):
    out = work / ("gn-" + path.name)
    run(["ssconvert", "--recalc", str(path), str(out)])
    return out


def figures(path, cells):
    book = openpyxl.load_workbook(path, data_only=True)
    return [book[sheet][ref].value for sheet, ref in cells]


def ours(what, args):
    result = run([CLI, *map(str, args)])
    check(what, result.returncode == 0, result.stderr)
    return result.stdout


def long_name(work):
    value = 5
    document = {"version": 1, "activeSheetId": "s1", "definedNames": {"Base": "='%s'!$A$1" % LONG},
                "sheets": [{"id": "s1", "name": "Datos",
                            "cells": {"A1": {"t": "n", "v": 0, "f": "='%s'!A1*2" % LONG},
                                      "A2": {"t": "n", "v": 0, "f": "=Base+1"}}},
                           {"id": "s2", "name": LONG, "cells": {"A1": {"t": "n", "v": value}}}]}
    source, saved = work / "largo.json", work / "largo.xlsx"
    source.write_text(json.dumps(document, ensure_ascii=False), encoding="utf-8")
    ours("long name: convert saves it", ["convert", source, saved])
    expected = [value * 2, value + 1]
    cells = [("Datos", "A1"), ("Datos", "A2")]
    close = openpyxl.load_workbook(saved).sheetnames[1]
    check("long name: the close name %r has no blank at either end" % close, close == close.strip())
    shown = ours("long name: eval reads the saved file", ["eval", saved, "Datos!A1", "Datos!A2"])
    check("long name: brivane-cli computes %s" % expected, shown == "%d\n%d\n" % tuple(expected), shown)
    for name, peer in (("LibreOffice", libreoffice), ("gnumeric", gnumeric)):
        got = figures(peer(saved, work), cells)
        check("long name: %s computes %s from the saved file" % (name, expected), got == expected, got)


def blank_ends(work):
    datos_a1, otra_a1 = 5, 3
    book = openpyxl.Workbook()
    datos = book.active
    datos.title = "Datos "
    datos["A1"] = datos_a1
    book.create_sheet(" Otra")["A1"] = otra_a1
    resumen = book.create_sheet("Resumen")
    resumen["A1"] = "='Datos '!A1*2"
    resumen["A2"] = "=' Otra'!A1*2"
    resumen["A3"] = "=Base"
    book.defined_names.append(DefinedName("Base", attr_text="'Datos '!$A$1"))
    original = work / "bordes.xlsx"
    book.save(original)
    expected = [datos_a1 * 2, otra_a1 * 2, datos_a1]
    cells = [("Resumen", "A1"), ("Resumen", "A2"), ("Resumen", "A3")]
    for name, peer in (("LibreOffice", libreoffice), ("gnumeric", gnumeric)):
        got = figures(peer(original, work), cells)
        check("blank ends: %s computes %s from openpyxl's file" % (name, expected), got == expected, got)
    converted = work / "convertido.xlsx"
    ours("blank ends: convert", ["convert", original, converted])
    ours("blank ends: recalc in place", ["recalc", original])
    for saved in (converted, original):
        got = figures(saved, cells)
        check("blank ends: brivane-cli's %s holds %s" % (saved.name, expected), got == expected, got)
        for name, peer in (("LibreOffice", libreoffice), ("gnumeric", gnumeric)):
            got = figures(peer(saved, work), cells)
            check("blank ends: %s computes %s from %s" % (name, expected, saved.name), got == expected, got)


def main():
    work = peer_workdir(("soffice", "ssconvert"))
    if work is None:
        return 1
    long_name(work)
    blank_ends(work)
    print("%d failed" % len(failures) if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
