#!/usr/bin/python3
"""Hand-run check that tables a save must rename (T1 reads as a cell, TRUE as a logical value, R2C2 as a
cell in the other notation) are still found by every formula that names them, in cells and in a defined
name, once `brivane-cli convert DOC.json OUT.xlsx` has saved them: LibreOffice must compute each formula
of that file as it computes the same document whose tables are named Ventas, Compras and Otros (names
no save changes), and as the columns summed by hand say. Run from the repository root after building:

    /usr/bin/python3 tools/xlsx_table_renames_peer.py [WORKDIR]    (default: a fresh temporary folder)

Both documents are written here as workbook JSON documents; LibreOffice recalculates each saved file on
loading and writes it as .xlsx, whose values openpyxl reads. openpyxl must also load both saved files
and find, in every formula they hold (cells, defined names, validations), only names of tables they hold.

Then the tables named alone (tools/xlsx_table_alone_fixture.py): r2c2.json and t1.json saved by
`convert`, stock.xlsx read and saved in place by `recalc`. Each formula must keep, in LibreOffice
recomputing the saved file, the value the fixture says (LibreOffice reads a table's name alone as its
whole range, header row included, so that FILAS of it counts one row more there than the data rows),
and read in the saved stock.xlsx what it read in the original wherever LibreOffice reads the original.
Every saved file must load in openpyxl and gnumeric (which has no tables, and says so of every file that
holds one).
Needs /usr/bin/python3 with openpyxl, and soffice.
    BRIVANE_CLI=PATH   the program to check (default build/test/brivane-cli)
Prints one line per formula and per check; exits 1 when any fails.
"""
import json
import pathlib
import re
import sys

import openpyxl

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from xlsx_fidelity_checks import CLI, check, failures, gnumeric_notes, peer_workdir, run  # noqa: E402
from libreoffice import soffice  # noqa: E402
import xlsx_table_alone_fixture as alone  # noqa: E402

# Each formula cell and its value, from the columns below summed by hand: 1+2+3, 10+20+30, 100+200+300.
EXPECTED = {"J1": 6, "J2": 120, "J3": 3, "J4": 66, "J5": 606, "J6": 20}


def document(first, second, third):
    """A workbook JSON document with three one-column tables so named, and formulas that name them."""
    cells = {}
    for column, name, values in (("A", first, [1, 2, 3]), ("D", second, [10, 20, 30]), ("F", third, [100, 200, 300])):
        cells[column + "1"] = {"t": "s", "v": "Cant"}
        for row, value in enumerate(values, start=2):
            cells["%s%d" % (column, row)] = {"t": "n", "v": value}
    formulas = {"J1": "=SUMA(%s[Cant])" % first, "J2": "=SUMA(%s[Cant])*2" % second,
                "J3": "=CONTAR(%s[Cant])" % third.lower(), "J4": "=Total",
                "J5": "=SUMA(%s[Cant])+SUMA(%s[Cant])" % (first, third), "J6": "=PROMEDIO(%s[Cant])" % second}
    for cell, formula in formulas.items():
        cells[cell] = {"f": formula}
    return {"definedNames": {"Total": "=SUMA(%s[Cant])+SUMA(%s[Cant])" % (first, second)},
            "sheets": [{"id": "s1", "name": "Datos", "cells": cells,
                        "tables": [{"id": "t1", "name": first, "range": "A1:A4"},
                                   {"id": "t2", "name": second, "range": "D1:D4"},
                                   {"id": "t3", "name": third, "range": "F1:F4"}],
                        "dataValidations": [{"ranges": ["K1"], "rule": {"type": "whole", "operator": "lessOrEqual",
                                                                        "v1": "=SUMA(%s[Cant])" % third}}]}]}


def libreoffice_book(path, work):
    """Each cell's value ("Hoja!A1" -> value) as LibreOffice computes it on loading the file."""
    out = work / ("lo-" + path.stem)
    soffice(["--convert-to", "xlsx", "--outdir", out, path], recalc=True, capture_output=True, timeout=600)
    book = openpyxl.load_workbook(out / path.name, data_only=True)
    return {"%s!%s" % (sheet.title, cell.coordinate): cell.value
            for sheet in book.worksheets for row in sheet.iter_rows() for cell in row}


def libreoffice_values(path, work):
    """Each cell's value ("A1" -> value) of the sheet Datos as LibreOffice computes it on loading the file."""
    return {cell[len("Datos!"):]: value for cell, value in libreoffice_book(path, work).items()
            if cell.startswith("Datos!")}


