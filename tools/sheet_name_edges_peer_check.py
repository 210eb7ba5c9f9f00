#!/usr/bin/python3
# Checks by hand, with LibreOffice and gnumeric, sheets whose names have blanks at their ends:
#   tools/sheet_name_edges_peer_check.py build/release/brivane-cli
# 1. A workbook JSON document with a sheet whose name is too long for .xlsx, a formula and a defined name
#    over it, saved to .xlsx by brivane-cli: brivane-cli, LibreOffice and gnumeric each read the file and
#    compute the same figures from it, and the close name it got has no blank at either end.
# 2. An .xlsx written by openpyxl with sheets "Datos " and " Otra" and formulas over them: LibreOffice's
#    figures from that file, and brivane-cli's after convert and after recalc in place (which LibreOffice
#    and gnumeric then read too), all equal the figures computed from the fixture's data.
# Needs /usr/bin/python3 with openpyxl, soffice and ssconvert. LibreOffice runs with a profile of this
# run's that recalculates what it loads (tools/libreoffice.py). Prints one line per check; exit 1 when
# one fails.
import json
import os
import subprocess
import sys
import tempfile

import openpyxl
from openpyxl.workbook.defined_name import DefinedName

CLI = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release/brivane-cli")
WORK = tempfile.mkdtemp(prefix="sheet-name-edges-")
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from libreoffice import soffice  # noqa: E402

failures = 0


def check(what, got, expected):
    global failures
    ok = got == expected
    failures += 0 if ok else 1
    print(("ok    " if ok else "FAIL  ") + what + ": " + repr(got) + ("" if ok else " (expected " + repr(expected) + ")"))


def run(*args):
    done = subprocess.run([CLI, *args], cwd=WORK, capture_output=True, text=True)
    if done.returncode != 0:
        print("brivane-cli " + " ".join(args) + " failed: " + done.stderr)
        sys.exit(1)
    return done


def path(name):
    return os.path.join(WORK, name)


def libreoffice(source):
    """The file as LibreOffice recalculates and saves it."""
    target = path("lo")
    os.makedirs(target, exist_ok=True)
    soffice(["--convert-to", "xlsx", "--outdir", target, path(source)], recalc=True, capture_output=True)
    return os.path.join(target, os.path.basename(source))


def gnumeric(source):
    target = path("gn-" + source)
    subprocess.run(["ssconvert", "--recalc", path(source), target], capture_output=True, check=True)
    return target


def figures(file, cells):
    book = openpyxl.load_workbook(file, data_only=True)
    return [book[sheet][ref].value for sheet, ref in cells]


# 1. The long name.
LONG = "Otra hoja muy larga con más de treinta y un caracteres"
value = 5
document = {"version": 1, "activeSheetId": "s1", "definedNames": {"Base": "='%s'!$A$1" % LONG},
            "sheets": [{"id": "s1", "name": "Datos", "cells": {"A1": {"t": "n", "v": 0, "f": "='%s'!A1*2" % LONG},
                                                                "A2": {"t": "n", "v": 0, "f": "=Base+1"}}},
                       {"id": "s2", "name": LONG, "cells": {"A1": {"t": "n", "v": value}}}]}
with open(path("largo.json"), "w", encoding="utf-8") as out:
    json.dump(document, out, ensure_ascii=False)
run("convert", "largo.json", "largo.xlsx")
expected = [value * 2, value + 1]
close = openpyxl.load_workbook(path("largo.xlsx")).sheetnames[1]
check("the close name has no blank at either end", close, close.strip())
check("brivane-cli reads its own file", run("eval", "largo.xlsx", "Datos!A1", "Datos!A2").stdout, "%d\n%d\n" % tuple(expected))
check("LibreOffice reads it", figures(libreoffice("largo.xlsx"), [("Datos", "A1"), ("Datos", "A2")]), expected)
check("gnumeric reads it", figures(gnumeric("largo.xlsx"), [("Datos", "A1"), ("Datos", "A2")]), expected)

# 2. Sheets named with blanks at their ends, as openpyxl writes them.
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
book.defined_names["Base"] = DefinedName("Base", attr_text="'Datos '!$A$1")
book.save(path("bordes.xlsx"))
expected = [datos_a1 * 2, otra_a1 * 2, datos_a1]
cells = [("Resumen", "A1"), ("Resumen", "A2"), ("Resumen", "A3")]
check("LibreOffice from openpyxl's file", figures(libreoffice("bordes.xlsx"), cells), expected)
check("gnumeric from openpyxl's file", figures(gnumeric("bordes.xlsx"), cells), expected)
run("convert", "bordes.xlsx", "convertido.xlsx")
check("brivane-cli convert", figures(path("convertido.xlsx"), cells), expected)
run("recalc", "bordes.xlsx")
check("brivane-cli recalc in place", figures(path("bordes.xlsx"), cells), expected)
for name in ("convertido.xlsx", "bordes.xlsx"):
    check("LibreOffice from brivane-cli's " + name, figures(libreoffice(name), cells), expected)
    check("gnumeric from brivane-cli's " + name, figures(gnumeric(name), cells), expected)

print("%d failed" % failures if failures else "all passed")
sys.exit(1 if failures else 0)