def loads(label, path, work):
    """openpyxl loads the file, and gnumeric converts it naming nothing but the tables it lacks."""
    try:
        openpyxl.load_workbook(path)
        check(label + ": openpyxl loads it", True)
    except Exception as error:  # noqa: BLE001 - any refusal is the finding
        check(label + ": openpyxl loads it", False, error)
    code, notes = gnumeric_notes(path, work)
    notes = {n for n in notes if "tableParts" not in n and "[" not in n and n != "worksheet"}
    check(label + ": gnumeric converts it", code == 0 and not notes, (code, notes))


# The cells that take FILAS of a table's name alone, which LibreOffice counts with the header row.
HEADER_COUNTED = {"r2c2": {"Hoja1!C1", "Hoja1!C4"}, "t1": {"Hoja1!E1", "Hoja1!E5"}, "stock": {"Hoja2!D1", "Hoja2!D4"}}


def check_names_alone(work):
    """The fixtures of tables named alone, saved by the program and recomputed by LibreOffice."""
    folder = work / "alone"
    folder.mkdir(exist_ok=True)
    alone.make(folder)
    original = folder / "stock.original.xlsx"
    original.write_bytes((folder / "stock.xlsx").read_bytes())
    for label, command in (("r2c2", ["convert", "r2c2.json", "r2c2.xlsx"]), ("t1", ["convert", "t1.json", "t1.xlsx"]),
                           ("stock", ["recalc", "stock.xlsx"])):
        result = run([CLI] + command, cwd=folder)
        check(label + ": the program saves it", result.returncode == 0, result.stderr)
        if result.returncode != 0:
            continue
        saved = folder / (label + ".xlsx")
        loads(label, saved, work)
        values = libreoffice_book(saved, work)
        for cell, value in alone.EXPECTED[label].items():
            meant = value + 1 if cell in HEADER_COUNTED[label] else value
            print("      %s %s: the workbook %s, LibreOffice on the saved file %r" % (label, cell, value, values.get(cell)))
            check("%s %s: LibreOffice reads the table the workbook read" % (label, cell), values.get(cell) == meant,
                  (values.get(cell), meant))
    before = libreoffice_book(original, work)
    after = libreoffice_book(folder / "stock.xlsx", work)
    for cell in alone.EXPECTED["stock"]:
        if isinstance(before.get(cell), (int, float)):
            check("stock %s: as LibreOffice reads the original" % cell, after.get(cell) == before.get(cell),
                  (after.get(cell), before.get(cell)))


def unknown_tables(path):
    """The names before "[" in the file's formulas that name no table it holds, and its tables."""
    book = openpyxl.load_workbook(path)
    sheet = book["Datos"]
    formulas = [c.value for row in sheet.iter_rows() for c in row if isinstance(c.value, str) and c.value.startswith("=")]
    formulas += [d.attr_text for d in book.defined_names.definedName]
    formulas += [v.formula1 for v in sheet.data_validations.dataValidation]
    named = {n for f in formulas for n in re.findall(r"([A-Za-z_][\w.]*)\[", re.sub(r'"[^"]*"', "", f))}
    tables = {t.lower() for t in sheet.tables.keys()}
    return sorted(n for n in named if n.lower() not in tables), sorted(sheet.tables.keys())


def main():
    work = peer_workdir(("soffice",))
    if work is None:
        return 1
    saved = {}
    for label, names in (("renamed", ("T1", "TRUE", "R2C2")), ("plain", ("Ventas", "Compras", "Otros"))):
        source = work / (label + ".json")
        source.write_text(json.dumps(document(*names), ensure_ascii=False))
        saved[label] = work / (label + ".xlsx")
        result = run([CLI, "convert", str(source), str(saved[label])])
        check(label + ": convert saves it", result.returncode == 0, result.stderr)
        if result.returncode != 0:
            return 1
        print("      " + label + ": " + result.stderr.strip().replace("\n", "\n      " + label + ": "))
        missing, tables = unknown_tables(saved[label])
        print("      %s: tables %s" % (label, " ".join(tables)))
        check(label + ": openpyxl finds every table a formula names", missing == [], missing)
    renamed = libreoffice_values(saved["renamed"], work)
    plain = libreoffice_values(saved["plain"], work)
    for cell, value in EXPECTED.items():
        print("      %s: meant %s, LibreOffice on the renamed tables %r, on the plain ones %r"
              % (cell, value, renamed.get(cell), plain.get(cell)))
        check(cell + ": as the plain document computes it", renamed.get(cell) == plain.get(cell),
              (renamed.get(cell), plain.get(cell)))
        check(cell + ": as the columns summed by hand say", renamed.get(cell) == value, renamed.get(cell))
    check_names_alone(work)
    print("%d failed" % len(failures) if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
